// The program operation window, its editor and the automatic operation setting as a person uses
// them, against the simulated amplifier through the automation server: the editor's OK puts a
// program on the list, Start runs it on the simulated motor (moves, waits, synchronisation,
// passes), Stop, Shift and Close end it. The time of day and the amplifier's clock are stepped
// together by the waits' pauses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "params/param_services.h"
#include "platform/forms/controls.h"
#include "platform/forms/multiline_text_box.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/text/vb_string.h"
#include "support/recording_clipboard.h"
#include "support/window_fixture.h"
#include "testrun/gui/autoope_frm.h"
#include "testrun/gui/prgedit_frm.h"
#include "testrun/gui/prgope_frm.h"
#include "testrun/test_checks.h"
#include "testrun/test_program.h"
#include "testrun/wiring.h"

namespace twr::testrun {
namespace {

// Stands in for the main window. It records the menu states it is given and holds the enabled flag
// of menu code 4, so a test can see that the open program window switches that menu off and that a
// failed opening or a cancelled close leaves it right.
class MenuShell final : public app::MainShell {
public:
    void SetMenuState(std::int16_t code, std::int16_t) override { states.push_back(code); }
    // Codes other than 4 are ignored. The previous flag is written only on a change: with the menu
    // on, a flag of 0 reports -1 and switches it off, and a second flag of 0 returns before
    // touching the caller's value.
    void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous) override {
        if (code != 4) return;
        const bool want = flag != 0;
        if (want == enabled4) return;
        previous = enabled4 ? -1 : 0;
        enabled4 = want;
    }
    // Only the length is compared, to show that a cancelled close sends no new menu state.
    std::vector<std::int16_t> states;
    bool enabled4 = true;
};

// The fixture runs whole programs without real waiting: the product's pauses move a counted clock,
// and each pause gives the test a chance to look at or click the window in the middle of a run.
class ProgramWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        Wire();
        app::SetShell(&shell);
        // The stored selection "0" with no file is the starting point, so a window opened by a
        // test has no saved program to load unless the test writes other settings first.
        ASSERT_TRUE(app::SaveAutoOpeSettings({"0", ""}));
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
        // The waits' pauses step the time of day and the amplifier's clock by 10 ms together.
        TimeOfDaySource().now = [this] { return std::fmod(seconds_, 86400.0); };
        // The hook runs last, so it sees the time already stepped. It is called from inside the
        // running wait, which lets a test press Shift or Close while the click on Start has not
        // yet returned.
        TimeOfDaySource().pause = [this] {
            seconds_ += 0.01;
            control->AdvanceClock(10);
            if (onPause) onPause();
        };
        // This clock returns the running count without the wrap at midnight that the time of day
        // has: at 86401 it gives 86401, the other one 1. Its pause does not call the hook, so a
        // test's count of rounds holds only the time-of-day pauses.
        params::WaitClockSource().now = [this] { return seconds_; };
        params::WaitClockSource().pause = [this] {
            seconds_ += 0.01;
            control->AdvanceClock(10);
        };
        app::InputWaitTime = 2;
    }
    void TearDown() override {
        // The hooks capture a test's local variables by reference, so the hook is dropped before
        // the base class closes down and could cause another pause.
        onPause = nullptr;
        WindowFixture::TearDown();
        // The shell is a member of this fixture, so the program must let go of it before the
        // fixture is destroyed.
        app::SetShell(nullptr);
    }

    // The amplifier of type 20 online by USB with the program's tables of that type.
    void Online(int type = 20) {
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        // Types 23 and 22 open with their own codes, 16 and 15. Each other type, the default 20
        // included, opens with 13.
        ASSERT_EQ(comm::OnlineComm->Open(type == 23 ? 16 : type == 22 ? 15 : 13, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        comm::DeviceLinkUp = true;
        app::ConnectDevice.device = 1;
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = 0;
        // The file names follow from the type: 20 gives CommTbl20.dat and SpSet20.dat. They are
        // set before the signal bits are loaded and before a window is shown.
        app::ModelCommonFile = "CommTbl" + std::to_string(type) + ".dat";
        app::SpecialSettingsFile = "SpSet" + std::to_string(type) + ".dat";
        app::LoadTestSignalBits();
        // The tables are refilled with blank rows so nothing from an earlier test remains, and
        // only the rows needed here get values. The "19" and "0" in them match the arguments of
        // the parameter written below for type 20.
        app::TuningParamTable.assign(25, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
        app::AnalyzerParamTable.assign(3, app::ParamListRow{});
        app::AnalyzerParamTable[2][1] = "19";
        app::AnalyzerParamTable[2][4] = "0";
        if (type == 20) {
            ASSERT_EQ(control->PokeParameter(0, 19, u"0000"), S_OK);
        }
        if (type == 20 || type == 23) {
            // The table holds bit positions, not masks, so each is shifted into place: a position
            // of 3 becomes 8. Both inputs are set in one call, and this needs the positions loaded
            // above.
            ASSERT_EQ(control->SetInputBits((LONG{1} << app::TestSignalBits[2]) | (LONG{1} << app::TestSignalBits[3])),
                      S_OK);
        }
        // The log is cleared after the connection is made, so it starts with what the test itself
        // causes.
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    prgope_frm& Open() {
        auto* w = dynamic_cast<prgope_frm*>(forms::ShowForm("prgope_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::setActiveWindow(w->Widget()->window());
        return *w;
    }
    // The program through the editor's OK.
    void Enter(prgope_frm& w, const std::string& program) {
        // Button 2 of the window opens the editor and button 3 of the editor is its OK. A program
        // with an error keeps the editor loaded, so the last check here fails for it; such
        // programs have to be typed in by the test itself.
        Click(*w.Command1[2]);
        auto* e = dynamic_cast<prgedit_frm*>(forms::FindLoadedForm("prgedit_frm"));
        ASSERT_NE(e, nullptr);
        e->Text1->SetText(program);
        Click(*e->Command1[3]);
        ASSERT_EQ(forms::FindLoadedForm("prgedit_frm"), nullptr);
    }
    void Start(prgope_frm& w) {
        Answer(1);  // the consent "0086" when the mode is entered
        // The click returns only when the run has ended or failed, because the waits are worked
        // through inside it. What has to happen during a run therefore goes into the pause hook,
        // and answers to later messages are queued before this call.
        Click(*w.Command1[0]);
    }
    std::vector<std::string> Calls(const std::string& prefix) {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::vector<std::string> out;
        // A line counts only if the prefix stands at its very start. The empty prefix matches each
        // line, which is how the whole log is counted.
        for (const std::string& line : text::Split(log.Utf8(), "\n"))
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    std::size_t CallCount() { return Calls("").size(); }
    // Reading takes two steps: the first call fetches the monitor data, the second picks item 0
    // out of it as text. Both report success as -1.
    double Feedback() {
        std::string value;
        EXPECT_EQ(comm::device::Monitor_Read(comm::CurrentComm.Get(), 0, 0, 1), -1);
        EXPECT_EQ(comm::device::Monitor_GetMonitorData(comm::CurrentComm.Get(), 0, value), -1);
        return std::stod(value);
    }
    LONG Mode() {
        // Starting from -1 keeps a failed query from passing as mode 0, the value expected once a
        // run has left the test mode.
        LONG mode = -1;
        EXPECT_EQ(control->GetTestMode(0, &mode), S_OK);
        return mode;
    }
    std::string File(const std::string& bytes) {
        const std::filesystem::path path = tempDir / "prog.prg";
        // Binary mode keeps the line ends exactly as given. The temporary stream closes at the end
        // of the statement, so the file is complete when its path is returned. The name is fixed,
        // so a second call in one test replaces the first file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static void Click(forms::Control& c) { QTest::mouseClick(c.Widget(), Qt::LeftButton); }

    // Seconds on the stepped clock. Tests compare against this start: 1000.5 is half a second on,
    // and 1001 a full second.
    double seconds_ = 1000;
    std::function<void()> onPause;
    MenuShell shell;
};

TEST_F(ProgramWindowTest, AProgramRunsOnTheSimulatedMotor) {
    Online();
    prgope_frm& w = Open();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.MotionItemNumber, 18);
    EXPECT_FALSE(shell.enabled4);
    // Seven statements give list rows 0 to 6. The entries are typed in lower case and the list
    // shows them in upper case.
    Enter(w, "times(2)\r\nspn(500)\r\nstc(100)\r\nmov(-1000)\r\ntim(1)\r\nmov(1000)\r\nstop\r\n");
    EXPECT_EQ(w.List1->ListCount(), 7);
    EXPECT_EQ(w.List1->List(3), "MOV(-1000)");
    EXPECT_TRUE(w.Command1[0]->Enabled());
    const double before = Feedback();
    std::set<std::string> passes;
    double lowest = before;
    std::set<int> lines;
    onPause = [&] {
        passes.insert(w.Label6->Caption());
        lines.insert(w.List1->ListIndex());
        // Row 4 is the one-second wait between the two moves, so the position is sampled while the
        // motor rests at the far end of the first move.
        if (w.List1->ListIndex() == 4) lowest = std::min(lowest, Feedback());
    };
    // Cleared after the feedback was read and just before Start, so the first commands found below
    // belong to the first move.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Start(w);
    onPause = nullptr;
    EXPECT_EQ(Shown(), std::vector<std::string>{"0086"});
    EXPECT_EQ(passes, (std::set<std::string>{"1", "2"}));
    // The "TIMES(" line at each pass's start, then each statement's line ("STOP" ends the pass at once).
    EXPECT_EQ(lines, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_NEAR(lowest - before, -1000, 2);  // back 1000 while it waits
    // The second move of +1000 undoes the first in each pass, so after two passes the motor is
    // back where it began.
    EXPECT_NEAR(Feedback() - before, 0, 2);
    // Travel, direction and the guarded start of each move; then STOP and out of the mode.
    const std::vector<std::string> sent = Calls("Generic_CommandData(\"A0\"");
    // Each move sends three commands, so entries 0 to 2 belong to the first move and 3 to 5 to the
    // second.
    ASSERT_GE(sent.size(), 4u);
    // The travel is sent without its sign: -1000 becomes 1000, which is 3E8 in hexadecimal. The
    // sign shows only in the direction command that follows, "1000" for this move and "0000" for
    // the positive one.
    EXPECT_NE(sent[0].find("\"10\", 8, \"000003E8\""), std::string::npos) << sent[0];
    EXPECT_NE(sent[1].find("\"14\", 4, \"1000\""), std::string::npos) << sent[1];
    EXPECT_NE(sent[2].find("\"12\""), std::string::npos) << sent[2];
    EXPECT_NE(sent[2].find("\"****\""), std::string::npos) << "the log masks the guard word";
    EXPECT_NE(sent[4].find("\"14\", 4, \"0000\""), std::string::npos) << sent[4];
    EXPECT_NE(sent.back().find("\"STOP\""), std::string::npos);
    EXPECT_EQ(Mode(), 0);
    EXPECT_FALSE(w.ProgramRunning);
    // After the run the selection returns to the first row, while the pass label keeps the number
    // of the last pass.
    EXPECT_EQ(w.List1->ListIndex(), 0);
    EXPECT_TRUE(w.Command1[0]->Enabled());
    EXPECT_TRUE(w.Command1[2]->Enabled());
    EXPECT_EQ(w.Label6->Caption(), "2");
}

// Each line as the run goes, the pass counter, and STOP ending only its pass.
TEST_F(ProgramWindowTest, StopEndsThePassAndTheContinuousRunCountsOn) {
    Online();
    prgope_frm& w = Open();
    // STOP stands before a wait of 50 seconds. Row 3 would be selected if a pass went beyond STOP.
    Enter(w, "TIMES(3)\r\nTIM(1)\r\nSTOP\r\nTIM(50)\r\n");
    std::vector<std::string> counted;
    bool lastLineRan = false;
    onPause = [&] {
        // A caption is added only when it differs from the last one, so the list holds the order
        // of the passes and not one entry for each pause.
        if (counted.empty() || counted.back() != w.Label6->Caption()) counted.push_back(w.Label6->Caption());
        lastLineRan = lastLineRan || w.List1->ListIndex() == 3;
    };
    const double start = seconds_;
    Start(w);
    EXPECT_EQ(counted, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(lastLineRan);
    // Three passes of one second fit well below 10, whereas a single TIM(50) would exceed it.
    EXPECT_LT(seconds_ - start, 10);
    EXPECT_EQ(Mode(), 0);

    // Continuous run (the editor's check box): the passes go on until Shift, here after pass 5.
    Click(*w.Command1[2]);
    auto* e = dynamic_cast<prgedit_frm*>(forms::FindLoadedForm("prgedit_frm"));
    ASSERT_NE(e, nullptr);
    // Label2 appears as soon as the box is clicked, before the editor's OK.
    Click(*e->Check1);
    EXPECT_TRUE(w.Label2->Visible());
    Click(*e->Command1[3]);
    counted.clear();
    int shifts = 0;
    onPause = [&] {
        if (counted.empty() || counted.back() != w.Label6->Caption()) counted.push_back(w.Label6->Caption());
        // Shift held: the key repeats while the stop waits for the motion.
        if (w.Label6->Caption() == "5" && shifts < 5) {
            // Counted before the key is sent: handling the key can pause again and enter this hook
            // once more, and the count is what ends that nesting after five.
            ++shifts;
            QTest::keyClick(w.Widget(), Qt::Key_Shift, Qt::ShiftModifier);
        }
    };
    Start(w);
    onPause = nullptr;
    // The program still says TIMES(3), so reaching pass 5 shows that the continuous run does not
    // stop at that number. No pass 6 begins after Shift.
    EXPECT_EQ(counted, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(w.StopRequested);
    EXPECT_EQ(Mode(), 0);
    EXPECT_TRUE(w.Command1[0]->Enabled());
}

TEST_F(ProgramWindowTest, SyncWaitsForItsBitAndOneHundredReadsNothing) {
    Online();
    prgope_frm& w = Open();
    // With 100 the run ends without a single read of the inputs, although nothing has set one.
    Enter(w, "SYNC(100)\r\n");
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Start(w);
    EXPECT_TRUE(Calls("Generic_CommandData(\"0C\", \"31\"").empty());
    Enter(w, "SYNC(31)\r\n");
    int rounds = 0;
    onPause = [&] {
        if (++rounds == 30) {
            // Bit 31 alone is set, 1 shifted left by 31 places, and only at the thirtieth pause.
            // Until then the statement has to go on waiting.
            ASSERT_EQ(control->SetSyncInputs(0, static_cast<LONG>(0x80000000u)), S_OK);
        }
    };
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Start(w);
    onPause = nullptr;
    EXPECT_GE(rounds, 30);
    const std::size_t reads = Calls("Generic_CommandData(\"0C\", \"31\"").size();
    // The wait reads the inputs about once for each pause, so 30 pauses give about 30 reads. The
    // margin of two allows for reads at the beginning and the end.
    EXPECT_GE(reads, 28u);
    EXPECT_LE(reads, 32u);
    EXPECT_EQ(Mode(), 0);
    // The consent appears twice because the first run left the mode at its end, so the second
    // Start had to enter it again.
    EXPECT_TRUE(Shown() == std::vector<std::string>({"0086", "0086"}));
}

TEST_F(ProgramWindowTest, ATimedWaitAcrossMidnightLastsItsSeconds) {
    Online();
    prgope_frm& w = Open();
    Enter(w, "TIM(5)\r\n");
    // Two seconds before midnight. A wait of 5 ends near 86403, where the time of day reads 3, so
    // subtracting the starting time from it would give a negative number.
    seconds_ = 86400 - 2;
    double began = 0;
    onPause = [&] {
        // The beginning is taken at the first pause, which has already added 0.01 seconds; the
        // tolerance of 0.1 covers that.
        if (began == 0) began = seconds_;
    };
    Start(w);
    EXPECT_NEAR(seconds_ - began, 5, 0.1);
}

TEST_F(ProgramWindowTest, ASpeedAboveTheMaximumKeepsTheMode) {
    Online();
    prgope_frm& w = Open();
    // The editor accepts 4501, so this limit is applied only when the program is started.
    Enter(w, "SPN(4501)\r\n");
    // One answer is for the message about the speed; Start queues the other for the consent.
    Answer(1);
    Start(w);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0086", "0392"}));
    // The mode stays on with its timer running, unlike after a finished run, which returns to 0.
    EXPECT_EQ(Mode(), 2);
    EXPECT_TRUE(w.ModeEntered);
    EXPECT_TRUE(w.Timer1->Enabled());
    EXPECT_TRUE(w.Command1[0]->Enabled());
    // Forgets the messages shown so far, so the list below holds just those of the second click.
    ui.Clear();
    // The next Start goes straight to the ready check: no consent asked again.
    Answer(1);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0392"});
}

// A speed the amplifier refuses with its limit code (bits 1 and 3 set) names the cause; the run fails.
TEST_F(ProgramWindowTest, ARefusedSpeedNamesTheCause) {
    Online();
    prgope_frm& w = Open();
    Enter(w, "SPN(100)\r\n");
    // The low byte of the code is 0A, binary 1010, which gives the two bits named above.
    ASSERT_EQ(control->RefuseCommand(u"TestRun_SetSpeed", static_cast<LONG>(0x8008010Au)), S_OK);
    for (int i = 0; i < 3; ++i) Answer(1);
    Start(w);
    const auto& requests = ui.Requests();
    // The requests are searched for the window's own text instead of a message number, because the
    // cause is part of a longer message.
    const bool named = std::any_of(requests.begin(), requests.end(), [&](const forms::UiRequest& r) {
        return r.text.find(w.FormTexts[11]) != std::string::npos;
    });
    EXPECT_TRUE(named);
    EXPECT_EQ(Shown().back(), "9708");
    EXPECT_TRUE(w.RunFailed);
    EXPECT_FALSE(app::IsOnline);
}

TEST_F(ProgramWindowTest, AReadyOutputHeldOffFailsTheRunAndGoesOffline) {
    Online();
    prgope_frm& w = Open();
    Enter(w, "SPN(100)\r\nSTC(100)\r\nMOV(100)\r\n");
    // The speed and the acceleration can be sent, but the ready output never comes, so the run
    // ends with "0198" and then "9708".
    ASSERT_EQ(control->HoldReadyStatus(1), S_OK);
    Answer(1);
    Answer(1);
    Start(w);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0086", "0198", "9708"}));
    EXPECT_FALSE(app::IsOnline);
    EXPECT_TRUE(w.RunFailed);
    EXPECT_EQ(Mode(), 0);  // Prgrst left the mode
    // Going offline turns off both Start and the button beside it, so no new run can be started
    // from here.
    EXPECT_FALSE(w.Command1[0]->Enabled());
    EXPECT_FALSE(w.Command1[1]->Enabled());
}

TEST_F(ProgramWindowTest, StartWithAnEmptyListOrTheEditorOpen) {
    Online();
    prgope_frm& w = Open();
    // Opening the window may have made calls of its own. They are cleared so that a count of 0
    // shows that the click did nothing.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[0]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(CallCount(), 0u);
    Enter(w, "STOP\r\n");
    // The editor is left open on purpose. Start then answers with "9765" before the mode is
    // entered.
    Click(*w.Command1[2]);
    Answer(1);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9765"});
    EXPECT_EQ(Mode(), 0);
}

// Closing: an edited program asks "0036" first; Cancel leaves the run and its keep-alive going.
TEST_F(ProgramWindowTest, CancelAtTheUnsavedQuestionKeepsTheRunGoing) {
    Online();
    prgope_frm& w = Open();
    Enter(w, "TIM(2)\r\n");
    // Putting a program in through the editor marks it as edited, and this mark is what makes the
    // close ask.
    ASSERT_TRUE(ProgramEdited);
    bool asked = false;
    std::size_t statesAtClose = 0;
    onPause = [&] {
        // The close is tried once, half a second into the run. The flag is set before the click
        // because the hook can be entered again while the click is handled.
        if (asked || seconds_ < 1000.5) return;
        asked = true;
        // The answer is queued first, since the question appears inside the click below. Button 2
        // is Cancel.
        Answer(2);
        statesAtClose = shell.states.size();
        Click(*w.Command1[3]);
    };
    Start(w);
    onPause = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0086", "0036"}));
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_FALSE(w.Unloading);
    EXPECT_EQ(shell.states.size(), statesAtClose);
    EXPECT_FALSE(shell.enabled4);
    // The run went on to its end.
    EXPECT_EQ(Mode(), 0);
    EXPECT_FALSE(w.ProgramRunning);
}

// Closing inside a wait: the wait ends, and no call reaches the amplifier after the window went.
class CloseInsideAWait : public ProgramWindowTest {
protected:
    // Starts the program, closes the window at the hundredth pause and compares the calls before
    // and after. Each program passed in must wait for longer than one second.
    void Run(const std::string& program) {
        Online();
        prgope_frm& w = Open();
        Enter(w, program);
        // Without the mark of an edited program the close asks nothing, so no answer is queued for
        // it.
        ProgramEdited = false;
        std::size_t callsAfterClose = 0;
        int rounds = 0;
        onPause = [&] {
            // Pause 100 is one second into the wait at 10 ms each. The exact comparison makes the
            // click happen once only.
            if (++rounds != 100) return;
            Click(*w.Command1[3]);
            // Taken after the click, so the calls the close itself makes to stop the program are
            // included and only later ones would show.
            callsAfterClose = CallCount();
        };
        Start(w);
        onPause = nullptr;
        // Still 100 at the end: the wait made no further pause after the window had closed.
        EXPECT_EQ(rounds, 100);
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_EQ(CallCount(), callsAfterClose);
        EXPECT_EQ(Mode(), 0);  // the close stopped the program
    }
};

TEST_F(CloseInsideAWait, ATimedWait) { Run("TIM(5)\r\n"); }
// At this speed the travel is far too long to finish within one second, so the close falls inside
// the motion wait.
TEST_F(CloseInsideAWait, AMotionWait) { Run("SPN(10)\r\nSTC(1000)\r\nMOV(50000000)\r\n"); }

TEST_F(ProgramWindowTest, TheModeDroppedDuringARunStopsItFromThePoll) {
    Online();
    prgope_frm& w = Open();
    Enter(w, "TIM(3)\r\n");
    bool dropped = false;
    onPause = [&] {
        // Acts once, one second into the wait of three, when the program is surely running.
        if (dropped || seconds_ < 1001) return;
        dropped = true;
        ASSERT_EQ(control->DropTestMode(-1), S_OK);
        // Queued before the timer is fired, because the messages appear inside that call.
        for (int i = 0; i < 4; ++i) Answer(1);
        // The poll is started by hand: the stepped clock does not make a real timer run out.
        w.Timer1->Fire();
    };
    Start(w);
    onPause = nullptr;
    ASSERT_TRUE(dropped);
    // Entry 0 is the consent from Start, so the message about the lost mode is the second one.
    EXPECT_EQ(Shown().at(1), "9739");
    EXPECT_TRUE(w.StopRequested);
    EXPECT_FALSE(w.Timer1->Enabled());
    EXPECT_TRUE(w.IsLoaded());
}

TEST_F(ProgramWindowTest, AutomaticOperationLoadsTheSavedFile) {
    Online();
    const std::string path = File("spn(5)\r\nstop\r\n");
    // The selection is stored as "1x" and still counts as automatic operation. Closing the window
    // writes it back as plain "1".
    ASSERT_TRUE(app::SaveAutoOpeSettings({"1x", path}));
    prgope_frm& w = Open();
    EXPECT_EQ(w.Label4->Caption(), path);
    EXPECT_EQ(w.List1->ListCount(), 2);
    EXPECT_NE(w.Caption().find("automatic operation"), std::string::npos);
    // Closing saves the program file for the next start.
    Click(*w.Command1[3]);
    std::string selection, file;
    ASSERT_TRUE(app::ReadAutoOpeSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::AutoOpeSection),
                                         selection, file));
    EXPECT_EQ(selection, "1");
    EXPECT_EQ(file, path);

    // The named file does not exist. The window then opens empty and without a message, and the
    // selected path is cleared.
    ASSERT_TRUE(app::SaveAutoOpeSettings({"1", (tempDir / "gone.prg").string()}));
    prgope_frm& again = Open();
    EXPECT_EQ(again.Label4->Caption(), "");
    EXPECT_EQ(again.List1->ListCount(), 0);
    EXPECT_EQ(app::SelectedFilePath, "");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ProgramWindowTest, ACommandTableWithoutTheProgramBlockClosesTheWindow) {
    Online();
    std::ifstream in(dataDir / app::ModelCommonFile, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string kept;
    // The table is read as records of 21 bytes, at offsets 0, 21, 42 and so on. Records beginning
    // with "04" are left out and the rest are copied unchanged; a shorter remainder at the end is
    // not copied.
    for (std::size_t at = 0; at + 21 <= bytes.size(); at += 21)
        if (bytes.compare(at, 2, "04") != 0) kept += bytes.substr(at, 21);
    std::ofstream(dataDir / "NoProgram.dat", std::ios::binary) << kept;
    // Switched only now, because connecting sets the name of the complete table, and before the
    // window is shown, so that the window uses the reduced one.
    app::ModelCommonFile = "NoProgram.dat";
    Answer(1);
    forms::ShowForm("prgope_frm");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(forms::FindLoadedForm("prgope_frm"), nullptr);
    // The menu entry is on although the opening failed, so the failed window does not leave it
    // switched off.
    EXPECT_TRUE(shell.enabled4);
}

TEST_F(ProgramWindowTest, TheFileMenuOpensSavesAndPrintsTheProgram) {
    Online();
    prgope_frm& w = Open();
    // The file menu reaches a window through the operations registered for its kind. They take the
    // path from SelectedFilePath, so it is set before each call.
    const app::WindowFileOperations* ops = app::FindWindowFileOperations(kProgramOperationWindowKind);
    ASSERT_NE(ops, nullptr);
    app::SelectedFilePath = File("tim(1)\r\nstop\r\n");
    EXPECT_EQ(ops->open(), 3);
    EXPECT_EQ(w.Label4->Caption(), app::SelectedFilePath);
    EXPECT_EQ(w.List1->List(0), "TIM(1)");
    EXPECT_TRUE(w.Command1[0]->Enabled());
    app::SelectedFilePath = (tempDir / "saved.prg").string();
    ProgramEdited = true;
    ops->save();
    EXPECT_EQ(w.Label4->Caption(), app::SelectedFilePath);
    std::ifstream in(app::SelectedFilePath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The saved text is the list in its upper-case form, with a line end after each statement, the
    // last included.
    EXPECT_EQ(bytes.str(), "TIM(1)\r\nSTOP\r\n");
    EXPECT_FALSE(ProgramEdited);
}

TEST_F(ProgramWindowTest, TheEditorTakesGivesUpAndCopies) {
    Online();
    prgope_frm& w = Open();
    test::RecordingClipboard clipboard;
    // The last statement has no line end here. When the editor is opened again, it shows the
    // program from the list, in upper case and with a line end after each statement.
    Enter(w, "spn(5)\r\nstc(10)\r\nmov(100)");
    EXPECT_EQ(w.List1->List(2), "MOV(100)");
    Click(*w.Command1[2]);
    auto* e = dynamic_cast<prgedit_frm*>(forms::FindLoadedForm("prgedit_frm"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Text1->Text(), "SPN(5)\r\nSTC(10)\r\nMOV(100)\r\n");
    EXPECT_TRUE(ProgramEditorOpen);
    // Copy, Cut and Paste through the clipboard.
    e->Text1->SetSelStart(0);
    // Six characters are exactly "SPN(5)". The line end is not selected, so it remains as the
    // first two characters after Cut.
    e->Text1->SetSelLength(6);
    Click(*e->Command1[0]);
    EXPECT_EQ(clipboard.text, "SPN(5)");
    Click(*e->Command1[2]);
    EXPECT_EQ(e->Text1->Text().substr(0, 2), "\r\n");
    e->Text1->SetSelStart(0);
    e->Text1->SetSelLength(0);
    clipboard.text = "TIM(1)";
    Click(*e->Command1[1]);
    EXPECT_EQ(e->Text1->Text().substr(0, 6), "TIM(1)");
    EXPECT_GE(clipboard.clears, 2);
    // A failed OK keeps the editor and its text; Cancel brings the opening program back.
    e->Text1->SetText("SPN(5)\r\nBAD\r\n");
    Answer(1);
    Click(*e->Command1[3]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0015"});
    ASSERT_TRUE(e->IsLoaded());
    // The statement before the faulty line has reached the list, so it now holds one row. Start is
    // off, which keeps this partial program from being run.
    EXPECT_EQ(w.List1->ListCount(), 1);
    EXPECT_FALSE(w.Command1[0]->Enabled());
    Click(*e->Command1[4]);
    EXPECT_FALSE(e->IsLoaded());
    EXPECT_FALSE(ProgramEditorOpen);
    EXPECT_FALSE(ProgramEdited);
    EXPECT_EQ(w.List1->ListCount(), 3);
    EXPECT_EQ(ProgramStepCount, 3);
    // The stored keyword includes its opening bracket.
    EXPECT_EQ(ProgramSteps[2].keyword, "MOV(");
    // OK on an empty text: "0023", closed, the list empty.
    ui.Clear();
    Click(*w.Command1[2]);
    e = dynamic_cast<prgedit_frm*>(forms::FindLoadedForm("prgedit_frm"));
    ASSERT_NE(e, nullptr);
    e->Text1->SetText("");
    Answer(1);
    Click(*e->Command1[3]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0023"});
    EXPECT_FALSE(e->IsLoaded());
    EXPECT_EQ(w.List1->ListCount(), 0);
    EXPECT_FALSE(ProgramEdited);
}

TEST_F(ProgramWindowTest, TheAutomaticOperationSetting) {
    Online();
    // A path left from elsewhere, set so that its clearing can be seen.
    app::SelectedFilePath = "x.prg";
    auto* a = dynamic_cast<autoope_frm*>(forms::ShowForm("autoope_frm"));
    ASSERT_NE(a, nullptr);
    // The second option is preselected because the stored selection is "0".
    EXPECT_TRUE(a->Option1[1]->Value());
    Click(*a->Command2[1]);
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_EQ(app::SelectedFilePath, "");
    std::string selection, file;
    ASSERT_TRUE(app::ReadAutoOpeSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::AutoOpeSection),
                                         selection, file));
    EXPECT_EQ(selection, "0");
    ASSERT_TRUE(app::SaveAutoOpeSettings({"0", "old.prg"}));
    a = dynamic_cast<autoope_frm*>(forms::ShowForm("autoope_frm"));
    // On the button's mark, where a person clicks it.
    QTest::mouseClick(a->Option1[0]->Widget(), Qt::LeftButton, {}, QPoint(6, a->Option1[0]->Widget()->height() / 2));
    EXPECT_EQ(a->AutoStartChoice, 1);
    Click(*a->Command2[0]);
    EXPECT_FALSE(a->IsLoaded());
    ASSERT_TRUE(app::ReadAutoOpeSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::AutoOpeSection),
                                         selection, file));
    EXPECT_EQ(selection, "1");
    // The earlier "old.prg" is replaced by an empty name, because no program file was selected
    // when OK was clicked.
    EXPECT_EQ(file, "");
    // OK with automatic operation chosen also opens the program window, which switches menu code 4
    // off.
    ASSERT_NE(forms::FindLoadedForm("prgope_frm"), nullptr);
    EXPECT_TRUE(shell.enabled4 == false);
}

// The start-up's automatic opening: the hook shows the runner with the saved file loaded.
TEST_F(ProgramWindowTest, TheStartUpHookOpensTheRunnerWithItsFile) {
    Online();
    const std::string path = File("STOP\r\n");
    ASSERT_TRUE(app::SaveAutoOpeSettings({"1x", path}));
    // The wiring done in the set-up must have filled this hook, since the start-up code reaches
    // the window only through it here.
    ASSERT_TRUE(app::Hooks().showProgramOperationWindow);
    app::Hooks().showProgramOperationWindow();
    auto* w = dynamic_cast<prgope_frm*>(forms::FindLoadedForm("prgope_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->List1->List(0), "STOP");
}

}  // namespace
}  // namespace twr::testrun
