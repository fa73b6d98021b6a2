// Recording, queue-answering Ui for tests.
#include "platform/forms/scripted_ui.h"

namespace twr::forms {

// The returned text goes into the error messages built by Describe. A value outside the
// enumerators falls past the switch and gives "?".
const char* UiRequestKindName(UiRequestKind kind) {
    switch (kind) {
    case UiRequestKind::MsgBox: return "MsgBox";
    case UiRequestKind::OpenFile: return "OpenFileDialog";
    case UiRequestKind::SaveFile: return "SaveFileDialog";
    case UiRequestKind::Folder: return "FolderDialog";
    case UiRequestKind::Print: return "PrintDialog";
    case UiRequestKind::Input: return "InputBox";
    }
    return "?";
}

namespace {
// Open and save requests carry the same title in both file.title and title, so a dialog titled
// Pick reads: OpenFileDialog "Pick" titled "Pick". A print request sets neither text nor title and
// reads: PrintDialog "".
std::string Describe(const UiRequest& request) {
    std::string what = UiRequestKindName(request.kind);
    what += " \"" + (request.kind == UiRequestKind::OpenFile || request.kind == UiRequestKind::SaveFile
                         ? request.file.title
                         : request.text) + "\"";
    if (!request.title.empty()) what += " titled \"" + request.title + "\"";
    return what;
}
}  // namespace

void ScriptedUi::PushButton(int code) { answers_.push_back({AnswerKind::Button, code, {}, {}}); }
// Paths and texts are queued as the same kind, so a path also satisfies an input box and a text
// also satisfies a file or folder dialog.
void ScriptedUi::PushPath(const std::string& path) { answers_.push_back({AnswerKind::Value, 0, path, {}}); }
void ScriptedUi::PushText(const std::string& text) { answers_.push_back({AnswerKind::Value, 0, text, {}}); }
void ScriptedUi::PushPrinter(const PrinterSettings& chosen) {
    answers_.push_back({AnswerKind::Printer, 0, {}, chosen});
}
void ScriptedUi::PushCancel() { answers_.push_back({AnswerKind::Cancel, 0, {}, {}}); }

// Drops the recorded requests together with any answers not yet consumed.
void ScriptedUi::Clear() {
    requests_.clear();
    answers_.clear();
}

ScriptedUi::Answer ScriptedUi::Take(const UiRequest& request) {
    // Recorded before the queue is checked, so Requests() also holds a request that then throws.
    requests_.push_back(request);
    if (answers_.empty()) {
        throw ScriptedUiError("ScriptedUi: no answer queued for " + Describe(request));
    }
    // Copied before the pop, which destroys the front element. The answer is used up here, before
    // the caller checks its kind, so a wrong-kind answer does not stay queued for the next
    // request.
    Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedUi::TakeValue(const UiRequest& request) {
    Answer answer = Take(request);
    // Only a queued cancel gives nullopt; an empty string pushed as a value comes back as an empty
    // string.
    if (answer.kind == AnswerKind::Cancel) return std::nullopt;
    if (answer.kind != AnswerKind::Value) {
        throw ScriptedUiError("ScriptedUi: the answer queued for " + Describe(request) +
                              " is not a path or text");
    }
    return answer.value;
}

int ScriptedUi::MsgBox(const std::string& text, int style, const std::string& title) {
    UiRequest request;
    request.kind = UiRequestKind::MsgBox;
    request.text = text;
    request.style = style;
    request.title = title;
    Answer answer = Take(request);
    // A queued cancel throws here too; to press a cancel button, a test pushes that button's code.
    if (answer.kind != AnswerKind::Button) {
        throw ScriptedUiError("ScriptedUi: the answer queued for " + Describe(request) +
                              " is not a button");
    }
    // The code must be among the first count entries for this style, so a test cannot press a
    // button the box would not show.
    MsgBoxButtons buttons = ButtonsOfStyle(style);
    for (int i = 0; i < buttons.count; ++i) {
        if (buttons.codes[i] == answer.button) return answer.button;
    }
    throw ScriptedUiError("ScriptedUi: button " + std::to_string(answer.button) +
                          " is not on the box of style " + std::to_string(style) + ": " +
                          Describe(request));
}

std::optional<std::string> ScriptedUi::OpenFileDialog(const FileDialogRequest& file) {
    UiRequest request;
    request.kind = UiRequestKind::OpenFile;
    request.title = file.title;
    request.file = file;
    return TakeValue(request);
}

std::optional<std::string> ScriptedUi::SaveFileDialog(const FileDialogRequest& file) {
    UiRequest request;
    request.kind = UiRequestKind::SaveFile;
    request.title = file.title;
    request.file = file;
    auto path = TakeValue(request);
    // The default extension is applied only to a chosen path; a cancel passes through as nullopt.
    if (path) return ApplyDefaultExtension(*path, file.defaultExt);
    return path;
}

std::optional<std::string> ScriptedUi::FolderDialog(const std::string& title,
                                                    const std::string& initialFolder) {
    UiRequest request;
    request.kind = UiRequestKind::Folder;
    // The title is kept in text, where Describe looks for it; the request's own title stays empty.
    request.text = title;
    request.initialFolder = initialFolder;
    return TakeValue(request);
}

std::optional<PrinterSettings> ScriptedUi::PrintDialog(const PrinterSettings& current, int flags) {
    UiRequest request;
    request.kind = UiRequestKind::Print;
    request.style = flags;
    // The current settings are only recorded. The result is exactly what PushPrinter queued, with
    // nothing merged in.
    request.printer = current;
    Answer answer = Take(request);
    if (answer.kind == AnswerKind::Cancel) return std::nullopt;
    if (answer.kind != AnswerKind::Printer) {
        throw ScriptedUiError("ScriptedUi: the answer queued for " + Describe(request) +
                              " is not a printer");
    }
    return answer.printer;
}

std::optional<std::string> ScriptedUi::InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) {
    UiRequest request;
    request.kind = UiRequestKind::Input;
    request.text = prompt;
    request.title = title;
    // Recorded for the test to inspect; accepting the default still needs that text pushed as an
    // answer.
    request.defaultText = defaultText;
    return TakeValue(request);
}

}  // namespace twr::forms
