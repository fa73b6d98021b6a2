#include "testrun/gui/jogope_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/gui/test_window_poll.h"
#include "testrun/jog_operation.h"
#include "testrun/test_checks.h"
#include "testrun/test_mode.h"

namespace twr::testrun {

namespace {

constexpr forms::VbColor kOptionColour = 255 + 128 * 256 + 128 * 65536;
constexpr forms::VbColor kGrey = 12632256;
constexpr int kKeyF12 = 123;

IDispTsSvCommunication* Comm() { return comm::CurrentComm.Get(); }
LONG Code(LONG ret) { return ret == -1 ? 0 : ret; }

bool UnitWithStrokeInputs() { return app::AmplifierType == 21 || app::AmplifierType == 22 || app::AmplifierType == 24; }

}  // namespace

jogope_frm::jogope_frm() : Form("jogope_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 8; ++i)
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i);
    Text1 = std::make_unique<forms::TextBox>(*this, "Text1");
    Text2 = std::make_unique<forms::TextBox>(*this, "Text2");
    for (int i = 0; i < 2; ++i) {
        Command2[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(*this, "Command2", i);
        Command1[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(*this, "Command1", i);
    }
    Frame1 = std::make_unique<forms::Frame>(*this, "Frame1");
    Check1 = std::make_unique<forms::CheckBox>(*this, "Check1", -1, Frame1->Container());
    Label6 = std::make_unique<forms::Label>(*this, "Label6", -1, Frame1->Container());
    Label7 = std::make_unique<forms::Label>(*this, "Label7", -1, Frame1->Container());
    Check2 = std::make_unique<forms::CheckBox>(*this, "Check2");
    Check3 = std::make_unique<forms::CheckBox>(*this, "Check3");
    Label4 = std::make_unique<forms::Label>(*this, "Label4");
    Label5 = std::make_unique<forms::Label>(*this, "Label5");
    Timer2 = std::make_unique<forms::Timer>(*this, "Timer2");

    Move(0, 0, 6840, 6000);
    SetKeyPreview(true);
    for (int row = 0; row < 2; ++row) {
        const int top = 270 + row * 480;
        Label1[static_cast<std::size_t>(3 * row)]->Move(240, top, 2280, 255);
        Label1[static_cast<std::size_t>(3 * row + 1)]->Move(3840, top, 1560, 255);
        Label1[static_cast<std::size_t>(3 * row + 2)]->Move(5520, top, 840, 255);
    }
    Text1->Move(2640, 240, 1080, 315);
    Text2->Move(2640, 720, 1080, 315);
    Label1[6]->Move(240, 1380, 1140, 255);
    Command2[0]->Move(1440, 1260, 1560, 495);
    Command2[1]->Move(3120, 1260, 1560, 495);
    Command1[0]->Move(4800, 1260, 1560, 495);
    Label1[7]->Move(240, 1860, 6120, 255);
    Frame1->Move(240, 2220, 6120, 900);
    Check1->Move(120, 300, 1680, 315);
    Label6->Move(1920, 240, 4080, 255);
    Label7->Move(1920, 540, 4080, 255);
    Check2->Move(240, 3240, 4200, 315);
    Check3->Move(240, 3660, 4200, 315);
    Label4->Move(240, 4080, 6120, 255);
    Label5->Move(240, 4380, 6120, 255);
    Command1[1]->Move(4800, 4860, 1560, 375);

    for (int i = 0; i < 2; ++i) {
        forms::CommandButton& button = *Command2[static_cast<std::size_t>(i)];
        button.MouseDown = [this, i](int mouseButton, int) {
            // An empty entry is refused first, in either mode.
            for (forms::TextBox* entry : {Text1.get(), Text2.get()}) {
                if (!entry->Text().empty()) continue;
                app::ShowMessage("0372", "", app::kStyleExclamation, 0);
                entry->SetFocus();
                return;
            }
            if (HoldMode() && mouseButton == 1 && JogStt(i) == 0) Unload();
        };
        button.MouseUp = [this](int mouseButton, int) {
            if (HoldMode() && mouseButton == 1 && !Unloading && IsLoaded()) Motstop(0);
        };
        button.LostFocus = [this] {
            if (HoldMode() && Command1[0]->Enabled() && !Unloading && IsLoaded()) Motstop(0);
        };
        button.Click = [this, i] {
            if (HoldMode()) return;
            if (JogStt(i) == 0) {
                Unload();
                return;
            }
            if (Check3->Enabled()) Check3->SetFocus();
        };
    }
    Command1[0]->Click = [this] { Motstop(0); };
    Command1[1]->Click = [this] { Unload(); };
    Check1->Click = [this] {
        // The notes of the mode chosen.
        const bool hold = HoldMode();
        Label6->SetCaption(FormTexts[hold ? 23 : 21]);
        Label7->SetCaption(FormTexts[hold ? 24 : 22]);
    };
    Check3->Click = [this] {
        if (!IsLoaded() || Unloading) return;
        if (!ApplyTestInputOption(Check3->Value() == 0 ? 1 : 0, {JogCommands[1], JogCommands[2]})) Fail();
    };
    Text1->KeyDown = [this](int& keyCode, int) { EntryKeyDown(*Text1, SpeedMax, keyCode); };
    Text2->KeyDown = [this](int& keyCode, int) { EntryKeyDown(*Text2, TimeConstantMax, keyCode); };
    Timer2->TimerEvent = [this] { Timer2_Timer(); };
}

jogope_frm::~jogope_frm() = default;

bool jogope_frm::HoldMode() const { return Check1->Value() == 1; }
bool jogope_frm::ExtraInputs() const { return Check2->Value() == 1; }

void jogope_frm::Fail() {
    CloseRequested = true;
    if (IsLoaded() && !IsUnloading()) Unload();
}

void jogope_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        Check3->SetBackColor(kOptionColour);
        app::CurrentTestMode = 0;
        CloseRequested = TestEntered = Unloading = ExtraInputsUnlocked = false;
        SpeedMax = 0;
        app::CommLost = false;
        forms::SetMousePointer(forms::vbHourglass);
        FormTexts.assign(25, std::string());
        if (app::LoadFormTexts(FormTexts, "2301") != -1 || FormTexts[1].empty()) {
            forms::SetMousePointer(forms::vbDefault);
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        for (int i = 0; i < 8; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(i + 2)]);
        // The speed and time-constant ranges are the amplifier's, read as the test mode is entered (after
        // the caution); until then, and offline, they stay empty.
        Label1[1]->SetCaption("");
        Label1[4]->SetCaption("");
        Label4->SetCaption(FormTexts[10]);
        Command2[0]->SetCaption(FormTexts[11]);
        Command2[1]->SetCaption(FormTexts[12]);
        Command1[0]->SetCaption(FormTexts[13]);
        if (UnitWithStrokeInputs()) {
            Check2->SetCaption(FormTexts[17]);
            Label5->SetCaption(FormTexts[18]);
            Label5->SetTop(4080);
            Label4->SetTop(4380);
        } else {
            Label5->SetVisible(false);
            Check2->SetCaption(FormTexts[15]);
        }
        Check3->SetCaption(FormTexts[16]);
        Check1->SetCaption(FormTexts[20]);
        Label6->SetCaption(FormTexts[21]);
        Label7->SetCaption(FormTexts[22]);
        Command1[1]->SetCaption(app::CommonButtonTexts[3]);

        // The window's raw commands; a table without them is a load failure.
        JogCommands.assign(6, std::string());
        if (!ReadTestCommandBlock("2301", JogCommands)) throw vb::VbError(5);
        TimeConstantMax = 50000;
        if (app::AmplifierType == 3 || app::AmplifierType == 7 || app::AmplifierType == 8) {
            TimeConstantMax = 20000;
            Label1[4]->SetCaption(FormTexts[14]);
        }
        // Hold mode with its notes, also when the box kept its tick from an earlier opening (its
        // Click then does not run).
        Check2->SetValueQuiet(0);
        Check1->SetValueQuiet(1);
        Check1->Click();
        if (UnitWithStrokeInputs()) {
            Check2->SetValueQuiet(1);
            Check2->SetEnabled(false);
        }
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        CloseRequested = true;
    }
}

