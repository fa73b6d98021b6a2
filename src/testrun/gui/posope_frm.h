// The positioning window: the amplifier in test mode 2 moves the motor by the entered travel at
// the entered speed and time constant in either direction; a move can be stopped, resumed and
// cleared, and the repeat option repeats moves in a pattern with a dwell between them. A 50 ms
// poll keeps the mode and follows the amplifier's test status. Closing it takes the amplifier out
// of the test mode.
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
class Frame;
class Label;
class OptionButton;
class PictureBox;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::testrun {

class posope_frm final : public forms::Form {
public:
    posope_frm();
    ~posope_frm() override;

    std::array<std::unique_ptr<forms::Label>, 12> Label1;
    std::unique_ptr<forms::TextBox> Text1;                          // speed
    std::unique_ptr<forms::TextBox> Text2;                          // time constant
    std::unique_ptr<forms::TextBox> Text3;                          // travel
    std::array<std::unique_ptr<forms::CommandButton>, 4> Command1;  // directions 0 and 1, stop, close
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // resume, clear
    std::unique_ptr<forms::CheckBox> Check1;                        // Z-phase option
    std::unique_ptr<forms::CheckBox> Check2;                        // extra inputs
    std::unique_ptr<forms::CheckBox> Check3;                        // input-signal option
    std::unique_ptr<forms::Frame> Frame1;
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option1;  // command pulses, encoder pulses
    std::array<std::unique_ptr<forms::Label>, 2> Label4;
    std::unique_ptr<forms::Label> Label2;
    std::unique_ptr<forms::Label> Label5;
    std::unique_ptr<forms::PictureBox> Picture11;
    std::unique_ptr<forms::Label> Label13;
    std::unique_ptr<forms::Label> Label14;  // operation state
    // The repeat.
    std::unique_ptr<forms::Frame> Frame3;
    std::unique_ptr<forms::CheckBox> Check4;  // repeat option
    std::unique_ptr<forms::CheckBox> Check5;  // endless
    std::unique_ptr<forms::TextBox> Text4;    // dwell, s
    std::unique_ptr<forms::TextBox> Text5;    // repeat count
    std::unique_ptr<forms::ComboBox> Combo1;  // pattern
    std::unique_ptr<forms::Label> Label6, Label7, Label8, Label9, Label10, Label11, Label12;
    std::unique_ptr<forms::Label> Label15, Label16, Label17;
    std::unique_ptr<forms::PictureBox> Picture1;
    std::unique_ptr<forms::Timer> Timer1;  // the repeat's next move
    std::unique_ptr<forms::Timer> Timer2;  // poll

    // The window state (reset when it loads, but RepeatCount, which each direction button resets).
    bool CloseRequested = false;
    bool TestEntered = false;
    bool Unloading = false;
    bool ExtraInputsUnlocked = false;
    bool StartInProgress = false;
    bool ZPhaseLocked = false;
    std::int32_t SpeedMax = 0;
    std::int32_t TimeConstantMax = 50000;
    std::int32_t TravelMax = 99999999;
    bool RepeatActive = false;
    bool MoveStarted = false;
    int NextDirection = 0;
    bool IdleReported = false;
    bool PausedInDwell = false;
    double DwellSeconds = 0, DwellMin = 0, DwellMax = 0;
    std::int32_t RepeatCount = 0, RepeatCountMin = 0, RepeatCountMax = 0;
    std::int16_t RepeatTarget = 0;
    std::vector<std::string> FormTexts;    // the "24" block from 1
    std::vector<std::string> PosCommands;  // entries 0 to 9

    void Timer1_Timer();
    void Timer2_Timer();
    void PosCntEnbl(const std::string& status);
    void DspDmyPos();
    // The move set-up in direction 0 or 1: false after a failure (the caller closes).
    bool Datawrite(int direction);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_Unload(int& cancel) override;

private:
    void Command1_Click(int index);
    void Stop();
    void Resume();
    void Clear();
    // Ends the repeat: its timer off and its state cleared.
    void EndRepeat();
    void TimerOff(forms::Timer& timer);
    bool NoUseZMove();
    bool LinearEnc(std::string& travel);
    bool Extra() const;
    void ShowRepeatEntries();
    void ShowPattern(int index);
    // Closes after a failure.
    void Fail();
    bool ticking_ = false;
};

}  // namespace twr::testrun
