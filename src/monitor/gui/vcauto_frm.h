// The live diagnosis value window `vcauto_frm`: the analog speed-command input as the amplifier
// sees it and its offset (diagnosis items 18 and 19), read every 50 ms, each followed by its unit,
// and a button that asks the amplifier for its automatic offset adjustment (item 20; its answer
// is not shown). Opened by the I/O function display windows. Follows the monitoring windows'
// pattern (monitor_window.h).
#pragma once
#include <array>
#include <memory>
#include <string>

#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class vcauto_frm final : public MonitorWindow {
public:
    vcauto_frm();
    ~vcauto_frm() override;

    std::array<std::unique_ptr<forms::Label>, 5> Label1;
    std::array<std::unique_ptr<forms::Label>, 2> Label2;  // the live values
    std::unique_ptr<forms::CommandButton> Command1;       // the adjustment
    std::unique_ptr<forms::CommandButton> Command2;       // Close

    void DspDmyVc();
    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    std::array<std::string, 2> unitTexts_;  // texts 6 and 7
};

}  // namespace twr::monitor
