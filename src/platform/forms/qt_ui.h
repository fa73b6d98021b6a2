// The Ui the program installs: Qt's modal dialogs.
#pragma once
#include "platform/forms/ui.h"

class QWidget;

namespace twr::forms {

class QtUi final : public Ui {
public:
    // `owner` (not owned) is the window the dialogs are centred on; nullptr for none.
    explicit QtUi(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }

    int MsgBox(const std::string& text, int style, const std::string& title) override;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> FolderDialog(const std::string& title, const std::string& initialFolder) override;
    std::optional<PrinterSettings> PrintDialog(const PrinterSettings& current, int flags) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;

private:
    QWidget* owner_;
};

// The Qt file-dialog filter for a Windows filter text ("Text (*.txt)|*.txt" ->
// "Text (*.txt)"), one entry per pair.
std::string QtFileFilter(const std::string& windowsFilter);

}  // namespace twr::forms
