#include "monitor/gui/monidsp_frm.h"

#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "params/gui/paramet_frm.h"
#include "params/monitor_items.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

constexpr int kMonidspRowTop = 420;
constexpr int kMonidspRowHeight = 270;
constexpr int kMonidspNameLeft = 120, kMonidspNameWidth = 3900;
constexpr int kMonidspValueLeft = 4140, kMonidspValueWidth = 1900;
constexpr int kMonidspUnitLeft = 6160, kMonidspUnitWidth = 900;
constexpr int kVirtualKeyK = 75;
constexpr int kCtrlWin = 2 | 8;  // the Ctrl and Win bits of the key-down event

bool MonidspStationZeroOfType13() { return app::AmplifierType == 13 && app::SelectedStationNumber == 0; }

}  // namespace

monidsp_frm::monidsp_frm() : MonitorWindow("monidsp_frm", "0501", 6, -1) {
    using namespace forms;
    for (int k = 0; k < 2; ++k) {
        Label4[k] = std::make_unique<Label>(*this, "Label4", k);
        Label4[k]->Move(k == 0 ? kMonidspNameLeft : kMonidspValueLeft, 120,
                        k == 0 ? kMonidspNameWidth : kMonidspValueWidth, 255);
    }
    Label4[1]->SetAlignment(1);
    for (int r = 0; r < kMonitorRows; ++r) {
        const int top = kMonidspRowTop + r * kMonidspRowHeight;
        Label1[r] = std::make_unique<Label>(*this, "Label1", r);
        Label1[r]->Move(kMonidspNameLeft, top, kMonidspNameWidth, 255);
        Label2[r] = std::make_unique<Label>(*this, "Label2", r);
        Label2[r]->Move(kMonidspValueLeft, top, kMonidspValueWidth, 255);
        Label2[r]->SetAlignment(1);
        Label3[r] = std::make_unique<Label>(*this, "Label3", r);
        Label3[r]->Move(kMonidspUnitLeft, top, kMonidspUnitWidth, 255);
    }
    const int buttonTop = kMonidspRowTop + kMonitorRows * kMonidspRowHeight + 120;
    const int lefts[3] = {120, 1400, 5960};
    for (int k = 0; k < 3; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(lefts[k], buttonTop, 1100, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(2680, buttonTop, 1700, 375);
    Command2->Click = [this] { Command2_Click(); };
    Command2->SetVisible(false);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 7400, buttonTop + 375 + 600);
}

monidsp_frm::~monidsp_frm() = default;

void monidsp_frm::Form_Load() {
    try {
        TickMark = false;
        ParamGate = false;
        if (!LoadPattern()) return;
        SetCaption(texts[1]);
        Label4[0]->SetCaption(texts[2]);
        Label4[1]->SetCaption(texts[3]);
        Command1[0]->SetCaption(texts[4]);
        Command1[1]->SetCaption(texts[5]);
        Command2->SetCaption(texts[6]);
        Command1[2]->SetCaption(app::CommonButtonTexts[3]);
        Command2->SetVisible(false);
        // The rows are labelled at the first activation: none keeps a value of an earlier opening.
        for (int r = 0; r < kMonitorRows; ++r) {
            Label1[static_cast<std::size_t>(r)]->SetCaption("");
            Label2[static_cast<std::size_t>(r)]->SetCaption("");
            Label3[static_cast<std::size_t>(r)]->SetCaption("");
        }
        SetKeyPreview(true);
        StationSeen = app::StationChar;
    } catch (const vb::VbError& e) {
        Trap(e);
        UnloadRequested = true;
    }
}

void monidsp_frm::Form_Activate() {
    if (!FirstActivation()) return;
    ActivateFirst();
}

// The first activation: the item list, the rows, then the offline display or the polling.
void monidsp_frm::ActivateFirst() {
    try {
        LONG size = AmpItemCount;
        std::int16_t count = 0;
        if (params::LoadMonitorItems(size, count, ItemNames, ItemUnits, ItemCodes, ItemFlags, 0) == 0) {
            Unload();
            return;
        }
        AmpItemCount = size;
        ItemCount = count;
        int row = 0;
        for (int j : ShownItemPositions(ItemFlags, ItemCount)) {
            // A list with more shown items than rows ends in the error trap.
            if (row >= kMonitorRows) throw vb::VbError(vb::VbErrSubscript);
            Label1[row]->SetCaption(ItemNames[static_cast<std::size_t>(j)]);
            Label3[row]->SetCaption(ItemUnits[static_cast<std::size_t>(j)]);
            ++row;
        }
        if (!app::IsOnline) {
            for (int r = 0; r < row; ++r) Label2[r]->SetCaption("----");
            Command1[1]->SetEnabled(false);
            Activated = true;
            return;
        }
        if (app::AmplifierType == 24) {
            LONG kind = 0;
            std::string value;
            const LONG r = comm::ReadParameterBlock("0", "2", kind, value);
            if (!((r == -1 || r > 0) && kind != 0)) {
                if (r != 0) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
                Unload();
                return;
            }
            ParamGate = GateOpen(value);
        }
        StartTimer(100);
        Activated = true;
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

void monidsp_frm::Timer1_Timer() {
    try {
        TickMark = true;
        if (!TickMayRun()) return;
        Command1[1]->SetEnabled(!MonidspStationZeroOfType13());
        if (params::ParamWindowActive) return;
        LONG r = comm::device::Monitor_Read(comm::CurrentComm.Get(), 0, 0, ItemCount);
        if (comm::device::IsFailure(r) && !Checked(r)) {
            LoseLink();
            return;
        }
        int row = 0;
        for (int j : ShownItemPositions(ItemFlags, ItemCount)) {
            std::string value;
            r = comm::device::Monitor_GetMonitorData(comm::CurrentComm.Get(), j, value);
            if (!Checked(r)) {
                LoseLink();
                return;
            }
            if (CloseRequested) {
                CloseNow();
                return;
            }
            if (app::StationChar != StationSeen && (app::AmplifierType == 12 || app::AmplifierType == 13)) {
                // Another station: the rows are made again from its item list.
                for (int k = 0; k < 16; ++k) {
                    Label1[k]->SetCaption("");
                    Label2[k]->SetCaption("");
                    Label3[k]->SetCaption("");
                }
                StationSeen = app::StationChar;
                Activated = false;
                StopTimer();
                ActivateFirst();
                return;
            }
            if (row < kMonitorRows) Label2[row]->SetCaption(StatusValueText(app::AmplifierType, j, value, ParamGate));
            ++row;
        }
        // A list without a shown item reads nothing: its close is carried out here.
        if (CloseRequested) CloseNow();
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void monidsp_frm::CloseNow() {
    TickMark = false;
    Command1_Click(2);
}

void monidsp_frm::Command1_Click(int index) {
    try {
        switch (index) {
        case 0: {
            const bool polling = Timer1->Enabled();
            StopTimer();
            const bool stationZero =
                (app::AmplifierType == 12 || app::AmplifierType == 13) && app::SelectedStationNumber == 0;
            app::FindHelpTopic(stationZero ? 602 : 600, 0, 0, 0);
            // Polling resumes where it ran (an offline window never polls).
            if (polling && IsLoaded()) StartTimer(100);
            break;
        }
        case 1: MoniClear(); break;
        case 2:
            if (TickMark) {
                CloseRequested = true;
            } else {
                StopTimer();
                Unload();
            }
            break;
        default: break;
        }
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void monidsp_frm::MoniClear() {
    for (int i = 0; i < ItemCount && !CloseRequested; ++i) {
        if (ItemFlags[static_cast<std::size_t>(i)] != "0") continue;
        const LONG r = comm::device::Monitor_MonitorDataClear(comm::CurrentComm.Get(), i);
        if (!Checked(r)) {
            Unload();
            break;
        }
    }
}

void monidsp_frm::Command2_Click() {
    try {
        if (!forms::ShowForm("moniCmdStt_frm")) app::ShowMessage("9900", "moniCmdStt_frm", app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void monidsp_frm::Form_KeyDown(int& keyCode, int shift) {
    if (keyCode != kVirtualKeyK || shift != kCtrlWin) return;
    const auto type = app::AmplifierType;
    if (type == 21 || type == 22 || type == 24) Command2->SetVisible(true);
}

void monidsp_frm::Form_Unload(int& cancel) {
    (void)cancel;
    UnloadPattern();
}

}  // namespace twr::monitor
