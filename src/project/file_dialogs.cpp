/*
 * Shows the common file dialogs and judges the path that comes back. Open and Save share one
 * routine that differs by a flag; the caller fills DialogExtensionList beforehand, and the path
 * travels through app::SelectedFilePath while the return value only tells success from the rest.
 * The check for a path that came without a dialog works on the same variable and length limit, but
 * takes its single extension as an argument and so does not depend on the list.
 */
#include "project/file_dialogs.h"

#include <sys/stat.h>

#include <cerrno>

#include "app/message_service.h"
#include "app/startup.h"
#include "platform/forms/ui.h"
#include "platform/text/fixed_record.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::project {

std::array<std::string, 2> DialogExtensionList;

void ResetFileDialogs() { DialogExtensionList = {}; }

std::string PathExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // For example "x.GAN" gives "GAN", "x." gives an empty text and "a.b/c" gives "b/c".
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

namespace {

bool ExtensionAccepted(const std::string& path) {
    const std::string ext = text::LCase(PathExtension(path));
    for (const std::string& entry : DialogExtensionList) {
        // With an empty first entry the loop ends at once and no path is accepted, so the list
        // must be filled before each dialog.
        if (entry.empty()) break;
        if (text::LCase(text::Trim(entry)) == ext) return true;
    }
    return false;
}

// The dialog, then the checks of the chosen path.
std::int16_t RunDialog(bool save, const std::string& filter, const std::string& defaultExt, std::string& startFolder) {
    forms::FileDialogRequest request;
    request.filter = filter;
    request.initDir = startFolder;
    request.defaultExt = defaultExt;
    request.overwritePrompt = save;
    request.fileMustExist = false;  // the folder must exist; the File menu reports a missing file
    std::optional<std::string> chosen;
    try {
        chosen = save ? forms::CurrentUi().SaveFileDialog(request) : forms::CurrentUi().OpenFileDialog(request);
    } catch (const std::exception&) {
        chosen.reset();  // a failing dialog counts as cancelled
    }
    // A cancelled Save leaves before the guard below exists, which is why the extension list
    // survives it. A cancelled Open goes on with an empty path, falls into the silent blank case
    // and loses the list.
    if (save && (!chosen || chosen->empty())) {
        app::SelectedFilePath.clear();
        return 2;
    }
    // The destructor empties the list on each way out from here on, an exception included.
    struct ClearList {
        ~ClearList() { DialogExtensionList = {}; }
    } clearList;
    std::string path = chosen ? *chosen : std::string();
    // The length and extension checks judge the path this call returns, not the one typed in the
    // dialog.
    if (save) path = forms::ApplyDefaultExtension(path, defaultExt);
    bool accepted = false;
    // The limit itself is refused: 259 bytes pass, 260 do not.
    if (text::ByteLength(path) >= kMaxPathBytes) {
        app::ShowMessage(save ? "0374" : "0373", "", app::kStyleExclamation, 0);
    } else if (text::Trim(path).empty()) {
    } else if (!ExtensionAccepted(path)) {
        if (save) app::ShowMessage("0362", "", app::kStyleExclamation, 0);
    } else {
        accepted = true;
    }
    if (!accepted) {
        // A refused Save keeps the refused path; a refused Open leaves no path.
        app::SelectedFilePath = save ? path : std::string();
        return 2;
    }
    app::SelectedFilePath = path;
    // This is the one place that changes startFolder, so a refused or cancelled dialog keeps the
    // caller's folder.
    startFolder = text::FolderPart(path);
    return 1;
}

}  // namespace

std::int16_t ShowOpenDialog(const std::string& filter, const std::string& defaultExt, std::string& startFolder) {
    return RunDialog(false, filter, defaultExt, startFolder);
}

std::int16_t ShowSaveDialog(const std::string& filter, const std::string& defaultExt, std::string& startFolder) {
    return RunDialog(true, filter, defaultExt, startFolder);
}

std::int16_t CheckFilePath(const std::string& extension, std::int16_t busy) {
    const std::string& path = app::SelectedFilePath;
    // A null message empties the path without telling the user. The lambda clears the very string
    // that path refers to, so path must not be read after a refusal.
    auto refuse = [](const char* message) {
        if (message) app::ShowMessage(message, "", app::kStyleExclamation, 0);
        app::SelectedFilePath.clear();
        return std::int16_t{0};
    };
    if (text::ByteLength(path) >= kMaxPathBytes) return refuse("0373");
    if (text::Trim(path).empty()) return refuse(busy == -1 ? "0386" : nullptr);
    if (text::LCase(PathExtension(path)) != extension) return refuse("0362");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A path whose attributes cannot be read: reported as the error it is, the path kept.
        app::ShowMessage("0039", std::to_string(vb::VbErrorFromErrno(errno)), app::kStyleExclamation, 0);
        return 0;
    }
    if (S_ISDIR(st.st_mode)) return refuse("0387");
    // Busy is tested last, so a path that is too long, of another kind or a folder gets its own
    // message even while the window is busy.
    if (busy == -1) return refuse("0386");
    return -1;
}

}  // namespace twr::project
