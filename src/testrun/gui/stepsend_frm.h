// The step-feed window: the amplifier in test mode 5 moves the motor once to the point of its
// point table whose number the engineer types, with temporary stop, restart and cancel; a 50 ms
// poll keeps the mode and enables the buttons by the amplifier's test status. Closing it takes
// the amplifier out of the test mode.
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
class Label;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::testrun {

class stepsend_frm final : public forms::Form {
public:
    stepsend_frm();
    ~stepsend_frm() override;

    std::unique_ptr<forms::TextBox> Text1;                          // point number
    std::unique_ptr<forms::Label> Label2;                           // range text
    std::unique_ptr<forms::Label> Label3;                           // moving text
    std::array<std::unique_ptr<forms::Label>, 2> Label1;            // point label, note line
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;  // start, temporary stop, close
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // restart, cancel
    std::unique_ptr<forms::CheckBox> Check3;                        // input-signal option
    std::unique_ptr<forms::Timer> Timer2;

    // The window state (put back when it loads).
    bool CloseRequested = false;
    std::int16_t TestEntered = 0;
    bool Unloading = false;
    std::int32_t PointMax = 0;
    std::string MovingText;
    std::vector<std::string> FormTexts;     // "2701" (or "2801") from 1
    std::vector<std::string> StepCommands;  // entries 0 to 7 of block "27"

    void Timer2_Timer();
    void StepCntEnbl(const std::string& status);
    void DspDmyStep();
    // The turret-drive check on the control mode; false after its message (the close flag set).
    bool TurretDriveChk();
    // Starts one step move; false after a failure (the caller closes).
    bool Datawrite();
    // Pulses the stop bit; false after a failure (the close flag set).
    bool Posstop();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_Unload(int& cancel) override;

private:
    void Activation();
    void Start();
    void Cancel();
    // The point box's range check; true when its number may be sent.
    bool PointInRange();
    void SetCaptions();
    void Fail();
    bool ticking_ = false;
};

}  // namespace twr::testrun
