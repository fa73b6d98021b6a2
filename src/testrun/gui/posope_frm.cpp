/*
 * Runs single and repeated positioning moves in the amplifier's test mode and shows the motor's
 * state while they run. Form_Load fills the window, and the first Form_Activate sets the entries,
 * enters the test mode and starts Timer2, whose polls enable the controls and detect the end of a
 * repeat. A direction button either sends one move through Datawrite or, with Check4 checked, arms
 * Timer1, which sends the repeat's moves through the same Datawrite. Command1_Click, both timers,
 * Stop, Resume and Clear share RepeatActive, MoveStarted, IdleReported and PausedInDwell, so a
 * change to one of these flags touches them all. CloseRequested travels with a failure to
 * Form_Unload, where it is handed to the call that leaves the test mode.
 */
#include "testrun/gui/posope_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/gui/test_window_poll.h"
#include "testrun/jog_operation.h"
#include "testrun/pos_operation.h"
#include "testrun/test_checks.h"
#include "testrun/test_mode.h"

namespace twr::testrun {

namespace {

// Colours are packed with red in the low byte, then green, then blue: this one is red 255, green
// 128, blue 128.
constexpr forms::VbColor kPosopeOptionColour = 255 + 128 * 256 + 128 * 65536;
constexpr forms::VbColor kPosopeGrey = 12632256;
constexpr forms::VbColor kLightCyan = 192 + 255 * 256 + 255 * 65536;
constexpr int kPosopeKeyF12 = 123;
// Texts are numbered from 1, so 101 entries leave room for numbers 1 to 100 with index 0 unused.
constexpr std::size_t kPosopeTextCount = 101;
// The entries by use: 0 for the status poll, 1 to 3 for the travel, the settings word and the
// guard word of a move, 4 for STOP, GO and CLR, 5 and 6 for the Check3 option, 7 and 8 for
// entering the test mode, 9 for the servo checks.
constexpr std::size_t kPosopeCommandCount = 10;

IDispTsSvCommunication* PosopeComm() { return comm::CurrentComm.Get(); }
// Device calls answer -1 on success, which becomes 0 here; callers then treat a result other than
// 0 as an error for CheckComResult.
LONG PosopeCode(LONG ret) { return ret == -1 ? 0 : ret; }

// On these types Check2 and the two options are preset by Form_Load and stay locked until
// Form_KeyDown unlocks them.
bool PosopeUnitWithStrokeInputs() {
    return app::AmplifierType == 21 || app::AmplifierType == 22 || app::AmplifierType == 24;
}

void PosopeWarn(const char* number) { app::ShowMessage(number, "", app::kStyleExclamation, 0); }

// Selects the whole entry, so that the next typed character replaces it after a refused value or
// on arrival in the box.
void SelectAll(forms::TextBox& entry) {
    entry.SetSelStart(0);
    entry.SetSelLength(static_cast<int>(entry.Text().size()));
}

}  // namespace

// Creates the controls, places them and wires their handlers. The captions, ranges and start
// values come later, in Form_Load, so a handler must not rely on them before that.
posope_frm::posope_frm() : Form("posope_frm", forms::FormKind::MdiChild) {
    for (std::size_t i = 0; i < Label1.size(); ++i)
        Label1[i] = std::make_unique<forms::Label>(*this, "Label1", static_cast<int>(i));
    Text1 = std::make_unique<forms::TextBox>(*this, "Text1");
    Text2 = std::make_unique<forms::TextBox>(*this, "Text2");
    Text3 = std::make_unique<forms::TextBox>(*this, "Text3");
    for (std::size_t i = 0; i < Command1.size(); ++i)
        Command1[i] = std::make_unique<forms::CommandButton>(*this, "Command1", static_cast<int>(i));
    for (std::size_t i = 0; i < Command2.size(); ++i)
        Command2[i] = std::make_unique<forms::CommandButton>(*this, "Command2", static_cast<int>(i));
    Label13 = std::make_unique<forms::Label>(*this, "Label13");
    Label14 = std::make_unique<forms::Label>(*this, "Label14");
    Check1 = std::make_unique<forms::CheckBox>(*this, "Check1");
    Check2 = std::make_unique<forms::CheckBox>(*this, "Check2");
    Check3 = std::make_unique<forms::CheckBox>(*this, "Check3");
    // The frame has to exist before its options, because they are created inside its container.
    Frame1 = std::make_unique<forms::Frame>(*this, "Frame1");
    for (std::size_t i = 0; i < Option1.size(); ++i)
        Option1[i] = std::make_unique<forms::OptionButton>(*this, "Option1", static_cast<int>(i), Frame1->Container());
    Label5 = std::make_unique<forms::Label>(*this, "Label5");
    for (std::size_t i = 0; i < Label4.size(); ++i)
        Label4[i] = std::make_unique<forms::Label>(*this, "Label4", static_cast<int>(i));
    Label2 = std::make_unique<forms::Label>(*this, "Label2");
    Picture11 = std::make_unique<forms::PictureBox>(*this, "Picture11");
    Frame3 = std::make_unique<forms::Frame>(*this, "Frame3");
    // The repeat's controls live in Frame3, so their positions further down count from the frame's
    // corner and not from the window's. The -1 passed with them takes the place of an array index.
    QWidget* repeat = Frame3->Container();
    Check4 = std::make_unique<forms::CheckBox>(*this, "Check4", -1, repeat);
    Label6 = std::make_unique<forms::Label>(*this, "Label6", -1, repeat);
    Text4 = std::make_unique<forms::TextBox>(*this, "Text4", -1, repeat);
    Label7 = std::make_unique<forms::Label>(*this, "Label7", -1, repeat);
    Label8 = std::make_unique<forms::Label>(*this, "Label8", -1, repeat);
    Label9 = std::make_unique<forms::Label>(*this, "Label9", -1, repeat);
    Combo1 = std::make_unique<forms::ComboBox>(*this, "Combo1", -1, repeat);
    Label10 = std::make_unique<forms::Label>(*this, "Label10", -1, repeat);
    Text5 = std::make_unique<forms::TextBox>(*this, "Text5", -1, repeat);
    Label12 = std::make_unique<forms::Label>(*this, "Label12", -1, repeat);
    Label11 = std::make_unique<forms::Label>(*this, "Label11", -1, repeat);
    Check5 = std::make_unique<forms::CheckBox>(*this, "Check5", -1, repeat);
    Label17 = std::make_unique<forms::Label>(*this, "Label17");
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Label15 = std::make_unique<forms::Label>(*this, "Label15");
    Label16 = std::make_unique<forms::Label>(*this, "Label16");
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");
    Timer2 = std::make_unique<forms::Timer>(*this, "Timer2");

    Move(0, 0, 9840, 8520);
    // With key preview the form receives keys before the focused control does; Form_KeyDown
    // depends on it for Shift and for the unlocking keys.
    SetKeyPreview(true);
    forms::TextBox* entries[] = {Text1.get(), Text2.get(), Text3.get()};
    // Each row takes three labels and one entry. Row 2, for example, has top 240 + 2 * 420 = 1080
    // and uses Label1[6] to Label1[8] with Text3.
    for (int row = 0; row < 3; ++row) {
        const int top = 240 + row * 420;
        const auto r = static_cast<std::size_t>(3 * row);
        Label1[r]->Move(240, top + 30, 2280, 255);
        entries[row]->Move(2640, top, 1320, 315);
        Label1[r + 1]->Move(4080, top + 30, 2280, 255);
        Label1[r + 2]->Move(6480, top + 30, 1200, 255);
    }
    // Top 1110 is the label height of row 2 (1080 + 30), so these two labels continue the travel
    // row to the right.
    Label4[0]->Move(7800, 1110, 600, 255);
    Label4[1]->Move(8400, 1110, 1200, 255);
    Label1[9]->Move(240, 1560, 2280, 255);
    Label1[10]->Move(2640, 1560, 2280, 255);
    Label2->Move(4920, 1560, 2280, 255);
    Picture11->Move(7320, 1560, 480, 255);
    Label1[11]->Move(240, 2010, 1080, 255);
    Command1[0]->Move(1440, 1890, 1560, 495);
    Command1[1]->Move(3120, 1890, 1560, 495);
    Command1[2]->Move(4800, 1890, 1440, 495);
    Command2[0]->Move(6480, 1890, 1440, 495);
    Command2[1]->Move(8040, 1890, 1440, 495);
    Label13->Move(240, 2580, 1080, 255);
    Label14->Move(1440, 2550, 4800, 315);
    Check1->Move(240, 3000, 4560, 315);
    Check2->Move(240, 3360, 4560, 315);
    Check3->Move(240, 3720, 4560, 315);
    Frame1->Move(4920, 2940, 4560, 1080);
    Option1[0]->Move(120, 300, 4320, 315);
    Option1[1]->Move(120, 660, 4320, 315);
    Label5->Move(240, 4140, 9240, 255);
    Frame3->Move(240, 4500, 6240, 2460);
    Check4->Move(120, 300, 3000, 315);
    Label6->Move(120, 750, 1800, 255);
    Text4->Move(2040, 720, 840, 315);
    Label7->Move(3000, 750, 480, 255);
    Label8->Move(3600, 750, 2520, 255);
    Label9->Move(120, 1170, 1800, 255);
    Combo1->Move(2040, 1140, 4080, 315);
    Label10->Move(120, 1590, 1800, 255);
    Text5->Move(2040, 1560, 840, 315);
    Label12->Move(3000, 1590, 720, 255);
    Label11->Move(3840, 1590, 2280, 255);
    Check5->Move(120, 1980, 3000, 315);
    Label17->Move(6600, 4560, 2880, 255);
    Picture1->Move(6600, 4860, 2880, 1440);
    Label15->Move(6600, 6420, 1440, 255);
    Label16->Move(8040, 6420, 1440, 255);
    Command1[3]->Move(8040, 7440, 1440, 375);

    // Only indexes 0 and 1 start a move; the index itself is the direction that Datawrite puts
    // into the settings word.
    for (int i = 0; i < 2; ++i) Command1[static_cast<std::size_t>(i)]->Click = [this, i] { Command1_Click(i); };
    Command1[2]->Click = [this] { Stop(); };
    // The repeat timer is stopped before the unload begins, so no further move can start from it
    // while the window closes.
    Command1[3]->Click = [this] {
        TimerOff(*Timer1);
        Unload();
    };
    Command2[0]->Click = [this] { Resume(); };
    Command2[1]->Click = [this] { Clear(); };
    Check3->Click = [this] {
        // Clicks raised while the window is not loaded or is already closing must not reach the
        // amplifier.
        if (!IsLoaded() || Unloading) return;
        try {
            // Checking the option ends a repeat, without a clear.
            if (Check3->Value() == 1 && Check4->Value() == 1) EndRepeat();
            // The option is passed inverted: an unchecked box sends 1, a checked box sends 0. When
            // the call fails, the window closes through Fail.
            if (!ApplyTestInputOption(Check3->Value() == 0 ? 1 : 0, {PosCommands[5], PosCommands[6]})) Fail();
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);
        }
    };
    Check4->Click = [this] {
        const bool shown = Check4->Value() == 1;
        for (forms::Control* c :
             std::initializer_list<forms::Control*>{Label15.get(), Label16.get(), Label17.get(), Picture1.get()})
            c->SetVisible(shown);
        ShowRepeatEntries();
    };
    Check5->Click = [this] { ShowRepeatEntries(); };
    Combo1->Click = [this] { ShowPattern(Combo1->ListIndex()); };
    // The limit is taken by address because SpeedMax and TimeConstantMax change when the test mode
    // is entered; a copy made here would keep the value from construction time.
    auto entryKey = [this](forms::TextBox& entry, std::int32_t* max) {
        entry.KeyDown = [this, &entry, max](int& keyCode, int) {
            if (keyCode != forms::vbKeyReturn) return;
            // Clearing the key code swallows Enter. The check runs only on Enter, so an entry left
            // by Tab or mouse is first checked in Command1_Click.
            keyCode = 0;
            if (app::IsOutOfRange(entry.Text(), 0, *max) != 0) {
                PosopeWarn("0014");
                SelectAll(entry);
            }
        };
        entry.GotFocus = [&entry] { SelectAll(entry); };
    };
    entryKey(*Text1, &SpeedMax);
    entryKey(*Text2, &TimeConstantMax);
    entryKey(*Text3, &TravelMax);
    Text4->KeyDown = [this](int& keyCode, int) {
        if (keyCode != forms::vbKeyReturn) return;
        keyCode = 0;
        if (!DwellEntryMessage(Text4->Text(), DwellMin, DwellMax).empty()) {
            PosopeWarn("0014");
            SelectAll(*Text4);
            return;
        }
        // Only an accepted dwell is rewritten with one decimal, so 2 becomes 2.0; a refused one
        // stays as typed and is selected.
        Text4->SetText(vb::Format(DwellEntryValue(Text4->Text()), "0.0"));
    };
    Text4->GotFocus = [this] { SelectAll(*Text4); };
    Text5->KeyDown = [this](int& keyCode, int) {
        if (keyCode != forms::vbKeyReturn) return;
        keyCode = 0;
        if (app::IsOutOfRange(Text5->Text(), RepeatCountMin, RepeatCountMax) != 0) {
            PosopeWarn("0014");
            SelectAll(*Text5);
        }
    };
    Text5->GotFocus = [this] { SelectAll(*Text5); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Timer2->TimerEvent = [this] { Timer2_Timer(); };
}

posope_frm::~posope_frm() = default;

bool posope_frm::Extra() const { return Check2->Value() == 1; }

// Closes the window after a failure. The flag is set before Unload because Form_Unload hands it to
// LeaveTestModeAtClose. If the window is not loaded yet, the flag stays set and the next
// Form_Activate does the unload.
void posope_frm::Fail() {
    CloseRequested = true;
    if (IsLoaded() && !IsUnloading()) Unload();
}

// Also puts the interval back to 0, so that PosCntEnbl, which compares the running interval with
// the dwell, does not find an old one in a stopped timer.
void posope_frm::TimerOff(forms::Timer& timer) {
    timer.SetEnabled(false);
    timer.SetInterval(0);
}

// Prepares the window without entering the test mode. An error caught here does not unload at
// once; it sets CloseRequested, and Form_Activate closes the window.
void posope_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        Check3->SetBackColor(kPosopeOptionColour);
        CloseRequested = TestEntered = Unloading = ExtraInputsUnlocked = StartInProgress = ZPhaseLocked = false;
        // With a maximum of 0 no speed above 0 is accepted until Form_Activate has stored the
        // amplifier's own limit.
        SpeedMax = 0;
        TimeConstantMax = 50000;
        TravelMax = 99999999;
        RepeatActive = MoveStarted = IdleReported = PausedInDwell = false;
        NextDirection = 0;
        DwellSeconds = 0;
        RepeatTarget = 0;
        app::CommLost = false;
        forms::SetMousePointer(forms::vbHourglass);
        FormTexts.assign(kPosopeTextCount, std::string());
        // Success is -1 here too. Without the texts, or with an empty title, the window closes
        // before anything else is filled in.
        if (app::LoadFormTexts(FormTexts, "2401") != -1 || FormTexts[1].empty()) {
            forms::SetMousePointer(forms::vbDefault);
            Unload();
            return;
        }
        const auto text = [this](int n) -> const std::string& { return FormTexts[static_cast<std::size_t>(n)]; };
        SetCaption(text(1));
        // Label1[i] takes text i + 2, so Label1[8] starts with text 10; this matters for the
        // caption swap on type 7 below.
        for (std::size_t i = 0; i < Label1.size(); ++i) Label1[i]->SetCaption(text(static_cast<int>(i) + 2));
        // The speed and time-constant ranges are the amplifier's, read as the test mode is entered (after
        // the caution); until then, and offline, they stay empty.
        Label1[1]->SetCaption("");
        Label1[4]->SetCaption("");
        for (std::size_t i = 0; i < 3; ++i) Command1[i]->SetCaption(text(static_cast<int>(i) + 14));
        Command1[3]->SetCaption(app::CommonButtonTexts[3]);
        Check1->SetCaption(text(20));
        Frame1->SetCaption(text(21));
        Option1[0]->SetCaption(text(22));
        Option1[1]->SetCaption(text(23));
        Command2[0]->SetCaption(text(25));
        Command2[1]->SetCaption(text(26));
        Check3->SetCaption(text(27));
        if (PosopeUnitWithStrokeInputs()) {
            Check2->SetCaption(text(28));
            Label5->SetCaption(text(29));
        } else {
            Check2->SetCaption(text(24));
            Label5->SetVisible(false);
        }
        // The repeat's controls.
        Frame3->SetCaption(text(32));
        Check4->SetCaption(text(33));
        Label7->SetCaption(text(34));
        Label6->SetCaption(text(35));
        std::string range = text(36);
        app::ToLocaleDecimal(range);
        Label8->SetCaption(range);
        Text4->SetText(vb::Format(vb::Val(text(37)), "0.0"));
        DwellMax = vb::Val(text(38));
        // The minimum is stored in tenths and the maximum is not: a text of "5" would give a
        // minimum of 0.5.
        DwellMin = vb::Val(text(39)) / 10.0;
        Label9->SetCaption(text(40));
        Combo1->Clear();
        // The four pattern names come from texts 54 to 57 for subkind 2 and from 41 to 44
        // otherwise. Their order must match the pattern index used for the picture, PatternAllowed
        // and NextRepeatDirection.
        for (int i = 0; i < 4; ++i) Combo1->AddItem(text((app::AmplifierSubKind == 2 ? 54 : 41) + i));
        Combo1->SetListIndexQuiet(0);
        Label10->SetCaption(text(45));
        Label11->SetCaption(text(46));
        Label12->SetCaption(text(47));
        Text5->SetText(text(48));
        // Text 48 serves twice, as the initial count and as the smallest count accepted.
        RepeatCountMin = static_cast<std::int32_t>(vb::Val(text(48)));
        RepeatCountMax = static_cast<std::int32_t>(vb::Val(text(49)));
        Check5->SetCaption(text(50));
        // The endless option starts disabled because the repeat itself starts unchecked;
        // ShowRepeatEntries and PosCntEnbl decide about it from then on.
        Check5->SetEnabled(false);
        Check4->SetValueQuiet(0);
        Label13->SetCaption(text(59));
        Label15->SetCaption(text(60));
        Label17->SetCaption(text(40) + ":");
        for (forms::Control* c :
             std::initializer_list<forms::Control*>{Label15.get(), Label16.get(), Label17.get(), Picture1.get()})
            c->SetVisible(false);
        ShowPattern(0);

