#include "mainwin/wiring.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "app/hooks.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/syssetSp_frm.h"
#include "mainwin/sysset_frm.h"
#include "platform/forms/form.h"

namespace twr::mainwin {

void Wire() {
    forms::RegisterFormType("mdimain_frm", [] { return std::make_unique<mdimain_frm>(); });
    RegisterSystemSettingsWindow();
    RegisterSpecialSettingsWindow();
    auto& hooks = app::Hooks();
    hooks.buildMenuIndex = [] { BuildMenuIndex(); };
    hooks.showMainWindow = [] { MainWindow().Show(); };
    hooks.mainWindowLoad = [] { MainWindow().MDIForm_Load(); };
    hooks.isMainWindowLoaded = [] { return LoadedMainWindow() != nullptr; };
    hooks.mainWindowActivate = [] { MainWindow().MDIForm_Activate(); };
    // The host link: the windows it brings forward and the close the host asks for.
    hooks.bringForward = [](const std::string& name) {
        for (forms::Form* form : forms::LoadedForms()) {
            if (form->Name() != name) continue;
            form->Activate();
            return true;
        }
        return false;
    };
    hooks.unloadMainWindow = [] {
        // After the host's call has returned: the close runs from the event loop.
        if (mdimain_frm* w = LoadedMainWindow()) QTimer::singleShot(0, w->Widget(), [w] { w->Unload(); });
    };
}

}  // namespace twr::mainwin
