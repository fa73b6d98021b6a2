#include "mainwin/folder_state.h"

#include "advgs/gui/wizard_page.h"
#include "mainwin/file_menu.h"
#include "mainwin/main_state.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"

namespace twr::mainwin {

void ResetFolderState() {
    ResetMainState();
    ResetMenuModel();
    ResetMenuSets();
    ResetFileMenu();
    advgs::ClearWizardFrameIndex();
}

}  // namespace twr::mainwin
