// The status display monitor `monidsp_frm`: one row per shown item of the model's item list with
// its name, value and unit, the values read every 100 ms while online, Clear for the held values,
// the window's help and, on some models, the command and I/O status window behind a key chord.
// The reference of the monitoring windows' pattern (monitor_window.h).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "monitor/gui/monitor_window.h"
#include "monitor/monitor_display.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class monidsp_frm final : public MonitorWindow {
public:
    monidsp_frm();
    ~monidsp_frm() override;

    std::array<std::unique_ptr<forms::Label>, kMonitorRows> Label1, Label2, Label3;
    std::array<std::unique_ptr<forms::Label>, 2> Label4;
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;
    std::unique_ptr<forms::CommandButton> Command2;

    std::int16_t ItemCount = 0;  // entries the tick reads: up to the last shown item
    LONG AmpItemCount = 0;       // the amplifier's count
    std::vector<std::string> ItemNames, ItemUnits, ItemCodes, ItemFlags;
    bool TickMark = false;    // a tick has run since the load (a close is then left to the next tick)
    std::string StationSeen;  // StationChar when the items were loaded
    bool ParamGate = false;   // type 24: the gated item may be shown

    void Timer1_Timer();
    void Command1_Click(int index);
    void Command2_Click();
    void MoniClear();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void ActivateFirst();
    void CloseNow();
};

}  // namespace twr::monitor
