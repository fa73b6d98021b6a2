// The absolute-position data window `absdata_frm`: the amplifier's absolute encoder as two raw
// 64-bit reads (multi-revolution counter, position within one revolution) and the diagnosis
// items 6 to 9 (and 23, 24 on the types with an electronic gear), read every 100 ms. Labels that
// only service needs are hidden by amplifier type until the Ctrl+Win+K chord shows them. Follows
// the monitoring windows' pattern (monitor_window.h); the graph window slows its Timer1 while
// it records.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class absdata_frm final : public MonitorWindow {
public:
    absdata_frm();
    ~absdata_frm() override;

    std::array<std::unique_ptr<forms::Label>, 21> Label1;  // captions; 20 the note
    std::array<std::unique_ptr<forms::Label>, 6> Label2;   // the six values of every tick
    std::array<std::unique_ptr<forms::Label>, 4> Label3;   // 0, 1 captions; 2, 3 the gear types' values
    std::unique_ptr<forms::CommandButton> Command1;        // Close

    std::vector<std::string> AbsDataCommands;  // "cc dd" of block "65", two entries
    bool ChordApplied = false;                 // the chord has extended Label1(3)'s caption

    void DspDmyAbs();
    void Timer1_Timer();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    // One value of the tick: false when the tick is to end (a failure unloaded the window).
    bool ReadRaw(int entry, forms::Label& into);
    bool ReadItem(LONG item, forms::Label& into);
};

}  // namespace twr::monitor
