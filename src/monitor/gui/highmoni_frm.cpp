/*
 * Shows the chosen monitor items in rows of name, value and unit and refreshes the values from a
 * timer while online. Loading restores the remembered choice into the rows and the shared slot
 * arrays; the first activation asks the amplifier for the data size and starts the polling.
 * highsel_frm rewrites the same slots and labels, so the timer stands still while it is open.
 * Slots are filled from the front, and the polling and clearing loops end at the first empty
 * number.
 */
#include "monitor/gui/highmoni_frm.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "monitor/monitor_display.h"
#include "params/gui/paramet_frm.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::monitor {

namespace {

constexpr int kHighmoniRowTop = 480;
constexpr int kHighmoniRowHeight = 330;
constexpr int kHighmoniNameLeft = 120, kHighmoniNameWidth = 3300;
constexpr int kHighmoniValueLeft = 3540, kHighmoniValueWidth = 1700;
constexpr int kHighmoniUnitLeft = 5360, kHighmoniUnitWidth = 900;

bool HighmoniStationZeroOfType13() { return app::AmplifierType == 13 && app::SelectedStationNumber == 0; }

// Turns a stored one-based item number into the index the device calls take: "5" gives 4. Empty
// text would give -1, so both callers test for an empty number first.
LONG ItemIndex(const std::string& code) { return static_cast<LONG>(vb::CLng(vb::Val(code))) - 1; }

}  // namespace

