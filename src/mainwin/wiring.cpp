#include "mainwin/wiring.h"

#include <memory>

#include "app/startup.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "platform/forms/form.h"

namespace twr::mainwin {

void WireMainWindow() {
    forms::RegisterFormType("mdimain_frm", [] { return std::make_unique<mdimain_frm>(); });
    auto& hooks = app::Hooks();
    hooks.buildMenuIndex = [] { BuildMenuIndex(); };
    hooks.showMainWindow = [] { MainWindow().Show(); };
    hooks.mainWindowLoad = [] { MainWindow().MDIForm_Load(); };
    hooks.isMainWindowLoaded = [] { return LoadedMainWindow() != nullptr; };
}

}  // namespace twr::mainwin
