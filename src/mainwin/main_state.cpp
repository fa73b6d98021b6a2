#include "mainwin/main_state.h"

#include "project/project_state.h"

namespace twr::mainwin {

std::vector<std::string> WindowTexts(kWindowTextCount);
std::string ExtUnitLabel;
std::string BoardUnitLabel;
std::string BoardHeadLabel;
bool LoadFailed = false;
bool ExitUnloading = false;
std::int16_t OnlineImageIndex = 6;
std::int16_t OfflineImageIndex = 7;

void ResetMainState() {
    WindowTexts.assign(kWindowTextCount, std::string());
    ExtUnitLabel.clear();
    BoardUnitLabel.clear();
    BoardHeadLabel.clear();
    LoadFailed = false;
    ExitUnloading = false;
    OnlineImageIndex = 6;
    OfflineImageIndex = 7;
    // The closing flag the main window sets lives with the project state.
    project::ClosingWindows = false;
}

}  // namespace twr::mainwin
