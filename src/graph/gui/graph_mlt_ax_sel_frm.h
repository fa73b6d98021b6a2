// The multi-axis graph's channel selection dialog `graphMltAxSel_frm`: for each of the ten rows
// one answering axis, three analog and four digital signals from the lists of that axis's kind,
// and the settling-time and overshoot evaluation settings of the rows that record those signals.
// It edits a working copy of AxChSel; OK checks it and hands it back (ChSelChg set), Cancel hands
// nothing back. Shown modally by the multi-axis graph through the window factory, once a use.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/multi_axis_graph.h"
#include "graph/multi_axis_selection.h"
#include "graph/signal_tables.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class Label;
class LineShape;
class PictureBox;
class ScrollBar;
class TextBox;
}  // namespace twr::forms

namespace twr::graph {

class graphMltAxSel_frm final : public forms::Form {
public:
    graphMltAxSel_frm();
    ~graphMltAxSel_frm() override;

    template <class T>
    using Row = std::array<std::unique_ptr<T>, kAxChSelRows>;
    std::unique_ptr<forms::PictureBox> Picture1;
    Row<forms::ComboBox> Combo1;
    std::array<Row<forms::ComboBox>, 3> CmbACh;  // CmbACh_1 .. CmbACh_3
    std::array<Row<forms::ComboBox>, 4> CmbDCh;  // CmbDCh_1 .. CmbDCh_4
    std::array<Row<forms::Label>, 3> lblCh_a;    // lblCh1_a .. lblCh3_a
    std::array<Row<forms::Label>, 4> lblCh_d;    // lblCh1_d .. lblCh4_d
    std::array<std::unique_ptr<forms::Label>, 3> Label1;
    Row<forms::LineShape> Line1;
    std::unique_ptr<forms::ComboBox> ComboSeitei, ComboOverS;
    std::unique_ptr<forms::TextBox> txtSeiteiP, txtSeiteiV, txtOverST;
    std::unique_ptr<forms::Label> lblSeitei, lblSeitei2, lblSeitei3, lblSeiteiP, lblSeiteiPU, lblSeiteiV, lblSeiteiVU;
    std::unique_ptr<forms::Label> lblOverS, lblOverS2, lblOverS3, lblOverST, lblOverSTU;
    std::unique_ptr<forms::ScrollBar> VScroll1;
    std::unique_ptr<forms::CommandButton> BtnOK, BtnCancel, BtnIni;

    // The dialog's state while it is open.
    std::vector<std::string> FormText;  // block "E201", entries 1..32
    MultiAxisStationList AxLists;
    int AxCount = 0;
    int AxRows = 0;
    std::array<std::int16_t, kAxChSelRows> RowInUse{};
    AxChSelArray WorkSel;
    EvaluationMarks marks;  // SettleRow, OverRow, RowACode

    // The lists of one row by channel number: analog CH1-CH3, digital CH1-CH4.
    forms::ComboBox& AnaList(int row, int channel) const;
    forms::ComboBox& DigList(int row, int channel) const;

    void SetChr();
    bool SetAxData(int& axCount, int& axRows);
    void ShwCmbDt();
    void Combo1_Click(int row);
    void ChgCmbEnb(int row, int& enable);
    // Resets the analog (kind 1) or digital lists of a row (-1: every row) to the no-channel entry.
    void ClrChCmb(int kind, int row);
    void SetAnaData(int row);
    void SetDigData(int row);
    void ChgSettleOvr();
    void ChgSettleEnb(int state);
    void ChgOvrShtEnb(bool on);
    void BtnOK_Click();
    void BtnCancel_Click();
    void BtnIni_Click();
    void VScroll1_Change();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void Layout();
    void FirstActivation();
    void RunTimeError(int number);
    void RestoreEvaluation(const MltAxChSelRec& row);
    int RowKind(int row) const;
    int designHeight_ = 0;
    bool activated_ = false;
    bool settleRestored_ = false;
    bool overRestored_ = false;
};

// Registers the dialog with the window factory.
void RegisterMultiAxisSelectionDialog();

}  // namespace twr::graph
