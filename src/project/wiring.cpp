#include "project/wiring.h"

#include "app/hooks.h"
#include "project/device_file.h"
#include "project/gui/close_child_windows.h"
#include "project/gui/host_windows.h"
#include "project/hooks.h"
#include "project/host_project.h"

namespace twr::project {

void Wire() {
    RegisterDeviceWindowFiles();
    Hooks().closeChildWindows = [](std::int16_t mode) { return CloseChildWindows(mode); };
    // The project routines of the host link's commands.
    auto& link = app::Hooks();
    link.setHostProjectName = [] { SetHostProjectName(); };
    link.buildProjectCaption = [] { BuildProjectCaption(); };
    link.disableAllWindows = [] { DisableAllWindows(); };
    link.enableAllWindows = [] { EnableAllWindows(); };
    link.selectTreeStation = [] { SelectTreeStation(); };
}

}  // namespace twr::project
