// The advanced gain search wizard `DivoDevUDE_frm`: seven pages laid on top of each other (tuning
// conditions, machine characteristics, command patterns, F/B tuning, off-line search, on-line
// search, final result), a flow chart of the pages in the flow, and Next, Back and Last. The page
// rules are the Qt-free ones of advgs/wizard/wizard_nav.h; the window owns the search's records
// and page state (WizardState) and is their WizardPageView. One instance, an MDI child. GUI thread
// only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "advgs/wizard/wizard_nav.h"
#include "advgs/wizard/wizard_state.h"
#include "platform/forms/form.h"

namespace twr::forms {
class Chart;
class Picture;
class Chart;
class CheckBox;
class ComboBox;
class CommandButton;
class FlexGrid;
class Frame;
class Label;
class PictureBox;
class Chart;
class ScrollBar;
class TextBox;
}  // namespace twr::forms

namespace twr::advgs {

class FbChartPair;

class DivoDevUDE_frm final : public forms::Form, public WizardState, public WizardPageView {
public:
    DivoDevUDE_frm();
    ~DivoDevUDE_frm() override;

    template <typename T, std::size_t N>
    using Array = std::array<std::unique_ptr<T>, N>;

    // ---- the flow chart and the page frames
    std::unique_ptr<forms::Frame> FrameFlow;
    Array<forms::PictureBox, 15> Image_F;
    Array<forms::Label, 14> Label_F;
    Array<forms::Label, 14> Label_F2;
    Array<forms::Label, 3> Label_F3;  // 1 and 2
    Array<forms::PictureBox, 14> ImageTrigona;
    Array<forms::Frame, 8> FrameHEA;
    std::unique_ptr<forms::CommandButton> CommandNextFrame, CommandBackFrame, CommandLastFrame;
    Array<forms::Frame, 2> Frame1;  // pages 4 and 5
    Array<forms::Frame, 2> Frame2;  // page 6
    Array<forms::Frame, 3> FrameSetSystem2;
    Array<forms::PictureBox, 4> PictureAccount;

    // ---- page 0, tuning conditions
    Array<forms::CommandButton, 3> CommandSerectPrm;
    std::unique_ptr<forms::CommandButton> CommandShowParaList;
    Array<forms::TextBox, 6> TextSetSystem;  // 1, 2, 4, 5
    Array<forms::Label, 2> LblSetSystem_Unit;
    std::unique_ptr<forms::CheckBox> CheckOvsManual;
    Array<forms::CommandButton, 4> CommandSetDetail;  // 0 on this page
    std::unique_ptr<forms::ComboBox> ComboFixMargin;
    Array<forms::Label, 33> LabelSetSystem;

    // ---- pages 1 and 2, machine characteristics and command patterns
    std::unique_ptr<forms::TextBox> TextTotalPointNum, TextInstructNum;
    std::unique_ptr<forms::CheckBox> CheckSomePointSetting, CheckSomeCommandSetting;
    std::unique_ptr<forms::FlexGrid> MSFlexGridMachine, MSFlexGridInstruct;
    Array<forms::CommandButton, 3> CommandMachine, CommandInstruct;
    Array<forms::Label, 15> LabelMachineCharact;
    Array<forms::Label, 13> LabelCommand;

    // ---- page 3, the F/B tuning: the gain (0) and phase (1) charts over one frequency axis, the
    // horizontal bar of both and a vertical bar per chart, joined by FbCharts (declared first, so
    // that the charts and bars whose events reach it go before it).
    std::unique_ptr<FbChartPair> FbCharts;
    Array<forms::Chart, 2> TChartFBtune;
    std::unique_ptr<forms::ScrollBar> HScrollFB;
    Array<forms::ScrollBar, 2> VScrollFB;
    // Set while the charts' range copies move the bars themselves: the bars' Change events then
    // scroll nothing.
    bool ChartSyncBusy = false;
    std::unique_ptr<forms::ComboBox> ComboSelectFBtuneDispData;
    std::unique_ptr<forms::CommandButton> Command2, CommandShowFBSet, CommandCursolForFB, CommandAutoScaleAtFB;

    // ---- the choice lists of pages 3 to 5
    Array<forms::ComboBox, 3> ComboSetPosition;  // pages 3, 4, 5
    Array<forms::ComboBox, 3> ComboSetCommand;   // 1 page 4, 2 page 5
    std::unique_ptr<forms::ComboBox> ComboSetCcwOrCw;
    Array<forms::ComboBox, 1> ComboSelectResultOff, ComboSelectResult;

