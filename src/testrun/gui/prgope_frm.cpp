#include "testrun/gui/prgope_frm.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/gui/window_in_host_mode.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/setting_entries.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "params/param_services.h"
#include "platform/forms/controls.h"
#include "platform/installation/installation.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/flag_held.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/gui/prgedit_frm.h"
#include "testrun/jog_operation.h"
#include "testrun/test_checks.h"
#include "testrun/test_mode.h"

namespace twr::testrun {

namespace {

constexpr forms::VbColor kListColour = 14737632;
constexpr forms::VbColor kStopColour = 8421631;
constexpr std::size_t kPrgopeTextCount = 21;
constexpr std::size_t kPrgopeCommandCount = 9;
constexpr LONG kAlarmCodeLimit = 0x70000000;
// The move-complete output of TestRun_GetDIO(2).
constexpr LONG kMoveCompleteBit = 32;
constexpr double kDaySeconds = 86400;

IDispTsSvCommunication* PrgopeComm() { return comm::CurrentComm.Get(); }
LONG PrgopeCode(LONG ret) { return ret == -1 ? 0 : ret; }
void PrgopeWarn(const char* number) { app::ShowMessage(number, "", app::kStyleExclamation, 0); }
bool HostOpen() { return app::IsFormOpenInHostMode("prgope_frm"); }

bool TypeWithoutSync() { return app::AmplifierType == 21 || app::AmplifierType == 22 || app::AmplifierType == 24; }

LONG SignalBit(int field) {
    return static_cast<LONG>(std::uint32_t{1} << (app::TestSignalBits[static_cast<std::size_t>(field)] & 31));
}

// The travel of a move: the magnitude in eight upper-case hexadecimal digits.
std::string TravelText(double value) {
    char text[24];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(std::llround(std::fabs(value))));
    return text;
}

class NoProgramView final : public ProgramFileView {};

}  // namespace

prgope_frm::prgope_frm() : Form("prgope_frm", forms::FormKind::MdiChild) {
    Label1 = std::make_unique<forms::Label>(*this, "Label1");
    Label4 = std::make_unique<forms::Label>(*this, "Label4");
    Label3 = std::make_unique<forms::Label>(*this, "Label3");
    List1 = std::make_unique<forms::ListBox>(*this, "List1");
    for (std::size_t i = 0; i < Command1.size(); ++i)
        Command1[i] = std::make_unique<forms::CommandButton>(*this, "Command1", static_cast<int>(i));
    Label7 = std::make_unique<forms::Label>(*this, "Label7");
    Label6 = std::make_unique<forms::Label>(*this, "Label6");
    Label2 = std::make_unique<forms::Label>(*this, "Label2");
    Label5 = std::make_unique<forms::Label>(*this, "Label5");
    Label8 = std::make_unique<forms::Label>(*this, "Label8");
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");

    Move(0, 0, 7560, 6060);
    SetKeyPreview(true);
    Label1->Move(240, 240, 1560, 255);
    Label4->Move(1920, 240, 5160, 255);
    Label3->Move(240, 600, 4440, 255);
    List1->Move(240, 900, 4440, 3600);
    for (std::size_t i = 0; i < 3; ++i) Command1[i]->Move(4920, 900 + static_cast<int>(i) * 600, 2160, 495);
    Label7->Move(4920, 2760, 1320, 255);
    Label6->Move(6360, 2760, 720, 255);
    Label2->Move(4920, 3120, 2160, 255);
    Command1[3]->Move(4920, 4005, 2160, 495);
    Label5->Move(240, 4680, 6840, 255);
    Label8->Move(240, 5040, 6840, 255);

    for (int i = 0; i < 4; ++i) Command1[static_cast<std::size_t>(i)]->Click = [this, i] { Command1_Click(i); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
}

prgope_frm::~prgope_frm() = default;

void prgope_frm::ClearProgramList() { List1->Clear(); }
void prgope_frm::AddProgramLine(const std::string& line) { List1->AddItem(line); }
std::vector<std::string> prgope_frm::ProgramLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < List1->ListCount(); ++i) lines.push_back(List1->List(i));
    return lines;
}
void prgope_frm::SetStartEnabled(bool enabled) { Command1[0]->SetEnabled(enabled); }
std::string prgope_frm::ProgramHead() const { return Label1->Caption(); }
std::string prgope_frm::ProgramFileLabel() const { return Label4->Caption(); }
void prgope_frm::SetProgramFileLabel(const std::string& path) { Label4->SetCaption(path); }

