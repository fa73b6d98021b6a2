/*
 * Holds the state that the graph windows and their dialogs share, and the routines that act on it
 * through the window's abstract interface. The loaded window is registered with SetGraph2Window,
 * and the button routines reach it by that pointer, doing nothing while it is null. Before a
 * recording, ChkSmplBusy looks for a measurement running in the program's own windows, while
 * SendCmdChk asks the board. ClrTrgSet and HEA_iniSet write start values into the trigger record
 * and a settings record, and ResetGraphWindowState returns the shared state to its start.
 */
#include "graph/graph_window.h"

#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "graph/amp_identity.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/hooks.h"
#include "graph/multi_axis_file.h"
#include "graph/multi_axis_graph.h"
#include "graph/signal_tables.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {
// Borrowed, not owned: the registration has to be cleared before the window is destroyed, or the
// routines below would use a dead object.
Graph2Window* loadedWindow = nullptr;
}  // namespace

Graph2Window* LoadedGraph2Window() { return loadedWindow; }
void SetGraph2Window(Graph2Window* window) { loadedWindow = window; }

bool Graph2Open = false;
bool Graph2InUse = false;
bool GraphMltAxOpen = false;
bool GraphOnlineReady = false;
bool GraphTunePending = false;
bool FftGraphPending = false;
bool TorqueGraphPending = false;
bool SignalTablesReady = false;
bool GraphAmpDataReady = false;
std::int16_t AnalogCodeCount = 0;
bool SelectionDialogBusy = false;
std::int16_t TrigDlgCaller = 0;
bool TrgSelChg = false;
bool ChSelChg = false;
GraphFileHeadRecord GraphFileHead;
std::vector<std::string> GraphFileAxisLabels;
std::array<std::string, 15> GraphUiText;
std::array<std::string, 9> TrigDlgText;
std::array<forms::Picture, 14> GraphBtnPicture;
TriggerSettingRecord TriggerSetting;

struct Hooks& Hooks() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation. The word struct is needed because the function's name hides the type's.
    static struct Hooks hooks;
    return hooks;
}

void ClrTrgSet(std::int16_t force, const std::string& text) {
    // With `set` at 1, force 0 leaves the record untouched, while force -1 clears it and still
    // leaves `set` at 1.
    if (force != -1 && TriggerSetting.set != 0) return;
    TriggerSettingRecord reset;
    // Carried over by hand, with the unit text, because the whole record is replaced at the end.
    reset.set = TriggerSetting.set;
    reset.sourceUnit = TriggerSetting.sourceUnit;
    reset.sourceName = text;
    reset.sourceCaption = text;
    TriggerSetting = reset;
}

void MltModeButtonDisable() {
    Graph2Window* w = loadedWindow;
    if (!w || GraphMltMode == 0) return;
    w->SetButtonEnabled(Graph2Button::BtnTune, false);
    w->SetButtonEnabled(Graph2Button::BtnReread, false);
}

void GraphButtonEnable(std::int16_t disable) {
    Graph2Window* w = loadedWindow;
    if (!Graph2Open || !w) return;
    // Remembers the link state itself, even when `disable` is -1 and the buttons go off although
    // the link is up.
    GraphOnlineReady = app::IsOnline;
    const bool enable = app::IsOnline && disable != -1;
    for (Graph2Button b : {Graph2Button::BtnReread, Graph2Button::BtnWave, Graph2Button::BtnTrigger,
                           Graph2Button::BtnStart, Graph2Button::BtnStop, Graph2Button::BtnPilesup})
        w->SetButtonEnabled(b, enable);
    clsGraph2& graph = *w->m_clsGraph2;
    // While the buttons are off, the picture is the one for true, whatever mode the graph is in.
    w->SetPilesupPicture(enable ? graph.ButtonImgData(0, graph.ButtonMode(0)) : graph.ButtonImgData(0, true));
    w->SetMsgCaption("");
    // Must follow the loop above, which may just have enabled BtnReread; in multi-axis mode this
    // switches it off again.
    MltModeButtonDisable();
}

bool ChkSmplBusy(std::int16_t which) {
    bool busy = false;
    if (which != 0) {
        // A window that is not open cannot be measuring, so it counts as free and no message
        // appears.
        if (!Graph2Open) return true;
        busy = loadedWindow && loadedWindow->MeasurementRunning();
    } else {
        if (!GraphMltAxOpen) return true;
        const MultiAxisGraphState* multi = LoadedMultiAxisGraph();
        busy = multi && multi->SmplBusy;
    }
    if (!busy) return true;
    app::ShowMessage("0345", "", app::kStyleExclamation, 0);
    return false;
}