    // ---- page 4, the off-line search
    std::unique_ptr<forms::CommandButton> CommandOffGs, CommandSelectBestOffGs, CommandShowGpfOffGs;

    // ---- the result areas of pages 4 and 5: the chosen cell's results as a colour map or a
    // chart beside a result list; a press on the map, a chart point or a list row picks a result
    std::unique_ptr<forms::FlexGrid> VSFlexGridOffGsResultList, VSFlexGridGsResultList;
    Array<forms::PictureBox, 1> PictureOffGsResult, PictureOffGsColorBar, PictureGsResult, PictureGsColorBar;
    Array<forms::Chart, 1> TChartOffGs, TChartOnlineGs;
    Array<forms::PictureBox, 2> PictureINPSlash;              // the stroke legend of the maps
    Array<forms::Label, 2> LabelChartBottom, LabelChartLeft;  // the result charts' axis titles
    Array<forms::CheckBox, 2> CheckDetails;
    std::unique_ptr<forms::CommandButton> CommandSelectBestOnGs, CommandShowGpfOnGs;
    Array<forms::Label, 24> Label1;       // pages 4 and 5: 0-2, 4-17, 19-22
    Array<forms::PictureBox, 15> Image2;  // the mark legends: 1, 10, 11, 12 (page 4), 7, 8, 9, 14 (page 5)
    // The result lists' headings and widths for the page's record.
    bool SetOffGsResultList();
    bool SetOnGsResultList();
    // The result charts' axis titles.
    bool SetDispersionNameDisplay();
    // The on-line page's result display (ListChangeFlg as on the off-line page; -1 comes back as 3).
    bool ShowOnGsResult(std::int16_t& listChangeFlg);
    // The display selectors: the map of one quantity or the chart.
    void ComboSelectResult_Click(int index);
    // A press on a map, a click on a chart's series, the user moving to a list row, and the list
    // refilled (the row of the picked result made current again), on page 4 and on page 5.
    void PictureOffGsResult_MouseDown(int index, int button, int shift, double x, double y);
    void TChartOffGs_ClickSeries(int index, int series);
    void VSFlexGridOffGsResultList_SelChange();
    void VSFlexGridOffGsResultList_AfterRefill();
    void PictureGsResult_MouseDown(int index, int button, int shift, double x, double y);
    void TChartOnlineGs_ClickSeries(int index, int series);
    void VSFlexGridGsResultList_SelChange();
    void VSFlexGridGsResultList_AfterRefill();
    // ---- the settings grids of pages 3, 4 and 5
    std::unique_ptr<forms::FlexGrid> VSFlexGridFBTune, VSFlexGridOffGS, VSFlexGridOnGS;
    void SearchGrid_BeforeEdit(forms::FlexGrid& grid, HeaData& record, int row, int col, bool& cancel);
    void SearchGrid_ValidateEdit(std::int32_t page, int row, int col, bool& cancel);

    // ---- page 6
    std::unique_ptr<forms::CommandButton> CommandWriteResult;
    // The adopted gains (ATU in manual tuning) written to the amplifier group by group.
    void CommandWriteResult_Click();
    Array<forms::Label, 3> LabelLast_Unit;
    // Captions and values of the target, the result and its parameters (29-58, name and value),
    // the limit bar's captions (3, 4) and the guidance (0, 7).
    Array<forms::Label, 59> LabelLast;
    // The tuning limit the adopted gains went towards.
    std::unique_ptr<forms::Frame> Frame3;
    std::unique_ptr<forms::PictureBox> PictureLimitBar;
    // The parameter set found beside the initial one; read-only.
    std::unique_ptr<forms::FlexGrid> VSFlexGridLastPara;
    bool OnInitialLastFrame();
    // The list cut back to its heading row and laid out.
    bool SetFirstGridLastPara();
    void VSFlexGridLastPara_BeforeEdit(int row, int col, bool& cancel);

