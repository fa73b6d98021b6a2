// A new project against the fixture's registry and data folder and a temporary folder tree: the
// checks of the three texts, the folder questions, the files of each amplifier type, and that
// every stop leaves the open project's texts, folder and data as they were.
#include <filesystem>
#include <fstream>
#include <map>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/saved_settings.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "project/hooks.h"
#include "project/new_project.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "support/file_bytes.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_files.h"
#include "testrun/point_table.h"
#include "testrun/program_compiler.h"
#include "testrun/program_files.h"

namespace twr::project {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;
// Maps each file name in the folder to its bytes. Comparing two results therefore checks names and
// contents together, and the names come out sorted, which is why the expected lists are
// alphabetical. It does not descend into subfolders and reads every entry as a file, so the folder
// should hold plain files when it is called.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadBytes(e.path());
    return files;
}

// The first value of each set is the amplifier type, which UseType converts to a number and the
// project file repeats on its fourth line.
const std::vector<std::string> kType20 = {"20", "3", "0", "0", "0", "0", "1", "0", "0", "0", "0"};
const std::vector<std::string> kType23 = {"23", "00", "10", "00", "01", "00", "00", "01", "0", "00", "00"};
const std::vector<std::string> kType25 = {"25", "00", "10", "00", "01", "00", "00", "01", "0", "00", "00"};

// Sets up an open project whose texts, parameters, device data, points and program all hold
// recognisable marker values. A test runs CreateNewProject with queued answers, then checks the
// disk through Files and the globals through ExpectOldProjectKept.
class NewProjectTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        scoped = std::make_unique<forms::ScopedUi>(ui);
        // The three wirings connect the real table, point and program routines, so types 23 and 25
        // write their additional files through them.
        testrun::WireModelTableRoutines();
        testrun::WirePointFiles();
        testrun::WireProgramFiles();
        // Records the mode of each request to close the windows and returns closeAnswer: 0 lets
        // the creation continue, 1 refuses it.
        Hooks().closeChildWindows = [this](std::int16_t mode) {
            closeModes.push_back(mode);
            return closeAnswer;
        };
        app::SetShell(&shell);
        // The type is chosen before LoadParamDefaults below, so that the defaults are loaded with
        // the type and its parameter index already in place.
        UseType(kType20);
        root = tempDir / "work place";
        fs::create_directories(root);
        // The project open before: its texts, folder and data.
        ProjectLocation = "/old/place";
        ProjectFolderName = "Old";
        ProjectLabel = "Old label";
        app::ProjectFolder = "/old/place/Old";
        ASSERT_EQ(params::LoadParamDefaults(), -1);
        // This marker must be set after the defaults are loaded, since loading would replace it.
        // The value is padded with blanks, so the checks trim it before comparing.
        app::ParamTable[9][1].Value = "4321      ";
        params::CurrentBlockValue = "000C";
        app::ParamDataLoaded = true;
        // The size of 2 is itself a marker: a kept table still has two records, while a created
        // project gives the table another size.
        app::DevSetTable.assign(2, app::ParamRecord{});
        app::DevSetTable[1].Value = "old dev";
        testrun::PointTableRows[1].Position = "123456";
        testrun::ProgramTable[0].Text = "OLD PROGRAM\r\n";
    }
    void TearDown() override {
        app::SetShell(nullptr);
        scoped.reset();
        // One test switches the code page to 932; without this reset the setting would carry over
        // into later tests.
        text::ResetCodePageState();
        TwrFixture::TearDown();
    }
    // Makes one amplifier type current: saves its settings, sets the type globals and then reads
    // the parameter and point indexes. It leaves the open project's markers alone, so a test may
    // call it again after SetUp. The ASSERT inside ends only this helper, not the calling test.
    void UseType(const std::vector<std::string>& settings) {
        ASSERT_TRUE(app::SaveSystemSettings(settings));
        app::AmplifierType = static_cast<std::int16_t>(std::stoi(settings[0]));
        app::AmplifierSubKind = 0;
        app::ReadParameterIndex(1);
        app::ReadPointTableIndex();
        // Type 25 uses a three-character block setting, the other types here one of four
        // characters.
        app::DefaultBlockSetting = app::AmplifierType == 25 ? "00B" : "000B";
        params::TableModelName = "MODEL-X";
        params::TableModelCode = "CODE-1";
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // Starts a new round: earlier requests are dropped and the buttons are queued in the order the
    // messages will appear. Shown then lists only what came after this call.
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
    }
    // The open project's texts and data are those of SetUp.
    void ExpectOldProjectKept() {
        EXPECT_EQ(ProjectLocation, "/old/place");
        EXPECT_EQ(ProjectFolderName, "Old");
        EXPECT_EQ(ProjectLabel, "Old label");
        EXPECT_EQ(app::ProjectFolder, "/old/place/Old");
        EXPECT_EQ(text::Trim(app::ParamTable[9][1].Value), "4321");
        EXPECT_EQ(params::CurrentBlockValue, "000C");
        EXPECT_EQ(params::TableModelName, "MODEL-X");
        // A fatal check, because the next line reads index 1 and must not run on a shorter table.
        ASSERT_EQ(app::DevSetTable.size(), 2u);
        EXPECT_EQ(app::DevSetTable[1].Value, "old dev");
        EXPECT_EQ(testrun::PointTableRows[1].Position, "123456");
        EXPECT_EQ(testrun::ProgramTable[0].Text, "OLD PROGRAM\r\n");
        EXPECT_TRUE(app::SelectedFilePath.empty());
        // SetUp fills in the project's texts but does not set this flag, so false here means that
        // the creation never reached the point of opening a project.
        EXPECT_FALSE(ProjectOpen);
        EXPECT_EQ(shell.applied, 0);
    }

    // Counts the system updates and keeps each menu change as a pair of code and flag. A finished
    // creation is expected to leave one update and the single pair 0, 0.
    struct RecordingShell final : app::MainShell {
        int applied = 0;
        std::vector<std::pair<int, int>> menuStates;
        void ApplySystem() override { ++applied; }
        void SetMenuState(std::int16_t code, std::int16_t flag) override { menuStates.emplace_back(code, flag); }
    } shell;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    fs::path root;
    std::vector<std::int16_t> closeModes;
    std::int16_t closeAnswer = 0;
};

