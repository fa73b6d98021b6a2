// The command and I/O status window `moniCmdStt_frm`: up to 128 status bits of the amplifier as
// eight columns of sixteen key and name labels, laid out from the bit layout of the amplifier's
// type and sub-kind, read every 200 ms as eight status words with the raw commands of block
// "D5"; a bit that is on shows a yellow name field. Opened from the status monitor's hidden
// button; follows the monitoring windows' pattern (monitor_window.h).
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

class moniCmdStt_frm final : public MonitorWindow {
public:
    moniCmdStt_frm();
    ~moniCmdStt_frm() override;

    // Label1 to Label8: the key labels of columns 1 to 8; Label9 to Label16 their name labels.
    std::array<std::array<std::unique_ptr<forms::Label>, 16>, 16> ColumnLabels;
    std::array<std::unique_ptr<forms::Label>, 8> Label17;  // the column titles
    std::unique_ptr<forms::CommandButton> Command1;        // Close

    std::vector<std::string> StatusCommands;  // "cc dd" of block "D5"

    // The status word of one command entry as decimal text; false when the read failed (the
    // result checker has reported it).
    bool GetBitDt(int entry, std::string& word);
    // Colours the sixteen name labels of array `Label<n>` (9 to 16) from a word: bits 0 to 15.
    void DspBitDt(int n, const std::string& word);
    void Timer1_Timer();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    // Element `row` of the array `Label<n>`, found by its control name.
    forms::Label& ColumnLabel(int n, int row) const;
};

}  // namespace twr::monitor
