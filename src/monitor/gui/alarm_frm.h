// The current alarm window `alarm_frm`: the alarm the amplifier reports now (number, name and the
// message one part per line) with the time the program first met it, read every 50 ms, and the
// alarm's reset. Follows the monitoring windows' pattern (monitor_window.h).
#pragma once
#include <array>
#include <memory>
#include <string>

#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class Frame;
class Label;
class MultiLineTextBox;
}  // namespace twr::forms

namespace twr::monitor {

class alarm_frm final : public MonitorWindow {
public:
    alarm_frm();
    ~alarm_frm() override;

    std::unique_ptr<forms::Frame> Frame1;
    std::array<std::unique_ptr<forms::Label>, 4> Label1;
    std::array<std::unique_ptr<forms::Label>, 2> Label2;
    std::unique_ptr<forms::MultiLineTextBox> Text11;
    std::unique_ptr<forms::Label> Label5;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;

    std::string NoAlarmText;  // text 8

    // "0" on success; an empty text after a failure the result checker reported, or while the
    // window is closing.
    std::string AlarmGet(std::string& number, std::string& name, std::string& message);
    std::string AlarmShow();
    std::string Alarmrst();
    void Timer1_Timer();
    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
};

}  // namespace twr::monitor