void prgope_frm::Form_Load() {
    StopRequested = ProgramRunning = ModeEntered = RunFailed = RunStarted = Unloading = ActivationDone = false;
    AutoStartChoice = 0;
    MotionItemNumber = 0;
    ProgramFilePath.clear();
    loadFailed_ = false;
    startListCount_ = -1;
    menuFlag_ = 0;
    try {
        app::ApplyFormLook(*this, -1);
        // A window opened again starts without the program of its last opening.
        List1->Clear();
        Label4->SetCaption("");
        List1->SetBackColor(kListColour);
        ProgramEdited = false;
        app::CommLost = false;
        // The window's raw commands; a table without them is a load failure.
        ProgramCommands.assign(kPrgopeCommandCount, std::string());
        if (!ReadTestCommandBlock("0401", ProgramCommands)) throw vb::VbError(5);

        FormTexts.assign(kPrgopeTextCount, std::string());
        if (app::LoadFormTexts(FormTexts, "0401") != -1) {
            Unload();
            return;
        }
        const auto text = [this](int n) -> const std::string& { return FormTexts[static_cast<std::size_t>(n)]; };
        SetCaption(text(1));
        Label1->SetCaption(text(2));
        Label3->SetCaption(text(3));
        Label5->SetCaption(text(4));
        for (std::size_t i = 0; i < 3; ++i) Command1[i]->SetCaption(text(static_cast<int>(i) + 5));
        if (TypeWithoutSync())
            Label8->SetCaption(text(12));
        else
            Label8->SetVisible(false);
        Command1[3]->SetCaption(app::CommonButtonTexts[3]);
        Label2->SetCaption(text(9));
        Label2->SetVisible(false);
        Label7->SetCaption(text(10));
        Label6->SetCaption("0");
        Command1[1]->SetBackColor(kStopColour);

        std::string selection, file;
        if (!app::ReadAutoOpeSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::AutoOpeSection), selection,
                                      file)) {
            Unload();
            return;
        }
        AutoStartChoice = static_cast<std::int16_t>(vb::Val(text::Left(selection, 1)));
        if (AutoStartChoice == 1) {
            SetCaption(Caption() + text(8));
            std::error_code error;
            if (!file.empty() && std::filesystem::is_regular_file(file, error)) {
                app::SelectedFilePath = file;
                Label4->SetCaption(file);
                PrgFileLoad(kProgramFromFile, *this, EditorView());
            } else {
                app::SelectedFilePath.clear();
                Label4->SetCaption("");
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        RunFailed = true;
        loadFailed_ = true;
    }
}

