/*
 * Measures gain sets on the connected amplifier, one cell of the position and command table at a
 * time, and shows the results as a colour map or a scatter chart. A press of the run button takes
 * the current cell through ActOnlineGs, ProcessGS, SwitchGSCcwOrCw and WaitGSEnd, then moves on or
 * hands the finished table to the wizard. WorkData holds the run's settings, AmpData the values
 * that go back to the amplifier. Waiting for a move processes window events, so Back or closing
 * can run in the middle of a cell; AdGsStateFlg (0 running, 1 idle, 2 not yet run) and
 * StopRequested tell the run to end.
 */
#include "advgs/gui/HeaGS_frm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

#include "advgs/engine/result_table.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/io/amp_params.h"
#include "advgs/io/gain_write.h"
#include "advgs/io/test_run.h"
#include "advgs/records/work_folders.h"
#include "advgs/wiring.h"
#include "app/gui/form_look.h"
#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/hooks.h"
#include "graph/monitor_setup.h"
#include "params/control_mode.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/forms/ui.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/filter_transfer.h"

namespace twr::advgs {

namespace hea_gs_detail {

constexpr int kGsTextCount = 41;  // texts 1 to 40
constexpr int kGsWindowWidth = 9600;
constexpr int kGsWindowHeight = 7320;
constexpr int kGsMapLeft = 240;
constexpr int kGsMapTop = 1680;
constexpr int kGsMapWidth = 7200;
constexpr int kGsMapHeight = 4560;
constexpr int kGsBarLeft = 7680;
constexpr int kGsBarWidth = 480;

// The wizard window that opened the run, when it is loaded.
DivoDevUDE_frm* RunWizard() { return dynamic_cast<DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm")); }

// Looked up anew at each use, because the graph window can be closed while events are processed;
// null when it is not loaded.
graph::graph2_frm* LoadedGraph() { return dynamic_cast<graph::graph2_frm*>(forms::FindLoadedForm("graph2_frm")); }

// The colour of a value within 0..1: blue through green to red.
forms::VbColor ScaleColour(double share) {
    // Red rises only above 0.5 and blue falls to zero at 0.5, so the two never overlap and green
    // takes what is left of 255. A share of 0.25 gives red 0, green 127, blue 128; 0.5 is pure
    // green.
    share = std::clamp(share, 0.0, 1.0);
    const int r = static_cast<int>(std::lround(255 * std::clamp(2 * share - 1, 0.0, 1.0)));
    const int b = static_cast<int>(std::lround(255 * std::clamp(1 - 2 * share, 0.0, 1.0)));
    const int g = 255 - r - b;
    return forms::RGB(r, std::max(g, 0), b);
}

constexpr forms::VbColor kNotMeasured = forms::RGB(255, 255, 255);
constexpr forms::VbColor kExcluded = forms::RGB(128, 128, 128);
constexpr forms::VbColor kGridLine = forms::RGB(0, 0, 0);

}  // namespace hea_gs_detail

// Creates the controls and connects the buttons; texts and state are set in Form_Load. The map and
// the chart occupy the same area, and ShowOnGsResult shows one of them at a time.
HeaGS_frm::HeaGS_frm() : Form("HeaGS_frm", forms::FormKind::TopLevel) {
    using forms::CommandButton;
    using forms::Label;
    for (int i = 0; i < 6; ++i) Label1[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label1", i);
    Label1[0]->Move(240, 120, 1800, 240);
    Label1[2]->Move(2160, 120, 4800, 240);
    Label1[1]->Move(240, 420, 1800, 240);
    Label1[3]->Move(2160, 420, 4800, 240);
    Label1[4]->Move(240, 780, 1800, 240);
    Label1[5]->Move(240, 6360, 5400, 240);
    for (int i = 0; i < 2; ++i) {
        auto& bar = ProgressBarGS[static_cast<std::size_t>(i)];
        bar = std::make_unique<forms::ProgressBar>(*this, "ProgressBarGS", i);
        bar->SetMin(0);
        bar->SetMax(100);
    }
    ProgressBarGS[0]->Move(2160, 780, 5280, 240);
    ProgressBarGS[1]->Move(2160, 1080, 5280, 240);
    ComboSelectResult = std::make_unique<forms::ComboBox>(*this, "ComboSelectResult");
    ComboSelectResult->Move(240, 1320, 3600, 315);
    ComboSelectResult->Click = [this] { ComboSelectResult_Click(); };
    PictureGsSession = std::make_unique<forms::PictureBox>(*this, "PictureGsSession");
    PictureGsSession->Move(hea_gs_detail::kGsMapLeft, hea_gs_detail::kGsMapTop, hea_gs_detail::kGsMapWidth,
                           hea_gs_detail::kGsMapHeight);
    TChartGsSession = std::make_unique<forms::PictureBox>(*this, "TChartGsSession");
    // Narrower by 360 and shorter by 300 than the map, which leaves room for the axis labels at
    // the left and the bottom.
    TChartGsSession->Move(hea_gs_detail::kGsMapLeft + 360, hea_gs_detail::kGsMapTop, hea_gs_detail::kGsMapWidth - 360,
                          hea_gs_detail::kGsMapHeight - 300);
    LabelChartLeft = std::make_unique<Label>(*this, "LabelChartLeft");
    LabelChartLeft->Move(hea_gs_detail::kGsMapLeft, hea_gs_detail::kGsMapTop, 360, 1800);
    LabelChartLeft->SetWordWrap(true);
    LabelChartBottom = std::make_unique<Label>(*this, "LabelChartBottom");
    LabelChartBottom->Move(hea_gs_detail::kGsMapLeft + 360,
                           hea_gs_detail::kGsMapTop + hea_gs_detail::kGsMapHeight - 270, 4800, 240);
    PictureGsColorBar = std::make_unique<forms::PictureBox>(*this, "PictureGsColorBar");
    PictureGsColorBar->Move(hea_gs_detail::kGsBarLeft, hea_gs_detail::kGsMapTop + 300, hea_gs_detail::kGsBarWidth,
                            hea_gs_detail::kGsMapHeight - 600);
    for (int i = 0; i < 2; ++i)
        LabelColorBar[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "LabelColorBar", i);
    LabelColorBar[0]->Move(hea_gs_detail::kGsBarLeft - 240, hea_gs_detail::kGsMapTop, 1560, 240);
    LabelColorBar[1]->Move(hea_gs_detail::kGsBarLeft - 240,
                           hea_gs_detail::kGsMapTop + hea_gs_detail::kGsMapHeight - 270, 1560, 240);
    CommandActGS = std::make_unique<CommandButton>(*this, "CommandActGS");
    CommandActGS->Move(5760, 6720, 1140, 375);
    CommandActGS->Click = [this] { CommandActGS_Click(); };
    CommandBack = std::make_unique<CommandButton>(*this, "CommandBack");
    CommandBack->Move(7020, 6720, 1140, 375);
    CommandBack->Click = [this] { CommandBack_Click(); };
    CommandStopGS = std::make_unique<CommandButton>(*this, "CommandStopGS");
    CommandStopGS->Move(8280, 6720, 1140, 375);
    CommandStopGS->Click = [this] { CommandStopGS_Click(); };
    Move(0, 0, hea_gs_detail::kGsWindowWidth, hea_gs_detail::kGsWindowHeight + 420);
}

HeaGS_frm::~HeaGS_frm() = default;

// An index outside the loaded texts gives an empty string, not an error. The string is static, so
// the returned reference stays valid in that case too.
const std::string& HeaGS_frm::Text(int k) const {
    static const std::string none;
    return k >= 0 && static_cast<std::size_t>(k) < FormTexts.size() ? FormTexts[static_cast<std::size_t>(k)] : none;
}

// ---- loading, activation, closing

void HeaGS_frm::Form_Load() {
    app::ApplyFormLook(*this, 0);
    FormTexts.assign(hea_gs_detail::kGsTextCount, std::string());
    // Anything but -1 means the texts could not be loaded; the window closes before any run state
    // is set.
    if (app::LoadFormTexts(FormTexts, "E801") != -1) {
        Unload();
        return;
    }
    SetCaption(Text(1));
    Label1[0]->SetCaption(Text(2));
    Label1[1]->SetCaption(Text(3));
    Label1[5]->SetCaption(Text(5));
    CommandActGS->SetCaption(Text(6));
    CommandBack->SetCaption(Text(7));
    CommandStopGS->SetCaption(Text(8));
    Label1[4]->SetCaption(Text(30));
    Label1[2]->SetCaption("");
    Label1[3]->SetCaption("");
    // Form_Activate does the first-time work once. Until it clears this flag, ShowOnGsResult draws
    // nothing, as the result table is still empty.
    ActivatePending = true;
    StopRequested = false;
    NotGsFinishedFlg = 0;
    WorkData = HeaEditData;
    // Copied before the ATU row is changed below, so AmpData keeps the original ATU value for the
    // write-back.
    AmpData = WorkData;
    for (HeaParamRow& row : WorkData.SystemRows)
        if (row.Abbrev == "ATU") row.Value = "0003";
    // State 2 means nothing has been run yet; closing the window in this state writes nothing to
    // the amplifier.
    AdGsStateFlg = 2;
    PosIndex = 1;
    CmdIndex = 1;
    ResultTable = GsResultTable{};
    EvalValues = {};
    SetDispersionNameDisplay();
    DrawColourBar();
    ComboSelectResult->Clear();
    // The order matters: ShowOnGsResult takes entries 0 to 3 as the first direction and 4 to 7 as
    // the second, each as settling time, overshoot, in-position break and chart. Text 9 therefore
    // comes last, as the second chart entry.
    for (int k : {10, 11, 12, 13, 14, 15, 16, 9}) ComboSelectResult->AddItem(Text(k));
    ComboSelectResult->SetListIndexQuiet(0);
    for (auto& bar : ProgressBarGS) bar->SetValue(0);
    CommandActGS->SetEnabled(true);
    CommandBack->SetEnabled(false);
    CommandStopGS->SetEnabled(true);
    TChartGsSession->SetVisible(false);
    LabelChartBottom->SetVisible(false);
    LabelChartLeft->SetVisible(false);
    PictureGsSession->Cls();
}

// The flag is cleared before the first message box, because closing a message box can activate the
// window again; that second activation then returns at the top.
void HeaGS_frm::Form_Activate() {
    if (!ActivatePending || PosIndex != 1 || CmdIndex != 1) {
        ActivatePending = false;
        return;
    }
    ActivatePending = false;
    ShowGsMessege(1, 1);
    // Graphs need the graph window for the recording. If the form asked for with index 0 is open,
    // the run window reports it and closes again; otherwise the graph window is opened next to it.
    if (WorkData.SaveGraphs) {
        bool analyzerOpen = false;
        IsHeaFormOpen(0, analyzerOpen);
        if (analyzerOpen) {
            CommandActGS->SetEnabled(false);
            app::ShowMessage("0406", "", app::kStyleInformation, 0);
            Unload();
            return;
        }
        CommandActGS->SetEnabled(true);
        ShowGraphWindow();
        app::ShowMessage("0447", "", app::kStyleInformation, 0);
    }
    // The table gets its size from the settings here, so there is a cell to draw before the first
    // run.
    InitResultArray(ResultTable, WorkData);
    ShowOnGsResult();
}

// Ends a running move, writes the amplifier's values back and gives control to the wizard again.
// It can run while WaitGSEnd is processing events, so it sets StopRequested for the waiting code
// to find when it goes on.
void HeaGS_frm::Form_QueryUnload(int& cancel, int unloadMode) {
    (void)unloadMode;
    cancel = 0;  // the window never refuses to close
    // Test mode is left before the parameters are written. A failure here is swallowed so that
    // closing goes on, and state 1 then lets the write-back below take place.
    if (AdGsStateFlg == 0) {
        try {
            SetTestMode(1);
        } catch (const std::exception&) {
        }
        AdGsStateFlg = 1;
    }
    StopRequested = true;
    // Only a window that has reached state 1 writes back: state 2 has changed nothing on the
    // amplifier, and state 0 was turned into 1 just before.
    if (app::IsOnline && AdGsStateFlg == 1) {
        app::ShowMessage("0441", "", app::kStyleInformation, 0);
        if (!WriteResultToAmp(AmpData)) app::ShowMessage("0442", "", 16, 0);
    }
    NotGsFinishedFlg = 0;
    if (DivoDevUDE_frm* wizard = hea_gs_detail::RunWizard()) wizard->SetOnGsControlTrue();
    // The graph window was locked when the first cell started, so it has to be released on the way
    // out.
    if (WorkData.SaveGraphs && graph::Graph2Open) EnableGraphWindow(true);
}

void HeaGS_frm::CommandStopGS_Click() { Unload(); }

// ---- the run button

void HeaGS_frm::CommandActGS_Click() {
    if (!app::IsOnline) {
        app::ShowMessage("0449", "", app::kStyleInformation, 0);
        return;
    }
    if (WorkData.SaveGraphs) {
        bool graphOpen = false;
        IsHeaFormOpen(1, graphOpen);
        // A graph window that is open but not ready for on-line use is closed and opened again.
        // The press ends there, and the user has to press once more.
        if (graphOpen && !graph::GraphOnlineReady) {
            UnloadHeaForm(1);
            ShowGraphWindow();
            app::ShowMessage("0447", "", app::kStyleInformation, 0);
            return;
        }
        if (!CheckGraphNotMeasuring()) return;
    }
    std::int16_t use = 9;
    if (params::CheckControlMode(use).empty()) return;
    // The comparison with the amplifier and the fresh result table belong to the first cell only;
    // later cells must keep the results collected so far.
    if (PosIndex == 1 && CmdIndex == 1) {
        if (!ReadTuningParamsFromAmp(AmpData) || !CheckInitPara() || !CheckEncPulse()) {
            app::ShowMessage("0440", "", app::kStyleInformation, 0);
            return;
        }
        for (auto& bar : ProgressBarGS) bar->SetValue(0);
        if (WorkData.SaveGraphs) EnableGraphWindow(false);
        // Results of an earlier attempt at the first cell are dropped here before measuring again.
        if (!InitResultArray(ResultTable, WorkData)) return FailCell();
        PosIndex = 1;
        CmdIndex = 1;
    }
    CommandStopGS->SetEnabled(true);
    CommandBack->SetEnabled(true);
    Label1[5]->SetCaption(Text(21));
    if (!CheckRunPreconditions()) return FailCell();
    // Off during the run, because the wait processes events and a second press would start a run
    // inside the first.
    CommandActGS->SetEnabled(false);
    bool unload = false;
    if (!ActOnlineGs(unload)) return FailCell();
    if (StopRequested) return;
    CommandActGS->SetEnabled(true);
    // Without BothDirections a single measured cell stands for the whole table: it is copied
    // everywhere and the indices jump to the last cell, so that SetPosiAndComIndex can finish at
    // once.
    if (!WorkData.BothDirections && !CopyDataToAll()) return FailCell();
    // The amplifier gets its own values back after each cell, so a pause between cells does not
    // leave it on the last gain set tried.
    WriteResultToAmp(AmpData);
    // 0 is a failure, 2 means the table has been handed over and the window can close, and -1
    // leaves the window waiting for the next press.
    const std::int16_t next = SetPosiAndComIndex();
    if (next == 0) return FailCell();
    if (next == 2) Unload();
}

// After a stop the window is already closing, so no message appears and no button is touched.
// Otherwise the graph window is released and state 1 makes a later close write AmpData back.
void HeaGS_frm::FailCell() {
    if (StopRequested) return;
    if (WorkData.SaveGraphs && graph::Graph2Open) EnableGraphWindow(true);
    app::ShowMessage("0440", "", app::kStyleInformation, 0);
    CommandActGS->SetEnabled(true);
    AdGsStateFlg = 1;
}

// Compares the settings with what was just read from the amplifier, row by row at the same index,
// so both lists must have the same order. The first difference is reported by its abbreviation and
// stops the run.
bool HeaGS_frm::CheckInitPara() {
    try {
        for (std::size_t i = 0; i < WorkData.SystemRows.size(); ++i) {
            // The checked access turns a shorter amplifier list into an exception, which is
            // reported below as a subscript error.
            const HeaParamRow& amp = AmpData.SystemRows.at(i);
            // The ATU row of WorkData was changed in Form_Load and would differ from the
            // amplifier's value, so it is left out of the comparison, as is BLK.
            if (amp.Abbrev == "BLK" || amp.Abbrev == "ATU") continue;
            if (WorkData.SystemRows[i].Value != amp.Value) {
                app::ShowMessage("0478", amp.Abbrev, app::kStyleExclamation, 0);
                return false;
            }
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    } catch (const std::exception&) {
        app::ReportRunTimeError(vb::VbError(vb::VbErrSubscript));
        return false;
    }
}

bool HeaGS_frm::CheckEncPulse() {
    std::string text;
    const LONG r = comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), 21, text);
    // The device calls answer -1 when the call went through.
    if (r != -1) {
        comm::CheckComResult(r);
        return false;
    }
    const double e = WorkData.AmpIdent.EncoderResolution;
    // The comparison is made on text, so the answer must be written just as CStr writes the
    // number: a resolution of 131072 matches "131072" but not "0131072".
    if (text != vb::CStr(e)) {
        app::ShowMessage("0479", "", app::kStyleExclamation, 0);
        return false;
    }
    return true;
}

// Writes the settings, prepares the move, runs the cell and leaves test mode. It returns true only
// when both the run and the switch back succeeded.
bool HeaGS_frm::ActOnlineGs(bool& unload) {
    unload = false;
    if (!WriteResultToAmp(WorkData)) return false;
    HeaParamRow pg1;
    GetHeaParam(pg1, WorkData, "PG1");
    const HeaParamRow inPosition = WorkData.Target.InPosition;
    if (!SetupTestRunMove(pg1.Value, inPosition, EncoderText)) return false;
    app::ShowMessage("0461", "", app::kStyleInformation, 0);
    ShowOnGsResult();
    // Set to running only after the move is prepared. From here on, Back and closing treat the run
    // as active and end test mode themselves.
    AdGsStateFlg = 0;
    // PosIndex and CmdIndex count from 1 while the table and the file names count from 0, so cell
    // 1/1 is passed as 0, 0.
    const bool ran = ProcessGS(static_cast<std::int16_t>(PosIndex - 1), static_cast<std::int16_t>(CmdIndex - 1));
    // After a stop Form_QueryUnload has already left test mode and written the parameters back, so
    // nothing more is sent to the amplifier here.
    if (StopRequested) {
        unload = ran;
        return false;
    }
    // An exception leaves this false, so a switch that failed makes the cell count as failed even
    // when all its moves ran.
    bool off = false;
    try {
        off = SetTestMode(1);
    } catch (const std::exception&) {
    }
    return off && ran;
}

bool HeaGS_frm::ProcessGS(std::int16_t position, std::int16_t command) {
    const std::string file = OnGsResultFilePath(OnGsFolder, position, command);
    // One move with pattern 2 runs before the first gain set is written. It is neither recorded
    // nor evaluated, but its failure ends the cell.
    if (!WaitGSEnd(2, true)) return false;
    std::int32_t size = 0;
    if (!OnGsGridSize(WorkData, size)) return false;
    // Declared outside the loop because the progress value after the loop needs the number of sets
    // that were reached.
    std::int32_t i = 0;
    try {
        for (i = 0; i < size; ++i) {
            if (WorkData.JudgeRun) {
                // 0 is a failure and 2 ends the cell early without an error, leaving the remaining
                // gain sets unmeasured. Other answers let the set run.
                const std::int16_t next = JudgRunFlg(ResultTable.Cell(position, command), i, size);
                if (next == 0) return false;
                if (next == 2) {
                    app::ShowMessage("0469", "", app::kStyleInformation, 0);
                    break;
                }
            }
            if (!WriteGsParam(i)) return false;
            // With both directions each gain set is moved twice, as patterns 0 and 1, and both
            // must succeed. Otherwise one move with pattern 2 covers it.
            if (WorkData.BothDirections) {
                if (!SwitchGSCcwOrCw(0, position, command, i, size)) return false;
                if (!SwitchGSCcwOrCw(1, position, command, i, size)) return false;
            } else if (!SwitchGSCcwOrCw(2, position, command, i, size)) {
                return false;
            }
            if (!ShowOnGsResult()) return false;
            // Saved after every gain set, so the file holds the results up to the last completed
            // set if the run breaks off.
            if (!SaveResultFile(WorkData, ResultTable.Cell(position, command), file)) return false;
            // The set with index i is done at this point, hence i + 1: after the first of three
            // sets the bar shows 33.
            ProgressBarGS[0]->SetValue(static_cast<int>(vb::Round((i + 1.0) / size * 100)));
        }
        if (!SaveResultFile(WorkData, ResultTable.Cell(position, command), file)) return false;
        // After a full pass i equals size and the bar shows 100; after an early end at i = 5 of 10
        // it goes to 50.
        ProgressBarGS[0]->SetValue(static_cast<int>(vb::Round(static_cast<double>(i) / size * 100)));
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

// Runs one move and waits for its end, either through a recording in the graph window or by
// polling the amplifier. Each failure, stop or exception ends with false and state 1, so callers
// need no cleanup of their own for the state.
bool HeaGS_frm::WaitGSEnd(std::int16_t pattern, bool noRecording) {
    bool ended = false;
    try {
        if (!SetOperationPattern(pattern)) {
            AdGsStateFlg = 1;
            return false;
        }
        // A switch the amplifier refused would leave the last move's values to be read as this
        // one's: the move fails instead.
        if (!SetTestMode(0)) {
            AdGsStateFlg = 1;
            return false;
        }
        if (!noRecording && WorkData.SaveGraphs) {
            // The flag and the pattern must be set before the start button is called, as they mark
            // the recording as part of this run. The flag is cleared again at the end, whatever
            // the result.
            graph::HeaGraphRunFlag = true;
            graph::HeaGraphRunPattern = pattern;
            graph::graph2_frm* g = hea_gs_detail::LoadedGraph();
            if (g) g->BtnStart_Click();
            // Looked up a second time because the window may have been closed while BtnStart_Click
            // was at work. Without it the move counts as not ended.
            g = hea_gs_detail::LoadedGraph();
            ended = g && g->IsGrpTrueFlg != 0 && !StopRequested && AdGsStateFlg != 1;
        } else {
            for (;;) {
                std::int16_t done = 0;
                if (!PollRunStatus(done)) break;
                if (done == -1) {
                    ended = true;
                    break;
                }
                // Keeps the window responsive during the wait. Back and closing run from inside
                // this call, and the next line picks up the state they leave.
                app::CallHook(app::Hooks().processEvents, "app::Hooks().processEvents");
                if (StopRequested || AdGsStateFlg == 1) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    } catch (const std::exception&) {
        ended = false;
    }
    if (!ended) AdGsStateFlg = 1;
    graph::HeaGraphRunFlag = false;
    return ended;
}

// Writes gain set number index, counted from 0. The grouping and the number of passes follow from
// WorkData, and WriteParamsVerified does the writing.
bool HeaGS_frm::WriteGsParam(std::int32_t index) {
    return WriteGainSetByGroup(WorkData, index, GainSetWritePasses(WorkData), tuning::WriteParamsVerified);
}

// Runs one move, reads its values, stores them in the cell and saves the graph if wanted. The
// order counts: the values must be read before the next move replaces them, and stored before
// CalcGSFlg judges the cell.
bool HeaGS_frm::SwitchGSCcwOrCw(std::int16_t pattern, std::int16_t position, std::int16_t command, std::int32_t index,
                                std::int32_t size) {
    try {
        if (!WaitGSEnd(pattern, false)) return false;
        RunEvaluation read;
        if (!ReadEvaluationValues(read)) return false;
        double overshoot = read.Overshoot;
        // The overshoot is converted before it is stored, so the table, the judgement and the
        // display all work with the converted value.
        if (!ConvertByGear(WorkData, overshoot)) return false;
        EvalValues = {read.SettlingTime, read.InPosBreak, overshoot};
        std::vector<GsResult>& cell = ResultTable.Cell(position, command);
        StoreMoveValues(cell.at(static_cast<std::size_t>(index)), pattern, EvalValues);
        if (WorkData.JudgeRun && !CalcGSFlg(WorkData, cell, index, size, EvalValues)) return false;
        if (!WorkData.SaveGraphs) return true;
        graph::graph2_frm* g = hea_gs_detail::LoadedGraph();
        // Only a recording marked -1 is saved. Without the window or such a recording the move
        // still counts as done, and its result simply names no graph.
        if (!g || g->IsGrpTrueFlg != -1) return true;
        const std::string path = OnGsGraphFilePath(OnGsFolder, position, command, index, pattern);
        // The path is handed over through a shared variable that is cleared straight after the
        // save, so that a later save does not find it.
        app::SelectedFilePath = path;
        const bool saved = g->Graph2Save();
        app::SelectedFilePath.clear();
        // A graph that was not written is not named in the results, and the move counts as
        // failed (the graph window has said why), so the cell ends with its failure message.
        if (!saved) return false;
        cell.at(static_cast<std::size_t>(index)).GraphFileName = path;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Moves to the cell after the finished one. The judge flags are passed on while p and c, counted
// from 0, still name that finished cell; if this fails, the indices stay and the cell can be run
// again.
std::int16_t HeaGS_frm::SetPosiAndComIndex() {
    const auto p = static_cast<std::int16_t>(PosIndex - 1);
    const auto c = static_cast<std::int16_t>(CmdIndex - 1);
    switch (NextOnGsCell(WorkData, PosIndex, CmdIndex)) {
    case OnGsNextCell::NextCommand:
        if (!PropagateJudgeFlags(0, p, c, WorkData, ResultTable)) return 0;
        ++CmdIndex;
        ShowGsMessege(PosIndex, CmdIndex);
        break;
    case OnGsNextCell::NextPosition:
        if (!PropagateJudgeFlags(1, p, c, WorkData, ResultTable)) return 0;
        ++PosIndex;
        // A new position starts again with the first command: with three commands, cell 1/3 is
        // followed by 2/1.
        CmdIndex = 1;
        ShowGsMessege(PosIndex, CmdIndex);
        break;
    case OnGsNextCell::Finished: {
        // The table must be in place before PutOnGsResult is called, since that call gets no
        // arguments.
        OnGsHandoverTable = ResultTable;
        DivoDevUDE_frm* wizard = hea_gs_detail::RunWizard();
        // Results that were not spread and judged are not handed over as finished: the cell
        // stays current, so that a further press runs and hands it over again.
        if (!wizard || !wizard->PutOnGsResult()) return 0;
        wizard->SetHeaDataToOnGsWindow();
        ProgressBarGS[1]->SetValue(100);
        app::ShowMessage("0439", "", app::kStyleInformation, 0);
        AdGsStateFlg = 1;
        return 2;
    }
    }
    // Idle until the next press of the run button; closing the window now writes the amplifier's
    // values back.
    AdGsStateFlg = 1;
    return -1;
}

// ---- back

void HeaGS_frm::CommandBack_Click() {
    // During a run, Back cancels the current cell and stays on it; when idle it goes to the
    // previous cell. With 1/2 running it remains at 1/2, and a press after that returns to 1/1.
    if (AdGsStateFlg != 0) PreviousOnGsCell(WorkData, PosIndex, CmdIndex);
    // This also ends the loop in WaitGSEnd, and the interrupted run then fails by the normal path.
    AdGsStateFlg = 1;
    if (app::IsOnline) {
        try {
            SetTestMode(1);
        } catch (const std::exception&) {
        }
    }
    // The cell that is now current loses its results, since it will be measured again.
    ClearResultCell(ResultTable, WorkData, static_cast<std::int16_t>(PosIndex - 1),
                    static_cast<std::int16_t>(CmdIndex - 1));
    if (PosIndex == 1 && CmdIndex == 1) CommandBack->SetEnabled(false);
    ShowGsMessege(PosIndex, CmdIndex);
    if (app::IsOnline) CommandActGS->SetEnabled(true);
}

// ---- display

void HeaGS_frm::ShowGsMessege(std::int16_t position, std::int16_t command) {
    // Both names are fetched before anything is shown. If an index has no entry or a path gives no
    // name, the method returns without a message, and the bars and labels keep their old state.
    std::string positionName;
    std::string commandName;
    try {
        if (!FileNamePart(WorkData.Positions.at(static_cast<std::size_t>(position - 1)).FilePath, positionName, true))
            return;
        if (!FileNamePart(WorkData.Commands.at(static_cast<std::size_t>(command - 1)).FilePath, commandName, true))
            return;
    } catch (const std::exception&) {
        return;
    }
    forms::CurrentUi().MsgBox(Text(17) + std::to_string(position) + Text(27) + positionName + Text(18) + Text(19) +
                                  std::to_string(command) + Text(27) + commandName + Text(20),
                              0, Text(26));
    // The first bar counts gain sets within the cell and starts anew; the second shows how far the
    // whole table has come.
    ProgressBarGS[0]->SetValue(0);
    ProgressBarGS[1]->SetValue(
        std::clamp(OnGsCellBarPercent(position, command, WorkData.CommandCount, WorkData.PositionCount), 0, 100));
    Label1[2]->SetCaption(std::to_string(position) + Text(29) + ShortOnGsName(positionName, Text(28)));
    Label1[3]->SetCaption(std::to_string(command) + Text(29) + ShortOnGsName(commandName, Text(28)));
    Label1[5]->SetCaption(Text(5));
}

bool HeaGS_frm::ShowOnGsResult() {
    if (ActivatePending) return true;
    try {
        const int entry = std::max(ComboSelectResult->ListIndex(), 0);
        // Entry 5, for example, gives set 2 and view 1, the overshoot in the second direction.
        // Entries 3 and 7 are the chart.
        const int set = entry < 4 ? 1 : 2;
        const int view = entry % 4;
        const bool chart = view == 3;
        TChartGsSession->SetVisible(chart);
        LabelChartBottom->SetVisible(chart);
        LabelChartLeft->SetVisible(chart);
        PictureGsSession->SetVisible(!chart);
        PictureGsColorBar->SetVisible(!chart);
        for (auto& l : LabelColorBar) l->SetVisible(!chart);
        // Checked after the controls are switched, so the right view appears even when there is
        // nothing to draw. An empty table is not an error.
        if (ResultTable.Positions() == 0) return true;
        const std::vector<GsResult>& cell = ResultTable.Cell(PosIndex - 1, CmdIndex - 1);
        if (chart)
            DrawCellChart(cell, set);
        else
            DrawCellMap(cell, view, set);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void HeaGS_frm::ComboSelectResult_Click() {
    if (!ActivatePending) ShowOnGsResult();
}

bool HeaGS_frm::CopyDataToAll() {
    if (!CopyFirstCellToAll(ResultTable, WorkData)) return false;
    // The indices move only after the copy has succeeded. With three positions and two commands
    // they become 3 and 2, the last cell.
    CmdIndex = WorkData.CommandCount;
    PosIndex = WorkData.PositionCount;
    return true;
}

bool HeaGS_frm::SetDispersionNameDisplay() {
    // Across: the overshoot; up: the settling time.
    LabelChartBottom->SetCaption(Text(22));
    LabelChartLeft->SetCaption(Text(23));
    return true;
}

void HeaGS_frm::DrawColourBar() {
    forms::PictureBox& bar = *PictureGsColorBar;
    bar.Cls();
    bar.Scale(0, 0, 1, 100);
    for (int i = 0; i < 100; ++i)
        bar.Line(0, i, 1, i + 1, hea_gs_detail::ScaleColour(1.0 - i / 99.0), forms::kLineBoxFilled);
    LabelColorBar[0]->SetCaption(Text(25));
    LabelColorBar[1]->SetCaption(Text(24));
}

void HeaGS_frm::DrawCellMap(const std::vector<GsResult>& cell, int view, int set) {
    forms::PictureBox& map = *PictureGsSession;
    map.BeginBatch();
    map.Cls();
    const int n = static_cast<int>(cell.size());
    // The gain sets are laid out in a grid close to a square. Ten sets give 4 columns and 3 rows;
    // an empty cell still gives 1 by 1, which avoids a division by zero.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    const int rows = std::max(1, (n + columns - 1) / columns);
    map.Scale(0, 0, columns, rows);
    auto valueOf = [&](const GsResult& r) {
        const GsValueTriple& t = view == 0 ? r.SettlingTime : view == 1 ? r.Overshoot : r.InPosBreak;
        return set == 1 ? t.Dir1 : t.Dir2;
    };
    double low = 0, high = 0;
    bool any = false;
    for (const GsResult& r : cell) {
        const double v = valueOf(r);
        // Sets without a valid result must not stretch the colour range: a negative judgement, an
        // excluded set or a negative value is passed over.
        if (r.RunJudgement < 0 || r.RunJudgement == 2 || v < 0) continue;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    for (int i = 0; i < n; ++i) {
        const GsResult& r = cell[static_cast<std::size_t>(i)];
        const double x = i % columns;
        // Whole-number division gives the row: with 4 columns, set 9 lies in column 1, row 2, both
        // counted from 0.
        const double y = static_cast<double>(i / columns);
        forms::VbColor colour = hea_gs_detail::kNotMeasured;
        if (r.RunJudgement == 2) {
            colour = hea_gs_detail::kExcluded;
        } else if ((r.RunJudgement == 0 || r.RunJudgement == 1) && valueOf(r) >= 0) {
            // Colours are relative to this cell's own range: with values from 20 to 60, a 30 has
            // share 0.25. When all values are equal the share is 0, which avoids dividing by zero
            // and paints them blue.
            colour = hea_gs_detail::ScaleColour(high > low ? (valueOf(r) - low) / (high - low) : 0.0);
        }
        map.Line(x, y, x + 1, y + 1, colour, forms::kLineBoxFilled);
        map.Line(x, y, x + 1, y + 1, hea_gs_detail::kGridLine, forms::kLineBox);
    }
    map.EndBatch();
}

void HeaGS_frm::DrawCellChart(const std::vector<GsResult>& cell, int set) {
    forms::PictureBox& chart = *TChartGsSession;
    chart.BeginBatch();
    chart.Cls();
    // Starting at 1 keeps both axes from having zero length when the cell is empty or holds no
    // larger values.
    double maxOvershoot = 1, maxSettle = 1;
    for (const GsResult& r : cell) {
        const GsValueTriple& o = r.Overshoot;
        const GsValueTriple& s = r.SettlingTime;
        maxOvershoot = std::max(maxOvershoot, set == 1 ? o.Dir1 : o.Dir2);
        maxSettle = std::max(maxSettle, set == 1 ? s.Dir1 : s.Dir2);
    }
    // The upper limit is given first, so values grow upwards, and the axes run 10 percent past the
    // largest value: a maximum overshoot of 20 gives an axis to 22.
    chart.Scale(0, maxSettle * 1.1, maxOvershoot * 1.1, 0);
    chart.Line(0, 0, maxOvershoot * 1.1, 0, hea_gs_detail::kGridLine);
    chart.Line(0, 0, 0, maxSettle * 1.1, hea_gs_detail::kGridLine);
    for (const GsResult& r : cell) {
        if (r.RunJudgement != 0 && r.RunJudgement != 1) continue;
        const double o = set == 1 ? r.Overshoot.Dir1 : r.Overshoot.Dir2;
        const double s = set == 1 ? r.SettlingTime.Dir1 : r.SettlingTime.Dir2;
        if (o < 0 || s < 0) continue;
        // Judgement 0 is drawn blue and 1 red. The radius is a share of the overshoot range, so
        // the dots keep about the same size on screen for every cell.
        chart.Circle(o, s, maxOvershoot * 0.015, r.RunJudgement == 0 ? forms::RGB(0, 0, 255) : forms::RGB(255, 0, 0));
    }
    chart.EndBatch();
}

void HeaGS_frm::ShowGraphWindow() {
    if (forms::Form* g = forms::ShowForm("graph2_frm")) g->Activate();
}

// Locks the graph window while cells are being run, or releases it; does nothing when the window
// is not loaded.
void HeaGS_frm::EnableGraphWindow(bool enabled) {
    if (forms::Form* g = forms::FindLoadedForm("graph2_frm")) g->SetEnabled(enabled);
}

void WireOnlineRunWindow() {
    forms::RegisterFormType("HeaGS_frm", [] { return std::make_unique<HeaGS_frm>(); });
    // The graph window's wait for a recording of the on-line run gives up once the run is idle.
    graph::Hooks().adGsStateFlg = []() -> std::int32_t {
        const auto* run = dynamic_cast<const HeaGS_frm*>(forms::FindLoadedForm("HeaGS_frm"));
        // A run window that is not loaded counts as idle, so the graph window does not wait for a
        // run that no longer exists.
        return run ? run->AdGsStateFlg : 1;
    };
}

}  // namespace twr::advgs
