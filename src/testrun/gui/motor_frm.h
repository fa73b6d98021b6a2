// The motor-less operation window: switches the amplifier into test mode 3, in which it runs
// without a motor, and shows while the amplifier reports that mode. It never switches the mode
// off: motor-less operation outlives the window until the amplifier is switched off and on.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class Timer;
}  // namespace twr::forms

namespace twr::testrun {

class motor_frm final : public forms::Form {
public:
    motor_frm();
    ~motor_frm() override;

    std::unique_ptr<forms::CommandButton> Command2;  // start
    std::unique_ptr<forms::CommandButton> Command1;  // close
    std::array<std::unique_ptr<forms::Label>, 2> Label1;
    std::unique_ptr<forms::Label> Label2;  // the notice while mode 3 is on
    std::unique_ptr<forms::Label> Label3;
    std::unique_ptr<forms::Timer> Timer1;

    bool CloseRequested = false;
    bool TestEntered = false;
    bool Unloading = false;
    std::string NoticeText;
    std::vector<std::string> FormTexts;  // the "25" block from 1

    void Command2_Click();
    void Timer1_Timer();
    void DspDmyMotor();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void Fail();
};

}  // namespace twr::testrun
