/*
 * Runs a test window that sends an amplifier to one numbered point at a time. Loading reads the
 * window's texts and raw commands; the first activation then checks the drive, enters test mode,
 * switches the servo on, reads the point range and starts a timer whose ticks poll the status and
 * enable the buttons to match. The buttons write input words to the device, with the point number
 * sent between them for a start. CloseRequested links the failure paths: once it is set, closing
 * the window skips leaving test mode, so it must be set before Unload runs.
 */
#include "testrun/gui/stepsend_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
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
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/gui/test_window_poll.h"
#include "testrun/jog_operation.h"
#include "testrun/step_feed.h"
#include "testrun/test_checks.h"
#include "testrun/test_mode.h"

namespace twr::testrun {

namespace {

// The low byte is red, then green, then blue, so this is red 255, green 128, blue 128, a light
// red.
constexpr forms::VbColor kStepsendOptionColour = 255 + 128 * 256 + 128 * 65536;
constexpr forms::VbColor kStepsendGrey = 12632256;

IDispTsSvCommunication* StepsendComm() { return comm::CurrentComm.Get(); }
// Both 0 and -1 count as a pass; other values reach the result checker unchanged.
LONG StepsendCode(LONG ret) { return ret == -1 ? 0 : ret; }
void StepsendWarn(const char* number) { app::ShowMessage(number, "", app::kStyleExclamation, 0); }

// A failing result goes to the result checker; true when the call passed.
bool StepsendPassed(LONG ret) {
    const LONG code = StepsendCode(ret);
    if (code == 0) return true;
    comm::CheckComResult(code);
    return false;
}

// Sends a command-table entry with `data` and no answer.
bool SendEntry(const std::string& entry, const std::string& data) {
    std::string reply;
    return StepsendPassed(comm::device::Generic_CommandData(StepsendComm(), EntryCommand(entry), EntryDataNumber(entry),
                                                            static_cast<LONG>(data.size()), data, 0, reply));
}

// Reads a command-table entry's four-character answer; false after a reported failure.
bool ReadEntry(const std::string& entry, std::string& answer) {
    // Cleared first, so a failed read cannot leave an earlier answer behind.
    answer.clear();
    return StepsendPassed(comm::device::Generic_CommandData(StepsendComm(), EntryCommand(entry), EntryDataNumber(entry),
                                                            0, "", 4, answer));
}

// Strips spaces only, not tabs or line ends: "  0002 " has its first other character at 2 and its
// last at 5, which gives four characters, "0002". Text of nothing but spaces gives an empty
// string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads a row of the tuning table: true with its value, false after a failure (reported unless
// the result was 0).
bool ReadTuningItem(int row, std::string& value) {
    LONG valueType = 0;
    const LONG ret = comm::ReadParameter(app::ParamListCell(app::TuningParamTable, row, 4),
                                         app::ParamListCell(app::TuningParamTable, row, 1), valueType, value);
    // Success is -1, or a positive result with a nonzero value type. A positive result with type 0
    // is therefore a failure and is reported below.
    if (ret == -1 || (ret > 0 && valueType != 0)) return true;
    if (ret != 0) comm::CheckComResult(ret);
    return false;
}

}  // namespace

// Builds the controls and wires their handlers once. Captions wait for Form_Load, because their
// texts are read there.
stepsend_frm::stepsend_frm() : Form("stepsend_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 2; ++i)
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i);
    Text1 = std::make_unique<forms::TextBox>(*this, "Text1");
    Label2 = std::make_unique<forms::Label>(*this, "Label2");
    Label3 = std::make_unique<forms::Label>(*this, "Label3");
    for (int i = 0; i < 3; ++i)
        Command1[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(*this, "Command1", i);
    for (int i = 0; i < 2; ++i)
        Command2[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(*this, "Command2", i);
    Check3 = std::make_unique<forms::CheckBox>(*this, "Check3");
    Timer2 = std::make_unique<forms::Timer>(*this, "Timer2");

    Move(0, 0, 6840, 4200);
    // Key preview lets Form_KeyDown see Shift while a control has the focus.
    SetKeyPreview(true);
    Label1[1]->Move(240, 240, 6240, 495);
    Label1[0]->Move(240, 990, 1800, 255);
    Text1->Move(2160, 960, 1080, 315);
    Label2->Move(3360, 990, 1560, 255);
    Label3->Move(240, 1500, 6240, 255);
    Command1[0]->Move(240, 1920, 1500, 495);
    Command1[1]->Move(1860, 1920, 1560, 495);
    Command2[0]->Move(3540, 1920, 1380, 495);
    Command2[1]->Move(5040, 1920, 1380, 495);
    Check3->Move(240, 2640, 3000, 315);
    Command1[2]->Move(5040, 3240, 1380, 375);

    Command1[0]->Click = [this] { Start(); };
    // Unload is called directly rather than through Fail, because Posstop has already set
    // CloseRequested when it returns false. Command2[0] sends the same words; the two buttons
    // differ in the states that enable them.
    Command1[1]->Click = [this] {
        if (!Posstop()) Unload();
    };
    Command1[2]->Click = [this] { Unload(); };
    Command2[0]->Click = [this] {
        if (!Posstop()) Unload();
    };
    Command2[1]->Click = [this] { Cancel(); };
    // The value passed on is inverted: a cleared box gives 1, a ticked one 0. Clicks before test
    // mode is entered, during unloading or offline send nothing.
    Check3->Click = [this] {
        if (!IsLoaded() || Unloading || TestEntered == 0 || !app::IsOnline) return;
        if (!ApplyTestInputOption(Check3->Value() == 0 ? 1 : 0, {StepCommands[3], StepCommands[4]})) Fail();
    };
    Text1->GotFocus = [this] {
        Text1->SetSelStart(0);
        Text1->SetSelLength(static_cast<int>(Text1->Text().size()));
    };
    // Enter checks the number but starts nothing. The key is swallowed, and a number out of range
    // is selected again so that typing replaces it.
    Text1->KeyPress = [this](int& keyAscii) {
        if (keyAscii != forms::vbKeyReturn) return;
        keyAscii = 0;
        if (Text1->Text().empty() || PointInRange()) return;
        StepsendWarn("0014");
        Text1->SetSelStart(0);
        Text1->SetSelLength(static_cast<int>(Text1->Text().size()));
    };
    Timer2->TimerEvent = [this] { Timer2_Timer(); };
}

stepsend_frm::~stepsend_frm() = default;

// The flag comes first because Form_Unload reads it. The guard keeps a failure during unloading
// from starting a second unload. Form_Unload clears the flag again, so callers should return
// straight after this call and not test it.
void stepsend_frm::Fail() {
    CloseRequested = true;
    if (IsLoaded() && !IsUnloading()) Unload();
}

// Needs FormTexts filled up to index 10. MovingText is only stored here; StepCntEnbl shows it
// while a move runs.
void stepsend_frm::SetCaptions() {
    SetCaption(FormTexts[1]);
    Label1[1]->SetCaption(FormTexts[2]);
    Command1[0]->SetCaption(FormTexts[3]);
    Command1[1]->SetCaption(FormTexts[4]);
    Command2[0]->SetCaption(FormTexts[5]);
    Command2[1]->SetCaption(FormTexts[6]);
    MovingText = FormTexts[7];
    Label1[0]->SetCaption(FormTexts[8]);
    Check3->SetCaption(FormTexts[9]);
    Label2->SetCaption(FormTexts[10]);
    Command1[2]->SetCaption(app::CommonButtonTexts[3]);
}

void stepsend_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        Check3->SetBackColor(kStepsendOptionColour);
        CloseRequested = Unloading = false;
        TestEntered = 0;
        PointMax = 0;
        MovingText.clear();
        app::CommLost = false;
        forms::SetMousePointer(forms::vbHourglass);
        FormTexts.assign(28, std::string());
        if (app::LoadFormTexts(FormTexts, "2701") != -1 || FormTexts[1].empty()) {
            forms::SetMousePointer(forms::vbDefault);
            // The window is not unloaded from within its own load; the flag makes Form_Activate do
            // it.
            CloseRequested = true;
            return;
        }
        SetCaptions();
        // The window's raw commands; a table without them is a load failure.
        StepCommands.assign(8, std::string());
        if (!ReadTestCommandBlock("2701", StepCommands)) throw vb::VbError(5);
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        CloseRequested = true;
    }
}

