#include "monitor/gui/alarmhis_frm.h"

#include <chrono>
#include <thread>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "graph/graph_window.h"
#include "monitor/hooks.h"
#include "monitor/monitor_display.h"
#include "monitor/transfer_clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

// The columns fit the grid beside the vertical scroll bar its sixteen rows need, and the name
// column takes the longest alarm name of the tables.
constexpr int kColumnWidths[6] = {900, 1000, 3500, 1300, 1300, 1};
constexpr int kButtonHeight = 375;
constexpr int kLabel3Height = 255;
constexpr int kFrameTwips = 450;  // the title bar and borders of a child window
// How long the alarm-time waveform's transfer may run, and the pause between its status reads.
constexpr double kTransferTimeoutMs = 30000.0;
constexpr auto kPollPause = std::chrono::milliseconds(5);

// Restores the default mouse pointer at every exit of the waveform read.
struct Hourglass {
    Hourglass() { forms::SetMousePointer(forms::vbHourglass); }
    ~Hourglass() { forms::SetMousePointer(forms::vbDefault); }
};

}  // namespace

alarmhis_frm::alarmhis_frm() : MonitorWindow("alarmhis_frm", "1201", 11, 0) {
    using namespace forms;
    Label1 = std::make_unique<Label>(*this, "Label1");
    Picture1 = std::make_unique<Frame>(*this, "Picture1");
    Grid1 = std::make_unique<FlexGrid>(*this, "Grid1", -1, Picture1->Container());
    for (int k = 0; k < 5; ++k) {
        // The column captions stand in the grid's header row; the labels keep their texts.
        Label2[k] = std::make_unique<Label>(*this, "Label2", k);
        Label2[k]->SetVisible(false);
    }
    Label3 = std::make_unique<Label>(*this, "Label3");
    for (int k = 0; k < 3; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
}

alarmhis_frm::~alarmhis_frm() = default;

// Top-left corner, 620 pixels wide and 300 pixels high (490 on type 25) with the frame.
void alarmhis_frm::LayOut() {
    Move(0, 0, 620 * 15, 15 * (app::AmplifierType == 25 ? 490 : 300) + kFrameTwips - 510);
    Form_Resize();
}

// The controls follow the window's size: the grid takes the room the heading, the note line and
// the buttons leave; on type 25 the buttons stand at the bottom edge with the note line above them.
void alarmhis_frm::Form_Resize() {
    const bool type25 = app::AmplifierType == 25;
    const int inner = ScaleHeight(), width = ScaleWidth();
    if (inner < 2000 || width < 4000) return;
    Label1->Move(120, 60, width - 240, 255);
    const int buttonTop = type25 ? inner - kLabel3Height - kButtonHeight : inner - kButtonHeight - 120;
    const int noteTop = buttonTop - kLabel3Height - 60;
    Picture1->Move(120, 360, width - 240, noteTop - 50 - 360);
    Grid1->Move(60, 180, Picture1->Width() - 120, Picture1->Height() - 240);
    Label3->Move(120, noteTop, width - 240, kLabel3Height);
    const int lefts[3] = {120, width - 120 - 1300, 1740};
    const int widths[3] = {1500, 1300, 2400};
    for (int k = 0; k < 3; ++k) Command1[k]->Move(lefts[k], buttonTop, widths[k], kButtonHeight);
}

void alarmhis_frm::Form_Load() {
    try {
        if (!LoadPattern()) return;
        const bool type25 = app::AmplifierType == 25;
        SetCaption(texts[1]);
        Label1->SetCaption(texts[2]);
        for (int k = 0; k < 5; ++k)
            Label2[k]->SetCaption(type25 && k == 4 ? "" : texts[static_cast<std::size_t>(k + 3)]);
        Command1[0]->SetCaption(texts[8]);
        EmptyEntryText = texts[9];
        Command1[2]->SetCaption(texts[10]);
        Label3->SetCaption(texts[11]);
        Label3->SetFontSize(9);
        Command1[1]->SetCaption(app::CommonButtonTexts[3]);
        Command1[2]->SetVisible(type25);
        Grid1->SetCols(6);
        Grid1->SetRows(1);
        Grid1->SetFixedRows(1);
        Grid1->SetFixedCols(0);
        for (int col = 0; col < 6; ++col) {
            Grid1->SetColWidth(col, type25 && col == 4 ? 1 : kColumnWidths[col]);
            Grid1->SetTextMatrix(0, col, col < 5 ? Label2[col]->Caption() : std::string());
            Grid1->SetFixedAlignment(col, forms::flexAlignCenterCenter);
        }
        Grid1->SetColAlignment(4, forms::flexAlignRightCenter);
        Grid1->SetRowHeight(0, 285);
        LayOut();
        // The alarm-time waveform's commands; a table without the block is a load error.
        AlarmTimeWaveCommands.assign(4, std::string());
        app::ReadCommandBlock(app::CommandTablePath(), "1201", AlarmTimeWaveCommands);
        if (AlarmTimeWaveCommands[0].empty()) throw vb::VbError(vb::VbErrSubscript);
    } catch (const vb::VbError& e) {
        Trap(e);
        UnloadRequested = true;
    }
}

void alarmhis_frm::Form_Activate() {
    try {
        if (!FirstActivation()) return;
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            Command1[0]->SetEnabled(false);
            Command1[2]->SetEnabled(false);
            Grid1->SetRows(1);
            Activated = true;
            return;
        }
        Command1[0]->SetEnabled(true);
        Command1[2]->SetEnabled(true);
        Activated = true;
        if (Alarmhis().empty()) {
            StopTimer();
            Unload();
            return;
        }
        StartTimer(5000);
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

std::string alarmhis_frm::Alarmhis() {
    IDispTsSvCommunication* comm = comm::CurrentComm.Get();
    SHORT n = 0;
    LONG r = comm::device::Alarm_GetHistorySize(comm, n);
    if (!Checked(r) || CloseRequested) return "";
    Grid1->SetRows(n + 1);
    for (int d = 0; d < n; ++d) {
        std::string number, name, message, time, detail;
        r = comm::device::Alarm_GetAlarmHistory2(comm, d, number, name, message, time, detail);
        if (!Checked(r) || CloseRequested) return "";
        const auto row = HistoryRow(d, number, name, time, detail, EmptyEntryText);
        for (int col = 0; col < 5; ++col) Grid1->SetTextMatrix(d + 1, col, row[static_cast<std::size_t>(col)]);
    }
    return "0";
}

std::string alarmhis_frm::Alarmhisclr() {
    const LONG r = comm::device::Alarm_ClearHistory(comm::CurrentComm.Get());
    return Checked(r) ? "0" : "";
}

void alarmhis_frm::Timer1_Timer() {
    try {
        if (!TickMayRun()) return;
        if (Alarmhis().empty()) LoseLink();
    } catch (const vb::VbError& e) {
        // A detail that is not a number ends here too.
        Trap(e);
        StopTimer();
        Unload();
    }
}

void alarmhis_frm::Command1_Click(int index) {
    try {
        switch (index) {
        case 0:
            if (app::ShowMessage("0037", "", app::kStyleOkCancelExclamation, 0) != 1) return;
            if (Alarmhisclr().empty()) {
                Unload();
                return;
            }
            Activated = false;  // the next activation reads the history again
            break;
        case 1:
            CloseRequested = true;
            Unload();
            break;
        case 2: ReadWaveform(); break;
        default: break;
        }
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

LONG alarmhis_frm::SendEntry(int k, LONG inSize, const std::string& send, LONG outSize, std::string& answer) {
    const std::string& entry = AlarmTimeWaveCommands[static_cast<std::size_t>(k - 1)];
    const std::string code = entry.substr(0, 2), number = entry.size() >= 5 ? entry.substr(3, 2) : std::string();
    answer.clear();
    return comm::device::Generic_CommandData(comm::CurrentComm.Get(), code, number, inSize, send, outSize, answer);
}

// The waveform the amplifier recorded at its last alarm, copied into its sampling buffer and shown
// in the graph window under the alarm's number and detail.
void alarmhis_frm::ReadWaveform() {
    Hourglass hourglass;
    for (std::int16_t kind : {std::int16_t{0}, std::int16_t{1}}) {
        std::int16_t open = -1;  // no answer counts as open: nothing is sent
        app::CallHook(Hooks().isHeaFormOpen, "monitor::Hooks().isHeaFormOpen", kind, open);
        if (open != 0) {
            app::ShowMessage(kind == 0 ? "0389" : "0390", "", app::kStyleInformation, 0);
            return;
        }
    }
    std::string number, detail, status, none;
    if (!Checked(SendEntry(1, 0, "", 4, number))) return;
    if (IsNoAlarm(number)) {
        app::ShowMessage("0391", "", app::kStyleInformation, 0);
        return;
    }
    if (!Checked(SendEntry(3, 4, comm::CommandGuardWord(), 0, none))) return;
    const double deadline = TransferClockMs() + kTransferTimeoutMs;
    while (true) {
        // The window's timer and the other windows run while the transfer goes on.
        forms::DoEvents();
        std::this_thread::sleep_for(kPollPause);
        if (!Checked(SendEntry(4, 0, "", 4, status))) return;
        const TransferStatus s = TransferStatusOf(status);
        if (s == TransferStatus::Done) break;
        if (s == TransferStatus::Failed || TransferClockMs() > deadline) {
            app::ShowMessage("0391", "", app::kStyleInformation, 0);
            return;
        }
    }
    if (!Checked(SendEntry(1, 0, "", 4, number))) return;
    if (!Checked(SendEntry(2, 0, "", 4, detail))) return;
    forms::Form* graph = forms::ShowForm("graph2_frm");
    if (!graph) {
        app::ShowMessage("9900", "graph2_frm", app::kStyleExclamation, 0);
        return;
    }
    forms::DoEvents();
    graph->Activate();
    if (graph::Graph2Window* window = graph::LoadedGraph2Window()) {
        window->SetHardName(WaveformName(number, detail));
        window->Reread();
    }
}

void alarmhis_frm::Form_Unload(int& cancel) {
    (void)cancel;
    UnloadPattern();
}

}  // namespace twr::monitor