void prgope_frm::Form_Activate() {
    try {
        app::ShellSetMainMenuEnabled(4, 0, menuFlag_);
        SetTestWindowMenuState(0, Name());
        if (loadFailed_) {
            Unload();
            return;
        }
        app::ShellSetMenuState(List1->ListCount() > 0 && !List1->List(0).empty() ? 3 : 2, 0);
        if (ActivationDone) return;
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyPrg();
        }
        std::string name = "4";
        if (app::ReadSpecialSetting(name, MotionItemNumber) == 0) {
            RunFailed = true;
            Unload();
            return;
        }
        ActivationDone = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void prgope_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void prgope_frm::Command1_Click(int index) {
    try {
        switch (index) {
        case 0: {
            if (app::AxisIndex >= 0 && app::AxisIndex < static_cast<int>(comm::AxisAlarmShown.size()))
                comm::AxisAlarmShown[static_cast<std::size_t>(app::AxisIndex)] = 0;
            startListCount_ = List1->ListCount();
            if (ProgramEditorOpen) {
                PrgopeWarn("9765");
                break;
            }
            if (startListCount_ == 0) break;
            Command1[0]->SetEnabled(false);
            Command1[2]->SetEnabled(false);
            StopRequested = false;
            RunStarted = true;
            PrgRun();
            if (!StopRequested && HostOpen() && IsLoaded() && !Unloading) {
                Command1[2]->SetEnabled(true);
                Command1[0]->SetEnabled(true);
                Command1[0]->SetFocus();
            }
            break;
        }
        case 1: StopButton(); break;
        case 2:
            ProgramEdited = true;
            app::SelectedFilePath = Label4->Caption();
            if (forms::Form* editor = forms::ShowForm("prgedit_frm")) editor->Activate();
            return;
        case 3:
            Timer1->SetEnabled(false);
            Unload();
            return;
        default: return;
        }
        // After Start and Stop: an offline program shows its dummy display.
        if (HostOpen() && IsLoaded() && !app::IsOnline) DspDmyPrg();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void prgope_frm::StopButton() {
    RunStarted = false;
    // A Stop (or a repeated Shift) while the motion wait of a Stop runs adds nothing.
    if (startListCount_ <= 0 || stopping_) return;
    const vb::FlagHeld stopping(stopping_);
    const bool stopped = Prgrst();
    StopRequested = true;
    std::int16_t alarm = 0;
    if (stopped && MovWait(alarm) && IsLoaded()) {
        Command1[2]->SetEnabled(true);
        Command1[0]->SetEnabled(true);
    }
}

void prgope_frm::Pump() {
    forms::DoEvents();
    TimeOfDaySource().pause();
}

void prgope_frm::SelectLine(int line) {
    if (line >= 0 && line < List1->ListCount()) List1->SetListIndex(line);
}

void prgope_frm::Failure() {
    RunFailed = true;
    if (StopRequested) return;
    PrgopeWarn("9708");
    StopRequested = true;
    app::IsOnline = false;
    comm::SelectCurrentConnection();
}

void prgope_frm::PrgRun() {
    try {
        if (List1->ListCount() == 0) {
            StopRequested = false;
            return;
        }
        if (!ModeEntered) {
            std::int16_t entered = 0, servoOnAtEntry = 0;
            std::int32_t maxSpeed = 0, maxTimeConstant = 0;
            const std::string group = app::ParamListCell(app::AnalyzerParamTable, 2, 4);
            const std::string number = app::ParamListCell(app::AnalyzerParamTable, 2, 1);
            if (EnterTestMode(Name(), group, number, entered, maxSpeed, maxTimeConstant, TestRunMode::Positioning,
                              servoOnAtEntry, {ProgramCommands[5], ProgramCommands[6]}) == -1) {
                StopRequested = false;
                return;
            }
        }
        if (!HostOpen()) {
            StopRequested = false;
            return;
        }
        ModeEntered = true;
        ProgramRunning = true;
        Command1[1]->SetEnabled(false);
        std::int16_t outcome = 0;
        const std::string& ready = ProgramCommands[7];
        if (!WaitServoReady(EntryCommand(ready), EntryDataNumber(ready), 1, outcome)) {
            if (outcome == 1) StopRequested = true;
            if (IsFormLoaded(Name())) {
                Command1[1]->SetEnabled(true);
                if (outcome == 3) ModeEntered = false;
            }
            if (forms::Form* notice = forms::FindLoadedForm("RDmsg_frm")) notice->Unload();
            if (outcome == 0) Failure();
            return;
        }
        Command1[1]->SetEnabled(true);
        Timer1->SetInterval(50);
        Timer1->SetEnabled(true);
        const auto passes = static_cast<std::int64_t>(std::floor(ProgramRepeatCount));
        std::int64_t pass = 1, round = 0;
        bool firstLineShown = false;
        while (pass <= passes) {
            if (!app::IsOnline) {
                Prgrst();
                Failure();
                return;
            }
            const bool continuous = Label2->Visible();
            Label6->SetCaption(std::to_string(continuous ? passes * round + pass : pass));
            int line = 0;
            if (ProgramHasTimes) {
                SelectLine(0);
                firstLineShown = true;
            }
            for (int k = 0; k < ProgramStepCount; ++k) {
                Pump();
                if (StopRequested || Unloading) return;
                if (!HostOpen()) {
                    Failure();
                    return;
                }
                if (!firstLineShown) {
                    SelectLine(0);
                    firstLineShown = true;
                } else {
                    SelectLine(++line);
                }
                const Step step = Execute(ProgramSteps[static_cast<std::size_t>(k)], line);
                if (step == Step::EndPass) break;
                if (step == Step::Quiet) return;
                if (step == Step::Fail) {
                    Failure();
                    return;
                }
            }
            if (!HostOpen()) {
                Failure();
                return;
            }
            if (pass == passes && Label2->Visible()) {
                ++round;
                pass = 1;
                if (!ProgramHasTimes) firstLineShown = false;
            } else {
                ++pass;
            }
        }
        Prgrst();
        StopRequested = false;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Failure();
    }
}

prgope_frm::Step prgope_frm::Checked(long code, const std::string& detail) {
    if (code == 0) return Step::Next;
    comm::CheckComResult(static_cast<LONG>(code), detail);
    if (code < 0) return Step::Fail;
    StopRequested = true;
    return Step::Quiet;
}

prgope_frm::Step prgope_frm::RawCommand(std::size_t entry, const std::string& data, std::string* reply,
                                        long replySize) {
    std::string answer;
    const std::string& e = ProgramCommands[entry];
    const LONG code = PrgopeCode(comm::device::Generic_CommandData(PrgopeComm(), EntryCommand(e), EntryDataNumber(e),
                                                                   static_cast<LONG>(data.size()), data,
                                                                   static_cast<LONG>(replySize), answer));
    if (reply) *reply = answer;
    return Checked(code);
}

prgope_frm::Step prgope_frm::Execute(const ProgramStep& step, int& line) {
    const double v = step.value;
    const std::string& keyword = step.keyword;
    if (keyword == "TIME") {
        // The "TIMES(" line: the line pointer stays on the program's first statement.
        --line;
        return Step::Next;
    }
    if (keyword == "SPN(") {
        LONG max = 0;
        LONG code = PrgopeCode(comm::device::TestRun_GetMaxSpeed(PrgopeComm(), max));
        if (code != 0) {
            RunFailed = true;
            return Checked(code);
        }
        if (max < static_cast<LONG>(v)) {
            // The run stops with the test mode kept: the next Start goes straight to the ready check.
            PrgopeWarn("0392");
            return Step::Quiet;
        }
        code = PrgopeCode(comm::device::TestRun_SetSpeed(PrgopeComm(), static_cast<LONG>(v)));
        if (code != 0) {
            RunFailed = true;
            return Checked(code, (code | 10) == code ? FormTexts[11] : std::string());
        }
        return Step::Next;
    }
    if (keyword == "STC(") return Checked(PrgopeCode(comm::device::TestRun_SetTC(PrgopeComm(), static_cast<LONG>(v))));
    if (keyword == "MOV(") return MoveStep(v);
    if (keyword == "TIM(") return WaitSeconds(v);
    if (keyword == "SYNC") return WaitSync(v);
    if (keyword == "STOP") return Step::EndPass;
    return Step::Fail;
}

prgope_frm::Step prgope_frm::MoveStep(double v) {
    if (Step s = RawCommand(1, TravelText(v)); s != Step::Next) return s;
    if (Step s =
            Checked(PrgopeCode(comm::device::TestRun_SetDI(PrgopeComm(), SignalBit(1) | SignalBit(2) | SignalBit(3))));
        s != Step::Next)
        return s;
    std::int16_t alarm = 0;
    const std::string input = WaitForInputState(app::InputWaitTime, alarm);
    if (input.empty()) {
        if (alarm == 1) {
            RunFailed = true;
            StopRequested = true;
        }
        return Step::Quiet;
    }
    if (vb::Val(input) != 1) {
        PrgopeWarn("0198");
        Prgrst();
        return Step::Fail;
    }
    if (Step s = RawCommand(2, v < 0 ? "1000" : "0000"); s != Step::Next) return s;
    if (Step s = RawCommand(3, comm::CommandGuardWord()); s != Step::Next) return s;
    float settle = 0.35f;
    params::WaitSeconds(settle);
    std::int16_t flag = 0;
    if (!MovWait(flag)) {
        if (flag == 1 || Unloading) {
            StopRequested = true;
            return Step::Quiet;
        }
        return Step::Fail;
    }
    // The move-complete output.
    for (;;) {
        Pump();
        if (StopRequested || Unloading) return Step::Quiet;
        LONG word = 0;
        if (Step s = Checked(PrgopeCode(comm::device::TestRun_GetDIO(PrgopeComm(), 2, word))); s != Step::Next)
            return s;
        if ((word & kMoveCompleteBit) != 0) return Step::Next;
    }
}

prgope_frm::Step prgope_frm::WaitSeconds(double seconds) {
    TimeOfDayClock& clock = TimeOfDaySource();
    const double start = clock.now();
    double wrap = 0;
    for (;;) {
        // A window closed meanwhile calls the amplifier no more.
        if (Unloading || !IsLoaded()) return Step::Quiet;
        if (Step s = Checked(PrgopeCode(comm::device::TestRun_Refresh(PrgopeComm()))); s != Step::Next) return s;
        const double now = clock.now();
        // The clock passed midnight: the end lies that much earlier on it.
        if (now < start) wrap = kDaySeconds;
        Pump();
        if (Unloading || !IsLoaded()) return Step::Quiet;
        if (now >= start + seconds - wrap) return Step::Next;
    }
}

prgope_frm::Step prgope_frm::WaitSync(double bit) {
    if (bit == 100) return Step::Next;
    for (;;) {
        Pump();
        if (StopRequested || Unloading) return Step::Quiet;
        std::string answer;
        if (Step s = RawCommand(8, "", &answer, 8); s != Step::Next) return s;
        const auto word = static_cast<std::uint32_t>(std::strtoul(text::Trim(answer).c_str(), nullptr, 16));
        if (((word >> (static_cast<int>(bit) & 31)) & 1u) != 0) return Step::Next;
    }
}

bool prgope_frm::MovWait(std::int16_t& alarmFlag) {
    alarmFlag = 0;
    if (!app::IsOnline) return false;
    auto failed = [&](LONG code) {
        comm::CheckComResult(code);
        alarmFlag = code > kAlarmCodeLimit ? 1 : 0;
        return false;
    };
    for (;;) {
        // A window closed meanwhile calls the amplifier no more: the wait ends as a stop.
        if (Unloading || !IsLoaded()) {
            alarmFlag = 1;
            return false;
        }
        std::string answer;
        if (app::AmplifierType == 23) {
            const std::string& e = ProgramCommands[0];
            const LONG code = PrgopeCode(
                comm::device::Generic_CommandData(PrgopeComm(), EntryCommand(e), EntryDataNumber(e), 0, "", 4, answer));
            if (code != 0) return failed(code);
        } else {
            const LONG read = PrgopeCode(comm::device::Monitor_Read(PrgopeComm(), 0, MotionItemNumber, 1));
            if (read < 0) return failed(read);
            const LONG code = PrgopeCode(comm::device::Monitor_GetMonitorData(PrgopeComm(), MotionItemNumber, answer));
            if (code != 0) return failed(code);
        }
        const bool complete = vb::Val(text::Trim(answer)) == 0;
        if (const LONG code = PrgopeCode(comm::device::TestRun_Refresh(PrgopeComm())); code != 0) return failed(code);
        Pump();
        if (complete) break;
    }
    float settle = 0.35f;
    params::WaitSeconds(settle);
    return true;
}

bool prgope_frm::Prgrst() {
    if (!ProgramRunning) return true;
    Timer1->SetInterval(0);
    Timer1->SetEnabled(false);
    if (!app::IsOnline) return false;
    std::array<bool, 6> flags{};
    GetUnitLinkFlags(comm::DeviceLinkUp, true, app::IsOnline, true, flags);
    const int slot = TestWindowLinkSlot();
    if (slot < 0 || !flags[static_cast<std::size_t>(slot)]) return false;
    const std::string& e = ProgramCommands[4];
    if (!SendTestCommandWord("STOP", EntryCommand(e), EntryDataNumber(e))) return false;
    LeaveTestMode();
    ModeEntered = false;
    ProgramRunning = false;
    if (List1->ListCount() > 0) List1->SetListIndex(0);
    return true;
}

void prgope_frm::Timer1_Timer() {
    // A tick does not run inside another (a message box of the tick lets the timer fire again).
    if (ticking_) return;
    const vb::FlagHeld ticking(ticking_);
    try {
        if (app::CommLost) {
            Timer1->SetEnabled(false);
            return;
        }
        if (RunFailed || Unloading) return;
        std::string status;
        std::int16_t closeRequested = 0;
        if (RefreshTestMode(3, status, "", closeRequested) == 0) return;
        if (!HostOpen()) {
            StopRequested = true;
            return;
        }
        Timer1->SetEnabled(false);
        if (closeRequested != 1) PrgopeWarn("9708");
        StopRequested = true;
        StopButton();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void prgope_frm::Form_KeyDown(int& /*keyCode*/, int shift) {
    // Shift alone stops the program, as the Stop button does.
    if (app::IsOnline && shift == forms::vbShiftMask) Command1_Click(1);
}

void prgope_frm::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
    // Asked before anything changes, so a window kept by Cancel runs on as it was.
    if (ProgramEdited && !app::ChildWindowsClosed &&
        app::ShowMessage("0036", "", app::kStyleOkCancelExclamation, 2) != 1)
        cancel = 1;
}

void prgope_frm::Form_Unload(int& /*cancel*/) {
    if (menuFlag_ == -1) app::ShellSetMainMenuEnabled(4, -1, menuFlag_);
    SetTestWindowMenuState(-1, Name());
    StopRequested = true;
    Timer1->SetEnabled(false);
    Timer1->SetInterval(0);
    Unloading = true;
    std::string selection, file;
    if (app::ReadAutoOpeSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::AutoOpeSection), selection,
                                 file)) {
        AutoStartChoice = static_cast<std::int16_t>(vb::Val(text::Left(selection, 1)));
        ProgramFilePath = Label4->Caption();
        if (AutoStartChoice == 1) app::SaveAutoOpeSettings({"1", ProgramFilePath});
    }
    if (forms::Form* editor = forms::FindLoadedForm("prgedit_frm")) editor->Unload();
    app::ShellSetMenuState(0, 0);
    if (RunStarted && app::IsOnline) Prgrst();
    app::EmptyHandler(*this);
}

void prgope_frm::DspDmyPrg() {
    Command1[0]->SetEnabled(false);
    Command1[1]->SetEnabled(false);
}

ProgramFileView& RunnerView() {
    static NoProgramView none;
    if (auto* w = dynamic_cast<prgope_frm*>(forms::FindLoadedForm("prgope_frm"))) return *w;
    return none;
}

ProgramFileView& EditorView() {
    static NoProgramView none;
    if (auto* w = dynamic_cast<prgedit_frm*>(forms::FindLoadedForm("prgedit_frm"))) return *w;
    return none;
}

}  // namespace twr::testrun
