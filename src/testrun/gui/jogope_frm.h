// The JOG window: the amplifier in test mode 1 turns the motor at the entered speed and time
// constant in either direction, while a direction button is held (hold mode) or from a click
// until Stop (click mode); a 50 ms poll keeps the mode and follows the amplifier's test status.
// Closing it takes the amplifier out of the test mode.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CheckBox;
class CommandButton;
class Frame;
class Label;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::testrun {

class jogope_frm final : public forms::Form {
public:
    jogope_frm();
    ~jogope_frm() override;

    std::unique_ptr<forms::Frame> Frame1;
    std::unique_ptr<forms::TextBox> Text1;                          // speed
    std::unique_ptr<forms::TextBox> Text2;                          // time constant
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // directions
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // stop, close
    std::unique_ptr<forms::CheckBox> Check1;                        // hold mode
    std::unique_ptr<forms::CheckBox> Check2;                        // extra inputs
    std::unique_ptr<forms::CheckBox> Check3;                        // input-signal option
    std::array<std::unique_ptr<forms::Label>, 8> Label1;
    std::unique_ptr<forms::Label> Label4;
    std::unique_ptr<forms::Label> Label5;
    std::unique_ptr<forms::Label> Label6;
    std::unique_ptr<forms::Label> Label7;
    std::unique_ptr<forms::Timer> Timer2;

    // The window state (reset when it loads).
    bool CloseRequested = false;
    bool TestEntered = false;
    bool Unloading = false;
    bool ExtraInputsUnlocked = false;
    std::int32_t SpeedMax = 0;
    std::int32_t TimeConstantMax = 50000;
    std::vector<std::string> FormTexts;    // the "23" block from 1
    std::vector<std::string> JogCommands;  // entries 1 to 6 at 0 to 5

    void Timer2_Timer();
    void JogCntEnbl(const std::string& status);
    void DspDmyJog();
    // Starts a move in the direction of button `index`: 0 after a failure (the caller closes).
    std::int16_t JogStt(int index);
    void Motstop(std::int16_t leaving);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    bool JogGo(int index);
    bool HoldMode() const;
    bool ExtraInputs() const;
    // Closes after a failure.
    void Fail();
    void EntryKeyDown(forms::TextBox& entry, std::int32_t max, int& keyCode);
    bool ticking_ = false;
};

}  // namespace twr::testrun
