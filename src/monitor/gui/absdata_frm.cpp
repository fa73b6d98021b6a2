/*
 * Shows the amplifier's absolute-position data in a grid of labels and refreshes it from a timer.
 * Form_Load sets the texts, hides what the amplifier type does not show and reads the raw
 * commands, which must be there before the first tick. Form_Activate then starts the timer when
 * online or fills in dashes when offline. A tick runs its reads one after another through ReadRaw
 * and ReadItem, and a failed read gives up the link and ends the pass. CloseRequested is shared
 * between the close button and the tick, so that a close takes effect between two reads.
 */
#include "monitor/gui/absdata_frm.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "monitor/abs_data.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

constexpr int kShiftCtrl = 2, kShiftWin = 8;
constexpr int kKeyK = 'K';
constexpr char kNoValue[] = "----";

// The amplifier types whose windows differ.
bool GearType(int type) { return type == 21 || type == 22 || type == 24; }
bool ServiceHiddenType(int type) { return type == 11 || type == 13 || GearType(type); }
bool NoGearValuesType(int type) {
    return type == 10 || type == 12 || type == 14 || type == 15 || type == 20 || type == 23;
}

// The grid: a caption column, a value column and a unit column, one row every 330 twips.
constexpr int kCaptionLeft = 240, kCaptionWidth = 3300;
constexpr int kValueLeft = 3660, kValueWidth = 2700;
constexpr int kUnitLeft = 6480, kUnitWidth = 900;
constexpr int kFullWidth = kUnitLeft + kUnitWidth - kCaptionLeft;
// Row 0 stands at 180 and row 13, the button's row, at 180 + 13 * 330 = 4470.
int RowTop(int row) { return 180 + row * 330; }

// Where each caption of Label1 stands: its row and column (0 caption, 1 value, 2 unit, 3 the
// whole width).
struct Place {
    int row;
    int column;
};
// The index does not follow the rows: Label1[5] is in row 6 and Label1[9] in row 5. Form_Load and
// Form_KeyDown pick labels by index, so a reordering here must be carried through there.
constexpr Place kLabel1Places[21] = {
    {0, 0},  {1, 0}, {2, 0}, {3, 3}, {4, 0}, {6, 0}, {8, 3}, {1, 2}, {2, 2},  {5, 0},  {7, 0},
    {11, 3}, {4, 2}, {6, 2}, {5, 2}, {7, 2}, {0, 1}, {0, 2}, {9, 2}, {10, 2}, {12, 3},
};
// The rows of the values of Label2 and of Label3.
constexpr int kLabel2Rows[6] = {1, 2, 4, 6, 5, 7};
// Elements 0 and 1 are captions and 2 and 3 their values, so the same two rows appear twice.
constexpr int kLabel3Rows[4] = {9, 10, 9, 10};

}  // namespace

