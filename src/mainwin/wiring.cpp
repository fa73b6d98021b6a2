#include "mainwin/wiring.h"

#include <memory>

#include "app/hooks.h"
#include "mainwin/connection_timer.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/sysset_frm.h"
#include "platform/forms/form.h"
#include "project/project_state.h"

namespace twr::mainwin {

void Wire() {
    forms::RegisterFormType("mdimain_frm", [] { return std::make_unique<mdimain_frm>(); });
    RegisterSystemSettingsWindow();
    auto& hooks = app::Hooks();
    hooks.buildMenuIndex = [] { BuildMenuIndex(); };
    hooks.showMainWindow = [] { MainWindow().Show(); };
    hooks.mainWindowLoad = [] { MainWindow().MDIForm_Load(); };
    hooks.isMainWindowLoaded = [] { return LoadedMainWindow() != nullptr; };
    Hooks().connectionTick = [] { ConnectionTick(); };
    Hooks().changeDevice = [](LONG lEvent) { ChangeDeviceEvent(lEvent); };
    Hooks().projectOpen = [] { return project::ProjectOpen == 1; };
}

}  // namespace twr::mainwin
