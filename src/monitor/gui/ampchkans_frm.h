// The amplifier diagnosis run window `AmpChkAns_frm`: puts the amplifier into test mode 7,
// starts its self-diagnosis of the inputs and outputs, follows it every 100 ms and marks every
// place of the pin table (AmpChkPin.dat) good or bad, with the extra item of the status word.
// Ctrl+Win+K shows the pin details once a result is shown. The window never takes the amplifier
// out of mode 7.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "monitor/amp_diagnosis.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class LineShape;
class ShapeControl;
class Timer;
}  // namespace twr::forms

namespace twr::monitor {

class AmpChkAns_frm final : public forms::Form {
public:
    AmpChkAns_frm();
    ~AmpChkAns_frm() override;

    // Places 0-11: input name, input verdict, output name, output verdict.
    std::array<std::unique_ptr<forms::Label>, 12> Label2, Label3, Label4, Label5;
    // Places 12-19 at element place - 12; Label6(8) and Label7(8) the extra item, element 9 only
    // ever blanked.
    std::array<std::unique_ptr<forms::Label>, 10> Label6, Label7;
    std::array<std::unique_ptr<forms::Label>, 8> Label8, Label9;
    std::array<std::unique_ptr<forms::Label>, 12> Label1;  // Label1(0) the state field
    std::unique_ptr<forms::Label> Label10;
    // The separator lines of output places 0-9 (Line1(10 + place)); elements 0-9 do not exist.
    std::array<std::unique_ptr<forms::LineShape>, 20> Line1;
    std::unique_ptr<forms::ShapeControl> Shape1;
    std::unique_ptr<forms::CommandButton> Command1;  // close
    std::unique_ptr<forms::CommandButton> Command2;  // start
    std::unique_ptr<forms::Timer> Timer1;

    // The window's fields, all set when it loads.
    std::int16_t SetupDone = 0;
    std::int16_t InputPinCount = 0;
    std::int16_t OutputPinCount = 0;
    std::vector<std::string> InputPinNames, OutputPinNames;
    std::vector<std::int16_t> InputPinBits, OutputPinBits;
    std::int16_t RunTicks = 0;
    std::int16_t ExtraItemMask = 0;
    std::int16_t BadCount = 0;
    std::int16_t ResultShown = 0;
    std::vector<std::string> texts;  // block "B201", element 1 first

    bool GetPinNum();
    bool GetPinData();
    bool ChkTestMod();
    bool SetAmpChk();
    // 0 finished, 1 running, 2 stopped; false when the checker reported a failure.
    bool GetAmpStts(std::int16_t& state);
    // One result word (kind 1 inputs, 2 outputs) and the three status words.
    bool GetAmpAns(std::int16_t kind);
    void DspDmyAmpChk();
    void AmpChkEnd();

    void Command1_Click();
    void Command2_Click();
    void Timer1_Timer();

    // The colours of the verdicts and the state field.
    static constexpr forms::VbColor kGoodColor = forms::RGB(128, 255, 128);
    static constexpr forms::VbColor kBadColor = forms::RGB(255, 128, 255);
    static constexpr forms::VbColor kRunningColor = forms::RGB(255, 255, 192);
    static constexpr forms::VbColor kFinishedColor = forms::RGB(192, 255, 255);
    static constexpr forms::VbColor kStoppedColor = forms::RGB(255, 192, 255);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_Unload(int& cancel) override;

private:
    // The name and verdict labels of a place in one direction; null beyond the grid.
    forms::Label* NameLabel(bool input, std::size_t place) const;
    forms::Label* VerdictLabel(bool input, std::size_t place) const;
    void SetState(const std::string& text, forms::VbColor color);
    bool loadFailed_ = false;
};

}  // namespace twr::monitor