void stepsend_frm::Form_Activate() {
    SetTestWindowMenuState(0, Name());
    if (CloseRequested) {
        Unload();
        return;
    }
    // Activation recurs whenever the window gets the focus back, so the entry sequence must run
    // only once.
    if (TestEntered != 0) return;
    PositionMode = 0;
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        DspDmyStep();
        TestEntered = 1;
        return;
    }
    try {
        Activation();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Fail();
    }
}

// Order matters: the drive check comes before test mode, the servo comes on before the point range
// is read, and the timer starts last, when the commands and PointMax its window relies on are set.
// Each failing step ends the sequence through Fail.
void stepsend_frm::Activation() {
    if (!TurretDriveChk()) {
        Fail();
        return;
    }
    std::int16_t servoOnAtEntry = 0;
    std::int32_t maxSpeed = 0, maxTimeConstant = 0;
    // Column 4 holds the group and column 1 the number, as in ReadTuningItem.
    const std::string group = app::ParamListCell(app::AnalyzerParamTable, 2, 4);
    const std::string number = app::ParamListCell(app::AnalyzerParamTable, 2, 1);
    // Only a host start through the motion board has the board's commands to hand on.
    std::vector<std::string> hostCommands(8);
    if (app::HostStartMode == 2) hostCommands = {StepCommands[1], StepCommands[2]};
    if (EnterTestMode(Name(), group, number, TestEntered, maxSpeed, maxTimeConstant, TestRunMode::StepFeed,
                      servoOnAtEntry, hostCommands) == -1) {
        Fail();
        return;
    }
    // The point from the last closing comes back; an empty one becomes "1". For type 25 it is also
    // dropped when it was saved under another position mode.
    std::string point = SavedStepPoint.empty() ? "1" : SavedStepPoint;
    if (app::AmplifierType == 25 && SavedStepPositionMode != PositionMode) point = "1";
    Text1->SetText(point);

    if (!SendEntry(StepCommands[5], comm::CommandGuardWord())) return Fail();
    LONG input = 0;
    if (!StepsendPassed(comm::device::TestRun_GetDIO(StepsendComm(), 1, input))) return Fail();
    std::string ready;
    // Subkinds 2 and 3 both read the ready state, but only subkind 3 depends on the answer: with
    // anything other than "0002" it skips switching the servo on here. For subkind 2 the read
    // merely has to succeed.
    if (app::AmplifierSubKind == 2 || app::AmplifierSubKind == 3) {
        if (!ReadEntry(StepCommands[7], ready)) return Fail();
    }
    if (app::AmplifierSubKind != 3 || Trimmed(ready) == "0002") {
        // The servo word is added to the inputs just read, so bits that are already on stay on.
        if (!StepsendPassed(comm::device::TestRun_SetDI(StepsendComm(), input | StepServoWord()))) return Fail();
        std::int16_t alarm = 0;
        // An empty state closes the window without a further message; any other state than "1"
        // warns first.
        const std::string state = WaitForInputState(app::InputWaitTime, alarm);
        if (state.empty()) return Fail();
        if (state != "1") {
            StepsendWarn("0198");
            return Fail();
        }
    }
    LONG count = 0;
    if (!StepsendPassed(comm::device::PointTable_GetBlockSize(StepsendComm(), 4096, count))) return Fail();
    PointMax = static_cast<std::int32_t>(count);
    // A count of 255 shows as "( 1-255 )".
    Label2->SetCaption("( 1-" + std::to_string(count) + " )");
    if (PositionMode == 7) {
        FormTexts.assign(29, std::string());
        if (app::LoadFormTexts(FormTexts, "2801") != -1 || FormTexts[1].empty()) return Fail();
        SetCaptions();
        PointMax = 8;
    }
    Timer2->SetInterval(50);
    Timer2->SetEnabled(true);
    TestEntered = 1;
}

