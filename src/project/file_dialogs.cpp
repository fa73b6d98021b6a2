#include "project/file_dialogs.h"

#include <filesystem>

#include "app/message_service.h"
#include "app/startup.h"
#include "platform/forms/ui.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_string.h"

namespace twr::project {

std::array<std::string, 2> DialogExtensionList;

void ResetFileDialogs() { DialogExtensionList = {}; }

namespace {

bool ExtensionAccepted(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    const std::string bare = ext.empty() ? std::string() : text::LCase(ext.substr(1));
    for (const std::string& entry : DialogExtensionList) {
        if (entry.empty()) break;
        if (!bare.empty() && text::LCase(entry) == bare) return true;
    }
    return false;
}

// The dialog, then the checks; the extension list is emptied whatever the outcome.
std::int16_t RunDialog(bool save, const std::string& filter, const std::string& defaultExt, std::string& startFolder) {
    struct ClearList {
        ~ClearList() { DialogExtensionList = {}; }
    } clearList;
    forms::FileDialogRequest request;
    request.filter = filter;
    request.initDir = startFolder;
    request.defaultExt = defaultExt;
    request.overwritePrompt = true;
    request.fileMustExist = true;
    const std::optional<std::string> chosen =
        save ? forms::CurrentUi().SaveFileDialog(request) : forms::CurrentUi().OpenFileDialog(request);
    if (!chosen || chosen->empty()) return 2;
    const std::string path = save ? forms::ApplyDefaultExtension(*chosen, defaultExt) : *chosen;
    if (text::ByteLength(path) >= kMaxPathBytes) {
        app::ShowMessage(save ? "0374" : "0373", "", app::kStyleExclamation, 0);
        return 2;
    }
    if (!ExtensionAccepted(path)) {
        app::SelectedFilePath.clear();
        if (save) app::ShowMessage("0362", "", app::kStyleExclamation, 0);
        return 2;
    }
    app::SelectedFilePath = path;
    startFolder = std::filesystem::path(path).parent_path().string();
    return 1;
}

}  // namespace

std::int16_t ShowOpenDialog(const std::string& filter, const std::string& defaultExt, std::string& startFolder) {
    return RunDialog(false, filter, defaultExt, startFolder);
}

std::int16_t ShowSaveDialog(const std::string& filter, const std::string& defaultExt, std::string& startFolder) {
    return RunDialog(true, filter, defaultExt, startFolder);
}

}  // namespace twr::project
