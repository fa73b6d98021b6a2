// The alarm history window `alarmhis_frm`: the amplifier's recorded alarms (history number,
// alarm, name, time and detail) read again every 5 seconds, the history's clear and, on
// amplifier type 25, the waveform the amplifier recorded at its last alarm fetched into the graph
// window. Follows the monitoring windows' pattern (monitor_window.h).
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class FlexGrid;
class Frame;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class alarmhis_frm final : public MonitorWindow {
public:
    alarmhis_frm();
    ~alarmhis_frm() override;

    std::unique_ptr<forms::Frame> Picture1;
    std::unique_ptr<forms::FlexGrid> Grid1;
    std::unique_ptr<forms::Label> Label1;
    std::array<std::unique_ptr<forms::Label>, 5> Label2;
    std::unique_ptr<forms::Label> Label3;
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;

    std::string EmptyEntryText;  // text 9
    // The four raw commands of the command table's block "12" ("3A 01": code, blank, data number).
    std::vector<std::string> AlarmTimeWaveCommands;

    // "0" when the whole history was read into the grid; an empty text after a failure the result
    // checker reported, or while the window is closing.
    std::string Alarmhis();
    std::string Alarmhisclr();
    void Timer1_Timer();
    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    void Form_Resize() override;

private:
    void LayOut();
    void ReadWaveform();
    // Sends entry k (1 to 4) of the block; the result code of the call.
    LONG SendEntry(int k, LONG inSize, const std::string& send, LONG outSize, std::string& answer);
};

}  // namespace twr::monitor
