#include "project/wiring.h"

#include "project/device_file.h"
#include "project/gui/close_child_windows.h"
#include "project/hooks.h"

namespace twr::project {

void Wire() {
    RegisterDeviceWindowFiles();
    Hooks().closeChildWindows = [](std::int16_t mode) { return CloseChildWindows(mode); };
}

}  // namespace twr::project