        // The window's raw commands; a table without them is a load failure.
        PosCommands.assign(kPosopeCommandCount, std::string());
        // The throw lands in the catch below, so a missing command table is reported and leads to
        // the window closing at its activation.
        if (!ReadTestCommandBlock("2401", PosCommands)) throw vb::VbError(5);

        if (app::AmplifierType == 3 || app::AmplifierType == 7 || app::AmplifierType == 8) {
            // This lower limit is the value passed into EnterTestMode, which can replace it; the
            // limit kept after that is the one the entries are checked against.
            TimeConstantMax = 20000;
            Label1[4]->SetCaption(text(17));
        }
        const bool type7 = app::AmplifierType == 7;
        if (type7) {
            // Label4[1] must copy the caption of Label1[8] before that label receives text 18,
            // otherwise the original caption would be lost.
            Label4[1]->SetCaption(Label1[8]->Caption());
            Label1[7]->SetCaption(text(19));
            Label1[8]->SetCaption(text(18));
        }
        Label4[0]->SetVisible(type7);
        Label4[1]->SetVisible(type7);
        for (forms::Control* c :
             std::initializer_list<forms::Control*>{Label1[9].get(), Label1[10].get(), Label2.get(), Picture11.get()})
            c->SetVisible(false);
        Check1->SetValueQuiet(0);
        Option1[1]->SetValue(true);
        Check2->SetValueQuiet(0);
        // These units start with Check2 checked and the first option chosen, both locked.
        // PosCntEnbl leaves them alone while ExtraInputsUnlocked is false.
        if (PosopeUnitWithStrokeInputs()) {
            Check2->SetValueQuiet(1);
            Check2->SetEnabled(false);
            Option1[0]->SetValue(true);
            Frame1->SetEnabled(false);
            Option1[0]->SetEnabled(false);
            Option1[1]->SetEnabled(false);
        }
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        CloseRequested = true;
    }
}