void jogope_frm::Form_Activate() {
    SetTestWindowMenuState(0, Name());
    if (CloseRequested) {
        Unload();
        return;
    }
    if (TestEntered) return;
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        DspDmyJog();
        TestEntered = true;
        return;
    }
    try {
        std::int16_t entered = 0, servoOnAtEntry = 0;
        std::int32_t maxSpeed = 0, maxTimeConstant = TimeConstantMax;
        const std::string group = app::ParamListCell(app::AnalyzerParamTable, 2, 4);
        const std::string number = app::ParamListCell(app::AnalyzerParamTable, 2, 1);
        if (EnterTestMode(Name(), group, number, entered, maxSpeed, maxTimeConstant, TestRunMode::Jog, servoOnAtEntry,
                          {JogCommands[3], JogCommands[4]}) == -1) {
            Fail();
            return;
        }
        SpeedMax = maxSpeed;
        TimeConstantMax = maxTimeConstant;
        Label1[1]->SetCaption("( 0-" + std::to_string(SpeedMax) + " )");
        Label1[4]->SetCaption("( 0-" + std::to_string(TimeConstantMax) + " )");
        if (!JogSpeedText.empty()) {
            Text1->SetText(JogSpeedText);
            Text2->SetText(JogTimeText);
        } else {
            Text1->SetText(app::AmplifierSubKind == 3 ? "20" : "200");
            Text2->SetText("1000");
        }
        Timer2->SetInterval(50);
        Timer2->SetEnabled(true);
        TestEntered = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Fail();
    }
}

void jogope_frm::EntryKeyDown(forms::TextBox& entry, std::int32_t max, int& keyCode) {
    if (keyCode != forms::vbKeyReturn) return;
    keyCode = 0;
    if (JogEntryOutOfRange(entry.Text(), max)) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        entry.SetSelStart(0);
        entry.SetSelLength(static_cast<int>(entry.Text().size()));
    }
}

