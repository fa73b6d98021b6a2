// The positioning-program file on small files: both forms read into ProgramTable and the
// default editors, the counts and their faults, the write of the current form from the stored
// texts and the open editors, and a round trip.
#include "testrun/program_files.h"

#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "platform/forms/scripted_ui.h"
#include "platform/vbrt/vb_file.h"
#include "project/hooks.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"
#include "testrun/program_compiler.h"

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

}  // namespace
}  // namespace twr::testrun