// Shows the picture of a repeat pattern; index 2 loads pattern2.bmp from the data folder. An index
// outside 0 to 3, such as -1 for no selection, keeps the present picture.
void posope_frm::ShowPattern(int index) {
    if (index < 0 || index > 3) return;
    Picture1->SetPicture(forms::LoadPicture(app::DataFolder + "pattern" + std::to_string(index) + ".bmp"));
}

// Updates the repeat entries right after a click, without waiting for the next poll. Text1 tells
// whether entries are open at all, since PosCntEnbl enables it by the same state, and an active
// repeat closes them as well.
void posope_frm::ShowRepeatEntries() {
    const RepeatEntryStates s =
        RepeatEntriesFor(Text1->Enabled() && !RepeatActive, Check4->Value() == 1, Check5->Value() == 1);
    Combo1->SetEnabled(s.pattern);
    Text4->SetEnabled(s.dwell);
    Check5->SetEnabled(s.endless);
    Text5->SetEnabled(s.count);
}

// Runs on each activation, but its main part only once: TestEntered stops later ones from entering
// the test mode again and from overwriting what the user typed.
void posope_frm::Form_Activate() {
    SetTestWindowMenuState(0, Name());
    if (CloseRequested) {
        Unload();
        return;
    }
    if (TestEntered) return;
    if (app::AxisIndex >= 0 && app::AxisIndex < static_cast<int>(comm::AxisAlarmShown.size()))
        comm::AxisAlarmShown[static_cast<std::size_t>(app::AxisIndex)] = 0;
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        // Offline, the window only shows dashes. Timer2 is not started, so nothing is polled, and
        // TestEntered keeps the message from appearing again.
        DspDmyPos();
        TestEntered = true;
        return;
    }
    try {
        const std::string speed = PosDefaultSpeed(app::AmplifierType, app::AmplifierSubKind);
        // The default travel: one revolution of the encoder, or the linear encoder's text.
        std::string pulses;
        // This read must succeed even when earlier inputs are restored below, because a failure
        // closes the window before the test mode is entered.
        if (const LONG code = PosopeCode(comm::device::Diagnosis_GetData(PosopeComm(), 21, pulses)); code != 0) {
            comm::CheckComResult(code);
            Fail();
            return;
        }
        // The fallback of 4000 remains when the encoder text is blank or, for subkind 2, when
        // LinearEnc finds no text.
        std::string travel = "4000";
        if (app::AmplifierSubKind == 2) {
            std::string linear;
            if (LinearEnc(linear)) travel = linear;
        } else if (!text::Trim(pulses).empty()) {
            // Going through a number drops padding and leading zeros: " 0131072" becomes "131072".
            travel = std::to_string(static_cast<long long>(vb::Val(pulses)));
        }
        // A non-empty speed means an earlier window left its inputs behind at closing; they then
        // take precedence over the defaults.
        if (!PosLastInputs.speed.empty()) {
            Text1->SetText(PosLastInputs.speed);
            Text2->SetText(PosLastInputs.timeConstant);
            Text3->SetText(PosLastInputs.travel);
            Text4->SetText(PosLastInputs.dwell);
            Text5->SetText(PosLastInputs.repeatCount);
            // The index is set without the quiet variant used in Form_Load, so that Combo1's Click
            // handler shows the matching picture.
            Combo1->SetListIndex(PosLastInputs.pattern);
        } else {
            Text1->SetText(speed);
            Text2->SetText("1000");
            Text3->SetText(travel);
        }
        TravelMax = 99999999;
        ZPhaseLocked = false;
        // The check goes before EnterTestMode, so a failed parameter read closes the window
        // without having entered the mode. ZPhaseLocked is reset first because NoUseZMove only
        // ever sets it.
        if ((app::AmplifierType == 20 || app::AmplifierType == 21) &&
            (app::AmplifierSubKind == 1 || app::AmplifierSubKind == 2) && !NoUseZMove()) {
            Fail();
            return;
        }
        std::int16_t entered = 0, servoOnAtEntry = 0;
        std::int32_t maxSpeed = 0, maxTimeConstant = TimeConstantMax;
        const std::string group = app::ParamListCell(app::AnalyzerParamTable, 2, 4);
        const std::string number = app::ParamListCell(app::AnalyzerParamTable, 2, 1);
        // Here -1 means failure, the opposite of the device calls. The time-constant limit goes in
        // with the value from Form_Load and is read back afterwards, together with the speed
        // limit.
        if (EnterTestMode(Name(), group, number, entered, maxSpeed, maxTimeConstant, TestRunMode::Positioning,
                          servoOnAtEntry, {PosCommands[7], PosCommands[8]}) == -1) {
            Fail();
            return;
        }
        SpeedMax = maxSpeed;
        TimeConstantMax = maxTimeConstant;
        Label1[1]->SetCaption("( 0-" + std::to_string(SpeedMax) + " )");
        Label1[4]->SetCaption("( 0-" + std::to_string(TimeConstantMax) + " )");
        // Polling starts only after the mode is entered and the limits are stored, so the first
        // tick already works with valid ranges.
        Timer2->SetInterval(50);
        Timer2->SetEnabled(true);
        TestEntered = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Fail();
    }
}

