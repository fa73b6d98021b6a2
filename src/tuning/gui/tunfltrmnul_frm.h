// The machine-resonance filter dialog `TunFltrMnul_frm` of the tuning windows and the machine
// analyzer: the two notch filters (item 9 and 26 notch 1, items 10 and 27 notch 2 with its switch)
// and the filter tuning mode, the last digit of item 29 (0 off, 1 the amplifier's adaptive tuning
// running, 2 manual), switched with three buttons. Edits are written at once in continuous-write
// mode, handed to the analyzer's confirmed write at OK while the analyzer is active, or only kept
// for the tuning window's write. While the adaptive tuning runs a timer follows it. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CheckBox;
class ComboBox;
class CommandButton;
class Label;
class LineShape;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::tuning {

class TunFltrMnul_frm final : public forms::Form {
public:
    TunFltrMnul_frm();
    ~TunFltrMnul_frm() override;

    std::unique_ptr<forms::Label> Label8;                            // mode heading
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command3;   // off, adaptive tuning, manual
    std::array<std::unique_ptr<forms::Label>, 2> Label6, Label1;     // frequency and shape headings
    std::array<std::unique_ptr<forms::Label>, 3> Label2, Label3;     // item labels of notch 1, notch 2
    std::array<std::unique_ptr<forms::Label>, 3> Label4, Label5;     // units of notch 1, notch 2
    std::array<std::unique_ptr<forms::TextBox>, 2> Text1;            // frequencies of notch 1, notch 2
    std::array<std::unique_ptr<forms::ComboBox>, 2> Combo1, Combo2;  // depth, width of notch 1, notch 2
    std::unique_ptr<forms::CheckBox> Check2;                         // notch 2 switch
    std::unique_ptr<forms::Label> Label7, Label10;  // continuous-write notice, notch 2 held by robust compensation
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, Cancel
    std::unique_ptr<forms::CommandButton> Command2;                 // the notch detail dialog
    std::unique_ptr<forms::Timer> Timer1;
    std::unique_ptr<forms::LineShape> Line2;
    std::vector<std::string> texts;  // block "BF01"

    std::int16_t Loaded = 0;
    std::int16_t Closing = 0;
    std::int16_t OffRequested = 0;
    std::int16_t ManualRequested = 0;
    std::int16_t WriteFailed = 0;

    // The filter tuning mode switched through the controller's SetFltTun (-1 written, 1 read back
    // different, 0 a failure; each reported there); once written the mode buttons show it unless
    // the display flag is 1.
    std::int16_t SetFltTun(int mode, int displayFlag);
    void Command1_Click(int index);
    void Command2_Click();
    void Command3_Click(int index);
    void Check2_Click();
    void WtNhq(int combo, int index);
    void Text1_Validate(int index, bool& cancel);
    void Timer1_Timer();
    // OK: the values taken into the PC-side texts; with the analyzer active written after its
    // confirmation. false when that was cancelled (the dialog stays).
    bool SetNh();
    void DspStt(int& mode);
    void DspNh1();
    void DspNh2();
    void NotUseBtn();

    void Form_Activate() override;

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void WriteItem(int item, const std::string& text);
    void SetInputEnabled(forms::Control& c, bool on);
    bool activating_ = false;
};

}  // namespace twr::tuning
