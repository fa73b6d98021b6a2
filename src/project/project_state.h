// The texts of the open project that the main window and the project tree show. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::project {

// The project's name (its folder's name); in a motion-board start the board unit and head.
// Empty without a project.
extern std::string ProjectFolderName;
// The project's descriptive text; in a host start the current station node's text up to ":".
extern std::string ProjectLabel;
// The folder the project lies in (the project dialog's location field).
extern std::string ProjectLocation;

// 1 while a project is open (the project menu items and the tree follow it), and 1 when the open
// project has a folder that Save project writes into. The project dialogs set both together and
// Close project and the system settings clear both together.
extern bool ProjectOpen;
extern bool ProjectHasFolder;
void SetProjectOpen(bool open);

// What the project dialog does on OK: 2 open a project, 3 save as, 4 save a project that has no
// folder yet, 5 save and then close the project.
extern std::int16_t ProjectDialogMode;

// Set while CloseChildWindows (or the main window's close) unloads the other windows one after
// another; feature windows read it to tell this closing from a close by the user.
extern bool ClosingWindows;

// The high-speed monitor window's remembered item choices: per model index (0 to 18) and slot
// (0 to 3) five texts; and the same 20 texts per special data-set entry. A station change empties
// them.
extern std::array<std::array<std::array<std::string, 5>, 4>, 19> HighMonitorSelections;
extern std::vector<std::array<std::string, 20>> SpecialHighMonitorSelections;

void ResetProjectState();

}  // namespace twr::project
