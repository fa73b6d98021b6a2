// The alarm-time monitor `alarmdsp_frm`: one row per shown item of the model's status monitor
// item list with the value the amplifier stored at its last alarm, read on request (Read). The
// File menu saves the rows to an alarm-display file, opens one and prints them (window kind 6),
// through the project's file routines, which reach the rows as this window's AlarmDisplayView.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "monitor/gui/monitor_window.h"
#include "project/alarm_display_file.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class alarmdsp_frm final : public MonitorWindow, public project::AlarmDisplayView {
public:
    alarmdsp_frm();
    ~alarmdsp_frm() override;

    // Per row: the item name, the stored value, the unit.
    std::array<std::unique_ptr<forms::Label>, project::kAlarmDisplayRows> Label1, Label2, Label3;
    std::array<std::unique_ptr<forms::Label>, 2> Label4;            // column headings
    std::array<std::unique_ptr<forms::Label>, 2> Label5;            // the heading line, the file's path
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;  // Read, (hidden), Close

    bool DataValid = false;              // the rows were labelled and their values read from the amplifier
    LONG TotalCount = 0;                 // items the amplifier stores (offline: records of the item file)
    LONG ShownCount = 0;                 // rows
    std::vector<std::string> ItemCodes;  // the item number of each row (the amplifier's index + 1)
    bool ParamGate = false;              // type 24: the gated item may be shown

    void Command1_Click(int index);
    void AlarmRead();
    void AlarmData();

    // AlarmDisplayView
    std::string RowText(int row, int column) const override;
    void SetRowText(int row, int column, const std::string& text) override;
    std::string FileLabel(int index) const override;
    void SetFileLabel(int index, const std::string& text) override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int& cancel) override;

private:
    void ClearRows();
    void ReadDisabledOffline();
};

// The File menu's open, save and print of the alarm-time monitor (window kind 6).
void RegisterAlarmDisplayFiles();

}  // namespace twr::monitor
