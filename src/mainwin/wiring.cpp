#include "mainwin/wiring.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "app/host_link.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "mainwin/connection_timer.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/sysset_frm.h"
#include "params/gui/paramet_frm.h"
#include "params/host_words.h"
#include "params/sim_files.h"
#include "platform/forms/form.h"
#include "project/gui/close_child_windows.h"
#include "project/gui/host_windows.h"
#include "project/host_project.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "simulation/gui/msimu_frm.h"
#include "tuning/gui/sim_level_picture.h"
#include "tuning/tuning_state.h"

namespace twr::mainwin {

namespace {

// What the host tool's commands need of the windows, the links and the project.
void WireHostLink() {
    mainwin::Hooks().closedByHost = [] { return app::ClosedByHost == 1; };
    mainwin::Hooks().hostIdText = [] { return app::HostIdText; };
    mainwin::Hooks().sendHostReply = [] { app::SendHostReply(); };
    auto& link = app::LinkHooks();
    link.deviceLinkUp = [] { return comm::DeviceLinkUp; };
    link.closeAllConnections = [] { comm::CloseAllConnections(); };
    link.releaseLinkObjects = [] {
        comm::CurrentComm.Reset();
        comm::BoardComm.Release();
    };
    link.saveStationParams = [](const std::string& station) {
        return params::SaveStationParams(static_cast<std::int16_t>(std::stoi(station))) == -1;
    };
    link.runMenuFunction = [](int column, int function) {
        if (mdimain_frm* w = LoadedMainWindow()) w->RunHostMenuCommand(column, function);
    };
    link.activeWindowName = [] {
        mdimain_frm* w = LoadedMainWindow();
        return w ? w->ActiveChildName() : std::string();
    };
    link.bringForward = [](const std::string& name) {
        for (forms::Form* form : forms::LoadedForms()) {
            if (form->Name() != name) continue;
            form->Activate();
            return true;
        }
        return false;
    };
    link.unloadMainWindow = [] {
        // After the host's call has returned: the close runs from the event loop.
        if (mdimain_frm* w = LoadedMainWindow()) QTimer::singleShot(0, w->Widget(), [w] { w->Unload(); });
    };
    link.setHostProjectName = [] { project::SetHostProjectName(); };
    link.buildProjectCaption = [] { project::BuildProjectCaption(); };
    link.disableAllWindows = [] { project::DisableAllWindows(); };
    link.enableAllWindows = [] { project::EnableAllWindows(); };
    link.selectTreeStation = [] { project::SelectTreeStation(); };
}

}  // namespace

void WireMainWindow() {
    forms::RegisterFormType("mdimain_frm", [] { return std::make_unique<mdimain_frm>(); });
    RegisterSystemSettingsWindow();
    auto& hooks = app::Hooks();
    hooks.buildMenuIndex = [] { BuildMenuIndex(); };
    tuning::WireTuningState();
    hooks.showMainWindow = [] { MainWindow().Show(); };
    hooks.mainWindowLoad = [] { MainWindow().MDIForm_Load(); };
    hooks.isMainWindowLoaded = [] { return LoadedMainWindow() != nullptr; };
    hooks.mainWindowActivate = [] { MainWindow().MDIForm_Activate(); };
    WireHostLink();
    mainwin::Hooks().connectionTick = [] { ConnectionTick(); };
    mainwin::Hooks().changeDevice = [](LONG lEvent) { ChangeDeviceEvent(lEvent); };
    mainwin::Hooks().projectOpen = [] { return project::ProjectOpen == 1; };
    project::ProjectWindows().applySystemToMainWindow = [] { ApplySystemToMainWindow(); };
    project::ProjectWindows().closeChildWindows = [](std::int16_t mode) { return project::CloseChildWindows(mode); };
    // The simulator window and its level picture (tuning lies above the parameter files' reader).
    simulation::RegisterWindows();
    params::SimWindowCallbacks().loadSimLevelPicture = [] { tuning::LoadSimLevelPicture(); };
    // The parameter window's menu locks are plain codes: the remembered state is not used.
    params::ParamWindowCallbacks().setMainMenuEnabled = [](std::int16_t code, std::int16_t enabled) {
        std::int16_t scratch = 0;
        SetMainMenuEnabled(code, enabled, scratch);
    };
}

}  // namespace twr::mainwin
