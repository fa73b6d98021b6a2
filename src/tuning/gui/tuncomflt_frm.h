// The two command filter dialogs of the tuning windows: `TunComFltPT_frm`, the position command
// filter (its time constant, item 19, and its shape, the middle digit of item 20), and
// `TunComFltVT_frm`, the speed command filter (the acceleration, deceleration and S-curve time
// constants, items 21-23). In continuous-write mode each accepted change is written at once and
// read back, and the PC-side value follows it; otherwise OK keeps the values for the
// tuning-parameter write.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class OptionButton;
class PictureBox;
class TextBox;
}  // namespace twr::forms

namespace twr::tuning {

// What both dialogs share: the boxes of time constants and their checks, the notice, the buttons.
class CommandFilterDialog : public forms::Form {
public:
    ~CommandFilterDialog() override;

    std::vector<std::unique_ptr<forms::TextBox>> Text1;
    std::unique_ptr<forms::Label> Label2;                           // the continuous-write notice
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, Cancel
    std::vector<std::string> texts;

    // The write-failed flag: -1 after a continuous write failed, else 0.
    std::int16_t WriteFailed = 0;

    void Text1_Validate(int index, bool& cancel);
    void Command1_Click(int index);

protected:
    CommandFilterDialog(const char* name, int boxes, int firstItem);
    // The OK procedure.
    virtual void StoreValues() = 0;
    // Common loading steps: the look, the place, the texts (false: the dialog closed).
    bool LoadCommon(const char* block, int count);
    void ShowNotice(const std::string& text);
    // Starts every control enabled and shown, as at the first load.
    void ResetControls();
    const int firstItem_;
};

class TunComFltPT_frm final : public CommandFilterDialog {
public:
    TunComFltPT_frm();
    ~TunComFltPT_frm() override;

    std::array<std::unique_ptr<forms::Label>, 3> Label1;
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option1;  // first-order lag, linear
    // 1 once the options show item 20's shape; 0 while loading and for a shape of no option.
    std::int16_t Loaded = 0;

    void Option1_Click(int index);
    void SetCmdFltpt();

protected:
    void Form_Load() override;
    void StoreValues() override { SetCmdFltpt(); }
};

class TunComFltVT_frm final : public CommandFilterDialog {
public:
    TunComFltVT_frm();
    ~TunComFltVT_frm() override;

    std::array<std::unique_ptr<forms::Label>, 3> Label1, Label3;
    std::unique_ptr<forms::PictureBox> Picture1;

    void SetCmdFltvt();

protected:
    void Form_Load() override;
    void StoreValues() override { SetCmdFltvt(); }
};

}  // namespace twr::tuning
