/*
 * Reads a fixed table of diagnosis items on a timer and writes each answer straight into its
 * label. Loading fills the captions but holds the unit texts back, so that a unit appears together
 * with its value. The first activation either shows dashes offline or, once the control-mode check
 * passes, starts the timer. Each tick runs Dataget, whose empty result means the link is given up,
 * while "0" means carry on or already closing.
 */
#include "monitor/gui/inertia_frm.h"

#include "app/message_service.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "params/control_mode.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

// The diagnosis items shown, in the order they are read, and where: a row, or -1 the total.
struct Shown {
    LONG item;
    int row;
};
// Drives both Dataget and DspDmyInrt, so the two fill the same cells; {14, 2} puts item 14 in the
// third row. Rows must stay below kRows.
constexpr Shown kShown[] = {{12, 0}, {14, 2}, {15, 3}, {16, 4}, {17, -1}};
// The window's use in the control-mode check.
constexpr std::int16_t kControlModeUse = 10;
constexpr char kInertiaNoValue[] = "----";

}  // namespace

inertia_frm::inertia_frm() : MonitorWindow("inertia_frm", "1801", 15, 0) {
    using namespace forms;
    const int columns[3] = {240, 3640, 5040};
    const int widths[3] = {3300, 1300, 1200};
    for (int k = 0; k < 3; ++k) {
        Label1[k] = std::make_unique<Label>(*this, "Label1", k);
        Label1[k]->Move(columns[k], 180, widths[k], 255);
    }
    for (int r = 0; r < kRows; ++r) {
        // The last row starts at 600 + 4 * 380 = 2120, which leaves room for the total at 2640.
        const int top = 600 + r * 380;
        Label3[r] = std::make_unique<Label>(*this, "Label3", r);
        Label3[r]->Move(columns[0], top, widths[0], 255);
        Label5[r] = std::make_unique<Label>(*this, "Label5", r);
        Label5[r]->Move(columns[1], top, widths[1], 255);
        Label5[r]->SetAlignment(1);
        Label4[r] = std::make_unique<Label>(*this, "Label4", r);
        Label4[r]->Move(columns[2], top, widths[2], 255);
    }
    Label6 = std::make_unique<Label>(*this, "Label6");
    Label6->Move(columns[0], 2640, widths[0], 255);
    Label2 = std::make_unique<Label>(*this, "Label2");
    Label2->Move(columns[1], 2640, widths[1], 255);
    Label2->SetAlignment(1);
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(5040, 3120, 1200, 375);
    Command1->Click = [this] { Command1_Click(); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 6600, 4050);
}

inertia_frm::~inertia_frm() = default;

void inertia_frm::Form_Load() {
    try {
        if (!LoadPattern()) return;
        SetCaption(texts[1]);
        for (int k = 0; k < 3; ++k) Label1[k]->SetCaption(texts[static_cast<std::size_t>(k + 2)]);
        for (int r = 0; r < kRows; ++r) {
            // Row r takes caption text r + 6 and unit text r + 11, so row 4 uses texts 10 and 15,
            // the last one.
            Label3[r]->SetCaption(texts[static_cast<std::size_t>(r + 6)]);
            unitTexts_[static_cast<std::size_t>(r)] = texts[static_cast<std::size_t>(r + 11)];
        }
        totalCaption_ = texts[5];
        Command1->SetCaption(app::CommonButtonTexts[3]);
    } catch (const vb::VbError& e) {
        Trap(e);
        UnloadRequested = true;
    }
}

void inertia_frm::Form_Activate() {
    try {
        if (!FirstActivation()) return;
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyInrt();
            // Marks the activation as done without a timer, so the dashes stay until the window
            // closes.
            Activated = true;
            return;
        }
        std::int16_t use = kControlModeUse;
        if (params::CheckControlMode(use).empty()) {  // the check has shown its message
            Unload();
            return;
        }
        StartTimer(50);
        Activated = true;
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

std::string inertia_frm::Dataget() {
    try {
        for (const Shown& s : kShown) {
            std::string value;
            // A failure partway leaves the rows before it with their new values.
            if (!Checked(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), s.item, value))) return "";
            // A closing window must not be taken for a lost link, so this returns "0" and
            // Timer1_Timer does not call LoseLink.
            if (CloseRequested) return "0";
            if (s.row < 0) {
                Label2->SetCaption(value);
                Label6->SetCaption(totalCaption_);
            } else {
                Label5[s.row]->SetCaption(value);
                Label4[s.row]->SetCaption(unitTexts_[static_cast<std::size_t>(s.row)]);
            }
        }
        return "0";
    } catch (const vb::VbError& e) {
        Trap(e);
        return "";
    }
}

void inertia_frm::DspDmyInrt() {
    for (const Shown& s : kShown) {
        if (s.row < 0) continue;
        Label5[s.row]->SetCaption(kInertiaNoValue);
        Label4[s.row]->SetCaption(unitTexts_[static_cast<std::size_t>(s.row)]);
    }
    Label2->SetCaption(kInertiaNoValue);
    Label6->SetCaption(totalCaption_);
}

void inertia_frm::Timer1_Timer() {
    if (!TickMayRun()) return;
    if (Dataget().empty()) LoseLink();
}

void inertia_frm::Command1_Click() {
    // The flag goes first: a Dataget pass still running tests it after each read and stops before
    // writing to the labels.
    CloseRequested = true;
    StopTimer();
    Unload();
}

void inertia_frm::Form_Unload(int& cancel) {
    (void)cancel;
    UnloadPattern();
}

}  // namespace twr::monitor