// Returns whether the setting could be read, not whether the Z-phase stop is allowed; false makes
// the caller close the window. A locked option still returns true and is remembered in
// ZPhaseLocked, so PosCntEnbl does not enable Check1 again.
bool posope_frm::NoUseZMove() {
    LONG valueType = 0;
    std::string value;
    const LONG ret = comm::ReadParameter(app::ParamListCell(app::TuningParamTable, 24, 4),
                                         app::ParamListCell(app::TuningParamTable, 24, 1), valueType, value);
    if (ret == -1 && valueType != 0) {
        // The Z-phase stop is not allowed by the amplifier's setting: the option stays off.
        if (value.size() > 2 && (value[2] == '1' || value[2] == '4')) {
            Check1->SetEnabled(false);
            ZPhaseLocked = true;
        }
        return true;
    }
    if (ret != 0) comm::CheckComResult(ret);
    if (app::AxisIndex >= 0 && app::AxisIndex < static_cast<int>(comm::AxisAlarmShown.size()))
        comm::AxisAlarmShown[static_cast<std::size_t>(app::AxisIndex)] = 0;
    return false;
}

// Finds the default travel of a linear encoder by turning the parameter's text into a form text
// number. Unlike the encoder read in Form_Activate, a failure here does not close the window: the
// caller keeps its 4000.
bool posope_frm::LinearEnc(std::string& travel) {
    travel.clear();
    LONG valueType = 0;
    std::string value;
    const LONG ret = comm::ReadParameter("10", "1", valueType, value);
    // A read that ended with result 0 reported its own error; its text still decides.
    if ((ret == -1 && valueType != 0) || ret == 0) {
        // Index 0 means that no text belongs to the value, which fits the form texts being
        // numbered from 1.
        const int index = LinearTravelTextIndex(value);
        if (index == 0) return false;
        travel = FormTexts[static_cast<std::size_t>(index)];
        return true;
    }
    comm::CheckComResult(ret);
    return false;
}

