#include "project/project_state.h"

namespace twr::project {

std::string ProjectFolderName;
std::string ProjectLabel;
std::int16_t ProjectOpen = 0;
std::int16_t ProjectHasFolder = 0;
std::int16_t ClosingWindows = 0;

void ResetProjectState() {
    ProjectFolderName.clear();
    ProjectLabel.clear();
    ProjectOpen = 0;
    ProjectHasFolder = 0;
    ClosingWindows = 0;
}

}  // namespace twr::project
