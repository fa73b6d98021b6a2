// The texts of the open project that the main window and the project tree show. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::project {

// The project's name (its folder's name); in a motion-board start the board unit and head.
// Empty without a project.
extern std::string ProjectFolderName;
// The project's descriptive text; in a host start the current station node's text up to ":".
extern std::string ProjectLabel;

// 1 while a project is open (the File menu's project state), else 0.
extern std::int16_t ProjectOpen;
// 1 while the open project has a folder, else 0; set and cleared with ProjectOpen.
extern std::int16_t ProjectHasFolder;

// -1 while CloseChildWindows (or the main window's close) unloads the other windows one after
// another, else 0; feature windows read it to tell this closing from a close by the user.
extern std::int16_t ClosingWindows;

void ResetProjectState();

}  // namespace twr::project
