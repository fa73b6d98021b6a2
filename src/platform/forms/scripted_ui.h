// A Ui for tests: records every request and answers from a queue the test fills beforehand.
// A request with no answer queued, or with an answer of the wrong kind, throws ScriptedUiError
// naming the request, so the test fails at the call that was not expected.
#pragma once
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/ui.h"

namespace twr::forms {

enum class UiRequestKind { MsgBox, OpenFile, SaveFile, Folder, Print, Input };
const char* UiRequestKindName(UiRequestKind kind);

struct UiRequest {
    UiRequestKind kind = UiRequestKind::MsgBox;
    std::string text;    // message text, input prompt
    std::string title;   // box or dialog title
    int style = 0;       // message-box style; print-dialog flags
    FileDialogRequest file;       // open and save dialogs
    std::string initialFolder;    // folder dialog
    std::string defaultText;      // input box
    PrinterSettings printer;      // print dialog: the settings it was opened with
};

class ScriptedUiError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ScriptedUi final : public Ui {
public:
    // Answers, consumed in order.
    void PushButton(int code);                      // a message box
    void PushPath(const std::string& path);         // a file or folder dialog
    void PushText(const std::string& text);         // an input box
    void PushPrinter(const PrinterSettings& chosen);  // a print dialog
    void PushCancel();                              // any dialog but a message box

    const std::vector<UiRequest>& Requests() const { return requests_; }
    std::size_t PendingAnswers() const { return answers_.size(); }
    void Clear();

    int MsgBox(const std::string& text, int style, const std::string& title) override;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> FolderDialog(const std::string& title,
                                            const std::string& initialFolder) override;
    std::optional<PrinterSettings> PrintDialog(const PrinterSettings& current, int flags) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;

private:
    enum class AnswerKind { Button, Value, Printer, Cancel };
    struct Answer {
        AnswerKind kind;
        int button = 0;
        std::string value;
        PrinterSettings printer;
    };
    Answer Take(const UiRequest& request);
    std::optional<std::string> TakeValue(const UiRequest& request);

    std::vector<UiRequest> requests_;
    std::deque<Answer> answers_;
};

}  // namespace twr::forms
