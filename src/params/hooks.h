// What the parameter folder reaches of higher folders: the main window's help for the parameter
// window, the project tree and caption after a parameter change, and the simulation window's
// gain boxes and level picture. The higher folders' Wire() fill them (the
// parameter window's own gui fills the help and the gain boxes); what goes to the main window's
// menus goes through app::MainShell.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/hook_list.h"

namespace twr::forms {
class Form;
}

namespace twr::params {

struct Hooks {
    // ---- the parameter window (params/gui/paramet_frm.h) ----
    // Opens the model's help at a topic; false when it could not be shown.
    std::function<bool(std::int32_t topic)> openHelpTopic;

    // ---- the common file dialogs (project/file_dialogs.h), filled by project::Wire() ----
    // The Open and Save dialogs of the parameter tools: the filter ("description|patterns"), the
    // default extension, the extensions accepted (the first empty one ends the list) and the
    // start folder, which becomes the chosen file's folder. 1 when a file was chosen (its path
    // in SelectedFilePath), 2 when cancelled or refused.
    using FileDialogHook =
        std::function<std::int16_t(const std::string& filter, const std::string& defaultExt,
                                   const std::array<std::string, 2>& extensions, std::string& startFolder)>;
    FileDialogHook openFileDialog;
    FileDialogHook saveFileDialog;

    // ---- the parameter services (params/param_services.h); cleared by ResetParamServices ----
    // Rebuilds the project tree and the main window's caption for a block value (with a flag and
    // a text, here 0 and "").
    std::function<void(const std::string& blockValue, std::int16_t flag, const std::string& text)> buildProjectCaption;

    // ---- the simulation window (params/sim_files.h); cleared by ResetSimFiles ----
    // The window's text box Text1(k) (k 0 to 3) and the level picture.
    std::function<void(int k, const std::string& text)> setGainText;
    std::function<void()> loadSimLevelPicture;
};
Hooks& Hooks();

}  // namespace twr::params
