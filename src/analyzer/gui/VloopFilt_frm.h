// The filter dialog of the velocity-loop window: notch 1, notch 2 and the low-pass switched on
// or off and set. It edits the velocity-loop window's filter settings and enables or disables
// that window's filter switches; nothing reaches the amplifier.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CheckBox;
class ComboBox;
class CommandButton;
class Label;
class PictureBox;
class TextBox;
}  // namespace twr::forms

namespace twr::analyzer {

class Vloop_frm;

class VloopFilt_frm final : public forms::Form {
public:
    VloopFilt_frm();
    ~VloopFilt_frm() override;

    std::unique_ptr<forms::PictureBox> Picture1, Picture2, Picture3;  // the three frames
    std::unique_ptr<forms::CheckBox> Check1;                          // notch 1
    std::unique_ptr<forms::CheckBox> Check2;                          // notch 2
    std::unique_ptr<forms::CheckBox> Check3;                          // low-pass
    // Frequencies: 0 notch 1, 1 notch 2, 2 the low-pass cut-off.
    std::array<std::unique_ptr<forms::TextBox>, 3> Text1;
    std::array<std::unique_ptr<forms::ComboBox>, 2> Combo1;  // notch 1: 0 depth, 1 width
    std::array<std::unique_ptr<forms::ComboBox>, 2> Combo2;  // notch 2
    std::unique_ptr<forms::ComboBox> Combo3;                 // low-pass mode: 0 derived, 1 set
    std::array<std::unique_ptr<forms::Label>, 2> Label1;     // labels of the cut-off box
    std::array<std::unique_ptr<forms::Label>, 3> Label2, Label3, Label4, Label5;
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;  // OK, Cancel, apply

    std::vector<std::string> FormTexts;

    void DspNh1();
    void DspNh2();
    void DspLPF();
    void LPFEnabledSet();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void CheckClick(int filter);
    void Text1_Validate(int index, bool& cancel);
    // OK (close) or apply (back to the velocity-loop window).
    void Store(bool close);
    bool loadFailed_ = false;
};

}  // namespace twr::analyzer