TEST_F(NewProjectTest, TextsThatCannotMakeAProjectAreRefusedBeforeAnythingChanges) {
    struct Case {
        std::string location, name, label, message;
    };
    // The length limit counts bytes in the current code page, so the double-byte cases need a
    // Japanese one.
    text::SetCurrentCodePage(text::CodePage::Cp932);
    std::string jp26;
    // Each character takes three bytes in this string but two in code page 932: 26 times 2 is 52,
    // above the limit of 50, although there are only 26 characters.
    for (int i = 0; i < 26; ++i) jp26 += "\xE3\x81\x82";  // 26 double-byte characters: 52 bytes
    const std::string loc = root.string();
    // Each row has one bad text, so its message shows which check refused it. The limit lies
    // between 50 and 51 bytes: 51 is refused here, and the next test accepts a name of 50. The
    // name " .. " is refused like "..", so surrounding blanks do not hide it. "rel/path" and "C"
    // are refused because they are not full paths.
    const Case cases[] = {
        {loc, jp26, "L", "0360"},
        {loc, "P", jp26, "0359"},
        {loc, std::string(51, 'n'), "L", "0360"},
        {loc, "   ", "L", "0211"},
        {loc, "", "L", "0211"},
        {loc, "a/b", "L", "0355"},
        {loc, "..", "L", "0355"},
        {loc, ".", "L", "0355"},
        {loc, " .. ", "L", "0355"},
        {loc, "P", "  ", "0358"},
        {loc, "P", std::string(51, 'l'), "0359"},
        {"", "P", "L", "0209"},
        {"rel/path", "P", "L", "0209"},
        {"C", "P", "L", "0209"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "|" + c.label + "|" + c.location);
        Answers({forms::IDOK});
        EXPECT_FALSE(CreateNewProject(c.location, c.name, c.label));
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        // The refusal must come before the windows are asked to close, or a typing mistake would
        // cost the user the open windows.
        EXPECT_TRUE(closeModes.empty());
        ExpectOldProjectKept();
    }
    EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(NewProjectTest, ANewFolderGetsTheFilesOfTheTypeAndTheProjectOpens) {
    struct Case {
        std::vector<std::string> settings;
        std::string name;
        std::vector<std::string> files;
    };
    // The name " p1 " keeps its blanks, both as folder name and inside the project file. Type 23
    // adds a point file, and type 25 adds a point file and a program file with other extensions.
    const Case cases[] = {
        {kType20, " p1 ", {"device.prd", "paramet.prm", "project.prj"}},
        {kType20, std::string(50, 'n'), {"device.prd", "paramet.prm", "project.prj"}},
        {kType23, "P23", {"device.prd", "paramet.prm", "point.ptb", "project.prj"}},
        {kType25, "P25", {"device.prd", "paramet.prm", "point.ptbn", "program.pgfn", "project.prj"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings[0] + " " + c.name);
        UseType(c.settings);
        // The rows share one fixture, so the open flag, the shell's records and the close requests
        // of the previous row are cleared first.
        SetProjectOpen(false);
        // Assigns into the existing object, so the pointer passed to SetShell remains valid.
        shell = {};
        closeModes.clear();
        app::ParamTable[19][1].Value = "000C";  // the open project's block setting goes over
        // Set to true beforehand so that the check for false further down proves the creation
        // cleared it.
        app::ChildWindowsClosed = true;
        const std::string location = (root / "x").string();  // no final "/"
        // For the first row neither "x" nor "nested" exists, so the whole chain of folders has to
        // be created.
        const fs::path folder = root / "x" / "nested" / c.name;
        Answers({forms::IDYES});
        ASSERT_TRUE(CreateNewProject(location + "/nested", c.name, " Label "));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
        std::vector<std::string> names;
        for (const auto& [name, bytes] : Files(folder)) names.push_back(name);
        EXPECT_EQ(names, c.files);
        const auto prj = text::Split(ReadBytes(folder / "project.prj"), "\r\n");
        // The four lines checked next are location, name, label and amplifier type; the fatal
        // check keeps the indexes within the list.
        ASSERT_GE(prj.size(), 4u);
        EXPECT_EQ(prj[0], location + "/nested");
        EXPECT_EQ(prj[1], c.name);
        EXPECT_EQ(prj[2], " Label ");
        EXPECT_EQ(text::Trim(prj[3]), c.settings[0]);
        std::string pa19;
        // Reads the block setting back from the written file, so the file is checked as well as
        // the value in memory.
        PrmPA19Read((folder / "paramet.prm").string(), pa19);
        EXPECT_EQ(pa19, "000C");
        EXPECT_EQ(params::CurrentBlockValue, "000C");
        // The globals name the new project; the tables hold its initial data.
        EXPECT_EQ(ProjectLocation, location + "/nested");
        EXPECT_EQ(ProjectFolderName, c.name);
        EXPECT_EQ(ProjectLabel, " Label ");
        EXPECT_EQ(app::ProjectFolder, folder.string());
        // The open project's parameter value must not leak into the new project; only the block
        // setting is carried over.
        EXPECT_NE(text::Trim(app::ParamTable[9][1].Value), "4321");
        EXPECT_TRUE(app::ParamDataLoaded);
        EXPECT_NE(app::DevSetTable.size(), 2u);
        if (c.settings[0] == "25") {
            EXPECT_EQ(testrun::ProgramTable[0].Text, "");
        }
        EXPECT_EQ(closeModes, std::vector<std::int16_t>{1});
        EXPECT_FALSE(app::ChildWindowsClosed);
        EXPECT_TRUE(ProjectOpen);
        EXPECT_TRUE(ProjectHasFolder);
        EXPECT_EQ(shell.applied, 1);
        EXPECT_EQ(shell.menuStates, (std::vector<std::pair<int, int>>{{0, 0}}));
        EXPECT_TRUE(app::SelectedFilePath.empty());
    }
}

TEST_F(NewProjectTest, ANoOrAFailingWriterLeavesTheFolderAndTheOpenProjectAsTheyWere) {
    // "0213" No on a missing and on an existing folder without a project.
    Answers({forms::IDNO});
    // "No" has to stop the creation before the folder is made.
    EXPECT_FALSE(CreateNewProject(root.string(), "New", "L"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
    EXPECT_FALSE(fs::exists(root / "New"));
    ExpectOldProjectKept();

    // A type-25 project in the folder: "0215" No keeps it.
    const fs::path folder = root / "Proj";
    fs::create_directories(folder);
    for (const char* name : {"project.prj", "paramet.prm", "device.prd", "point.ptbn", "program.pgfn", "graph.gph"})
        WriteBytes(folder / name, std::string("old ") + name);
    // Taken before any attempt, this is the reference that every failed creation below is compared
    // with.
    const auto old = Files(folder);
    Answers({forms::IDNO});
    EXPECT_FALSE(CreateNewProject(root.string(), "Proj", "L"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0215"});
    EXPECT_EQ(Files(folder), old);
    ExpectOldProjectKept();

    // A file that cannot be replaced (a folder of the device file's name): its message, every
    // old file byte for byte, and a folder the creation made goes again.
    fs::remove(folder / "device.prd");
    fs::create_directories(folder / "device.prd");
    // Yes answers the question about replacing the project, and OK closes the message about the
    // file that could not be written.
    Answers({forms::IDYES, forms::IDOK});
    EXPECT_FALSE(CreateNewProject(root.string(), "Proj", "L"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0215", "0012"}));
    ExpectOldProjectKept();
    EXPECT_TRUE(fs::is_directory(folder / "device.prd"));
    // Files cannot read a folder as a file, so the obstacle is swapped for the old device file
    // before the comparison.
    fs::remove(folder / "device.prd");
    WriteBytes(folder / "device.prd", "old device.prd");
    EXPECT_EQ(Files(folder), old);

    // A point writer that fails (type 25): its result counts; nothing of the new project stays.
    UseType(kType25);
    // Leaves a partly written file and then reports failure, so the creation has to undo a file
    // that already exists on disk, not just stop.
    Hooks().saveProjectPoints = [](const std::string& path) {
        WriteBytes(path, "half");
        return false;
    };
    Answers({forms::IDYES});
    EXPECT_FALSE(CreateNewProject(root.string(), "Proj", "L"));
    EXPECT_EQ(Files(folder), old);
    ExpectOldProjectKept();
    Answers({forms::IDYES});
    // Here "made" and "Proj" are both new, and the failure must remove both levels, not only the
    // project folder.
    EXPECT_FALSE(CreateNewProject((root / "made").string(), "Proj", "L"));
    EXPECT_FALSE(fs::exists(root / "made"));
    // Each creation that went past the questions asked the windows to close first.
    EXPECT_EQ(closeModes.size(), 3u);
}

TEST_F(NewProjectTest, ReplacingAProjectOfAnotherTypeRemovesItsFixedFilesOnlyAfterwards) {
    const fs::path folder = root / "Proj";
    fs::create_directories(folder);
    // The folder holds the files of a type 25 project, while the fixture creates one of type 20.
    for (const char* name : {"project.prj", "paramet.prm", "device.prd", "point.ptbn", "program.pgfn", "graph.gph"})
        WriteBytes(folder / name, std::string("old ") + name);
    Answers({forms::IDYES});
    // The final "/" on the location must make no difference to the folder that is found.
    ASSERT_TRUE(CreateNewProject(root.string() + "/", "Proj", "L"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0215"});
    const auto files = Files(folder);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    // The point and program files belong to type 25 and are removed, since a type 20 project has
    // neither. The graph file is not part of the fixed set of either type and stays unchanged.
    EXPECT_EQ(names, (std::vector<std::string>{"device.prd", "graph.gph", "paramet.prm", "project.prj"}));
    EXPECT_EQ(files.at("graph.gph"), "old graph.gph");
    EXPECT_NE(files.at("project.prj"), "old project.prj");
}

// The windows are asked to close before anything is written: refused, no folder and no file of
// the new project is left (an orphan folder once stayed), and the open project keeps its data.
TEST_F(NewProjectTest, RefusedClosingOfTheWindowsWritesNothingAndKeepsTheOpenProjectsData) {
    UseType(kType25);
    // Any creation in this test gets past the question and is then refused by the windows.
    closeAnswer = 1;
    Answers({forms::IDYES});
    EXPECT_FALSE(CreateNewProject(root.string(), "Kept", "L"));
    EXPECT_EQ(closeModes, std::vector<std::int16_t>{1});
    EXPECT_FALSE(fs::exists(root / "Kept"));
    ExpectOldProjectKept();
    // An existing folder keeps its files.
    fs::create_directories(root / "Kept");
    // A user's own file in a folder without a project: the count of 1 afterwards shows that it is
    // still there and nothing was added.
    WriteBytes(root / "Kept" / "notes.txt", "mine");
    Answers({forms::IDYES});
    EXPECT_FALSE(CreateNewProject(root.string(), "Kept", "L"));
    EXPECT_EQ(Files(root / "Kept").size(), 1u);
    ExpectOldProjectKept();
}

// NewProjectEnterKey returns the index of the field that gets the focus next, and the same index
// when the focus stays. Only an exactly empty text stops it, so a name of two blanks moves from 1
// to 2. The label is never checked here and leads back to 0 even when empty.
TEST_F(NewProjectTest, EnterMovesOnUnlessTheLocationOrTheNameIsEmpty) {
    struct Case {
        int field;
        std::string text;
        int next;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {0, "", 0, {"0217"}}, {0, "/x", 1, {}}, {1, "", 1, {"0211"}}, {1, "  ", 2, {}}, {2, "", 0, {}}, {2, "L", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The answer is queued for every row, though only the two rows with a message use it; the
        // next call clears what is left over.
        Answers({forms::IDCANCEL});
        EXPECT_EQ(NewProjectEnterKey(c.field, c.text), c.next);
        EXPECT_EQ(Shown(), c.shown);
    }
}

}  // namespace
}  // namespace twr::project