highmoni_frm::highmoni_frm() : MonitorWindow("highmoni_frm", "3301", 4, -1) {
    using namespace forms;
    Label1 = std::make_unique<Label>(*this, "Label1");
    Label1->Move(kHighmoniNameLeft, 120, 6100, 255);
    for (int s = 0; s < kHighMonitorSlots; ++s) {
        const int top = kHighmoniRowTop + s * kHighmoniRowHeight;
        Label2[s] = std::make_unique<Label>(*this, "Label2", s);
        Label2[s]->Move(kHighmoniNameLeft, top, kHighmoniNameWidth, 255);
        Label3[s] = std::make_unique<Label>(*this, "Label3", s);
        Label3[s]->Move(kHighmoniValueLeft, top, kHighmoniValueWidth, 255);
        Label3[s]->SetAlignment(1);
        Label4[s] = std::make_unique<Label>(*this, "Label4", s);
        Label4[s]->Move(kHighmoniUnitLeft, top, kHighmoniUnitWidth, 255);
    }
    // The buttons sit below the last row: with four slots, 480 + 4 * 330 + 120 = 1920.
    const int buttonTop = kHighmoniRowTop + kHighMonitorSlots * kHighmoniRowHeight + 120;
    const int lefts[3] = {120, 1400, 5160};
    for (int k = 0; k < 3; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(lefts[k], buttonTop, 1100, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Timer1->SetInterval(50);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 6500, buttonTop + 375 + 600);
}

highmoni_frm::~highmoni_frm() = default;

void highmoni_frm::Form_Load() {
    try {
        ItemsPresent = false;
        ItemVisible = false;
        if (!LoadPattern()) return;
        // The top left corner of the main window's client area.
        Move(0, 0);
        StationSeen = app::StationChar;
        SetCaption(texts[1]);
        Label1->SetCaption(texts[2]);
        Command1[0]->SetCaption(texts[3]);
        Command1[1]->SetCaption(texts[4]);
        Command1[2]->SetCaption(app::CommonButtonTexts[3]);
        // Clear starts disabled; a timer tick or a confirmed selection enables it, and both do so
        // only online.
        Command1[1]->SetEnabled(false);
        const HighMonitorChoice choice = RememberedHighMonitorChoice();
        bool named = false;
        for (std::size_t s = 0; s < kHighMonitorSlots; ++s) {
            Label2[s]->SetCaption(choice[s][kSlotName]);
            Label3[s]->SetCaption(choice[s][kSlotPlaceholder]);
            Label4[s]->SetCaption(choice[s][kSlotUnit]);
            HighMonitorListIndexes[s] = choice[s][kSlotListIndex];
            HighMonitorNumbers[s] = choice[s][kSlotCode];
            if (!text::Trim(choice[s][kSlotName]).empty()) named = true;
        }
        if (!app::IsOnline) {
            if (named) app::ShowMessage("0221", "", app::kStyleExclamation, 0);
        } else {
            // Only an online load sets ItemsPresent, which is what makes Form_Activate start the
            // polling.
            for (const std::string& position : HighMonitorListIndexes)
                if (!position.empty()) ItemsPresent = true;
        }
    } catch (const vb::VbError& e) {
        Trap(e);
        UnloadRequested = true;
    }
}

void highmoni_frm::Form_Activate() {
    if (!FirstActivation()) return;
    try {
        if (app::IsOnline) {
            if (app::AmplifierType == 24) {
                LONG kind = 0;
                std::string value;
                const LONG r = comm::ReadParameterBlock("0", "2", kind, value);
                // A result of -1 or above 0 counts as an answer, but only with a nonzero kind.
                // Everything else unloads the window; a result of exactly 0 does so without going
                // through CheckComResult.
                if (!((r == -1 || r > 0) && kind != 0)) {
                    if (r != 0) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
                    Unload();
                    return;
                }
                ItemVisible = GateOpen(value);
            }
            // With no remembered item, neither is the size read nor the timer started; highsel_frm
            // then sets MonitorItemCount while it loads its list and starts the polling as it
            // closes.
            if (ItemsPresent) {
                LONG size = 0;
                const LONG r = comm::device::Monitor_GetMonitorDataSize(comm::CurrentComm.Get(), size);
                if (!Checked(r)) {
                    Unload();
                    return;
                }
                MonitorItemCount = size;
                StartTimer(100);
            }
        }
        Activated = true;
    } catch (const vb::VbError& e) {
        // The next activation unloads the window.
        Trap(e);
        UnloadRequested = true;
    }
}

void highmoni_frm::Command1_Click(int index) {
    try {
        switch (index) {
        case 0:
            // The timer must not poll slots that the modal window is about to rewrite; highsel_frm
            // restarts it on unloading while online, whether the choice was confirmed or
            // cancelled.
            StopTimer();
            forms::ShowForm("highsel_frm", forms::vbModal);
            break;
        case 1: MoniClear(); break;
        case 2:
            // Set before the unload so that a clear or a tick still in progress sees it after its
            // device call and returns without touching the window further.
            CloseRequested = true;
            StopTimer();
            Unload();
            break;
        default: break;
        }
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

// Clears the held value of each chosen item in slot order and ends at the first empty slot. A
// failed call unloads the window, so items after it stay uncleared.
void highmoni_frm::MoniClear() {
    for (std::size_t s = 0; s < kHighMonitorSlots && !HighMonitorNumbers[s].empty(); ++s) {
        const LONG index = ItemIndex(HighMonitorNumbers[s]);
        std::string unused;
        // The value itself is discarded; the read only has to succeed before the clear for the
        // same index is sent.
        LONG r = comm::device::Monitor_GetMonitorData(comm::CurrentComm.Get(), index, unused);
        if (!Checked(r)) {
            Unload();
            return;
        }
        if (CloseRequested) return;
        r = comm::device::Monitor_MonitorDataClear(comm::CurrentComm.Get(), index);
        if (!Checked(r)) {
            Unload();
            return;
        }
        if (CloseRequested) return;
    }
}

void highmoni_frm::Timer1_Timer() {
    try {
        if (!TickMayRun()) return;
        Command1[1]->SetEnabled(!HighmoniStationZeroOfType13());
        // While this flag is set the tick sends no read, and the old values stay on show.
        if (params::ParamWindowActive) return;
        // One read per tick covers MonitorItemCount items; the loop below then asks for single
        // values by index.
        const LONG r = comm::device::Monitor_Read(comm::CurrentComm.Get(), 0, 0, MonitorItemCount);
        if (comm::device::IsFailure(r) && !Checked(r)) {
            LoseLink();
            return;
        }
        for (std::size_t s = 0; s < kHighMonitorSlots; ++s) {
            if (HighMonitorNumbers[s].empty()) return;
            std::string value;
            const LONG got =
                comm::device::Monitor_GetMonitorData(comm::CurrentComm.Get(), ItemIndex(HighMonitorNumbers[s]), value);
            if (!Checked(got)) {
                LoseLink();
                return;
            }
            if (CloseRequested || Label2[s]->Caption().empty()) return;
            // Only a change between station 0 and any other counts: "0" to "3" drops the choice,
            // "1" to "2" does not.
            if (app::AmplifierType == 13 && ((StationSeen == "0") != (app::StationChar == "0"))) {
                // Station 0 and the other stations have different item lists: the choice goes.
                StationSeen = app::StationChar;
                app::ShowMessage("0154", "", app::kStyleInformation, 0);
                ClearChoice();
                return;
            }
            Label3[s]->SetCaption(HighMonitorValueText(app::AmplifierType, HighMonitorNumbers[s], value, ItemVisible));
        }
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

// Empties the rows and the shared slots together after stopping the timer. Polling resumes once
// highsel_frm has been opened and closed online; closing this window before that stores an empty
// choice.
void highmoni_frm::ClearChoice() {
    StopTimer();
    for (std::size_t s = 0; s < kHighMonitorSlots; ++s) {
        Label2[s]->SetCaption("");
        Label3[s]->SetCaption("");
        Label4[s]->SetCaption("");
    }
    HighMonitorNumbers = {};
    HighMonitorListIndexes = {};
}

void highmoni_frm::Form_Unload(int& cancel) {
    (void)cancel;
    HighMonitorChoice choice{};
    for (std::size_t s = 0; s < kHighMonitorSlots; ++s) {
        const std::string name = Label2[s]->Caption();
        choice[s][kSlotListIndex] = HighMonitorListIndexes[s];
        choice[s][kSlotCode] = HighMonitorNumbers[s];
        choice[s][kSlotName] = name;
        // Remembers dashes instead of the last value, so that a reopened window shows no stale
        // reading before its first tick; an unused slot stays blank.
        choice[s][kSlotPlaceholder] = text::Trim(name).empty() ? "" : "----";
        choice[s][kSlotUnit] = Label4[s]->Caption();
    }
    RememberHighMonitorChoice(choice);
    UnloadPattern();
}

}  // namespace twr::monitor
