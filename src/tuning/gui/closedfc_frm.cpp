/*
 * Builds the window, polls nine monitor items and three flags into labels, lamps and feedback
 * lines, and moves parameter values between the amplifier and the text boxes. Form_Load reads the
 * texts and item lists; the first Form_Activate does the initial reads and starts the timer, whose
 * ticks repeat the monitor read. List records tie a parameter to its box through controlIndex, so
 * a position in Params is not a box number. A close during a step marked by inStep_ only sets
 * Closing, and the code that began the step unloads the window afterwards.
 */
#include "tuning/gui/closedfc_frm.h"

#include <algorithm>

#include "app/gui/form_look.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_definition.h"
#include "params/param_transfer.h"
#include "platform/forms/controls.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "tuning/block_access.h"
#include "tuning/closed_loop_reading.h"
#include "tuning/closed_loop_rules.h"
#include "tuning/gui/closed_loop_window_common.h"
#include "tuning/gui/closedre_frm.h"

namespace twr::tuning {

namespace {

constexpr int kClosedfcTextCount = 100;
constexpr int kClosedfcBoxWidth = 1000, kAbbrevWidth = 2050, kClosedfcCellWidth = 3150;
constexpr int kClosedfcBoxTop = 1920, kClosedfcRowHeight = 360;
// Leaves room for five rows of boxes (the fifth holds box 12 and two buttons) and a gap: 1920 + 5
// * 360 + 240 = 3960.
constexpr int kClosedfcMonitorTop = kClosedfcBoxTop + 5 * kClosedfcRowHeight + 240;
constexpr int kMonitorRowHeight = 480;
// The status-display items among the nine (the others are diagnosis items).
bool StatusItem(std::size_t i) { return i <= 4 || i == 8; }
// The menu kinds that stay off while the window is open in host-start mode 1.
constexpr std::int16_t kClosedfcHostMenuKinds[3] = {8, 9, 10};

void ClosedfcLamp(forms::Label& lamp, bool on) { lamp.SetBackColor(on ? forms::vbRed : forms::vbWhite); }

}  // namespace

// Creates the controls, places them and wires their events; captions and visibility wait for
// Form_Load. The text table has one slot more than the count, so texts 1 to 100 can be used as
// direct indexes.
closedfc_frm::closedfc_frm()
    : forms::Form("closedfc_frm", forms::FormKind::MdiChild), texts(static_cast<std::size_t>(kClosedfcTextCount + 1)) {
    using namespace forms;
    // The block diagram: its titles, the summing points and the gear block, the command line and
    // the two feedback line sets (the motor side, the load side), each in a band of its own.
    for (int k = 0; k < 5; ++k) {
        Label1[k] = std::make_unique<Label>(*this, "Label1", k);
        Label1[k]->Move(120 + k * 1900, 120, 1800, 255);
    }
    for (int k = 0; k < 4; ++k) {
        Label5[k] = std::make_unique<Label>(*this, "Label5", k);
        Label5[k]->Move(120 + k * 1920, 420, 300, 255);
    }
    Shape1 = std::make_unique<ShapeControl>(*this, "Shape1", 0);
    Shape1->Move(600, 420, 400, 255);
    Line2 = std::make_unique<LineShape>(*this, "Line2", 0);
    Line2->SetPoints(1100, 540, 1900, 540);
    Line3 = std::make_unique<LineShape>(*this, "Line3", 0);
    Line3->SetPoints(2520, 540, 3900, 540);
    Line5 = std::make_unique<LineShape>(*this, "Line5");
    Line5->SetPoints(2000, 780, 3810, 780);
    Line25 = std::make_unique<LineShape>(*this, "Line25");
    Line32 = std::make_unique<LineShape>(*this, "Line32");
    Line33 = std::make_unique<LineShape>(*this, "Line33");
    Line26 = std::make_unique<LineShape>(*this, "Line26");
    Line34 = std::make_unique<LineShape>(*this, "Line34");
    Line35 = std::make_unique<LineShape>(*this, "Line35");
    Line25->SetPoints(120, 900, 3000, 900);
    Line32->SetPoints(3120, 900, 6000, 900);
    Line33->SetPoints(6120, 900, 9500, 900);
    Line26->SetPoints(120, 1020, 3000, 1020);
    Line34->SetPoints(3120, 1020, 6000, 1020);
    Line35->SetPoints(6120, 1020, 9500, 1020);
    // The lamps: the diagnosis flags with their texts in one row, the encoder's pair at its end;
    // the polling lamp beside Start and Stop.
    for (int k = 0; k < 5; ++k) {
        Label8[k] = std::make_unique<Label>(*this, "Label8", k);
        Label8[k]->SetBorderStyle(1);
        Label8[k]->SetBackColor(vbWhite);
    }
    for (int k = 0; k < 3; ++k) {
        Label9[k] = std::make_unique<Label>(*this, "Label9", k);
        Label10[k] = std::make_unique<Label>(*this, "Label10", k);
    }
    Label7 = std::make_unique<Label>(*this, "Label7");
    constexpr int kLampTop = 1200;
    Label7->Move(120, kLampTop, 1850, 255);
    Label8[1]->Move(2040, kLampTop, 255, 255);
    Label9[0]->Move(2360, kLampTop, 1150, 255);
    Label8[2]->Move(3580, kLampTop, 255, 255);
    Label9[1]->Move(3900, kLampTop, 1150, 255);
    Label9[2]->Move(5120, kLampTop, 1900, 255);
    Label8[3]->Move(7080, kLampTop, 255, 255);
    Label10[0]->Move(7400, kLampTop, 900, 255);
    Label8[4]->Move(8380, kLampTop, 255, 255);
    Label10[1]->Move(8700, kLampTop, 800, 255);
    Label10[2]->Move(5120, kLampTop + 330, 2600, 255);
    // The parameter boxes: four rows of three, each after its abbreviation or diagram text.
    for (int k = 0; k < 9; ++k) Label6[k] = std::make_unique<Label>(*this, "Label6", k);
    for (int k = 0; k < 2; ++k) Label12[k] = std::make_unique<Label>(*this, "Label12", k);
    Label13 = std::make_unique<Label>(*this, "Label13");
    // Ordered by box number, not by label number: the entry at position b captions Text1[b], so
    // box 5 stands after Label6[7] and box 7 after Label6[6]. Reordering it would put captions
    // beside the wrong values.
    Label* captionOf[12] = {Label12[0].get(), Label12[1].get(), Label13.get(),   Label6[3].get(),
                            Label6[4].get(),  Label6[7].get(),  Label6[5].get(), Label6[6].get(),
                            Label6[0].get(),  Label6[1].get(),  Label6[2].get(), Label6[8].get()};
    for (int b = 0; b < 13; ++b) {
        Text1[b] = std::make_unique<TextBox>(*this, "Text1", b);
        // Box 7 falls in row 2, column 1, which gives left 120 + 3150 = 3270 and top 1920 + 720 =
        // 2640. Box 12 opens row 4 in column 0.
        const int row = b / 3, col = b % 3;
        const int left = 120 + col * kClosedfcCellWidth, top = kClosedfcBoxTop + row * kClosedfcRowHeight;
        if (b < 12) {
            captionOf[b]->Move(left, top + 30, kAbbrevWidth - 60, 255);
            Text1[b]->Move(left + kAbbrevWidth, top, kClosedfcBoxWidth - 60, 300);
            // Enter (key 13) runs the same check as leaving the box. The cancel result is dropped
            // here because a refused value already gets the focus back inside Text1_Validate.
            Text1[b]->KeyPress = [this, b](int& key) {
                if (key == 13) {
                    bool cancel = false;
                    Text1_Validate(b, cancel);
                }
            };
            Text1[b]->Validate = [this, b](bool& cancel) { Text1_Validate(b, cancel); };
        } else {
            // Box 12 gets no handlers: it shows a text derived from box 7 and takes no input.
            Text1[b]->Move(left + kAbbrevWidth, top, 1600, 300);
        }
    }
    const int lastRow = kClosedfcBoxTop + 4 * kClosedfcRowHeight;
    Command5 = std::make_unique<CommandButton>(*this, "Command5");
    Command5->Move(120 + kClosedfcCellWidth + kAbbrevWidth, lastRow, 375, 300);
    Command5->Click = [this] { Command5_Click(); };
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(120 + 2 * kClosedfcCellWidth + kAbbrevWidth - 300, lastRow, 1300, 300);
    Command2->Click = [this] { Command2_Click(); };
    // The nine monitor items; the diagnosis items 5 to 7 under their heading.
    Label11 = std::make_unique<Label>(*this, "Label11", 0);
    for (int i = 0; i < 9; ++i) {
        // Items from 5 on sit 300 lower to make room for the heading: item 4 is at 3960 + 4 * 480
        // = 5880, the heading at 6360 and item 5 at 6660.
        const int top = kClosedfcMonitorTop + i * kMonitorRowHeight + (i >= 5 ? 300 : 0);
        Label2[i] = std::make_unique<Label>(*this, "Label2", i);
        Label2[i]->Move(120, top, 3600, 450);
        Label3[i] = std::make_unique<Label>(*this, "Label3", i);
        Label3[i]->Move(3840, top, 1800, 300);
        Label3[i]->SetAlignment(1);
        Label3[i]->SetBorderStyle(1);
        Label4[i] = std::make_unique<Label>(*this, "Label4", i);
        Label4[i]->Move(5760, top, 1300, 300);
    }
    Label11->Move(120, kClosedfcMonitorTop + 5 * kMonitorRowHeight, 4000, 255);
    for (int k = 0; k < 4; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        const int item = ButtonItems[static_cast<std::size_t>(k)];
        // Uses the same shift as the item rows, so that each clear button lines up with the item
        // it clears; change both together.
        Command1[k]->Move(7200, kClosedfcMonitorTop + item * kMonitorRowHeight + (item >= 5 ? 300 : 0), 1000, 300);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    const int buttonTop = kClosedfcMonitorTop + 9 * kMonitorRowHeight + 420;
    const int lefts[6] = {120, 1500, 3300, 4680, 6060, 8400};
    for (int k = 0; k < 2; ++k) {
        Command3[k] = std::make_unique<CommandButton>(*this, "Command3", k);
        Command3[k]->Move(lefts[k], buttonTop, 1250, 375);
        Command3[k]->Click = [this, k] { Command3_Click(k); };
        Command6[k] = std::make_unique<CommandButton>(*this, "Command6", k);
        Command6[k]->Move(lefts[k + 2], buttonTop, 1250, 375);
        Command6[k]->Click = [this, k] { Command6_Click(k); };
    }
    Label8[0]->Move(2850, buttonTop + 60, 255, 255);
    Command4 = std::make_unique<CommandButton>(*this, "Command4", 2);
    Command4->Move(lefts[5], buttonTop, 1100, 375);
    Command4->Click = [this] { Command4_Click(); };
    Timer1 = std::make_unique<Timer>(*this, "Timer1");
    Timer1->SetEnabled(false);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 9900, buttonTop + 375 + 600);
}

closedfc_frm::~closedfc_frm() = default;

// Judges a result code for this window: -1 passes at once, and any other code, 0 included, is left
// to CheckComResult, whose zero answer means stop. It is also handed to the shared helpers as
// their checked function, so they stop on the same codes.
bool closedfc_frm::Checked(LONG code) {
    if (code == -1) return true;
    return comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0) != 0;
}

