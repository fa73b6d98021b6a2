#include "app/start_state.h"

namespace twr::app {

std::int16_t HostStartMode = 0;
std::string SpecialWorkFolder;
std::int16_t SpecialKindsUnreadable = 0;
std::string HostControllerType;
std::int16_t ControllerRouteKind = 0;
std::string HostRouteText;
std::string HostToolKindText;
std::string HostProjectPath;
std::string HostProjectName;
std::string BoardUnit;
std::string BoardHead;
std::string HostStartWindow;
std::string HostStartStation;
std::int16_t ViaMotionBoard = 0;
std::int16_t DControllerFlag = 0;
std::string HostToolFolder;

void ResetStartState() {
    HostStartMode = 0;
    SpecialWorkFolder.clear();
    SpecialKindsUnreadable = 0;
    HostControllerType.clear();
    ControllerRouteKind = 0;
    HostRouteText.clear();
    HostToolKindText.clear();
    HostProjectPath.clear();
    HostProjectName.clear();
    BoardUnit.clear();
    BoardHead.clear();
    HostStartWindow.clear();
    HostStartStation.clear();
    ViaMotionBoard = 0;
    DControllerFlag = 0;
    HostToolFolder.clear();
}

}  // namespace twr::app
