// The gain switching dialog `TunGainSet_frm` of the manual tuning window: when the amplifier
// switches its gains (the switching selection and condition packed into item 16, the condition
// value, item 17, and the switching time constant, item 18), the four gains after switching
// (items 12-15) and the four vibration-suppression settings after switching (items 36-39). In
// continuous-write mode each accepted change is written at once and read back; otherwise OK keeps
// the values for the tuning-parameter write.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TextBox;
}  // namespace twr::forms

namespace twr::tuning {

class TunGainSet_frm final : public forms::Form {
public:
    TunGainSet_frm();
    ~TunGainSet_frm() override;

    // Frame1(0) the selection, (1) the condition, (2) the time constant, (3) the values after switching.
    std::array<std::unique_ptr<forms::Frame>, 4> Frame1;
    std::array<std::unique_ptr<forms::OptionButton>, 5> Option1;  // selection digit 0-4
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option2;  // condition digit 0-1
    std::array<std::unique_ptr<forms::TextBox>, 2> Text1;         // items 17, 18
    std::array<std::unique_ptr<forms::TextBox>, 4> Text3;         // items 12-15
    std::array<std::unique_ptr<forms::TextBox>, 4> Text7;         // items 36-39
    std::array<std::unique_ptr<forms::Label>, 2> Label1, Label2, Label3;
    std::array<std::unique_ptr<forms::Label>, 4> Label5, Label6, Label8;
    std::unique_ptr<forms::Label> Label4, Label7;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, Cancel
    std::vector<std::string> texts;                                 // block "7701"

    // The write-failed flag: -1 after a continuous write failed, else 0.
    std::int16_t WriteFailed = 0;

    void SetGainAll();
    // 1 when the check refused the box's text (md 1: Text3(idx), item 12+idx; md 2: Text7(idx),
    // item 36+idx), else 0.
    std::int16_t ChkGeinTxt(int md, forms::TextBox& TrgCnt, int idx);
    void WtCdp(const std::string& wtdt);
    void SetGain2b(int idx);
    void SetVrfnb(int idx);
    void Option1_Click(int index);
    void Option2_Click(int index);
    void Text1_Validate(int index, bool& cancel);
    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    // Steps 1-3 of a selection: the unit, the note and what is enabled.
    void ShowSelection(int n);
    // Writes one item's text and reads it back; a failed write is reported, the tuning windows
    // go offline and the write-failed flag is set.
    void WriteItem(int item, const std::string& text);
    bool loading_ = false;
    std::array<int, 2> gainDecimals_{};       // items 12 and 15
    std::array<int, 4> vibrationDecimals_{};  // items 36-39
};

}  // namespace twr::tuning