std::int16_t jogope_frm::JogStt(int index) {
    try {
        if (Text1->Text().empty() || Text2->Text().empty()) return 1;
        for (auto [entry, max] : {std::pair{Text1.get(), SpeedMax}, std::pair{Text2.get(), TimeConstantMax}}) {
            if (JogEntryOutOfRange(entry->Text(), max)) {
                app::ShowMessage("0014", "", app::kStyleExclamation, 0);
                entry->SetFocus();
                return 1;
            }
        }
        return JogGo(index) ? 1 : 0;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        CloseRequested = true;
        return 0;
    }
}

bool jogope_frm::JogGo(int index) {
    if (app::AmplifierSubKind == 2 || app::AmplifierSubKind == 3) {
        if (const auto done = WaitServoBeforeMove(*this, JogCommands[5], 3, CloseRequested, Unloading)) return *done;
    }
    auto passed = [this](LONG ret) {
        const LONG code = Code(ret);
        if (code == 0) return true;
        comm::CheckComResult(code);
        CloseRequested = true;
        return false;
    };
    if (!passed(comm::device::TestRun_SetSpeed(Comm(), static_cast<LONG>(vb::Val(Text1->Text()))))) return false;
    if (!passed(comm::device::TestRun_SetTC(Comm(), static_cast<LONG>(vb::Val(Text2->Text()))))) return false;
    Command2[index == 0 ? 1 : 0]->SetEnabled(false);
    return passed(comm::device::TestRun_SetDI(Comm(), JogInputWord(index, ExtraInputs())));
}

void jogope_frm::Motstop(std::int16_t leaving) {
    try {
        LONG word = JogInputWord(-1, ExtraInputs());
        if (leaving != 0) {
            LONG input = 0;
            const LONG code = Code(comm::device::TestRun_GetDIO(Comm(), 1, input));
            if (code != 0) {
                comm::CheckComResult(code);
                Fail();
                return;
            }
            word = JogLeaveWord(input);
        }
        const LONG code = Code(comm::device::TestRun_SetDI(Comm(), word));
        if (code != 0) {
            comm::CheckComResult(code);
            Fail();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Fail();
    }
}

void jogope_frm::Timer2_Timer() {
    TickTestWindow(*this, *Timer2, ticking_, CloseRequested, Unloading, 1, JogCommands[0],
                   [this](std::string& status, std::int16_t& notLinkLoss) {
                       if (!TakeServoReady(JogCommands[5], *Check3, status, notLinkLoss)) return false;
                       JogCntEnbl(status);
                       return true;
                   });
}

void jogope_frm::JogCntEnbl(const std::string& status) {
    const JogControlStates states = JogControlsFor(status, HoldMode());
    if (states.directions) {
        Command2[0]->SetEnabled(*states.directions);
        Command2[1]->SetEnabled(*states.directions);
    }
    Command1[0]->SetEnabled(states.stop);
    Text1->SetEnabled(states.entries);
    Text2->SetEnabled(states.entries);
    Check1->SetEnabled(states.entries);
    if (!UnitWithStrokeInputs() || ExtraInputsUnlocked) Check2->SetEnabled(states.entries);
}

void jogope_frm::Form_KeyDown(int& keyCode, int shift) {
    if (!app::IsOnline) return;
    if (shift == forms::vbShiftMask && Check3->Value() == 0 && Check3->Enabled()) Check3->SetValue(1);
    // The extra inputs of the units with stroke-end inputs: Ctrl+Shift+F12 unlocks them.
    if (UnitWithStrokeInputs() && keyCode == kKeyF12 && shift == (forms::vbShiftMask | forms::vbCtrlMask) &&
        Command2[0]->Enabled()) {
        Check2->SetEnabled(true);
        ExtraInputsUnlocked = true;
    }
}

void jogope_frm::Form_QueryUnload(int& /*cancel*/, int /*unloadMode*/) {
    Timer2->SetEnabled(false);
    // A window that holds no test mode (its load failed, or the entry was refused because
    // another test operation holds the amplifier) leaves the amplifier's input word alone.
    if (app::IsOnline && TestEntered) Motstop(1);
}

void jogope_frm::Form_Unload(int& /*cancel*/) {
    SetTestWindowMenuState(-1, Name());
    Unloading = true;
    Timer2->SetEnabled(false);
    if (Text1->Text() != "----") {
        JogSpeedText = Text1->Text();
        JogTimeText = Text2->Text();
    }
    if (!LeaveTestModeAtClose(CloseRequested)) return;
    CloseRequested = false;
}

void jogope_frm::DspDmyJog() {
    for (forms::TextBox* entry : {Text1.get(), Text2.get()}) {
        entry->SetText("----");
        entry->SetEnabled(false);
        entry->SetBackColor(kGrey);
    }
    Check1->SetEnabled(false);
    Check2->SetEnabled(false);
    Check3->SetEnabled(false);
    Command2[0]->SetEnabled(false);
    Command2[1]->SetEnabled(false);
    Command1[0]->SetEnabled(false);
}

}  // namespace twr::testrun