absdata_frm::absdata_frm() : MonitorWindow("absdata_frm", "1901", 25, 0) {
    using namespace forms;
    auto place = [this](const char* name, int index, int row, int column) {
        auto l = std::make_unique<Label>(*this, name, index);
        const int lefts[4] = {kCaptionLeft, kValueLeft, kUnitLeft, kCaptionLeft};
        const int widths[4] = {kCaptionWidth, kValueWidth, kUnitWidth, kFullWidth};
        // A height of 255 in rows 330 apart leaves 75 twips between labels.
        l->Move(lefts[column], RowTop(row), widths[column], 255);
        return l;
    };
    for (int i = 0; i < 21; ++i) Label1[i] = place("Label1", i, kLabel1Places[i].row, kLabel1Places[i].column);
    for (int i = 0; i < 6; ++i) {
        Label2[i] = place("Label2", i, kLabel2Rows[i], 1);
        Label2[i]->SetAlignment(1);
    }
    for (int i = 0; i < 4; ++i) {
        Label3[i] = place("Label3", i, kLabel3Rows[i], i < 2 ? 0 : 1);
        if (i >= 2) Label3[i]->SetAlignment(1);
    }
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    // Starts 300 left of the unit column and is 300 wider, so its right edge lines up with that
    // column at 7380.
    Command1->Move(kUnitLeft - 300, RowTop(13), kUnitWidth + 300, 375);
    Command1->Click = [this] { Command1_Click(); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    // The chord works whatever control has the focus.
    SetKeyPreview(true);
    Move(0, 0, kUnitLeft + kUnitWidth + 360, RowTop(13) + 375 + 600);
}

absdata_frm::~absdata_frm() = default;

void absdata_frm::Form_Load() {
    // Loading sets the captions anew, so the mark that Form_KeyDown appends is gone and may be
    // added again.
    ChordApplied = false;
    try {
        if (!LoadPattern()) return;
        Move(0, 0, Width(), Height());
        const int type = app::AmplifierType;
        SetCaption(texts[1]);
        // Label1[i] takes texts[i + 2], so Label1[0] to Label1[19] use texts[2] to texts[21]. The
        // remaining labels draw on entries up to 25, which texts must hold for the gear types.
        for (int i = 0; i < 20; ++i) Label1[i]->SetCaption(texts[static_cast<std::size_t>(i + 2)]);
        if (GearType(type)) {
            Label1[1]->SetCaption(texts[25]);
            // Same text as the loop gave Label1[3], less its last character; the test is needed
            // because pop_back on an empty string is undefined.
            std::string t = texts[5];
            if (!t.empty()) t.pop_back();
            Label1[3]->SetCaption(t);
            Label1[18]->SetCaption("");
            Label1[19]->SetCaption("");
        }
        Label1[20]->SetCaption(texts[24]);
        Label3[0]->SetCaption(texts[22]);
        Label3[1]->SetCaption(texts[23]);
        Command1->SetCaption(app::CommonButtonTexts[3]);
        // Every label as designed, then those of the type hidden.
        for (auto& l : Label1) l->SetVisible(true);
        for (auto& l : Label2) l->SetVisible(true);
        for (auto& l : Label3) l->SetVisible(true);
        if (ServiceHiddenType(type)) {
            // Takes out rows 4, 6 and 8: captions 4, 5 and 6, with 12 and 13 as the units of rows
            // 4 and 6. The two values of those rows follow.
            for (int i : {4, 5, 6, 12, 13}) Label1[i]->SetVisible(false);
            Label2[2]->SetVisible(false);
            Label2[3]->SetVisible(false);
        }
        if (type == 11 || type == 13) {
            Label1[18]->SetVisible(false);
            Label1[19]->SetVisible(false);
        }
        if (NoGearValuesType(type)) {
            for (auto& l : Label3) l->SetVisible(false);
            // Their units go with them.
            Label1[18]->SetVisible(false);
            Label1[19]->SetVisible(false);
        }
        AbsDataCommands = ReadAbsDataCommands();
    } catch (const vb::VbError& e) {
        Trap(e);
        // The window is not unloaded from inside its own load; the flag only records that it
        // should go.
        UnloadRequested = true;
    }
}

void absdata_frm::Form_Activate() {
    try {
        // Later activations leave here, so neither the timer start nor the offline message is
        // repeated.
        if (!FirstActivation()) return;
        if (app::IsOnline) {
            StartTimer(100);
        } else {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyAbs();
        }
        Activated = true;
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void absdata_frm::DspDmyAbs() {
    for (auto& l : Label2) l->SetCaption(kNoValue);
    // Only the two values are dashed; Label3[0] and Label3[1] hold captions.
    Label3[2]->SetCaption(kNoValue);
    Label3[3]->SetCaption(kNoValue);
}

bool absdata_frm::ReadRaw(int entry, forms::Label& into) {
    const std::string& command = AbsDataCommands[static_cast<std::size_t>(entry)];
    std::string answer;
    // The command "12 34" is split into code "12" and data number "34"; one of three characters or
    // fewer gives an empty number. The 16 matches the answer length that AbsoluteValueText insists
    // on.
    const LONG r =
        comm::device::Generic_CommandData(comm::CurrentComm.Get(), command.substr(0, 2),
                                          command.size() > 3 ? command.substr(3, 2) : std::string(), 0, "", 16, answer);
    if (!Checked(r)) {
        LoseLink();
        return false;
    }
    // A malformed answer raises here and leaves the old caption standing; the catch in
    // Timer1_Timer reports it and gives up the link.
    into.SetCaption(AbsoluteValueText(answer));
    return true;
}

bool absdata_frm::ReadItem(LONG item, forms::Label& into) {
    std::string text;
    if (!Checked(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), item, text))) {
        LoseLink();
        return false;
    }
    into.SetCaption(text);
    return true;
}

void absdata_frm::Timer1_Timer() {
    try {
        if (!TickMayRun()) return;
        // The values in their order: the two raw reads, then items 6 to 9.
        forms::Label* values[6] = {Label2[0].get(), Label2[1].get(), Label2[2].get(),
                                   Label2[4].get(), Label2[3].get(), Label2[5].get()};
        bool ended = false;
        for (int i = 0; i < 6 && !ended; ++i) {
            // For i from 2 to 5, i + 4 gives items 6 to 9. The array holds Label2[4] before
            // Label2[3] because they stand in rows 5 and 6, so the reads go down the screen.
            // Labels hidden for the type are read as well. On false the link has already been
            // given up, so the pass just ends.
            if (!(i < 2 ? ReadRaw(i, *values[i]) : ReadItem(i + 4, *values[i]))) return;
            // A close asked for during a read stops the pass before the next one.
            ended = CloseRequested;
        }
        if (!ended && GearType(app::AmplifierType)) {
            if (!ReadItem(23, *Label3[2])) return;
            ended = CloseRequested;
            if (!ended && !ReadItem(24, *Label3[3])) return;
        }
        // Carries out a close that was requested during the pass, unless the window has been
        // unloaded by then.
        if (CloseRequested && IsLoaded()) Command1_Click();
    } catch (const vb::VbError& e) {
        Trap(e);
        LoseLink();
    }
}

void absdata_frm::Form_KeyDown(int& keyCode, int shift) {
    // Both bits must be set, others are ignored: a shift of 10 passes, 2 or 8 alone does not.
    if (!(shift & kShiftCtrl) || !(shift & kShiftWin) || keyCode != kKeyK) return;
    const int type = app::AmplifierType;
    if (!ServiceHiddenType(type)) return;
    for (int i : {4, 5, 6, 18, 19}) Label1[i]->SetVisible(true);
    // The units and values of rows 4 and 6 come back for the gear types only. Ticks fill these
    // values while they are hidden, so they appear with the last reading.
    if (GearType(type)) {
        Label1[12]->SetVisible(true);
        Label1[13]->SetVisible(true);
        Label2[2]->SetVisible(true);
        Label2[3]->SetVisible(true);
    }
    // Without this flag each further press would append the mark once more.
    if (!ChordApplied) {
        const std::string mark = Label1[4]->Caption().substr(0, 1);
        Label1[3]->SetCaption(Label1[3]->Caption() + " " + mark);
        ChordApplied = true;
    }
}

void absdata_frm::Command1_Click() {
    // Set before the unload so that a tick still under way sees it after its current read.
    CloseRequested = true;
    StopTimer();
    Unload();
}

void absdata_frm::Form_Unload(int& cancel) {
    (void)cancel;
    // Counterpart of LoadPattern in Form_Load; cancel is left as it came, so this handler never
    // refuses the unload.
    UnloadPattern();
}

}  // namespace twr::monitor