bool stepsend_frm::PointInRange() { return app::IsOutOfRange(Text1->Text(), 1, PointMax) == 0; }

void stepsend_frm::Start() {
    try {
        if (Text1->Text().empty()) return;
        if (!PointInRange()) {
            StepsendWarn("0014");
            Text1->SetFocus();
            return;
        }
        if (!Datawrite()) Fail();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Fail();
    }
}

// Sends the operation word, the point number, the start word and the operation word again. The
// point must arrive before the start word, and the last write takes the start word away so that
// the next move can raise it anew. False means a failure, on which Start closes the window.
bool stepsend_frm::Datawrite() {
    // A value from the wait settles the outcome, and nothing is sent.
    if (const auto done = WaitServoBeforeMove(*this, StepCommands[7], 4, CloseRequested, Unloading)) return *done;
    const auto point = static_cast<std::int32_t>(vb::Val(Text1->Text()));
    if (!StepsendPassed(comm::device::TestRun_SetDI(StepsendComm(), StepOperationWord()))) return false;
    if (!SendEntry(StepCommands[4], StepPointText(point, PositionMode))) return false;
    if (!StepsendPassed(comm::device::TestRun_SetDI(StepsendComm(), StepStartWord()))) return false;
    if (!StepsendPassed(comm::device::TestRun_SetDI(StepsendComm(), StepOperationWord()))) return false;
    if (Check3->Enabled()) Check3->SetFocus();
    return true;
}

