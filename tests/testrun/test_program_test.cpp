// The test program language on small files and editor texts: the statement table with its
// ranges, the order rules, the limits of the step table, what a failed read keeps, the writer
// (a failure keeps the old file) and the printout, through a recording view of the two windows.
#include "testrun/test_program.h"

#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shell.h"
#include "app/startup.h"
#include "platform/forms/line_printer.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/vb_string.h"
#include "support/recording_printer.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::testrun {
namespace {

// The runner's list, Start and labels and the editor's text as the routines see them.
class RecordingView final : public ProgramFileView {
public:
    void ClearProgramList() override { lines.clear(); }
    void AddProgramLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> ProgramLines() const override { return lines; }
    void SetStartEnabled(bool enabled) override { start = enabled ? 1 : 0; }
    std::string ProgramHead() const override { return "Program file:"; }
    std::string ProgramFileLabel() const override { return label; }
    std::string EditorText() const override { return text; }
    void SetEditorText(const std::string& t) override { text = t; }
    std::vector<std::string> lines;
    int start = -1;  // -1: never set
    std::string label, text;
};

// Keeps the code of each switch and drops its second argument. The list is not cleared within a
// test, so an empty list at the end shows that no read so far reached the menu switch.
class MenuStates final : public app::MainShell {
public:
    void SetMenuState(std::int16_t code, std::int16_t) override { states.push_back(code); }
    std::vector<std::int16_t> states;
};

// Two views of the same kind stand in for the two windows: `runner` takes the list and the Start
// state, `editor` supplies the text. The steps, flags and selected path are globals that the
// routines under test share, so the tests check them there and not on a returned object.
class TestProgramTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        // Type 20 is the base for all tests here because it accepts SYNC; the statement table
        // changes the type case by case.
        app::AmplifierType = 20;
        app::IsOnline = true;
        app::SetShell(&shell);
        Answers();
    }
    void TearDown() override {
        // The shell is a member of the fixture, so the global pointer is cleared before the member
        // goes away.
        app::SetShell(nullptr);
        TwrFixture::TearDown();
    }
    // Writes in binary so that the CR LF pairs reach the disk exactly as given. It also selects
    // the file: loading from a file and saving both work on `SelectedFilePath`.
    std::string File(const std::string& bytes) {
        const std::filesystem::path path = tempDir / "test.prg";
        std::ofstream(path, std::ios::binary) << bytes;
        app::SelectedFilePath = path.string();
        return app::SelectedFilePath;
    }
    // Reads whatever `SelectedFilePath` names at the time of the call, so a test that moved the
    // path has to put it back first.
    std::string Bytes() const {
        std::ifstream in(app::SelectedFilePath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // OK for the message boxes the next reads show.
    void Answers() {
        // Eight answers are more than any read here needs. The tests call this again after each
        // `ui.Clear()`.
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
    }
    // Returns 0 for an accepted program and 1 when a message was shown. The load may change
    // `editor.text`, so a test can look there afterwards for what became of the text.
    std::int16_t FromEditor(const std::string& text) {
        editor.text = text;
        return PrgFileLoad(kProgramFromEditor, runner, editor);
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // The detail of the last message box.
    std::string LastText() const { return ui.Requests().empty() ? "" : ui.Requests().back().text; }

    RecordingView runner, editor;
    MenuStates shell;
    forms::ScriptedUi ui;
    // Holds a reference to `ui` and so is declared after it; members are destroyed in reverse
    // order, which ends the scope while `ui` still exists.
    forms::ScopedUi scoped{ui};
};

TEST_F(TestProgramTest, AProgramFileFillsTheStepsAndTheList) {
    // Eight lines with one of them blank give seven steps. The blank line takes no place in the
    // list or in the step table.
    File("times(3)\r\nspn(500)\r\n\r\nSTC(100)\r\nmov(-4000)\r\ntim(1)\r\nsync(100)\r\nstopxyz\r\n");
    EXPECT_EQ(PrgFileLoad(kProgramFromFile, runner, editor), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(runner.lines, (std::vector<std::string>{"TIMES(3)", "SPN(500)", "STC(100)", "MOV(-4000)", "TIM(1)",
                                                      "SYNC(100)", "STOPXYZ"}));
    ASSERT_EQ(ProgramStepCount, 7);
    // The keyword is the first four characters of the upper-case line, so a short name keeps its
    // bracket: "SPN(500)" gives "SPN(" and 500, "TIMES(3)" gives "TIME" and 3. "STOPXYZ" gives
    // "STOP" with the value 0.
    const std::pair<const char*, double> steps[] = {{"TIME", 3}, {"SPN(", 500}, {"STC(", 100}, {"MOV(", -4000},
                                                    {"TIM(", 1}, {"SYNC", 100}, {"STOP", 0}};
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        EXPECT_EQ(ProgramSteps[k].keyword, steps[k].first) << k;
        EXPECT_EQ(ProgramSteps[k].value, steps[k].second) << k;
    }
    EXPECT_EQ(ProgramSteps[7].keyword, "");
    EXPECT_EQ(ProgramRepeatCount, 3);
    EXPECT_TRUE(ProgramHasTimes);
    EXPECT_FALSE(ProgramEmpty);
    EXPECT_EQ(runner.start, 1);
    EXPECT_EQ(shell.states, std::vector<std::int16_t>{3});
}

// One line after "SPN(5)" and "STC(10)" (or as the first line where "TIMES(" is tested), read
// from the editor: accepted or "0015" with the line in upper case.
TEST_F(TestProgramTest, TheStatementTableWithItsRanges) {
    // `first` puts the line alone at the start of the program, which TIMES needs; otherwise it is
    // the third line.
    struct Case {
        const char* line;
        bool accepted;
        int type = 20;
        bool first = false;
    };
    // The pairs sit on both sides of each limit. MOV takes eight digits with an optional minus, so
    // 99999999 passes and 999999999 does not. SYNC passes with 0, 31 and 100 but fails with 32 and
    // 99, and types 21, 22 and 24 refuse it altogether. "TIME(5)" fails although a TIMES step is
    // stored under "TIME", and " MOV(100)" fails because leading blanks are not trimmed.
    const Case cases[] = {
        {"mov(100)", true},
        {" MOV(100)", false},
        {"TIME(5)", false, 20, true},
        {"TIMES(0)", false, 20, true},
        {"TIMES(10000)", false, 20, true},
        {"TIMES(9999)", true, 20, true},
        {"TIMES()", false, 20, true},
        {"TIMES(2)", false},
        {"SPN(-1)", false},
        {"SPN(1.5)", false},
        {"SPN( 5)", false},
        {"SPN(0)", true},
        {"SPN(50000)", true},
        {"SPN(50001)", false},
        {"SPN", false},
        {"STC(50000)", true},
        {"STC(x)", false},
        {"MOV(-99999999)", true},
        {"MOV(99999999)", true},
        {"MOV(+100)", false},
        {"MOV(--1)", false},
        {"MOV(999999999)", false},
        {"MOV(-)", false},
        {"MOV(1.0)", false},
        {"TIM(1)", true},
        {"TIM(50)", true},
        {"TIM(0)", false},
        {"TIM(51)", false},
        {"SYNC(100)", true},
        {"SYNC(0)", true},
        {"SYNC(31)", true},
        {"SYNC(99)", false},
        {"SYNC(32)", false},
        {"SYNC", false},
        {"SYNC(5)", false, 21},
        {"SYNC(100)", false, 22},
        {"SYNC(0)", false, 24},
        {"SYNC(0)", true, 23},
        {"STOP", true},
        {"STOPxyz", true},
        {"JUMP(3)", false},
        {"SPN)5(", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ui.Clear();
        Answers();
        app::AmplifierType = static_cast<std::int16_t>(c.type);
        // Speed and time constant come first so that an accepted MOV does not raise the order
        // warning "0371".
        const std::string text = c.first ? std::string(c.line) + "\r\n" : "SPN(5)\r\nSTC(10)\r\n" + std::string(c.line);
        EXPECT_EQ(FromEditor(text), c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(runner.lines.back(), text::UCase(c.line));
        } else {
            EXPECT_EQ(Shown(), std::vector<std::string>{"0015"});
            EXPECT_NE(LastText().find(text::UCase(c.line)), std::string::npos);
            // The refused line is not listed; only the two lines before it remain, or none where
            // it was the first.
            EXPECT_EQ(runner.lines.size(), c.first ? 0u : 2u);
        }
    }
}

TEST_F(TestProgramTest, AMoveBeforeSpeedAndTimeConstantWarnsOnceAndReadingGoesOn) {
    // MOV(100) has neither statement before it and MOV(200) has only the speed, so both warn;
    // MOV(300) has both. The result is 1 and Start stays off, yet the menu is switched, because
    // reading went on to the end of the text.
    EXPECT_EQ(FromEditor("MOV(100)\r\nSPN(5)\r\nMOV(200)\r\nSTC(10)\r\nMOV(300)\r\n"), 1);
    // Once for each move without both before it; every line is kept.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0371", "0371"}));
    EXPECT_EQ(runner.lines.size(), 5u);
    EXPECT_EQ(ProgramStepCount, 5);
    EXPECT_EQ(runner.start, 0);
    EXPECT_EQ(shell.states, std::vector<std::int16_t>{3});
}

TEST_F(TestProgramTest, ThreeHundredStatementsAndNoMore) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "TIM(1)\r\n";
    EXPECT_EQ(FromEditor(text), 0);
    EXPECT_EQ(ProgramStepCount, 300);
    // Even a blank line after the 300th statement is refused, although blank lines are skipped
    // elsewhere: the limit applies before the line is looked at.
    for (const char* extra : {"STOP\r\n", "\r\n"}) {
        SCOPED_TRACE(extra);
        ui.Clear();
        Answers();
        EXPECT_EQ(FromEditor(text + extra), 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0035"});
        EXPECT_EQ(ProgramStepCount, 300);
        // Index 300 is the entry after the last step. It must exist and stay empty, also when a
        // 301st statement was offered.
        EXPECT_EQ(ProgramSteps[300].keyword, "");
    }
}

TEST_F(TestProgramTest, EmptyProgramsAndTheRepeatCount) {
    for (const char* text : {"", "\r\n\r\n\r\n"}) {
        ui.Clear();
        Answers();
        // A line left over from an earlier program shows that the list is cleared even when
        // nothing replaces it.
        runner.lines = {"OLD"};
        EXPECT_EQ(FromEditor(text), 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0023"});
        EXPECT_TRUE(ProgramEmpty);
        EXPECT_TRUE(runner.lines.empty());
    }
    File("");
    EXPECT_EQ(PrgFileLoad(kProgramFromFile, runner, editor), 1);
    EXPECT_TRUE(ProgramEmpty);
    // Covers all three empty reads above, from the editor and from the file: none of them switched
    // the menu.
    EXPECT_TRUE(shell.states.empty());

    EXPECT_EQ(FromEditor("TIMES(5)\r\n"), 0);
    EXPECT_EQ(ProgramStepCount, 1);
    EXPECT_EQ(ProgramRepeatCount, 5);
    EXPECT_EQ(FromEditor("STOP"), 0);
    // Without TIMES the count goes back to 1; the 5 of the read before must not carry over.
    EXPECT_EQ(ProgramRepeatCount, 1);
    EXPECT_FALSE(ProgramHasTimes);
}

TEST_F(TestProgramTest, AnEditorTextWithoutALineEndGetsCrLf) {
    EXPECT_EQ(FromEditor("spn(1)\r\nstc(2)"), 0);
    // The line end is added to the editor's own text, which keeps its lower case; only the list is
    // in upper case.
    EXPECT_EQ(editor.text, "spn(1)\r\nstc(2)\r\n");
    EXPECT_EQ(runner.lines, (std::vector<std::string>{"SPN(1)", "STC(2)"}));
    // A text ending with a bare line feed is left alone, and lines end only at CR: no statement.
    EXPECT_EQ(FromEditor("STOP\n"), 1);
    EXPECT_EQ(editor.text, "STOP\n");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0023"});
}

TEST_F(TestProgramTest, ABadLineKeepsWhatWasAcceptedBeforeIt) {
    std::string text = "SPN(5)\r\nSTC(10)\r\n";
    // SPN, STC and the 47 moves from MOV(3) to MOV(49) make 49 statements. The step at index k
    // holds MOV(k + 1), so index 48 holds 49. The STOP after the bad line is never read.
    for (int i = 3; i < 50; ++i) text += "MOV(" + std::to_string(i) + ")\r\n";
    File(text + "MOV(x)\r\nSTOP\r\n");
    EXPECT_EQ(PrgFileLoad(kProgramFromFile, runner, editor), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0015"});
    EXPECT_EQ(ProgramStepCount, 49);
    EXPECT_EQ(runner.lines.size(), 49u);
    EXPECT_EQ(ProgramSteps[48].value, 49);
    EXPECT_EQ(runner.start, 0);
    EXPECT_TRUE(shell.states.empty());  // the menu state stays after an early stop
}

TEST_F(TestProgramTest, AMissingOrOversizedFileIsARunTimeError) {
    app::SelectedFilePath = (tempDir / "none.prg").string();
    EXPECT_EQ(PrgFileLoad(kProgramFromFile, runner, editor), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(runner.start, 0);
    ui.Clear();
    Answers();
    // One byte over the limit. A line of X would be refused with "0015" if it were parsed, so
    // "0039" shows that the size is checked first.
    File(std::string(kTestProgramFileLargestBytes + 1, 'X'));
    EXPECT_EQ(PrgFileLoad(kProgramFromFile, runner, editor), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(TestProgramTest, SaveWritesTheListAndReadsBack) {
    File("old bytes");
    EXPECT_EQ(FromEditor("times(2)\r\n\r\nspn(500)\r\nstc(100)\r\nmov(4000)\r\n"), 0);
    ProgramEdited = true;
    EXPECT_TRUE(PrgFileSave(runner));
    // The list is saved, not the editor's text: upper case, without the blank line, and with CR LF
    // after every line. Nothing of the old content remains.
    EXPECT_EQ(Bytes(), "TIMES(2)\r\nSPN(500)\r\nSTC(100)\r\nMOV(4000)\r\n");
    EXPECT_FALSE(ProgramEdited);
    // A fresh view, so that the lines compared can only have come from the saved file.
    RecordingView again;
    EXPECT_EQ(PrgFileLoad(kProgramFromFile, again, editor), 0);
    EXPECT_EQ(again.lines, runner.lines);
}

TEST_F(TestProgramTest, AFailedSaveKeepsTheOldFile) {
    File("SPN(1)\r\n");
    runner.lines = {"STOP"};
    ProgramEdited = true;
    // A path under a regular file cannot be written.
    const std::string old = app::SelectedFilePath;
    app::SelectedFilePath = old + "/sub.prg";
    EXPECT_FALSE(PrgFileSave(runner));
    EXPECT_EQ(Shown().size(), 1u);
    // The flag is cleared only by a successful save, so the program still counts as edited.
    EXPECT_TRUE(ProgramEdited);
    app::SelectedFilePath = old;
    EXPECT_EQ(Bytes(), "SPN(1)\r\n");
}

TEST_F(TestProgramTest, ThePrintoutHasTheHeadARuleAndTheLines) {
    test::PrintRecord printed;
    auto previous = forms::SetLinePrinterFactory([&] { return std::make_unique<test::RecordingPrinter>(printed); });
    app::UiFontName = "Sans";
    runner.lines = {"SPN(5)", "STOP"};
    runner.label = "/home/p/a.prg";
    for (const char* language : {"JP", "US"}) {
        // The factory holds a reference to this record, so it is emptied in place for each
        // language.
        printed = {};
        app::LanguageCode = language;
        PrgPrint(runner);
        // The head, the rule and the two program lines. The rule is 96 hyphens long for JP and 145
        // for US.
        ASSERT_EQ(printed.texts.size(), 4u);
        EXPECT_EQ(printed.texts[0].text, "Program file: /home/p/a.prg");
        EXPECT_EQ(printed.texts[1].text, std::string(std::string(language) == "JP" ? 96 : 145, '-'));
        EXPECT_EQ(printed.texts[3].text, "STOP");
        EXPECT_EQ(printed.fontName, "Sans");
        EXPECT_EQ(printed.texts[0].fontSize, 12);
        EXPECT_EQ(printed.documents, 1);
    }
    forms::SetLinePrinterFactory(previous);
}

}  // namespace
}  // namespace twr::testrun