// Checks the entries, then either sends one move or hands the work to Timer1. The entries are
// checked again here because their own checks run only when Enter is pressed.
void posope_frm::Command1_Click(int index) {
    try {
        const bool repeat = Check4->Value() == 1;
        if (repeat && !PatternAllowed(Combo1->ListIndex(), index)) {
            PosopeWarn("0375");
            return;
        }
        // A second click that arrives while Datawrite is still waiting for the amplifier is
        // dropped; otherwise two set-ups could mix their commands.
        if (StartInProgress) return;
        RepeatCount = 0;
        // The check stops at the first bad entry, which gets the message and the focus; the later
        // ones are not looked at until the next click.
        for (auto [entry, max] : {std::pair{Text1.get(), SpeedMax}, std::pair{Text2.get(), TimeConstantMax},
                                  std::pair{Text3.get(), TravelMax}}) {
            const std::string message = PosEntryMessage(entry->Text(), max);
            if (message.empty()) continue;
            PosopeWarn(message.c_str());
            entry->SetFocus();
            return;
        }
        if (repeat) {
            if (!DwellEntryMessage(Text4->Text(), DwellMin, DwellMax).empty()) {
                PosopeWarn("0014");
                Text4->SetFocus();
                return;
            }
            // An endless repeat skips the count check and leaves RepeatTarget as it was. That does
            // no harm, since Timer2 compares the target only while Check5 is unchecked.
            if (Check5->Value() == 0) {
                if (Text5->Text().empty() || app::IsOutOfRange(Text5->Text(), RepeatCountMin, RepeatCountMax) != 0) {
                    PosopeWarn("0014");
                    Text5->SetFocus();
                    return;
                }
                RepeatTarget = static_cast<std::int16_t>(vb::Val(Text5->Text()));
            }
            // The repeat starts from its timer; the click sets nothing up.
            NextDirection = index;
            const double dwell = DwellEntryValue(Text4->Text());
            // A dwell of 0 is raised to 0.1 seconds, so the dwell timer is not armed with an
            // interval of zero.
            DwellSeconds = dwell == 0 ? 0.1 : dwell;
            // Must be set before the timer runs, because Timer1_Timer returns at once without it.
            // The interval of 1 makes the first move follow the click almost immediately.
            RepeatActive = true;
            Timer1->SetInterval(1);
            Timer1->SetEnabled(true);
            return;
        }
        StartInProgress = true;
        const bool done = Datawrite(index);
        StartInProgress = false;
        if (!done) {
            // The set-up decided whether the close leaves the test mode.
            if (IsLoaded() && !IsUnloading()) Unload();
            return;
        }
        // The window may have been closed during the set-up, so its controls are touched only
        // while it is still loaded.
        if (!IsLoaded() || Unloading) return;
        if (Check3->Enabled())
            Check3->SetFocus();
        else
            Command1[3]->SetFocus();
    } catch (const vb::VbError& e) {
        StartInProgress = false;
        app::ReportRunTimeError(e);
    }
}