    // ---- page 5, the on-line search
    std::unique_ptr<forms::CommandButton> CommandStartOnLGS;
    // Opens the run window on a copy of the page's record (HeaEditData).
    void CommandStartOnLGS_Click();
    // The run window's finished table taken, spread and its best result recommended; false when
    // the spreading or the choice failed.
    bool PutOnGsResult();
    // The page's record and results shown, the page done and given back.
    bool SetHeaDataToOnGsWindow();
    // The page and the page changes back after a run; a run that did not finish leaves the
    // result part off and the on-line work folder empty.
    bool SetOnGsControlTrue();
    // Adopts the picked result, else the recommended one; "0481" when there is neither.
    void CommandSelectBestOnGs_Click();
    // The recorded move of the chosen result in the graph window; with "all" in a selector the
    // user picks the move.
    void CommandShowGpfOnGs_Click();
    // The details of the off-line (0) and on-line (1) result pages: the settings column and the
    // selectors beside a narrow result area, or a wide area alone.
    void CheckDetails_Click(int index);
    // The position and command selectors of pages 4 (1) and 5 (2).
    void ComboSetPosition_Click(int index);
    void ComboSetCommand_Click(int index);

    // ---- set-up of the records and pages
    bool InitialFormatOfHeaVal();
    bool OnInitialMainFrame();
    bool OnInitialFlowChart();
    bool OnInitialConditionSetFrame();
    bool OnInitialMachineFrame();
    bool OnInitialCommandFrame();
    void SetFlowchart();
    bool ChangeFrameArray();
    bool FlowClick(std::int32_t page);
    bool CheckEraseProduct(std::int32_t page);
    // Next and Back.
    void CommandNextFrame_Click();
    void CommandBackFrame_Click();

    // ---- settings changes and restored pages
    bool ReflectHeaData();
    bool SetHeaDataToWindow(std::int16_t mode);
    bool SetHeaDataToFBWindow();

    // ---- page 0
    void CommandSerectPrm_Click(int index);
    void CheckOvsManual_Click();
    void ComboFixMargin_Click();
    void CommandSetDetail_Click(int index);
    void CommandShowParaList_Click();
    bool InputTuneSetting(int index);
    bool SetDispFixMargin();
    bool SetGainPhaseVisible(bool visible);
    bool SetOverShootTextBox(bool enabled);
    bool SetUnit4COP3();

    // ---- pages 1 and 2
    std::int16_t SetMachinePositionNum();
    std::int16_t SetCommandNum();
    bool SetTotalPointTextBox(bool enabled);
    bool SetTotalCommandTextBox(bool enabled);
    bool ChangeMSFlexGridMachine();
    bool ChangeMSFlexGridInstruct();
    bool InputHgfFileName(const std::string& path);
    bool InputGpfFileName(const std::string& path);
    bool ChangeFileNameForAdGs(std::string& name, const std::string& path);
    // Browse (0), measure (1) and show (2) of the machine page and of the command page.
    void CommandMachine_Click(int index);
    void CommandInstruct_Click(int index);
    void MSFlexGridMachine_Click();
    void MSFlexGridInstruct_Click();
    // Lays a file list out for `count` entries, numbered from 1.
    bool InitFileListGrid(forms::FlexGrid& grid, int count);
    // Makes `row` of the machine list (kind 0) or command list (1) the current one, tall enough
    // to carry the page's three buttons.
    void MoveTxtboxInGrid(int row, int kind);
    // Every registered machine file exists and ends in ".hgf".
    bool CheckMachineData() const;
    bool CopyHgfFileIN(int index);
    bool CopyGpfFileIN(int index);

    // ---- page 3
    bool FBGainTunening();
    void SetFBCombo();
    bool PlotFBResult();
    bool SetFBtuneToBasePara();
    void Command2_Click();
    void ComboSelectFBtuneDispData_Click();
    void CommandCursolForFB_Click();
    void CommandShowFBSet_Click();
    void CommandAutoScaleAtFB_Click();
    // The F/B settings dialog's values taken: the grid shows the record they went into (the
    // tuning they discarded went with its curves when the page was set up again).
    void FbSettingsTaken();
    // The reference lines of chart `index`, drawn over it after every redraw; asks for one.
    bool OnInitialFBThart(int index);
    void VSFlexGridFBTune_BeforeEdit(int row, int col, bool& cancel);
    void VSFlexGridFBTune_ValidateEdit(int row, int col, bool& cancel);

    // ---- the graph buttons of pages 4 and 5
    bool OpenGpfOfGs(std::int32_t page);
    bool OpenMediateGpf(std::int32_t page);

