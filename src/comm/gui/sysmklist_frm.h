// The multi-axis system list window `sysMklist_frm`: one grid row per station of the host
// project (host-start mode 1) or axis of the motion board (mode 2) with its presence, amplifier
// type, a diagnosis value, motor type, software version and amplifier name. It keeps its own
// StationObjectSet, refreshes twice a second while the program is online and closes the set
// when it unloads.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/station_selection.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class FlexGrid;
class Label;
class Timer;
}  // namespace twr::forms

namespace twr::comm {

// Registers the window with the window factory (once per process is enough; again is harmless).
void RegisterWindows();

class sysMklist_frm final : public forms::Form {
public:
    sysMklist_frm();
    ~sysMklist_frm() override;

    std::unique_ptr<forms::FlexGrid> MSFlexGrid1;
    std::unique_ptr<forms::Timer> Timer1;
    std::unique_ptr<forms::CommandButton> Command1;
    std::unique_ptr<forms::Label> Label1;

    bool ListActivated = false;
    bool ListUnloading = false;
    bool ListCloseRequest = false;
    std::int16_t ListRowCount = 0;
    int ListRowHeight = 250;
    std::vector<std::string> ListStationNumbers;
    // The diagnosis command of column 2: command code and data number of the model's "D201"
    // command record, empty when the model has none that passes the check.
    std::string DiagCommandCode, DiagDataNumber;
    StationObjectSet stations;

    void Timer1_Timer();
    void Command1_Click();
    void MSFlexGrid1_MouseMove();
    bool DataRead();
    void DspDmySysList();
    void ChgGrdRowColrAmp(int row, bool present);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void ReadDiagnosisCommand();
    void ReadStationRow(int row, bool present);
};

}  // namespace twr::comm
