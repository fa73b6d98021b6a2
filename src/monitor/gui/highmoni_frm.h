// The high-speed monitor `highmoni_frm`: up to four monitor items chosen in highsel_frm, their
// values read every 100 ms while online, Clear for their held values. The choice is remembered
// per amplifier model (or special data set entry) for the rest of the program run.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "monitor/gui/monitor_window.h"
#include "monitor/high_monitor.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class highmoni_frm final : public MonitorWindow {
public:
    highmoni_frm();
    ~highmoni_frm() override;

    std::unique_ptr<forms::Label> Label1;  // the text line
    // Per slot: the item name, the value, the unit.
    std::array<std::unique_ptr<forms::Label>, kHighMonitorSlots> Label2, Label3, Label4;
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;  // select, Clear, Close

    bool ItemsPresent = false;  // a slot was chosen when the window loaded online
    bool ItemVisible = false;   // type 24: the gated item may be shown
    std::string StationSeen;    // StationChar when the window loaded

    void Timer1_Timer();
    void Command1_Click(int index);
    void MoniClear();
    // The selection window's restart of the polling (100 ms).
    void RestartPolling() { StartTimer(100); }
    void StopPolling() { StopTimer(); }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void ClearChoice();
};

}  // namespace twr::monitor
