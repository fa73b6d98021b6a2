// The multi-axis monitor `moniMlt_frm`: one grid row per shown axis of the host-start mode's
// system with up to five status-monitor values, polled every 200 ms through the window's own
// station objects; an axis that does not answer is dashed with a grey axis cell and recovers by
// itself. Select opens the selection window `moniMltSel_frm`, which rewrites the shared tables
// (monitor/multi_axis_monitor.h) and the rows through the members below.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "monitor/gui/monitor_window.h"
#include "monitor/multi_axis_monitor.h"
#include "platform/forms/twips.h"

namespace twr::forms {
class CheckBox;
class ComboBox;
class CommandButton;
class FlexGrid;
class Frame;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class moniMlt_frm final : public MonitorWindow, private MultiAxisGridView {
public:
    moniMlt_frm();
    ~moniMlt_frm() override;

    std::unique_ptr<forms::FlexGrid> MSFlexGrid1;
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;  // Select, Detail, Clear
    std::unique_ptr<forms::CommandButton> Command2;                 // Close

    bool EndFlg = false;  // a running cycle stops at its next check

    void Timer1_Timer();
    void Command1_Click(int index);
    void Command2_Click();
    void MSFlexGrid1_MouseMove(int button, int shift, double x, double y);
    void moniMltClr();
    void moniDetail();

    // Used by the selection window.
    void SetEndFlg(std::int16_t setflg) { EndFlg = setflg != 0; }
    void SetGrdData(const std::vector<std::string>& axes);
    void SetGrdTtl();
    void DspDmyName();
    void SetNowGrdH();
    void SetOffDt(int row) override;
    void ChgGrdRowColr(int row);
    void ChgGrdRowColrAmp(int row, int bdt);
    void ChgGrdColColr(int col);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void ActivateFirst();
    bool OpenAndStart();
    void CellColours(int row, int col, forms::VbColor back, forms::VbColor fore);
    void DoEvents() override;
    bool EndRequested() const override { return EndFlg; }
    void AxisAnswered(int row) override { ChgGrdRowColrAmp(row, 1); }
    void SetValue(int row, int col, const std::string& text) override;
};

// The selection window `moniMltSel_frm`: one check box per station number 1 to 32 (enabled for
// the stations of the axis list) and one combo box per monitor column; OK hands the choice to the
// monitor's shared tables and rows, Cancel changes nothing. The monitor's polling stops while it
// is open.
class moniMltSel_frm final : public forms::Form {
public:
    moniMltSel_frm();
    ~moniMltSel_frm() override;

    std::unique_ptr<forms::Frame> Frame1, Frame2;
    std::array<std::unique_ptr<forms::CheckBox>, kMltAxisPositions> Check1;
    std::array<std::unique_ptr<forms::Label>, kMltAxisPositions> Label1;
    std::array<std::unique_ptr<forms::ComboBox>, kMltSlots> Combo1;
    std::array<std::unique_ptr<forms::Label>, kMltSlots> Label2;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, Cancel

    bool Activated = false;
    bool TimerWasRunning = false;
    std::vector<std::string> AxisList;
    MltItemList Items;
    std::vector<std::string> ListedCodes;                      // per combo entry after the first
    std::vector<std::vector<std::string>> ListedCodesPerAxis;  // [axis][listed item]
    std::vector<std::string> texts;

    void Command1_Click(int index);
    void SetSelCmb();
    void VldSelCmb();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    bool loadFailed_ = false;
};

}  // namespace twr::monitor
