// The texts of the open project that the main window and the project tree show. GUI thread only.
#pragma once
#include <string>

namespace twr::project {

// The project's name (its folder's name); in a motion-board start the board unit and head.
// Empty without a project.
extern std::string ProjectFolderName;
// The project's descriptive text; in a host start the current station node's text up to ":".
extern std::string ProjectLabel;

void ResetProjectState();

}  // namespace twr::project
