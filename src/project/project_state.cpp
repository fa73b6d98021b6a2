#include "project/project_state.h"

namespace twr::project {

std::string ProjectFolderName;
std::string ProjectLabel;
std::string ProjectLocation;
std::int16_t ProjectOpen = 0;
std::int16_t ProjectHasFolder = 0;
std::int16_t ProjectDialogMode = 0;
std::int16_t ClosingWindows = 0;
std::array<std::array<std::array<std::string, 5>, 4>, 19> HighMonitorSelections;
std::vector<std::array<std::string, 20>> SpecialHighMonitorSelections;

void SetProjectOpen(bool open) {
    ProjectOpen = open ? 1 : 0;
    ProjectHasFolder = open ? 1 : 0;
}

void ResetProjectState() {
    ProjectFolderName.clear();
    ProjectLabel.clear();
    ProjectLocation.clear();
    SetProjectOpen(false);
    ProjectDialogMode = 0;
    ClosingWindows = 0;
    HighMonitorSelections = {};
    SpecialHighMonitorSelections.clear();
}

}  // namespace twr::project