    // ---- page 4, the off-line search
    void CommandOffGs_Click();
    // The off-line search of OffGsHea, run by the progress dialog (a code of OffLineGainSeach).
    std::int32_t OffLineGainSeach();
    // A progress step, to the dialog that runs the search.
    bool UpDateProgressBarOffGS(std::int32_t gsIndex, std::int32_t lastIndex, std::int16_t indexOffGs,
                                std::int16_t countTotalOffGs, std::int16_t machineIndex, std::int16_t commandIndex);
    bool OffGsFrameEnable(bool tf, bool vsTf);
    bool ShowOffGsResult(std::int16_t& listChangeFlg);
    void CommandSelectBestOffGs_Click();
    void CommandShowGpfOffGs_Click();
    void ComboSelectResultOff_Click(int index);
    // Shows a loaded OffGsHea on the page (project loading).
    bool SetHeaDataToOffGsWindow();
    // The final page's summary labels from OnGsHea.
    bool SetHeaResult();
    // The automatic run started by the inertia-ratio dialog's OK: the F/B tuning, then the
    // off-line search.
    bool AutoFBtuneAndOffGs();

    // ---- closing
    void CommandLastFrame_Click();

    // ---- WizardPageView
    void FrameIndexChanged(std::int32_t page) override;
    void ShowPageFrame(std::int32_t page, bool visible) override;
    void ShowNodePicture(std::int32_t page, const std::string& path) override;
    void ShowPageButtons(bool next, bool back, bool last) override;
    void LayoutFlowchart() override { SetFlowchart(); }
    void FrameChangeEnable(bool enabled) override;
    bool CheckHgfFile() override;
    bool CheckCommandFile() override;
    bool CopyHgfFile() override;
    bool CopyGpfFile();
    bool ProcessBeforeFBtuneFrame() override;
    bool ProcessBeforeOffGsFrame() override;
    void RunFbTuneAndOffGs() override;
    bool OnGsFrameEnable(bool tf, bool vsTf) override;
    bool RefreshOnGsGrid() override;
    void ShowOnGsGraphButton(bool visible) override;
    bool BuildFinalPage() override;
    void CloseFbCursorIfActive() override;
    void OnInitialFBtuneFrame() override;
    void OnInitialOffGsFrame() override;
    void OnInitialOnGsFrame() override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    void BuildFlowChart();
    void ShowNodeCaptionsOn(int page, const forms::Picture& picture);
    void BuildConditionsPage();
    void BuildFilePage(bool machine);
    void BuildResultPages();
    void BuildFbTunePage();
    void BuildOffGsPage();
    void BuildFinalSummary();
    void BuildLastPage();
    void WireResultSelectors();
    bool RefreshOffGsGrid();
    void TextSetSystemEvents(int index);
    void CountBoxEvents(forms::TextBox& box, bool machine);
    // The motor dialog on HeaEditData, modal.
    void ShowMotorDialog();
    bool CopyFileIN(bool machine, int index);
    void FillChoiceLists();
    bool CopyRegisteredFiles(bool machine);
    // The registered file of the list's current row; false (after "0475" or "0474") when the row
    // holds none.
    bool SelectedRowFile(bool machine, std::string& path);
    // A routine of the search that this build does not hold yet: "9900" naming it; false.
    bool NotYetAvailable(const char* routine);
    std::string StoredTuneText(int index) const;
    std::int16_t SetCount(bool machine);
    bool SetCountBox(bool machine, bool enabled);

    bool folderMade_ = false;

    // ---- the result areas of pages 4 and 5 (page 4 or 5 selects the area)
    void BuildResultArea(int page);
    // Captions, the empty chart, the colour bar and the stroke legend of a page's result area.
    void InitialResultPage(int page);
    // The map with its colour bar and stroke legend, or the chart with its titles (entry 3).
    void ShowResultViewKind(int page, bool chart);
    forms::FlexGrid& ResultList(int page);
    HeaData& ResultRecord(int page);
    // Shows the page's result `result` as the user's pick: the views redrawn, the focus and the
    // current row on the list.
    void PickResult(int page, std::int32_t result);
    void PressOnResultMap(int page, int button, double x, double y);
    void ClickOnResultChart(int page, int series);
    void ResultListRowChanged(int page);
    void ReselectUserRow(int page);
    // Set while the program moves the lists' rows, so that only the user's moves pick a result.
    int resultListBusy_ = 0;
};

}  // namespace twr::advgs
