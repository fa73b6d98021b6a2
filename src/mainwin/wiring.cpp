#include "mainwin/wiring.h"

#include <memory>

#include "app/message_service.h"
#include "app/startup.h"
#include "graph/graph_window.h"
#include "mainwin/connection_timer.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/sysset_frm.h"
#include "params/gui/paramet_frm.h"
#include "params/sim_files.h"
#include "platform/forms/form.h"
#include "project/gui/close_child_windows.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "simulation/gui/msimu_frm.h"
#include "tuning/gui/sim_level_picture.h"
#include "tuning/tuning_state.h"

namespace twr::mainwin {

void WireMainWindow() {
    forms::RegisterFormType("mdimain_frm", [] { return std::make_unique<mdimain_frm>(); });
    RegisterSystemSettingsWindow();
    auto& hooks = app::Hooks();
    hooks.buildMenuIndex = [] { BuildMenuIndex(); };
    tuning::WireTuningState();
    hooks.showMainWindow = [] { MainWindow().Show(); };
    hooks.mainWindowLoad = [] { MainWindow().MDIForm_Load(); };
    hooks.isMainWindowLoaded = [] { return LoadedMainWindow() != nullptr; };
    mainwin::Hooks().connectionTick = [] { ConnectionTick(); };
    mainwin::Hooks().changeDevice = [](LONG lEvent) { ChangeDeviceEvent(lEvent); };
    mainwin::Hooks().projectOpen = [] { return project::ProjectOpen == 1; };
    project::ProjectWindows().applySystemToMainWindow = [] { ApplySystemToMainWindow(); };
    project::ProjectWindows().closeChildWindows = [](std::int16_t mode) { return project::CloseChildWindows(mode); };
    // The simulator window and its level picture (tuning lies above the parameter files' reader).
    simulation::RegisterWindows();
    params::SimWindowCallbacks().loadSimLevelPicture = [] { tuning::LoadSimLevelPicture(); };
    // The parameter window's menu locks are plain codes: the remembered state is not used.
    // A window the graph window asks for that this build does not have: the menus' notice.
    graph::Hooks().windowNotAvailable = [](const std::string& windowName) {
        app::ShowMessage("9900", windowName, app::kStyleExclamation, 0);
    };
    params::ParamWindowCallbacks().setMainMenuEnabled = [](std::int16_t code, std::int16_t enabled) {
        std::int16_t scratch = 0;
        SetMainMenuEnabled(code, enabled, scratch);
    };
}

}  // namespace twr::mainwin
