// The detail settings of a wizard page (`HEASetting_frm`, modal): the less common settings of the
// conditions, F/B tuning, off-line and on-line search pages in one settings grid, edited on a copy
// of the page's record (HeaEditData at load) and handed back on OK after the wizard's discard
// question; on the F/B tuning and off-line pages the current settings or the initial parameters
// can be written to the amplifier. And the parameter list (`HeaParaList_frm`, modal): the four
// parameter tables of the conditions record, read only. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class FlexGrid;
class Frame;
class Label;
}  // namespace twr::forms

namespace twr::advgs {

class HEASetting_frm final : public forms::Form {
public:
    HEASetting_frm();
    ~HEASetting_frm() override;

    std::unique_ptr<forms::FlexGrid> VSFlexGridSetDetail;
    std::array<std::unique_ptr<forms::CommandButton>, 2> CommandSetHEA;  // 0 Cancel, 1 OK
    std::unique_ptr<forms::Frame> FrameWP;
    std::array<std::unique_ptr<forms::CommandButton>, 2> CommandWP;  // 0 current settings, 1 initial
    std::array<std::unique_ptr<forms::Label>, 4> Label1;

    // The copy every edit changes, and the conditions record written by the initial-values button.
    HeaData EditCopy;
    HeaData ConditionsCopy;
    std::vector<std::string> Texts;
    // The page the dialog was opened from (the wizard's FrameIndex at load).
    std::int32_t Page = 0;

    bool SelectGrid();
    bool SetVsFlexGridBase();
    bool SetFirstGrid();
    bool SetFBtuneGrid();
    bool SetOffGsGrid();
    bool SetOnGsGrid();
    // The page's own blocks; each appends from `row` and leaves it on its last row.
    bool SetAdGSShortCut(std::int16_t& row);
    bool SetGridFriction(std::int16_t& row);
    bool SetGridPG1Search(std::int16_t& row);
    bool SetOffGsAnalogData(std::int16_t& row);
    bool SetTrqVibratePara(std::int16_t& row);
    bool SetGridPulseScale(std::int16_t& row);
    bool SetGridGraph(std::int16_t& row);
    bool SetGridBothDirections(std::int16_t& row);

    void CommandSetHEA_Click(int index);
    void CommandWP_Click(int index);
    void VSFlexGridSetDetail_BeforeEdit(int row, int col, bool& cancel);
    void VSFlexGridSetDetail_ValidateEdit(int row, int col, bool& cancel);

protected:
    void Form_Load() override;

private:
    void LayOutForPage();
    // The window's height before the page's layout.
    int baseHeight_ = 0;
};

class HeaParaList_frm final : public forms::Form {
public:
    HeaParaList_frm();
    ~HeaParaList_frm() override;

    std::unique_ptr<forms::FlexGrid> VSFlexGridFirstPara;
    HeaData ListCopy;
    std::vector<std::string> Texts;

    void VSFlexGridFirstPara_BeforeEdit(int row, int col, bool& cancel);

protected:
    void Form_Load() override;
};

}  // namespace twr::advgs