// Sends one complete move and returns true only if every step went through; on false the callers
// close the window. The order matters: speed, time constant, travel and inputs are written first,
// the input state is confirmed, and only then do the settings word with the direction and the
// guard word follow.
bool posope_frm::Datawrite(int direction) {
    try {
        // A value from the wait ends the set-up with that result; an empty one lets it continue.
        if (const auto done = WaitServoBeforeMove(*this, PosCommands[9], 0, CloseRequested, Unloading)) return *done;
        // Reports a failed call and sets CloseRequested, so each step below needs only a return on
        // false.
        auto passed = [this](LONG ret) {
            const LONG code = PosopeCode(ret);
            if (code == 0) return true;
            comm::CheckComResult(code);
            CloseRequested = true;
            return false;
        };
        // Sends a command from the PosCommands table: the entry supplies the command and the data
        // number, the caller the data.
        auto raw = [&](std::size_t entry, const std::string& data) {
            std::string reply;
            const std::string& e = PosCommands[entry];
            return passed(comm::device::Generic_CommandData(PosopeComm(), EntryCommand(e), EntryDataNumber(e),
                                                            static_cast<LONG>(data.size()), data, 0, reply));
        };
        if (!passed(comm::device::TestRun_SetSpeed(PosopeComm(), static_cast<LONG>(vb::Val(Text1->Text())))))
            return false;
        if (!passed(comm::device::TestRun_SetTC(PosopeComm(), static_cast<LONG>(vb::Val(Text2->Text()))))) return false;
        if (!raw(1, PosTravelText(Text3->Text()))) return false;
        if (!passed(comm::device::TestRun_SetDI(PosopeComm(), PosInputWord(Extra())))) return false;
        std::int16_t alarm = 0;
        const std::string input = WaitForInputState(app::InputWaitTime, alarm);
        // The two failures differ for the close: no answer sets CloseRequested, while an answer
        // other than 1 gives a message and leaves the flag unchanged.
        if (input.empty()) {
            CloseRequested = true;
            return false;
        }
        if (vb::Val(input) != 1) {
            PosopeWarn("0198");
            return false;
        }
        if (!raw(2, PosSettingsWord(Option1[0]->Value(), Check1->Value() == 1, direction))) return false;
        if (!raw(3, comm::CommandGuardWord())) return false;
        // The next direction is worked out only after the whole move was sent. MoveStarted lets
        // PosCntEnbl treat the repeat as running from the next poll on.
        if (RepeatActive) {
            MoveStarted = true;
            NextDirection = NextRepeatDirection(Combo1->ListIndex(), NextDirection);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

// Holds the move and, in repeat mode, also the dwell timer, which would otherwise start the next
// move during the pause. Resume reads PausedInDwell to tell the two cases apart.
void posope_frm::Stop() {
    if (Check4->Value() == 1) {
        // The repeat is held: in its dwell when the last poll saw the motor idle.
        PausedInDwell = IdleReported;
        TimerOff(*Timer1);
    }
    if (!SendTestCommandWord("STOP", EntryCommand(PosCommands[4]), EntryDataNumber(PosCommands[4]))) Unload();
}

// Continues after Stop. A hold in the dwell has no interrupted move to continue, so Timer1 starts
// the next one and no GO is sent; a hold during a move sends GO.
void posope_frm::Resume() {
    if (PausedInDwell) {
        // Held in the dwell: the next move starts at once.
        Timer1->SetInterval(1);
        Timer1->SetEnabled(true);
        IdleReported = false;
        PausedInDwell = false;
        return;
    }
    // GO is padded with blanks to four characters, the same length as STOP and the padded CLR.
    if (!SendTestCommandWord("GO  ", EntryCommand(PosCommands[4]), EntryDataNumber(PosCommands[4]))) Unload();
}

// Drops the repeat's state without sending anything to the amplifier. RepeatCount is left alone,
// so the last count stays on view until the next start sets it to 0.
void posope_frm::EndRepeat() {
    TimerOff(*Timer1);
    RepeatActive = MoveStarted = IdleReported = PausedInDwell = false;
    NextDirection = 0;
}

// The repeat ends before CLR is sent, so its timer cannot start another move after the clear.
void posope_frm::Clear() {
    if (Check4->Value() == 1) EndRepeat();
    if (!SendTestCommandWord("CLR ", EntryCommand(PosCommands[4]), EntryDataNumber(PosCommands[4]))) Unload();
}

// Starts the next move of a repeat. The timer works as a one-shot: it is switched off before
// Datawrite, which can wait, and PosCntEnbl arms it again for the next dwell.
void posope_frm::Timer1_Timer() {
    if (!RepeatActive) return;
    TimerOff(*Timer1);
    if (Datawrite(NextDirection))
        ++RepeatCount;
    else if (IsLoaded() && !IsUnloading())
        Unload();
}

// Polls the status and updates the window from it. The callback returns false when the servo check
// does not pass, and then leaves the controls and the count as they are.
void posope_frm::Timer2_Timer() {
    TickTestWindow(*this, *Timer2, ticking_, CloseRequested, Unloading, 2, PosCommands[0],
                   [this](std::string& status, std::int16_t& notLinkLoss) {
                       if (!TakeServoReady(PosCommands[9], *Check3, status, notLinkLoss)) return false;
                       PosCntEnbl(status);
                       // The count shown, and the end of a counted repeat.
                       RepeatCount = WrapRepeatCount(RepeatCount);
                       Label16->SetCaption(FormTexts[61] + std::to_string(RepeatCount));
                       // With a target of 3, the third Datawrite makes the count 3, and the first
                       // poll with status "0000" after that clears. PosCntEnbl may have armed the
                       // dwell in this same poll; Clear switches that timer off before it can
                       // start a fourth move.
                       if (RepeatActive && status == "0000" && RepeatCount == RepeatTarget && Check5->Value() == 0) {
                           Clear();
                           return true;
                       }
                       // Stop uses this value to decide whether it interrupts a dwell or a move,
                       // so it has to be refreshed on each poll that does not end the repeat.
                       IdleReported = status == "0000";
                       return true;
                   });
}

// Turns a polled status into control states. A checked Check4 alone does not count as a running
// repeat: the first move must have been sent, which MoveStarted records.
void posope_frm::PosCntEnbl(const std::string& status) {
    const bool repeatRunning = MoveStarted && Check4->Value() == 1;
    const PosControlStates s = PosControlsFor(status, repeatRunning, PausedInDwell);
    Command1[0]->SetEnabled(s.directions);
    Command1[1]->SetEnabled(s.directions);
    Command1[2]->SetEnabled(s.stop);
    Command2[0]->SetEnabled(s.resumeClear);
    Command2[1]->SetEnabled(s.resumeClear);
    // A state text of 0 means no change, so the previous text and colour stay.
    if (s.stateText != 0) {
        Label14->SetCaption(FormTexts[static_cast<std::size_t>(s.stateText)]);
        Label14->SetBackColor(s.cyan ? kLightCyan : forms::SystemButtonFace());
    }
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{Text1.get(), Text2.get(), Text3.get(), Check4.get()})
        c->SetEnabled(s.entries);
    // The lock found by NoUseZMove outranks the status; without this condition the first idle poll
    // would open the option again.
    Check1->SetEnabled(s.entries && !ZPhaseLocked);
    const RepeatEntryStates r = RepeatEntriesFor(s.entries, Check4->Value() == 1, Check5->Value() == 1);
    Combo1->SetEnabled(r.pattern);
    Text4->SetEnabled(r.dwell);
    Check5->SetEnabled(r.endless);
    Text5->SetEnabled(r.count);
    // Units with stroke inputs keep these controls as Form_Load locked them until the unlock;
    // after it they follow the status like the other entries.
    if (!PosopeUnitWithStrokeInputs() || ExtraInputsUnlocked) {
        Check2->SetEnabled(s.entries);
        Option1[0]->SetEnabled(s.entries);
        Option1[1]->SetEnabled(s.entries);
    }
    if (s.armDwell) {
        // The dwell counts from the first idle status after a move: a timer that runs with this
        // interval already is left alone (setting it would start the count again).
        const int ms = DwellIntervalMs(DwellSeconds);
        if (DwellNeedsArming(Timer1->Enabled(), Timer1->Interval(), ms)) {
            Timer1->SetInterval(ms);
            Timer1->SetEnabled(true);
        }
    }
}

// Handles the form-wide keys, and only online. A key pressed with Shift alone checks Check3 if it
// is enabled; nothing here unchecks it.
void posope_frm::Form_KeyDown(int& keyCode, int shift) {
    if (!app::IsOnline) return;
    // SetValue is used so that Check3's Click handler runs, which ends a repeat and sends the
    // option. The exact comparison keeps Ctrl+Shift out of this branch.
    if (shift == forms::vbShiftMask && Check3->Value() == 0 && Check3->Enabled()) Check3->SetValue(1);
    // The extra inputs of the units with stroke-end inputs: Ctrl+Shift+F12 unlocks them.
    if (PosopeUnitWithStrokeInputs() && keyCode == kPosopeKeyF12 && shift == (forms::vbShiftMask | forms::vbCtrlMask) &&
        Command1[0]->Enabled()) {
        Check2->SetEnabled(true);
        Frame1->SetEnabled(true);
        Option1[0]->SetEnabled(true);
        Option1[1]->SetEnabled(true);
        ExtraInputsUnlocked = true;
    }
}

// Closes in a fixed order: Unloading is set first so that handlers and waits see it, then both
// timers stop, the inputs are kept, and last the test mode is left.
void posope_frm::Form_Unload(int& /*cancel*/) {
    SetTestWindowMenuState(-1, Name());
    Unloading = true;
    Timer2->SetEnabled(false);
    TimerOff(*Timer1);
    if (forms::Form* notice = forms::FindLoadedForm("RDmsg_frm")) notice->Unload();
    // Dashes mark a window that was filled by DspDmyPos; keeping them would put them into the
    // entries of the next window.
    if (Text1->Text() != "----") {
        // No selection gives -1, which is stored as 0 so that the next window restores a valid
        // pattern.
        PosLastInputs = {Text1->Text(), Text2->Text(), Text3->Text(),
                         Text4->Text(), Text5->Text(), std::max(0, Combo1->ListIndex())};
    }
    // When leaving the mode returns false, the rest is skipped and CloseRequested keeps its value.
    if (!LeaveTestModeAtClose(CloseRequested)) return;
    app::EmptyHandler(*this);
    CloseRequested = false;
}

// Fills the window for offline use. The dashes in Text1 are also what Form_Unload tests, so both
// places must use the same text. The close button is left out of the disabled controls, so the
// window can still be closed with it.
void posope_frm::DspDmyPos() {
    for (forms::TextBox* entry : {Text1.get(), Text2.get(), Text3.get(), Text4.get(), Text5.get()}) {
        entry->SetText("----");
        entry->SetEnabled(false);
        entry->SetBackColor(kPosopeGrey);
    }
    Combo1->SetEnabled(false);
    Combo1->SetBackColor(kPosopeGrey);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             Check1.get(), Check2.get(), Check3.get(), Check4.get(), Command1[0].get(), Command1[1].get(),
             Command1[2].get(), Command2[0].get(), Command2[1].get(), Option1[0].get(), Option1[1].get()})
        c->SetEnabled(false);
}

}  // namespace twr::testrun
