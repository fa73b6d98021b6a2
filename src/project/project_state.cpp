#include "project/project_state.h"

namespace twr::project {

std::string ProjectFolderName;
std::string ProjectLabel;

void ResetProjectState() {
    ProjectFolderName.clear();
    ProjectLabel.clear();
}

}  // namespace twr::project
