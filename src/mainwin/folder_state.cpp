#include "mainwin/folder_state.h"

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
}

}  // namespace twr::mainwin