// Writes the stop word, then the operation word; if the first write fails, the second is not sent.
// On failure it only sets the flag, and the caller unloads.
bool stepsend_frm::Posstop() {
    try {
        if (StepsendPassed(comm::device::TestRun_SetDI(StepsendComm(), StepStopWord())) &&
            StepsendPassed(comm::device::TestRun_SetDI(StepsendComm(), StepOperationWord())))
            return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    CloseRequested = true;
    return false;
}

void stepsend_frm::Cancel() {
    if (!StepsendPassed(comm::device::TestRun_SetDI(StepsendComm(), StepServoWord()))) Fail();
}

void stepsend_frm::Timer2_Timer() {
    TickTestWindow(*this, *Timer2, ticking_, CloseRequested, Unloading, 5, StepCommands[0],
                   [this](std::string& status, std::int16_t& notLinkLoss) {
                       const ServoReadyPoll ready = PollServoReady(StepCommands[7]);
                       if (ready == ServoReadyPoll::Failed) {
                           // A failed ready read closes as a lost link.
                           notLinkLoss = 0;
                           return false;
                       }
                       // An amplifier that is not ready overrides the polled status, so the
                       // controls follow "9999" instead.
                       if (ready == ServoReadyPoll::NotReady) status = "9999";
                       StepCntEnbl(Trimmed(status));
                       return true;
                   });
}

// Command1[2] is left out, so the window can be closed in every state.
void stepsend_frm::StepCntEnbl(const std::string& status) {
    const StepControlStates s = StepControlsFor(status);
    Command1[0]->SetEnabled(s.start);
    Command1[1]->SetEnabled(s.stop);
    Command2[0]->SetEnabled(s.restart);
    Command2[1]->SetEnabled(s.cancel);
    Label3->SetCaption(s.movingText ? MovingText : std::string());
    Text1->SetEnabled(s.pointBox);
}

// "000A" in row 1 passes at once without reading row 24. Otherwise a row 24 value starting with 1
// is refused: "1000" stops the entry, "0001" or an empty value passes.
bool stepsend_frm::TurretDriveChk() {
    std::string value;
    if (!ReadTuningItem(1, value)) {
        CloseRequested = true;
        return false;
    }
    if (value == "000A") return true;
    if (!ReadTuningItem(24, value)) {
        CloseRequested = true;
        return false;
    }
    if (!value.empty() && value[0] == '1') {
        StepsendWarn("0368");
        CloseRequested = true;
        return false;
    }
    return true;
}

void stepsend_frm::Form_KeyDown(int& /*keyCode*/, int shift) {
    if (!app::IsOnline) return;
    // Shift alone sets the option while no move can start.
    if (shift == forms::vbShiftMask && !Command1[0]->Enabled() && Check3->Value() == 0) Check3->SetValue(1);
}

void stepsend_frm::Form_Unload(int& /*cancel*/) {
    SetTestWindowMenuState(-1, Name());
    // Set before the timer stops, so handlers that test it do nothing from here on.
    Unloading = true;
    Timer2->SetEnabled(false);
    // "----" is the offline placeholder and must not return as a point number.
    if (Text1->Text() != "----") {
        SavedStepPoint = Text1->Text();
        if (app::AmplifierType == 25) SavedStepPositionMode = PositionMode;
    }
    // A window closed after a refusal or failure leaves the amplifier as it is.
    if (app::IsOnline && !CloseRequested) LeaveTestMode();
    CloseRequested = false;
}

// The timer is not started offline, so no status poll enables these controls again.
void stepsend_frm::DspDmyStep() {
    Text1->SetText("----");
    Text1->SetBackColor(kStepsendGrey);
    Text1->SetEnabled(false);
    for (forms::Control* c : std::initializer_list<forms::Control*>{Command1[0].get(), Command1[1].get(),
                                                                    Command2[0].get(), Command2[1].get(), Check3.get()})
        c->SetEnabled(false);
    Command1[2]->SetEnabled(true);
}

}  // namespace twr::testrun
