#include "mainwin/wiring.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "advgs/io/io_hooks.h"
#include "app/hooks.h"
#include "mainwin/file_menu.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/syssetSp_frm.h"
#include "mainwin/sysset_frm.h"
#include "platform/forms/form.h"
#include "project/file_dialogs.h"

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
    // The advanced gain search saves a measurement it asked for through the File Save of the
    // measuring window's kind.
    advgs::Io().saveWindowFile = [](std::int16_t kind, const std::string& filter, const std::string& ext,
                                    const std::string& extension) {
        mdimain_frm* w = LoadedMainWindow();
        if (!w) return;
        WindowKind = kind;
        DialogFilter = filter;
        DialogDefaultExt = ext;
        project::DialogExtensionList[0] = extension;
        w->submenu014_Click(1);
    };
}

}  // namespace twr::mainwin
