// The multi-axis graph window `graphMltAx_frm`: ten axis rows, each with its station, three analog
// and four digital channels, the trigger shared with the graph's trigger dialog, the time base,
// the progress of a measurement and the file last read or written. It opens the stations through
// its own communication objects, loads every kind's signal tables and shows each row with the
// names of its own axis; it opens the channel and trigger dialogs and copies settings between
// rows. It draws no curves. One instance (the window factory's), an MDI child.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graph/gui/graph2_trigger_frm.h"
#include "graph/multi_axis_graph.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class Label;
class PictureBox;
class ProgressBar;
}  // namespace twr::forms

namespace twr::graph {

class graphMltAx_frm final : public forms::Form, public TriggerDialogCaller {
public:
    graphMltAx_frm();
    ~graphMltAx_frm() override;

    // The window's variables; installed as the loaded multi-axis graph while loaded.
    MultiAxisGraphState state;
    // Pictures: 0-3 the edge marks, 10-13 start and stop; 4-9 stay empty.
    std::array<forms::Picture, 14> MltPic;

    template <class T>
    using Row = std::array<std::unique_ptr<T>, kAxChSelRows>;
    Row<forms::Label> Label1, lblCH1, lblCH2, lblCH3, LblCh_1, LblCh_2, LblCh_3, lblDig;
    std::array<Row<forms::Label>, 4> LblDigital;  // LblDigital_1 .. LblDigital_4
    std::array<std::unique_ptr<forms::Label>, 41> Label2;
    std::unique_ptr<forms::Label> lblTrigg, LblTrgJK;
    std::array<std::unique_ptr<forms::Label>, 2> lblTrig;
    std::unique_ptr<forms::PictureBox> picTrig;
    std::unique_ptr<forms::ComboBox> CmbXDiv, CmbXDivUsb;
    std::unique_ptr<forms::Label> lblMsDev, lblMsDivUsb, lblMsg, lblFileName, Label4;
    std::array<std::unique_ptr<forms::Label>, 3> lblSampling;
    std::unique_ptr<forms::ProgressBar> ProgressBar1, ProgressBar2;
    std::unique_ptr<forms::CommandButton> BtnStart, BtnStop, BtnWave, BtnTrigger, BtnDtCpy, BtnFlRd, BtnFlSv, BtnQuit;

    // What the trigger dialog reads: the trigger axis label.
    std::string TriggerAxisLabel() const override;

    // Captions, colours and pictures.
    void SetChr();
    // Every row; rLdFlg -1 checks and completes the used rows first, 0 only shows.
    void DspSetChDt(std::int16_t rLdFlg);
    // The trigger; rLdFlg -1 also rebuilds the command and level value texts.
    void DspSetTrgDt(std::int16_t rLdFlg);
    // 0 buttons off and placeholders, 1 buttons off only, 2 placeholders only; then NotDtDsp.
    void DspDmyMltAx(std::int16_t comFlg);
    // Clears the data display (sampling period, counts, message, progress).
    void NotDtDsp();
    void ChgCsvRd(bool fromFile, const std::string& fileName);
    void ShowChSelDsp();
    void ShowTrgSelDsp();
    // The copy of the first used row's settings: -1 done, 0 refused or failed.
    std::int16_t ChgAllDt();
    // The time-division box's check (its LostFocus, and Enter).
    void CmbXDiv_Check();
    // The measurement and the multi-axis graph file (built elsewhere: "9900" until then).
    void BtnStart_Click();
    void BtnStop_Click();
    void ReadMultiAxisCsv();
    void WriteMultiAxisCsv();
    void BtnWave_Click();
    void BtnTrigger_Click();
    void BtnDtCpy_Click();
    void BtnQuit_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void Layout();
    void FirstActivation();
    // A run-time error of a procedure of the window: "0039", normal pointer, SmplStop.
    void RunTimeError(int number);
    // Releases the current reference and closes the stations.
    void CloseLinks();
    // After a dialog: false when the host link closed the window meanwhile.
    bool StillOpen() const;
    bool menu11Locked_ = false;
};

// Registers the window with the window factory.
void RegisterMultiAxisGraphWindow();

}  // namespace twr::graph
