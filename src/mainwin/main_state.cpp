#include "mainwin/main_state.h"

namespace twr::mainwin {

std::vector<std::string> WindowTexts(kWindowTextCount);
std::string ExtUnitLabel;
std::string BoardUnitLabel;
std::string BoardHeadLabel;
std::int16_t LoadFailed = 0;
std::int16_t ClosingWindows = 0;
std::int16_t ExitUnloading = 0;
std::int16_t OnlineImageIndex = 6;
std::int16_t OfflineImageIndex = 7;

MainWindowHooks& Hooks() {
    static MainWindowHooks hooks;
    return hooks;
}

void ResetMainState() {
    WindowTexts.assign(kWindowTextCount, std::string());
    ExtUnitLabel.clear();
    BoardUnitLabel.clear();
    BoardHeadLabel.clear();
    LoadFailed = 0;
    ClosingWindows = 0;
    ExitUnloading = 0;
    OnlineImageIndex = 6;
    OfflineImageIndex = 7;
    Hooks() = MainWindowHooks{};
}

}  // namespace twr::mainwin
