// The selection dialogs of the fully closed loop windows: `closdselectfc_frm` of `closedfc_frm`
// and `closdselectre_frm` of `closedre_frm`. Each shows the option digits of its window's
// setting words as named choices and the detection levels as entry fields, copied from the
// window's boxes at its first activation; OK writes the composed words and levels back into the
// window's boxes (the window writes them to the amplifier). The dialog reaches the boxes of its
// loaded window; its choices are kept in the folder's selection state (tuning/
// closed_loop_selection.h), which outlives the dialog's window.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "tuning/closed_loop_files.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TextBox;
}  // namespace twr::forms

namespace twr::tuning {

class closedfc_frm;
class closedre_frm;

class closdselectfc_frm final : public forms::Form {
public:
    closdselectfc_frm();
    ~closdselectfc_frm() override;

    std::array<std::unique_ptr<forms::Label>, 7> Label1;
    std::array<std::unique_ptr<forms::Label>, 2> Label2;
    std::array<std::unique_ptr<forms::Frame>, 5> Frame1;  // 0, 1 and 4 are used
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option1, Option2;
    std::array<std::unique_ptr<forms::OptionButton>, 3> Option5;  // 2: hidden
    std::unique_ptr<forms::ComboBox> Combo1, Combo2;
    std::array<std::unique_ptr<forms::TextBox>, 2> Text1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, close
    std::vector<std::string> texts;

    void Option1_Click(int index);
    void Option2_Click(int index);
    void Option5_Click(int index);
    void Combo1_Click();
    void Combo2_Click();
    void Text1_Validate(int index, bool& cancel);
    void Command1_Click(int index);
    void DspDmyFClss();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    closedfc_frm* Caller() const;
    void EnableRow(int row, bool enabled);
};

class closdselectre_frm final : public forms::Form {
public:
    closdselectre_frm();
    ~closdselectre_frm() override;

    std::array<std::unique_ptr<forms::Label>, 8> Label1;
    std::array<std::unique_ptr<forms::Label>, 4> Label2;
    std::array<std::unique_ptr<forms::Label>, 2> Label3;
    std::unique_ptr<forms::Label> Label4;
    std::array<std::unique_ptr<forms::Frame>, 2> Frame1, Frame2;
    std::unique_ptr<forms::Frame> Frame3;
    std::array<std::unique_ptr<forms::OptionButton>, 3> Option1;  // 2: hidden
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option2, Option3, Option4;
    std::unique_ptr<forms::ComboBox> Combo1, Combo2;
    std::array<std::unique_ptr<forms::TextBox>, 4> Text1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;
    std::vector<std::string> texts;

    void Option1_Click(int index);
    void Option2_Click(int index);
    void Option3_Click(int index);
    void Option4_Click(int index);
    void Combo2_Click();
    void Text1_Validate(int index, bool& cancel);
    void Command1_Click(int index);
    void DspDmyCls();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    closedre_frm* Caller() const;
};

}  // namespace twr::tuning
