// The positioning-program file on small files: both forms read into ProgramTable and the
// default editors, the counts and their faults, the write of the current form from the stored
// texts and the open editors, and a round trip.
#include "testrun/program_files.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "platform/forms/line_printer.h"
#include "platform/forms/scripted_ui.h"
#include "platform/vbrt/vb_file.h"
#include "project/hooks.h"
#include "support/recording_printer.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"
#include "testrun/program_compiler.h"
#include "testrun/program_editor_text.h"

namespace twr::testrun {
namespace {

class ProgramFilesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        app::AmplifierType = 25;
        app::AmplifierSubKind = 0;
        for (int i = 0; i < 5; ++i) ui.PushButton(1);
    }
    // Writes the file and names it as the chosen one.
    std::string File(const std::string& bytes, const std::string& name = "programs.pgfn") {
        const std::filesystem::path path = tempDir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        app::SelectedFilePath = path.string();
        return app::SelectedFilePath;
    }
    std::string Bytes() const {
        std::ifstream in(app::SelectedFilePath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    static const std::string& Text(int p) { return ProgramTable[static_cast<std::size_t>(p)].Text; }
    static DefaultProgramEditors::Editor& Editor(int p) {
        return DefaultEditors().editors[static_cast<std::size_t>(p)];
    }

    forms::ScriptedUi ui;
    forms::ScopedUi scoped{ui};
};

const char* const kProgram = "SPN(10)\r\nSTC(100)\r\nMOV(1000)\r\nSTOP\r\n";

TEST_F(ProgramFilesTest, CurrentFormFillsTheProgramsByTheirCounts) {
    WordOverflowMask = 3;
    ProgramTable[6].Text = "STOP\r\n";
    File("PRG,20,1\r\n2 0 1 0 0 0 0 5\r\nspn(1)\r\nstop\r\n\r\nSPN(2)\r\nSTC(2)\r\nMOV(5)\r\nSTOP\r\n");
    PgfFileLoad(0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(PositioningFileIsOld);
    EXPECT_EQ(WordOverflowMask, 0);
    EXPECT_EQ(Text(0), "SPN(1)\r\nSTOP\r\n");  // upper-cased
    EXPECT_EQ(Text(2), "");                    // one empty line: left empty, never checked
    EXPECT_FALSE(Editor(2).open);
    EXPECT_EQ(Text(6), "");                                        // cleared first
    EXPECT_EQ(Text(7), "SPN(2)\r\nSTC(2)\r\nMOV(5)\r\nSTOP\r\n");  // the file ends within its five lines
    EXPECT_EQ(ProgramTable[7].Words[3], kProgramEndWord);
    EXPECT_EQ(DefaultEditors().stepDisplays, 1);
    EXPECT_FALSE(DefaultEditors().dataWindowOpen);
}

TEST_F(ProgramFilesTest, OldFormEndsEachProgramWithStop) {
    File("SPN(1)\nSTOP\nSTOP\nSPN(3)\n", "old.pgf");
    PgfFileLoad(1);
    EXPECT_TRUE(PositioningFileIsOld);
    EXPECT_EQ(Text(0), "SPN(1)\r\nSTOP\r\n");
    EXPECT_EQ(Text(1), "STOP\r\n");
    EXPECT_EQ(Text(2), "");  // its lines fail: no STOP
    EXPECT_EQ(Editor(2).text, "SPN(3)\r\n");
    for (int p = 3; p < kProgramCount; ++p) EXPECT_EQ(Text(p), "");
    EXPECT_EQ(DefaultEditors().stepDisplays, 0);
    // A first line "STOP" ends program 1 as every other does.
    File("STOP\nSPN(1)\nSTOP\n", "old.pgf");
    PgfFileLoad(1);
    EXPECT_EQ(Text(0), "STOP\r\n");
    EXPECT_EQ(Text(1), "SPN(1)\r\nSTOP\r\n");
}

TEST_F(ProgramFilesTest, FaultyCountsAreRunTimeErrors) {
    for (const char* counts : {"3 x 0 0 0 0 0 0", "3 0 0", ""}) {
        SCOPED_TRACE(counts);
        ui.Clear();
        ui.PushButton(1);
        File(std::string("PRG,25,0\r\n") + counts + "\r\nSTOP\r\n");
        PgfFileLoad(0);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_FALSE(vb::IsFileOpen(1));
        EXPECT_EQ(Text(0), "");
    }
}

TEST_F(ProgramFilesTest, ChecksGoToTheEditors) {
    // An open editor of a program that passes loses its errors and shows the text.
    Editor(0) = {true, true, 0, 0, {" 1:old"}, "old"};
    File(std::string("PRG,25,0\r\n4 2 0 0 0 0 0 0\r\n") + kProgram + "xyz\r\nSTOP\r\n");
    PgfFileLoad(0);
    EXPECT_EQ(Text(0), kProgram);
    EXPECT_TRUE(Editor(0).errors.empty());
    EXPECT_FALSE(Editor(0).listShown);
    EXPECT_EQ(Editor(0).height, 4740);
    EXPECT_EQ(Editor(0).text, kProgram);
    // The failing one stays in its editor with its list and is written again by the next save.
    EXPECT_EQ(Text(1), "");
    EXPECT_TRUE(Editor(1).listShown);
    EXPECT_EQ(Editor(1).text, "XYZ\r\nSTOP\r\n");
    EXPECT_EQ(Editor(1).lineNumberUpdates, 1);
    ASSERT_EQ(Editor(1).errors.size(), 1u);
    File("", "again.pgfn");
    PgfFileSave();
    EXPECT_EQ(Bytes(), std::string("PRG,25,0\r\n4 2 0 0 0 0 0 0\r\n") + kProgram + "XYZ\r\nSTOP\r\n");
}

TEST_F(ProgramFilesTest, SaveWritesTheCurrentFormAndReadsBackTheSame) {
    File("", "new.pgfn");
    ProgramsModified = true;
    PositioningFileIsOld = true;
    PgfFileSave();
    EXPECT_EQ(Bytes(), "PRG,25,0\r\n0 0 0 0 0 0 0 0\r\n");  // a new project's file: two lines
    EXPECT_FALSE(ProgramsModified);
    EXPECT_FALSE(PositioningFileIsOld);

    ProgramTable[0].Text = "SPN(1)\r\nSTC(1)\r\nSTOP";  // the last line without its line end
    ProgramTable[4].Text = "SPN(5)\r\nSTOP\n";
    PgfFileSave();
    EXPECT_EQ(Bytes(), "PRG,25,0\r\n3 0 0 0 2 0 0 0\r\nSPN(1)\r\nSTC(1)\r\nSTOP\r\nSPN(5)\r\nSTOP\r\n");
    ClearProgramTable(ProgramTable);
    PgfFileLoad(1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Text(0), "SPN(1)\r\nSTC(1)\r\nSTOP\r\n");
    EXPECT_EQ(Text(4), "SPN(5)\r\nSTOP\r\n");
}

// A file no editor can hold is refused at once: the programs and editors shown stay (the
// project's own file leaves none), and nothing is checked.
TEST_F(ProgramFilesTest, AProgramLongerThanItsEditorRefusesTheFile) {
    std::string lines126,
        longLine = "PRG,25,0\r\n2 0 0 0 0 0 0 0\r\nSPN(1)\r\n" + std::string(kProgramLineLength + 1, 'A') + "\r\n";
    for (int k = 0; k < 126; ++k) lines126 += "SPN(" + std::to_string(k) + ")\n";
    std::string large;
    while (large.size() <= static_cast<std::size_t>(kProgramFileLargestBytes)) large += "SPN(1)\r\nSTOP\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"a count of 131000", "PRG,25,0\r\n131000 0 0 0 0 0 0 0\r\nSTOP\r\n", "9416"},
        {"126 lines of the old form", "STOP\n" + lines126 + "STOP\n", "9416"},
        {"a line longer than an editor line", longLine, "9416"},
        {"a file larger than eight full editors", large, "9416"},
        {"a zero byte", std::string("PRG,25,0\r\n1 0 0 0 0 0 0 0\r\nST") + '\0' + "P\r\n", "0039"},
        {"a zeroed file", std::string(5000, '\0'), "0039"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramTable[0].Text = kProgram;
        ProgramTable[0].Words[0] = 0x12345;
        Editor(3) = {true, true, 0, 0, {" 1:kept"}, "kept"};
        WordOverflowMask = 4;
        PositioningFileIsOld = false;
        ui.Clear();
        ui.PushButton(1);
        File(c.bytes, "foreign.pgf");
        PgfFileLoad(0);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_FALSE(vb::IsFileOpen(1));
        EXPECT_EQ(Text(0), kProgram);
        EXPECT_EQ(ProgramTable[0].Words[0], 0x12345);
        EXPECT_EQ(Editor(3).text, "kept");
        EXPECT_EQ(Editor(3).errors, std::vector<std::string>{" 1:kept"});
        EXPECT_EQ(WordOverflowMask, 4);
        EXPECT_FALSE(PositioningFileIsOld);
        EXPECT_EQ(DefaultEditors().stepDisplays, 0);
        // The project's file starts its programs from none.
        ui.Clear();
        ui.PushButton(1);
        PgfFileLoad(1);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(Text(0), "");
    }
}

// A failing program of as many lines as the editor holds goes to its editor, lists at most the
// checker's limit of entries, and what a save writes of it reads back the same.
TEST_F(ProgramFilesTest, AFullEditorsProgramSavesWhatReadsBack) {
    std::string garbage;
    for (int k = 0; k < kEditorLineLimit; ++k) garbage += "XYZ" + std::to_string(k) + "\r\n";
    File("PRG,25,0\r\n125 0 0 0 0 0 0 0\r\n" + garbage, "full.pgfn");
    PgfFileLoad(0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(Editor(0).text, garbage);
    EXPECT_EQ(Editor(0).errors.size(), static_cast<std::size_t>(kCheckErrorLimit));
    EXPECT_EQ(Editor(0).errors.front(), " 1:Unknown instruction, or text after the instruction.");
    File("", "again.pgfn");
    PgfFileSave();
    const std::string saved = Bytes();
    EXPECT_EQ(saved, "PRG,25,0\r\n125 0 0 0 0 0 0 0\r\n" + garbage);
    PgfFileLoad(0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Editor(0).text, garbage);
}

TEST_F(ProgramFilesTest, AFailedSaveKeepsTheOldFile) {
    const std::string old = "PRG,25,0\r\n1 0 0 0 0 0 0 0\r\nSTOP\r\n";
    File(old, "kept.pgfn");
    ProgramTable[0].Text = kProgram;
    ProgramsModified = true;
    const std::string blocker = (tempDir / "plain").string();
    std::ofstream(blocker) << "x";
    app::SelectedFilePath = blocker + "/under.pgfn";  // a path under a regular file
    PgfFileSave();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_TRUE(ProgramsModified);
    app::SelectedFilePath = (tempDir / "kept.pgfn").string();
    EXPECT_EQ(Bytes(), old);
}

TEST_F(ProgramFilesTest, TheProjectsProgramFileThroughItsHooks) {
    WireProgramFiles();
    const std::string path = (tempDir / "program.pgfn").string();
    ProgramTable[2].Text = kProgram;
    ASSERT_TRUE(project::Hooks().saveProjectPrograms);
    EXPECT_TRUE(project::Hooks().saveProjectPrograms(path));
    EXPECT_TRUE(app::SelectedFilePath.empty());
    ClearProgramTable(ProgramTable);
    project::Hooks().loadProjectPrograms(path);
    EXPECT_TRUE(app::SelectedFilePath.empty());
    EXPECT_EQ(Text(2), kProgram);
    EXPECT_EQ(DefaultEditors().stepDisplays, 0);  // mode 1
    EXPECT_FALSE(project::Hooks().saveProjectPrograms((tempDir / "program.pgfn" / "x").string()));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
}

TEST_F(ProgramFilesTest, TheFileMenuOpensAndSavesForTheProgramWindows) {
    WireProgramFiles();
    const app::WindowFileOperations* operations = app::FindWindowFileOperations(kProgramWindowKind);
    ASSERT_NE(operations, nullptr);
    File(std::string("PRG,25,0\r\n4 0 0 0 0 0 0 0\r\n") + kProgram, "opened.pgfn");
    EXPECT_EQ(operations->open(), 3);
    EXPECT_EQ(Text(0), kProgram);
    EXPECT_EQ(DefaultEditors().stepDisplays, 1);
    EXPECT_EQ(DefaultEditors().fileLabel, "opened.pgfn");
    File("", "saved.pgfn");
    operations->save();
    EXPECT_EQ(Bytes(), std::string("PRG,25,0\r\n4 0 0 0 0 0 0 0\r\n") + kProgram);
    EXPECT_EQ(DefaultEditors().fileLabel, "saved.pgfn");
}

// The printout through a printer that records what is drawn. With the recorder's 11,000-twip
// width the column edges are 860 + 1670 i; a head line of 12 points is 240 twips high, a table
// line of 10 points 200, so the frame's top is at 1560, the column heads' foot at 1800 and the
// frame's foot at 1800 + 60 * 200 + 40.
class ProgramPrintTest : public ProgramFilesTest {
protected:
    void SetUp() override {
        ProgramFilesTest::SetUp();
        ui.Clear();
        previous = forms::SetLinePrinterFactory([this] { return std::make_unique<test::RecordingPrinter>(printed); });
    }
    void TearDown() override {
        forms::SetLinePrinterFactory(previous);
        ProgramFilesTest::TearDown();
    }
    // A program of `lines` lines "Pp-k".
    static void Program(int p, int lines) {
        std::string text;
        for (int k = 1; k <= lines; ++k) text += "P" + std::to_string(p + 1) + "-" + std::to_string(k) + "\r\n";
        ProgramTable[static_cast<std::size_t>(p)].Text = text;
    }
    // Page by page: "<page number>:<line-number range>:<programs headed>".
    std::vector<std::string> Summary() const {
        std::vector<std::string> pages;
        for (int page = 0; page < printed.pages; ++page) {
            std::string heads;
            for (const auto& t : printed.texts)
                if (t.page == page && t.y == kHeads && !t.text.empty())
                    heads += (heads.empty() ? "" : ",") + t.text.substr(11);
            const auto* first = printed.Find(page, "VX-KD-A");
            std::string number;
            for (const auto& t : printed.texts)
                if (t.page == page && t.text.rfind("Page. ", 0) == 0) number = t.text.substr(6);
            std::string lines;
            for (const auto& t : printed.texts)
                if (t.page == page && t.x == 490) lines += lines.empty() ? t.text + "-" : "";
            for (const auto& t : printed.texts)
                if (t.page == page && t.x == 490 && t.y == kHeadFoot + 59 * 200) lines += t.text;
            pages.push_back(number + ":" + lines + ":" + heads + (first ? "" : "?"));
        }
        return pages;
    }
    static constexpr int kFrameTop = 1560;
    static constexpr int kHeads = 1600;
    static constexpr int kHeadFoot = 1800;
    static constexpr int kFrameFoot = 1800 + 60 * 200 + 40;

    test::PrintRecord printed;
    forms::LinePrinterFactory previous;
};

TEST_F(ProgramPrintTest, ASheetShowsTheProgramsSideBySideInAFrame) {
    WireProgramFiles();
    Program(0, 3);
    Program(2, 2);
    DefaultEditors().fileLabel = "axis.pgfn";
    app::FindWindowFileOperations(kProgramWindowKind)->print();
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(printed.documents, 1);
    ASSERT_EQ(printed.pages, 1);
    const std::vector<std::string> rows = printed.Rows(0);
    ASSERT_EQ(rows.size(), 3u + 1 + 1 + 60);
    EXPECT_EQ(rows[0], "450:VX-KD-A");
    EXPECT_EQ(rows[1], "10000:Page. 1");
    EXPECT_EQ(rows[2], "450:File Name: axis.pgfn");
    EXPECT_EQ(rows[3], "0:");  // the empty line under the rule
    // An empty program takes no column: program 3 stands in the second.
    EXPECT_EQ(rows[4], "900:Program No.1 / 2570:Program No.3 / -1:");
    EXPECT_EQ(rows[5], "490:  1 / 900:P1-1 / 2570:P3-1");
    EXPECT_EQ(rows[7], "490:  3 / 900:P1-3 / 2570:");
    EXPECT_EQ(rows[64], "490: 60 / 900: / 2570:");
    const auto* heads = printed.Find(0, "Program No.1");
    ASSERT_NE(heads, nullptr);
    EXPECT_EQ(heads->y, kHeads);
    EXPECT_EQ(heads->fontSize, 10);
    EXPECT_EQ(printed.Find(0, "VX-KD-A")->fontSize, 12);
    EXPECT_EQ(printed.Find(0, "P1-1")->y, kHeadFoot);
    using Stroke = test::PrintRecord::Stroke;
    const std::vector<Stroke> frame{
        {0, 450, 1320, 11000, 1320, 5, false},           // the rule under the page head
        {0, 860, kFrameTop, 860, kFrameFoot, 2, false},  // left of each column
        {0, 2530, kFrameTop, 2530, kFrameFoot, 2, false},
        {0, 450, kHeadFoot, 4200, kHeadFoot, 2, false},  // under the column heads
        {0, 450, kFrameTop, 4200, kFrameFoot, 2, true},
    };
    EXPECT_EQ(printed.strokes, frame);

    // After an old-form file the title names the old form.
    printed = {};
    PositioningFileIsOld = true;
    PgfPrint();
    EXPECT_EQ(printed.Rows(0)[0], "450:VX-KB-CL");
}

TEST_F(ProgramPrintTest, SheetsAndSecondPages) {
    struct Case {
        const char* name;
        std::vector<int> lines;  // of programs 1 to 8
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"six columns fit one page", {3, 0, 3, 3, 3, 3, 3, 0}, {"1:  1- 60:1,3,4,5,6,7"}},
        {"a seventh program goes to a second sheet",
         {3, 3, 3, 3, 3, 3, 3, 0},
         {"1:  1- 60:1,2,3,4,5,6", "2:  1- 60:7"}},
        {"eight programs", {1, 1, 1, 1, 1, 1, 1, 1}, {"1:  1- 60:1,2,3,4,5,6", "2:  1- 60:7,8"}},
        {"61 lines give the sheet a second page", {3, 61, 0, 0, 0, 0, 0, 0}, {"1:  1- 60:1,2", "2: 61-120:1,2"}},
        {"a long program on each sheet",
         {61, 1, 1, 1, 1, 1, 120, 0},
         {"1:  1- 60:1,2,3,4,5,6", "2: 61-120:1,2,3,4,5,6", "3:  1- 60:7", "4: 61-120:7"}},
        {"a long program on the second sheet only",
         {1, 1, 1, 1, 1, 1, 1, 70},
         {"1:  1- 60:1,2,3,4,5,6", "2:  1- 60:7,8", "3: 61-120:7,8"}},
        {"121 lines print up to line 120", {121, 0, 0, 0, 0, 0, 0, 0}, {"1:  1- 60:1", "2: 61-120:1"}},
        {"no program: one empty sheet", {0, 0, 0, 0, 0, 0, 0, 0}, {"1:  1- 60:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printed = {};
        for (int p = 0; p < kProgramCount; ++p) Program(p, c.lines[static_cast<std::size_t>(p)]);
        PgfPrint();
        EXPECT_TRUE(ui.Requests().empty());
        EXPECT_EQ(printed.documents, 1);
        EXPECT_EQ(Summary(), c.pages);
    }
    // The second page goes on with the lines where the first stopped, in the same columns.
    printed = {};
    for (int p = 0; p < kProgramCount; ++p) Program(p, p == 1 ? 61 : p == 0 ? 2 : 0);
    PgfPrint();
    const std::vector<std::string> second = printed.Rows(1);
    EXPECT_EQ(second[5], "490: 61 / 900: / 2570:P2-61");
    EXPECT_EQ(second[6], "490: 62 / 900: / 2570:");
    EXPECT_EQ(printed.Find(1, "P2-61")->y, kHeadFoot);
}

TEST_F(ProgramPrintTest, AProgramTooLongToPrintEndsTheDocument) {
    Program(0, 2);
    Program(3, 122);
    ui.PushButton(1);
    PgfPrint();
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].text, "Print Error!");
    EXPECT_EQ(printed.documents, 1);
    EXPECT_TRUE(printed.texts.empty());

    // A printer that fails shows the same box.
    printed = {};
    printed.failing = true;
    Program(3, 2);
    ui.Clear();
    ui.PushButton(1);
    PgfPrint();
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].text, "Print Error!");
}

}  // namespace
}  // namespace twr::testrun