bool SendCmdChk(std::int16_t& ok, const std::string& text) {
    // Preset to go-ahead and left so when the call fails, so callers must look at the return value
    // before `ok`.
    ok = -1;
    const std::string command = text::Left(text, 2);
    // Positions count from 1 and the third character is skipped: "AB 12" gives command "AB" and
    // data number "12".
    const std::string dataNo = text::Mid(text, 4, 2);
    std::string answer;
    // A positive code (a warning) counts as a failure here too.
    const LONG ret = comm::device::Generic_CommandData(comm::BoardComm.Get(), command, dataNo, 0, "", 4, answer);
    if (ret != -1) {
        comm::CheckComResult(ret, "", nullptr, nullptr, nullptr, 0);
        return false;
    }
    // The first character of the answer read as a number: 1 = recording may not start now.
    if (vb::Val(text::Left(answer, 1)) == 1) {
        app::ShowMessage("0326", "", app::kStyleInformation, 0);
        ok = 0;
    }
    return true;
}

bool TorqueChannelsSelected(const clsGraph2& graph, const std::string& axisLabel1, const std::string& axisLabel2) {
    const std::int16_t ch1 = graph.AChSel(0);
    const std::int16_t ch2 = graph.AChSel(1);
    // The codes are tied to their channel: 128 on CH1 with 129 on CH2 passes, the reverse fails.
    if (ch1 != 0 && ch1 != 128) return false;
    if (ch2 != 1 && ch2 != 16 && ch2 != 129) return false;
    // The axes are compared by their label texts, not by the numbers in AnaChAxis, so both labels
    // must be up to date when this is called.
    if (GraphMltMode != 0 && axisLabel1 != axisLabel2) return false;
    return true;
}

void HEA_iniSet(std::int16_t setNo, const std::string& firstTriggerMode) {
    // The in-position signal's record number in the digital signal files (6 when not found).
    std::int32_t record = 6;
    std::int16_t code = 0, table = 0;
    FindGraphSignalByName(record, code, table, "INP");
    const int n = static_cast<int>(record);
    SignalTablesReady = true;
    GraphSelectionChanged = true;
    GraphSetRecord& r = AxGraphSet.At(setNo);
    // Saved first because the next statement resets the whole record; this is the one field that
    // keeps its old value.
    const double levelFlag = r.trgLevFlag;
    r = GraphSetRecord{};
    r.chValid = 1;
    r.trgValid = 1;
    r.spareFlag = 0;
    r.aChSel = {4, 1, 6};
    r.aChColor = {8, 1, 3};
    r.aChAxis.fill("-1");
    r.aChAxisPos.fill("-1");
    r.seiteiNo = -1;
    r.overSNo = -1;
    // The same signal is stored under two numberings: record 6 gives channel code 1005 here and
    // trigger source "2005" below.
    r.dChSel = {static_cast<std::int16_t>(n + 999), -1, -1, -1};
    r.dChColor = {2, 9, 9, 9};
    r.dChAxis.fill("-1");
    r.dChAxisPos.fill("-1");
    r.trgSrc = std::to_string(n + 1999);
    r.trgLevFlag = levelFlag;
    r.trgLevel = 10.0;
    r.trgEdge = 0;
    r.trgPos = "10";
    r.trgMode = firstTriggerMode;
}

void ResetGraphWindowState() {
    // Drops the registration without touching the window, which stays with its owner.
    loadedWindow = nullptr;
    Graph2Open = false;
    Graph2InUse = false;
    GraphMltAxOpen = false;
    GraphOnlineReady = false;
    GraphTunePending = false;
    FftGraphPending = false;
    TorqueGraphPending = false;
    SignalTablesReady = false;
    GraphAmpDataReady = false;
    AnalogCodeCount = 0;
    SelectionDialogBusy = false;
    TrigDlgCaller = 0;
    TrgSelChg = false;
    ChSelChg = false;
    ResetMultiAxisGraph();
    ResetMultiAxisFile();
    GraphFileHead = {};
    GraphFileAxisLabels.clear();
    GraphUiText.fill(std::string());
    TrigDlgText.fill(std::string());
    GraphBtnPicture.fill(forms::Picture());
    TriggerSetting = {};
    // Assigns into the one static object, so references taken earlier stay valid, but hooks
    // installed before must be set again.
    Hooks() = {};
    GraphTuneData.fill(std::string());
    fft_data_flg = false;
    ResetGraphSettings();
}

}  // namespace twr::graph
