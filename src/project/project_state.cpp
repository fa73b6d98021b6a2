/*
 * Keeps the open project's state in globals that saving and opening a project use directly, and
 * can return them all to their initial values.
 */
#include "project/project_state.h"

namespace twr::project {

std::string ProjectFolderName;
std::string ProjectLabel;
std::string ProjectLocation;
bool ProjectOpen = false;
bool ProjectHasFolder = false;
std::int16_t ProjectDialogMode = 0;
bool ClosingWindows = false;
std::array<std::array<std::array<std::string, 5>, 4>, 19> HighMonitorSelections;
std::vector<std::array<std::string, 20>> SpecialHighMonitorSelections;

// OpenProject reaches this only after the parameter file has loaded; a refused opening returns
// earlier.
void SetProjectOpen(bool open) {
    ProjectOpen = open;
    ProjectHasFolder = open;
}

void ResetProjectState() {
    ProjectFolderName.clear();
    ProjectLabel.clear();
    ProjectLocation.clear();
    SetProjectOpen(false);
    ProjectDialogMode = 0;
    ClosingWindows = false;
    // Empties all 19 x 4 x 5 = 380 texts; the array's size is fixed, whereas the vector loses its
    // entries.
    HighMonitorSelections = {};
    SpecialHighMonitorSelections.clear();
}

}  // namespace twr::project