// Raises the shared flag before unloading, so that a tick or activation that still arrives sees
// the loss and closes too. Callers return directly after it, because the window is gone by then.
void closedfc_frm::LoseLink() {
    app::CommLost = true;
    StopPolling();
    Unload();
}

// Turns off the lamp beside Start and Stop along with the timer, so the lamp shows whether polling
// runs.
void closedfc_frm::StopPolling() {
    if (Label8[0]) ClosedfcLamp(*Label8[0], false);
    Timer1->SetInterval(0);
    Timer1->SetEnabled(false);
}

void closedfc_frm::StartPolling() {
    ClosedfcLamp(*Label8[0], true);
    // A tick is due every 100 ms; Timer1_Timer drops one that arrives while a step is still
    // running.
    Timer1->SetInterval(100);
    Timer1->SetEnabled(true);
}

void closedfc_frm::Form_Load() {
    try {
        // Resets the state of an earlier opening. Clearing CommLost matters most: left set, it
        // would make Form_Activate unload the window at once.
        LoadFailed = Activated = Closing = false;
        counted_ = inStep_ = false;
        app::CommLost = false;
        app::ApplyFormLook(*this, -1);
        std::fill(texts.begin(), texts.end(), std::string());
        if (app::LoadFormTexts(texts, "A501") == 0) {
            // Failures during loading are only noted here; Form_Activate sees LoadFailed and does
            // the unloading.
            LoadFailed = true;
            return;
        }
        SetCaption(texts[1]);
        for (int k = 0; k < 5; ++k) Label1[k]->SetCaption(texts[static_cast<std::size_t>(2 + k)]);
        for (int k = 0; k < 4; ++k) Label5[k]->SetCaption(texts[7]);
        for (int k = 0; k < 3; ++k) Label6[k]->SetCaption(texts[static_cast<std::size_t>(8 + k)]);
        // Labels 3 to 6 of this array are skipped because they take parameter abbreviations
        // further down, once the list has been read.
        Label6[7]->SetCaption(texts[14]);
        Label6[8]->SetCaption(texts[15]);
        for (auto& b : Command1) b->SetCaption(texts[16]);
        Label7->SetCaption(texts[17]);
        Command3[0]->SetCaption(texts[18]);
        Command3[1]->SetCaption(texts[19]);
        for (int k = 0; k < 3; ++k) Label9[k]->SetCaption(texts[static_cast<std::size_t>(20 + k)]);
        Command6[0]->SetCaption(texts[23]);
        Command6[1]->SetCaption(texts[24]);
        Command2->SetCaption(texts[25]);
        Label11->SetCaption(texts[26]);
        Command5->SetCaption("+");
        // The encoder's lamp pair and its texts appear for amplifier types 20 and 21 only; for
        // other types the captions are emptied as well.
        const bool fcTypes = app::AmplifierType == 20 || app::AmplifierType == 21;
        for (int k = 0; k < 3; ++k) {
            Label10[k]->SetCaption(fcTypes ? texts[static_cast<std::size_t>(28 + k)] : std::string());
            Label10[k]->SetVisible(fcTypes);
        }
        Label8[3]->SetVisible(fcTypes);
        Label8[4]->SetVisible(fcTypes);
        // The derived text can be selected but not edited, and takes the background of a monitor
        // value to look like one.
        Text1[12]->SetLocked(true);
        Text1[12]->SetBackColor(Label3[0]->BackColor());
        Command4->SetCaption(app::CommonButtonTexts[3]);
        if (app::AmplifierType == 21 && app::AmplifierSubKind == 1) {
            // The multi-axis unit takes its command from the controller: no gear block.
            for (forms::Control* c : std::initializer_list<forms::Control*>{
                     Shape1.get(), Label5[0].get(), Line2.get(), Label6[0].get(), Label12[0].get(), Label12[1].get(),
                     Text1[0].get(), Text1[1].get(), Line3.get()})
                c->SetVisible(false);
            Line5->SetPoints(1665, Line5->Y1(), 3810, Line5->Y2());
        }
        // Maps each clear button to its monitor item: button 3 clears item 8. The click handler
        // and the locking in MoniRead both go through this table.
        ButtonItems = {0, 3, 4, 8};
        Params = ReadClosedLoopParams(kFcParamIndexFile, app::AmplifierType);
        // Runs parallel to Params: Symbols[k] belongs to Params[k], and its second text supplies
        // the abbreviations below.
        Symbols.assign(Params.size(), {});
        for (std::size_t k = 0; k < Params.size(); ++k) {
            std::string name, unit, range, initial;
            params::LookupParameterDefinition(ClosedLoopGroupText(Params[k].group), Params[k].number, Symbols[k][0],
                                              Symbols[k][1], name, unit, range, initial);
        }
        // Takes a row of the parameter list, not a box number, and strips the asterisks; a row
        // past the end gives an empty caption. The calls below therefore depend on the order of
        // the list: rows 8 and 9 caption boxes 6 and 7.
        auto abbreviation = [&](std::size_t row) {
            std::string t = row < Symbols.size() ? Symbols[row][1] : std::string();
            t.erase(std::remove(t.begin(), t.end(), '*'), t.end());
            return t;
        };
        Label12[0]->SetCaption(abbreviation(0));
        Label12[1]->SetCaption(abbreviation(1));
        Label13->SetCaption(abbreviation(2));
        Label6[3]->SetCaption(abbreviation(3));
        Label6[4]->SetCaption(abbreviation(4));
        Label6[5]->SetCaption(abbreviation(8));
        Label6[6]->SetCaption(abbreviation(9));
        Items = ReadClosedLoopMonitors(kFcMonitorIndexFile, app::AmplifierType);
        // The indexes listed are those StatusItem accepts. If they cannot be resolved the load
        // counts as failed, since MoniRead relies on the item numbers.
        if (!ResolveClosedLoopItems(Items, {0, 1, 2, 3, 4, 8})) {
            LoadFailed = true;
            return;
        }
        for (std::size_t i = 0; i < Items.size() && i < Label2.size(); ++i) {
            std::string name = Items[i].name;
            // The marker is five characters long and becomes a line break. The loop ends because
            // the replacement does not contain the marker again.
            for (std::size_t at; (at = name.find("<&CR>")) != std::string::npos;) name.replace(at, 5, "\r\n");
            Label2[i]->SetCaption(name);
            std::string unit = Items[i].unit;
            app::CutAtSpace(unit);
            Label4[i]->SetCaption(text::Trim(unit));
        }
        // Form_Unload switches the same menu kinds on again, so both places must use the one
        // table.
        if (app::HostStartMode == 1) {
            for (std::int16_t kind : kClosedfcHostMenuKinds) {
                std::int16_t previous = 0;
                app::ShellSetMainMenuEnabled(kind, 0, previous);
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        LoadFailed = true;
    }
}

// Does the first reading once the window is visible. Online it fetches the monitor size, reads the
// monitors, then the parameters, and only then starts polling, so that no tick falls between these
// steps.
void closedfc_frm::Form_Activate() {
    if (LoadFailed) {
        Unload();
        return;
    }
    // Later activations, for instance on return from the selection dialog, must not read again, as
    // that would overwrite edited boxes. inStep_ blocks re-entry while DoEvents runs below.
    if (Activated || inStep_) return;
    if (app::CommLost) {
        Unload();
        return;
    }
    inStep_ = true;
    try {
        if (app::IsOnline) {
            forms::SetMousePointer(forms::vbHourglass);
            LONG size = 0;
            const LONG r = comm::device::Monitor_GetMonitorDataSize(comm::CurrentComm.Get(), size);
            if (!Checked(r)) {
                inStep_ = false;
                forms::SetMousePointer(forms::vbDefault);
                Unload();
                return;
            }
            // Serves twice in MoniRead: as the number of items to read in one call and as the
            // highest status item number that can be shown.
            MonitorSize = size;
            // A Close pressed while a step lets events run ends the activation after that step.
            auto closedMeanwhile = [this] {
                if (!Closing && IsLoaded()) return false;
                inStep_ = false;
                forms::SetMousePointer(forms::vbDefault);
                if (IsLoaded() && !IsUnloading()) Unload();
                return true;
            };
            MoniRead();
            forms::DoEvents();
            // Also true when MoniRead has lost the link, since Form_Unload sets Closing. Without
            // this check the parameter read would go on with a closed window.
            if (closedMeanwhile()) return;
            Allpararead();
            forms::DoEvents();
            if (closedMeanwhile()) return;
            StartPolling();
            // counted_ records that this window raised the shared count, so that Form_Unload
            // lowers it only if it was raised here.
            if (app::HostStartMode == 1 && !counted_) {
                ++app::HostEditWindowCount;
                counted_ = true;
            }
            Activated = true;
        } else {
            // Offline there is nothing to poll: after the message the window shows initial values
            // with its boxes and action buttons disabled, and the timer stays off.
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            Activated = true;
            DspDmyCls();
        }
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        inStep_ = false;
        Unload();
        return;
    }
    inStep_ = false;
}

// Shows the value of list entry k in the box its record names; entries for other controls or for
// boxes outside 0 to 11 are ignored, which keeps box 12 out of reach. The value is first turned to
// the locale's decimal separator.
void closedfc_frm::ShowValue(std::size_t k, const std::string& value) {
    const ClosedLoopParamRecord& p = Params[k];
    const int box = std::atoi(p.controlIndex.c_str());
    if (p.controlName != "Text1" || box < 0 || box > 11) return;
    std::string shown = value;
    app::ToLocaleDecimal(shown);
    forms::TextBox& t = *Text1[static_cast<std::size_t>(box)];
    t.SetText(shown);
    t.SetEnabled(true);
    // Box 7 holds the word the selection dialog edits, so the two buttons that open the dialog are
    // usable only while that word could be read.
    const bool selection = p.controlIndex == "7";
    if (selection) {
        Command2->SetEnabled(true);
        Command5->SetEnabled(true);
    }
    std::string check = t.Text();
    // The check comes after the display and without a message. A value outside the range of its
    // definition is replaced by "----" and its box disabled, exactly as if it had not been read.
    if (ChkParaRange(static_cast<std::int16_t>(k), check, 0) != 0) ShowUnreadable(k);
}

// The "----" text is more than display: Allpararead tests box 7 for it, and Allparawrite2 refuses
// to write while a box it needs still holds it.
void closedfc_frm::ShowUnreadable(std::size_t k) {
    const ClosedLoopParamRecord& p = Params[k];
    const int box = std::atoi(p.controlIndex.c_str());
    if (p.controlName != "Text1" || box < 0 || box > 11) return;
    Text1[static_cast<std::size_t>(box)]->SetText("----");
    Text1[static_cast<std::size_t>(box)]->SetEnabled(false);
    if (p.controlIndex == "7") {
        Command2->SetEnabled(false);
        Command5->SetEnabled(false);
    }
}

// Refills the boxes from the amplifier through the shared reader, overwriting edits, then renews
// what depends on them: the text in box 12 and the caption of Command5.
void closedfc_frm::Allpararead() {
    try {
        // Only -1 grants access; with any other answer the boxes keep their present contents.
        if (ChkParamBlockAccess(1, 0) != -1) return;
        forms::SetMousePointer(forms::vbHourglass);
        const std::size_t n = Params.size();
        if (!ReadClosedLoopParams(
                Params, n, &Checked, [this](std::size_t k, const std::string& value) { ShowValue(k, value); },
                [this](std::size_t k) { ShowUnreadable(k); })) {
            DspDmyCls();
            forms::SetMousePointer(forms::vbDefault);
            return;
        }
        // The derived text needs a readable word in box 7; otherwise box 12 shows the same dashes.
        if (text::Trim(Text1[7]->Text()) != "----")
            DspFCT1();
        else
            Text1[12]->SetText("----");
        Command5->SetCaption(PolarityCaption(Text1[11]->Text(), Command5->Caption()));
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
}

// Writes the boxes in two passes. The first checks each box and probes its parameter with a read,
// queuing those that answer; the second sends the queue group by group. Nothing is sent until the
// first pass has gone through the whole list.
void closedfc_frm::Allparawrite2() {
    try {
        forms::SetMousePointer(forms::vbHourglass);
        const std::string servo = params::GetServoOnState(1);
        if (servo.empty()) {
            DspDmyCls();
            forms::SetMousePointer(forms::vbDefault);
            return;
        }
        // Bit 0 of the servo state decides: "1" or "3" asks for confirmation, "2" does not. The
        // answer 2 is Cancel and leaves everything unwritten.
        if ((std::atoi(servo.c_str()) & 1) != 0 &&
            app::ShowMessage("0199", "", app::kStyleOkCancelExclamation, 0) == 2) {
            forms::SetMousePointer(forms::vbDefault);
            return;
        }
        if (ChkParamBlockAccess(2, 0) != -1) {
            forms::SetMousePointer(forms::vbDefault);
            return;
        }
        struct Queued {
            std::size_t entry;
            std::string value;
        };
        std::vector<Queued> queue;
        std::string unreadable;
        bool typeZeroReported = false;
        for (std::size_t k = 0; k < Params.size(); ++k) {
            const ClosedLoopParamRecord& p = Params[k];
            // Only records whose flag is "0" take part in writing; the others are display values.
            if (p.writeFlag != "0") continue;
            const int box = std::atoi(p.controlIndex.c_str());
            if (p.controlName != "Text1" || box < 0 || box > 11) continue;
            std::string value = text::Trim(Text1[static_cast<std::size_t>(box)]->Text());
            // One empty or unreadable box ends the whole write with a message, so a partly read
            // window cannot send half of its settings.
            if (value == "----" || value.empty()) {
                forms::SetMousePointer(forms::vbDefault);
                app::ShowMessage("0333", "", app::kStyleExclamation, 0);
                return;
            }
            LONG valueType = 0;
            std::string current;
            // The value read is not used; only the result and the value type count. With result -1
            // and a nonzero type the entry is queued, while result 0 or type 0 puts it on the
            // unreadable list.
            const LONG r = comm::ReadParameter(ClosedLoopGroupText(p.group), text::Trim(p.number), valueType, current);
            if ((r == -1 || r > 0) && valueType != 0) {
                // The amplifier takes values with "."; the box shows the locale's separator.
                app::ToPointDecimal(value);
                queue.push_back({k, value});
                continue;
            }
            if (r != 0) {
                // Only the first failure without a value type is judged by Checked; later ones of
                // that kind just join the list, which avoids repeated reports.
                const bool quiet = valueType == 0 && typeZeroReported;
                if (valueType == 0) typeZeroReported = true;
                if (!quiet && !Checked(r)) {
                    DspDmyCls();
                    forms::SetMousePointer(forms::vbDefault);
                    return;
                }
            }
            // Builds the lines of the message: group name "PE" with number "2" becomes "PE02".
            unreadable += ClosedLoopGroupName(p.group) + vb::Format(std::atof(p.number.c_str()), "00") + "\r\n";
        }
        std::string differing;
        if (!queue.empty()) {
            std::vector<std::string> groups;
            for (const Queued& q : queue) groups.push_back(text::Trim(Params[q.entry].group));
            // A write call takes a single group, so the queue is cut into runs of equal groups. A
            // run with first 3 and count 2 sends queue entries 3 and 4.
            for (const GroupRun& run : EqualGroupRuns(groups)) {
                std::vector<std::string> numbers, values;
                for (std::size_t i = run.first; i < run.first + run.count; ++i) {
                    numbers.push_back(text::Trim(Params[queue[i].entry].number));
                    values.push_back(queue[i].value);
                }
                std::vector<std::int16_t> changedIndexes;
                std::vector<std::string> changedNames, readBack;
                std::int16_t notVerified = -1;
                const LONG r = comm::WriteParameterChecked(
                    changedIndexes, changedNames, readBack, ClosedLoopGroupText(Params[queue[run.first].entry].group),
                    numbers, values, static_cast<LONG>(run.count), 0, notVerified);
                // Zero, -1 and positive results go on to the comparison below. Other negative
                // results stop the write if Checked rejects them; runs already sent are not taken
                // back.
                if (r != 0 && r != -1 && r < 0 && !Checked(r)) {
                    DspDmyCls();
                    forms::SetMousePointer(forms::vbDefault);
                    return;
                }
                for (std::size_t i = 0; i < changedNames.size(); ++i) {
                    if (changedNames[i].empty()) continue;
                    // The reported index counts within the run: 1 in a run starting at queue entry
                    // 3 means entry 4. Converting to an unsigned type also turns a negative index
                    // into a large one, which the next test skips.
                    const std::size_t at = static_cast<std::size_t>(changedIndexes[i]);
                    if (at >= run.count) continue;
                    const ClosedLoopParamRecord& p = Params[queue[run.first + at].entry];
                    differing += ClosedLoopGroupName(p.group) + vb::Format(std::atof(p.number.c_str()), "00") + "\r\n";
                }
            }
        }
        forms::SetMousePointer(forms::vbDefault);
        // The messages come in a fixed order after the last run: parameters that could not be
        // read, those that came back different, then a closing notice if anything was queued.
        if (!unreadable.empty()) app::ShowMessage("0029", unreadable, app::kStyleExclamation, 0);
        if (!differing.empty()) app::ShowMessage("0019", "\r\n" + differing, app::kStyleExclamation, 0);
        if (!queue.empty()) app::ShowMessage("0021", "", app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
}

// Fetches the status items in one block and picks the values from it, while each diagnosis item
// costs a call of its own. It expects to run with inStep_ set, as both callers do.
void closedfc_frm::MoniRead() {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        LONG r = comm::device::Monitor_Read(c, 0, 0, MonitorSize);
        // Codes that IsFailure does not count as failures skip the checker.
        if (comm::device::IsFailure(r) && !Checked(r)) {
            LoseLink();
            return;
        }
        for (std::size_t i = 0; i < Items.size() && i < Label3.size(); ++i) {
            std::string value;
            const std::int32_t number = Items[i].itemNumber;
            if (StatusItem(i)) {
                // With a monitor size of 40, item 41 does not exist on this amplifier: it shows
                // dashes, and if its record has clearLock "1" its clear button is disabled.
                if (number > MonitorSize) {
                    value = "----";
                    if (Items[i].clearLock == "1")
                        for (std::size_t b = 0; b < ButtonItems.size(); ++b)
                            if (ButtonItems[b] == static_cast<std::int16_t>(i)) Command1[b]->SetEnabled(false);
                    Label3[i]->SetCaption(value);
                    continue;
                }
                r = comm::device::Monitor_GetMonitorData(c, number - 1, value);
            } else {
                r = comm::device::Diagnosis_GetData(c, number, value);
            }
            if (!Checked(r)) {
                LoseLink();
                return;
            }
            // With inStep_ set this call only leaves the flag standing; returning early lets the
            // caller unload the window.
            if (Closing) {
                Command4_Click();
                return;
            }
            Label3[i]->SetCaption(LocaleValueText(value));
        }
        // All three flags are gathered before anything is drawn, so a failure halfway leaves the
        // diagram as it was rather than mixing old and new states.
        FullClosedLamps lamps;
        for (LONG j = 1; j <= 3; ++j) {
            bool flag = false;
            r = comm::device::Diagnosis_GetFullClosedData(c, j, flag);
            if (!Checked(r)) {
                LoseLink();
                return;
            }
            if (Closing) {
                Command4_Click();
                return;
            }
            (j == 1 ? lamps.selected : j == 2 ? lamps.inEffect : lamps.encoderOk) = flag;
        }
        ClosedfcLamp(*Label8[1], lamps.selected);
        ClosedfcLamp(*Label8[2], lamps.inEffect);
        // The two line sets exclude each other: with the flag in effect Line26, Line34 and Line35
        // show, without it Line25, Line32 and Line33.
        for (forms::LineShape* l : {Line25.get(), Line32.get(), Line33.get()}) l->SetVisible(!lamps.inEffect);
        for (forms::LineShape* l : {Line26.get(), Line34.get(), Line35.get()}) l->SetVisible(lamps.inEffect);
        // The encoder's two lamps are opposites, so after a successful read exactly one of them is
        // red.
        ClosedfcLamp(*Label8[3], lamps.encoderOk);
        ClosedfcLamp(*Label8[4], !lamps.encoderOk);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

// Clears one item and reacts to the outcome. A new value is drawn here only when polling is off;
// with the timer running the next tick brings it.
void closedfc_frm::MoniClear(int labelIndex, int itemIndex) {
    try {
        std::string value;
        switch (ClearClosedLoopItem(Items, itemIndex, *Timer1, &Checked, value)) {
        case ClosedLoopItemClear::Unload: Unload(); break;
        case ClosedLoopItemClear::LinkLost: LoseLink(); break;
        case ClosedLoopItemClear::Show:
            Label3[static_cast<std::size_t>(labelIndex)]->SetCaption(LocaleValueText(value));
            break;
        case ClosedLoopItemClear::Nothing: break;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Returns 0 for a value within its definition's limits and -1 otherwise, also for an entry outside
// the list. Only message -1 makes it speak, so loading can check silently while typing gets the
// text "PE02 : ( 0 - 100 )" for limits 0 and 100.
std::int16_t closedfc_frm::ChkParaRange(std::int16_t entry, std::string& value, std::int16_t message) {
    if (entry < 0 || static_cast<std::size_t>(entry) >= Params.size()) return -1;
    const ClosedLoopParamRecord& p = Params[static_cast<std::size_t>(entry)];
    std::string minimum, maximum, initial;
    std::int16_t kind = 0;
    params::ReadParameterDefinition(ClosedLoopGroupText(p.group), p.number, minimum, maximum, initial, kind);
    if (ClosedLoopValueInRange(value, minimum, maximum, kind)) return 0;
    if (message == -1)
        app::ShowMessage("9300",
                         ClosedLoopGroupName(p.group) + vb::Format(std::atof(p.number.c_str()), "00") + " : ( " +
                             minimum + " - " + maximum + " )",
                         app::kStyleOk, 0);
    return -1;
}

// Checks a box on leaving it or on Enter. A refused value stays in the box, fully selected and
// with the focus, ready to be typed over.
void closedfc_frm::Text1_Validate(int index, bool& cancel) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    auto refuse = [&] {
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        box.SetFocus();
        cancel = true;
    };
    std::string value = box.Text();
    // The locale's decimal separator: the form "." takes in this locale.
    const std::string localeSymbol = text::LocaleDecimalSymbol();
    // Any separator is refused, so where it is a comma "1,5" does not pass.
    if (value.find(localeSymbol) != std::string::npos) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        refuse();
        return;
    }
    // The selection word is padded before the range check and put back into the box, so the check,
    // the dialog and a later write see the same form.
    if (index == 7) {
        const std::string padded = PadSelectionWord(value);
        if (padded != value) box.SetText(padded);
        value = padded;
    }
    for (std::size_t k = 0; k < Params.size(); ++k) {
        // Finds the box's list entry by comparing index texts, such as "7"; the first match
        // decides, and a box without an entry passes without a range check.
        if (Params[k].controlIndex != std::to_string(index)) continue;
        if (ChkParaRange(static_cast<std::int16_t>(k), value, -1) != 0) {
            refuse();
            return;
        }
        break;
    }
    Command5->SetCaption(PolarityCaption(Text1[11]->Text(), Command5->Caption()));
}

// Puts the window into its inactive state, used offline and after failed transfers. One loop of
// twelve covers both the monitor labels and the first twelve list entries, hence the separate
// bounds.
void closedfc_frm::DspDmyCls() {
    for (auto& b : Command1) b->SetEnabled(false);
    for (auto& b : Command3) b->SetEnabled(false);
    for (auto& b : Command6) b->SetEnabled(false);
    for (auto& l : Label8) ClosedfcLamp(*l, false);
    for (std::size_t k = 0; k < 12; ++k) {
        if (k < Label3.size()) Label3[k]->SetCaption("----");
        if (k >= Params.size()) continue;
        const ClosedLoopParamRecord& p = Params[k];
        const int box = std::atoi(p.controlIndex.c_str());
        if (p.controlName != "Text1" || box < 0 || box > 11) continue;
        std::string minimum, maximum, initial;
        std::int16_t kind = 0;
        // Here -1 means the definition was found; otherwise the box keeps its text. It is disabled
        // in both cases.
        if (params::ReadParameterDefinition(ClosedLoopGroupText(p.group), p.number, minimum, maximum, initial, kind) ==
            -1)
            Text1[static_cast<std::size_t>(box)]->SetText(initial);
        Text1[static_cast<std::size_t>(box)]->SetEnabled(false);
    }
    Command2->SetEnabled(false);
    Command5->SetEnabled(false);
    // Must follow the loop, because it derives the text from box 7, which the loop may just have
    // set to its initial value.
    DspFCT1();
    Text1[12]->SetEnabled(false);
}

void closedfc_frm::DspFCT1() { Text1[12]->SetText(SelectsFullyClosed(Text1[7]->Text()) ? texts[32] : texts[31]); }

void closedfc_frm::Command1_Click(int index) {
    // Items and value labels share one numbering, so the same index serves for both arguments.
    MoniClear(ButtonItems[static_cast<std::size_t>(index)], ButtonItems[static_cast<std::size_t>(index)]);
}

void closedfc_frm::Command2_Click() {
    try {
        // The dialog is opened by name; a null result means no such form came up, and the message
        // names it.
        if (forms::Form* w = forms::ShowForm("closdselectfc_frm")) {
            w->Activate();
            BringToFront(*w);
        } else
            app::ShowMessage("9900", "closdselectfc_frm", app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void closedfc_frm::Command5_Click() { Command2_Click(); }

void closedfc_frm::Command3_Click(int index) {
    if (index == 0) {
        // Without clearing the flag, the first tick would take an earlier loss for a new one and
        // close the window.
        app::CommLost = false;
        StartPolling();
    } else {
        StopPolling();
    }
}

void closedfc_frm::Command4_Click() {
    Closing = true;
    // A step in progress sees the flag and closes the window when it is done.
    if (inStep_) return;
    Unload();
}

void closedfc_frm::Command6_Click(int index) {
    if (index == 0) {
        Allpararead();
        return;
    }
    if (app::ShowMessage("9301", "", app::kStyleOkCancelExclamation, 0) == 2) return;
    // Polling stops before the write so that no tick mixes its calls into it. DoEvents lets
    // waiting events run, among them a close, hence the check that follows. Polling is not resumed
    // here; Start does that.
    StopPolling();
    forms::DoEvents();
    if (!IsLoaded()) return;
    Allparawrite2();
}

void closedfc_frm::Timer1_Timer() {
    if (inStep_) return;  // the timer never runs inside a step of its own
    if (app::CommLost) {
        StopPolling();
        Unload();
        return;
    }
    inStep_ = true;
    MoniRead();
    inStep_ = false;
    // MoniRead may already have unloaded the window after a lost link, so only a close that was
    // put off during the step is carried out here.
    if (Closing && IsLoaded() && !IsUnloading()) Unload();
}

void closedfc_frm::Form_Unload(int& cancel) {
    (void)cancel;
    // The timer goes off first, and Closing then tells a step still in progress to stop at its
    // next check.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(0);
    Closing = true;
    if (app::HostStartMode == 1) {
        for (std::int16_t kind : kClosedfcHostMenuKinds) {
            std::int16_t previous = 0;
            app::ShellSetMainMenuEnabled(kind, -1, previous);
        }
        // Lowers the count only for a window that raised it; one that failed to load or stayed
        // offline never did.
        if (counted_ && app::HostEditWindowCount > 0) --app::HostEditWindowCount;
        counted_ = false;
    }
    // The dialog writes into this window's boxes and so must not outlive it.
    if (forms::Form* dialog = forms::FindLoadedForm("closdselectfc_frm")) dialog->Unload();
}

}  // namespace twr::tuning
