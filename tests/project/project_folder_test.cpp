// Project folders against the fixture's registry and generated data folder: the project file's
// bytes and the checks on reading it, saving that completes or leaves the old project as it was,
// and opening a project again.
#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/saved_settings.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/wiring.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "platform/com/com.h"
#include "platform/forms/scripted_ui.h"
#include "platform/installation/installation.h"
#include "platform/registry/vb_settings.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "project/device_file.h"
#include "project/hooks.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "support/file_bytes.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

const std::vector<std::string> kType20Settings = {"20", "3", "0", "0", "0", "0", "1", "0", "0", "0", "0"};

std::vector<std::string> SavedTexts() {
    std::vector<std::string> texts(11);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        app::ReadRegistryValue(HKEY_CURRENT_USER, install::UserSettingsKey(install::SysFixSection),
                               install::SysFixKeys[i], texts[i]);
    }
    return texts;
}

class ProjectFolderTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetStartup();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetMessageService();
        params::ResetParamDefinitions();
        params::ResetParamTables();
        ResetProjectState();
        ResetProjectFolderState();
        vb::ResetFileState();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        scoped = std::make_unique<forms::ScopedUi>(ui);
        ASSERT_TRUE(app::SaveSystemSettings(kType20Settings));
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::ReadParameterIndex(1);
        app::DefaultBlockSetting = "000B";
        params::TableModelName = "MODEL-X";
        params::TableModelCode = "CODE-1";
        location = (tempDir / "work place").string();
        fs::create_directories(location);
    }
    void TearDown() override {
        scoped.reset();
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        params::ResetParamTables();
        app::ResetParamTableState();
        ResetProjectFolderState();
        TwrFixture::TearDown();
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
    }
    // Saves into location/name and gives the result.
    std::int16_t Save(const std::string& loc, const std::string& name, std::int16_t mode) {
        ProjectLocation = loc;
        ProjectFolderName = name;
        ProjectDialogMode = mode;
        return SaveProjectFolder();
    }
    // The files of a folder with their bytes.
    static std::map<std::string, std::string> Files(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadBytes(e.path());
        return files;
    }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::string location;
};

TEST_F(ProjectFolderTest, ProjectFileHoldsLocationNameLabelAndTheSavedSettings) {
    ProjectLocation = "/loc";
    ProjectFolderName = "Proj";
    ProjectLabel = "Axis one";
    app::ProjectFolder = location;
    app::SavedStationNumber = 9;
    ASSERT_EQ(PrjFileSave(), -1);
    EXPECT_EQ(ReadBytes(fs::path(location) / "project.prj"),
              "/loc\r\nProj\r\nAxis one\r\n 20\r\n 3\r\n 0\r\n 0\r\n 0\r\n 0\r\n 1\r\n 0\r\n 0\r\n 0\r\n 0\r\n");
    EXPECT_EQ(app::SavedStationNumber, 9);  // program values untouched

    reg::DeleteSetting(install::SettingsApp, install::SysFixSection, install::SysFixKeys[10]);
    fs::remove(fs::path(location) / "project.prj");
    Answers({forms::IDOK});
    EXPECT_EQ(PrjFileSave(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0005"});
    EXPECT_FALSE(fs::exists(fs::path(location) / "project.prj"));
}

TEST_F(ProjectFolderTest, OnlyACompleteValidProjectFileBecomesTheSavedSettings) {
    const std::string head = "/x\r\nProj\r\nText\r\n";
    const std::vector<std::string> before = SavedTexts();
    struct Case {
        std::string settings;  // lines 4 on
        bool saved;
        std::vector<std::string> expected;  // saved texts
    };
    const std::vector<std::string> type25 = {" 25", " 0", " 0", " 0", " 1", " 0", " 1", " 1", " 0", " 0", " 0"};
    const Case cases[] = {
        {" 25\r\n 0\r\n 0\r\n 0\r\n 1\r\n 0\r\n 1\r\n 1\r\n 0\r\n 0\r\n 0\r\n", true, type25},
        {"25 \r\n0\r\n  0\r\n0\r\n1 \r\n0\r\n1\r\n1\r\n0\r\n0\r\n0\r\n", true, type25},            // blanks read alike
        {" 25\r\n 0\r\n 0\r\n 0\r\n 1\r\n 0\r\n 1\r\n 1\r\n", true, type25},                       // 11 lines
        {" 25\r\n 0\r\n 0\r\n 0\r\n 1\r\n 0\r\n 1\r\n 1\r\n 0\r\n 0\r\n 0\r\n 0\r\n", false, {}},  // 15 lines
        {" 25\r\n 0\r\n x\r\n 0\r\n 1\r\n 0\r\n 1\r\n 1\r\n 0\r\n 0\r\n 0\r\n", false, {}},        // not a number
        {" 25\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 1\r\n 0\r\n 0\r\n 0\r\n 0\r\n", false, {}},        // type 25 on serial
        {" 77\r\n 3\r\n 0\r\n 0\r\n 0\r\n 0\r\n 1\r\n 0\r\n 0\r\n 0\r\n 0\r\n", false, {}},        // no such model
        {" 25\r\n 0\r\n 0\r\n", false, {}},                                                        // too short
    };
    app::ProjectFolder = location;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_TRUE(app::SaveSystemSettings(before));
        Answers({forms::IDOK});
        ProjectLabel = "old";
        WriteBytes(fs::path(location) / "project.prj", head + c.settings);
        EXPECT_EQ(PrjFileLoad(1), c.saved);
        EXPECT_EQ(SavedTexts(), c.saved ? c.expected : before);
        EXPECT_EQ(ProjectLabel, c.saved ? "Text" : "old");
        EXPECT_EQ(Shown().size(), c.saved ? 0u : 1u);
    }
    // Mode 0 takes the recorded name only.
    WriteBytes(fs::path(location) / "project.prj", head + " 99\r\n");
    ProjectLabel = "old";
    EXPECT_TRUE(PrjFileLoad(0));
    EXPECT_EQ(StoredProjectName, "Proj");
    EXPECT_EQ(ProjectLabel, "old");
}

TEST_F(ProjectFolderTest, PA19IsReadFromTheParameterFile) {
    ASSERT_EQ(params::LoadParamDefaults(), -1);
    app::ParamTable[19][1].Value = "000C";
    app::SelectedFilePath = (tempDir / "p.prm").string();
    ASSERT_TRUE(params::PrmFileSave());
    std::string value = "keep";
    PrmPA19Read(app::SelectedFilePath, value);
    EXPECT_EQ(value, "000C");
    WriteBytes(tempDir / "empty.prm", "");
    value = "keep";
    PrmPA19Read((tempDir / "empty.prm").string(), value);
    EXPECT_EQ(value, "keep");
}

TEST_F(ProjectFolderTest, SavingAsksBeforeItCreatesOrReplacesAndKeepsTheOldProjectOnFailure) {
    const fs::path folder = fs::path(location) / "nested" / "Proj";
    // "0213" No: nothing is created.
    Answers({forms::IDNO});
    EXPECT_EQ(Save(location + "/nested", "Proj", 3), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
    EXPECT_FALSE(fs::exists(fs::path(location) / "nested"));
    // A location that is no absolute path is refused without a message.
    Answers({});
    EXPECT_EQ(Save("relative/place", "Proj", 3), 1);
    EXPECT_TRUE(Shown().empty());

    // An old project of type 25 in the folder; a failing parameter writer keeps it byte for byte.
    fs::create_directories(folder);
    for (const char* name : {"project.prj", "paramet.prm", "device.prd", "point.ptbn", "program.pgfn"}) {
        WriteBytes(folder / name, std::string("old ") + name);
    }
    const auto old = Files(folder);
    ASSERT_EQ(params::LoadParamDefaults(), -1);
    app::ParamTable[3][1].Value.clear();  // PA03 blank: the parameter file cannot be written
    Answers({forms::IDYES, forms::IDOK});
    EXPECT_EQ(Save(location + "/nested/", "Proj", 3), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0215", "0013"}));
    EXPECT_EQ(Files(folder), old);
    EXPECT_FALSE(ProjectOpen);
    // "0215" No in mode 5 changes nothing either.
    Answers({forms::IDNO});
    EXPECT_EQ(Save(location + "/nested", "Proj", 5), 1);
    EXPECT_EQ(Files(folder), old);
}

TEST_F(ProjectFolderTest, ASaveCompletesTheProjectAndRemovesFilesOfAnotherType) {
    const fs::path folder = fs::path(location) / "a" / "Proj";
    Answers({forms::IDYES});
    ProjectLabel = "Label";
    // A save before any parameter work writes the initial values.
    EXPECT_EQ(Save(location + "/a", "Proj", 4), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
    for (const char* name : {"project.prj", "paramet.prm", "device.prd"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(app::ParamDataLoaded);
    EXPECT_EQ(app::ProjectFolder, folder.string());
    std::string pa19;
    PrmPA19Read((folder / "paramet.prm").string(), pa19);
    EXPECT_EQ(pa19, "000B");

    // Type-25 files left over; mode 4 replaces without asking, and they go after success.
    WriteBytes(folder / "point.ptbn", "old");
    WriteBytes(folder / "program.pgfn", "old");
    Answers({});
    EXPECT_EQ(Save(location + "/a/", "Proj", 4), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(fs::exists(folder / "point.ptbn"));
    EXPECT_FALSE(fs::exists(folder / "program.pgfn"));
    EXPECT_EQ(Files(folder).size(), 3u);  // nothing of the save left behind

    // A read-only project file is not replaced: "0012", every file as it was.
    WriteBytes(folder / "point.ptbn", "old");
    fs::permissions(folder / "project.prj", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto old = Files(folder);
    Answers({forms::IDYES, forms::IDOK});
    EXPECT_EQ(Save(location + "/a", "Proj", 3), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0215", "0012"}));
    EXPECT_EQ(Files(folder), old);
}

TEST_F(ProjectFolderTest, AType25SaveWritesItsProgramFileWithTheOthers) {
    const fs::path folder = fs::path(location) / "P25";
    std::string given;
    Hooks().saveProjectPrograms = [&](const std::string& path) {
        given = path;
        WriteBytes(path, "PRG,25,0\r\n0 0 0 0 0 0 0 0\r\n");
        return true;
    };
    Hooks().saveProjectPoints = [](const std::string& path) {
        WriteBytes(path, "points of " + fs::path(path).filename().string());
        return true;
    };
    app::AmplifierType = 25;
    Answers({forms::IDYES});
    EXPECT_EQ(Save(location, "P25", 3), 0);
    EXPECT_EQ(ReadBytes(folder / "program.pgfn"), "PRG,25,0\r\n0 0 0 0 0 0 0 0\r\n");
    EXPECT_EQ(ReadBytes(folder / "point.ptbn"), "points of point.ptbn");
    // Written into the save's own folder first, then put in place with the other files.
    EXPECT_EQ(fs::path(given).filename(), "program.pgfn");
    EXPECT_NE(fs::path(given).parent_path(), folder);
    EXPECT_TRUE(app::SelectedFilePath.empty());

    // A program writer that fails makes the save fail with the old files byte for byte.
    const auto old = Files(folder);
    Hooks().saveProjectPrograms = [](const std::string& path) {
        WriteBytes(path, "half");
        return false;
    };
    Answers({forms::IDYES});
    EXPECT_EQ(Save(location, "P25", 3), 1);
    EXPECT_EQ(Files(folder), old);
    // Type 23 keeps its "point.ptb" and no programs; the type-25 files left over go.
    Hooks().saveProjectPrograms = [](const std::string&) -> bool { throw std::logic_error("not for type 23"); };
    app::AmplifierType = 23;
    Answers({forms::IDYES});
    EXPECT_EQ(Save(location, "P25", 3), 0);
    EXPECT_FALSE(fs::exists(folder / "program.pgfn"));
    EXPECT_FALSE(fs::exists(folder / "point.ptbn"));
    EXPECT_EQ(ReadBytes(folder / "point.ptb"), "points of point.ptb");
}

// The rename of the save that fails (counted from 1 at the start of each save; 0 none).
int renameCalls = 0;
int failingRename = 0;
int RenameFailingOnce(const char* from, const char* to) {
    if (++renameCalls == failingRename) {
        errno = EACCES;
        return -1;
    }
    return ::rename(from, to);
}

// A save that fails at any of its renames leaves the old project byte for byte and nothing of
// its own; a folder it created goes again.
TEST_F(ProjectFolderTest, ASaveFailingBetweenItsRenamesPutsTheOldFilesBack) {
    const fs::path folder = fs::path(location) / "Proj";
    Answers({forms::IDYES});
    ProjectLabel = "Old label";
    ASSERT_EQ(Save(location, "Proj", 4), 0);
    const auto old = Files(folder);
    ASSERT_EQ(old.size(), 3u);
    // Every file changes: another label, another PA09, another device value.
    ProjectLabel = "New label";
    app::ParamTable[9][1].Value = "1234";
    ASSERT_FALSE(app::DevSetTable.empty());
    app::DevSetTable.back().Value = "0011h";
    SaveRename = RenameFailingOnce;
    // Three files, each stepping aside and then replaced: six renames.
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        renameCalls = 0;
        failingRename = k;
        Answers({forms::IDOK});
        EXPECT_EQ(Save(location, "Proj", 4), 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
        EXPECT_EQ(Files(folder), old);
    }
    renameCalls = 0;
    failingRename = 0;
    Answers({});
    ASSERT_EQ(Save(location, "Proj", 4), 0);
    const auto saved = Files(folder);
    ASSERT_EQ(saved.size(), 3u);
    for (const auto& [name, bytes] : saved) EXPECT_NE(bytes, old.at(name)) << name;

    // Into folders that are not there yet: a failed save removes every folder it made.
    struct Case {
        const char* what;
        int failing;
        std::function<void()> change;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"the first rename", 1, [] {}, {"0213", "0012"}},
        {"the last rename", 3, [] {}, {"0213", "0012"}},
        {"no parameter file", 0, [] { app::ParamTable[3][1].Value.clear(); }, {"0213", "0013"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        renameCalls = 0;
        failingRename = c.failing;
        Answers({forms::IDYES, forms::IDOK});
        EXPECT_EQ(Save(location + "/new/deeper", "Proj", 3), 1);
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_FALSE(fs::exists(fs::path(location) / "new"));
        EXPECT_TRUE(fs::is_directory(location));
    }
}

// A project folder made by the writers the save uses (the device file as its bytes), and Main
// run through its hooks.
class OpenProjectTest : public ProjectFolderTest {
protected:
    void SetUp() override {
        ProjectFolderTest::SetUp();
        setenv("TWR_MODELS_DIR", (dataDir / "models").c_str(), 1);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(Register("SvCommServer"), S_OK);
        ASSERT_EQ(Register("TsSvAut297"), S_OK);
        comm::ResetCommState();
        // The point-table window's template load and the programs' clearing (the test-run
        // folder's routines) as the model-table loader needs them.
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        app::Hooks().ClearProgramTable = [] {};
        reg::SaveSetting(install::SettingsApp, install::AutoOpeSection, "SelNum", "0");
        reg::SaveSetting(install::SettingsApp, install::AutoOpeSection, "PrgFlNm", "");
        auto& h = app::Hooks();
        h.openLinks = [] { return true; };
        h.endProgram = [] { throw std::runtime_error("program ended"); };
        h.mainWindowLoad = [this] { ++mainRuns; };
        app::SetShell(&shell);
        Hooks().closeChildWindows = [this](std::int16_t mode) {
            closeModes.push_back(mode);
            return closeAnswer;
        };
    }
    void TearDown() override {
        app::SetShell(nullptr);
        comm::ResetCommState();
        app::ResetStartup();
        CoUninitialize();
        unsetenv("TWR_MODELS_DIR");
        ProjectFolderTest::TearDown();
    }
    static HRESULT Register(const std::string& name) {
        const std::string path = (test::BuildDir() / "lib" / ("lib" + name + ".so")).string();
        void* library = dlopen(path.c_str(), RTLD_NOW);
        if (!library) return E_FAIL;
        auto* entry = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
        return entry ? entry() : E_FAIL;
    }
    // Writes the project "Proj" into location with the given settings and a parameter file of
    // the current model with PA09 = pa09.
    fs::path MakeProject(const std::vector<std::string>& settings, const std::string& pa09) {
        const fs::path folder = fs::path(location) / "Proj";
        fs::create_directories(folder);
        EXPECT_TRUE(app::SaveSystemSettings(settings));
        ProjectLocation = location;
        ProjectFolderName = "Proj";
        ProjectLabel = "Line 3";
        app::ProjectFolder = folder.string();
        EXPECT_EQ(PrjFileSave(), -1);
        EXPECT_EQ(params::LoadParamDefaults(), -1);
        app::ParamTable[9][1].Value = pa09;
        app::SelectedFilePath = (folder / "paramet.prm").string();
        EXPECT_TRUE(params::PrmFileSave());
        app::SelectedFilePath.clear();
        EXPECT_EQ(SaveProjectDeviceFile(folder.string()), -1);
        ProjectLocation.clear();
        ProjectFolderName.clear();
        ProjectLabel.clear();
        return folder;
    }
    // The main window's shell counts the menus and caption applied for the model.
    struct CountingShell final : app::MainShell {
        int applied = 0;
        void ApplySystem() override { ++applied; }
    } shell;
    int mainRuns = 0;
    int& applied = shell.applied;
    std::vector<std::int16_t> closeModes;
    std::int16_t closeAnswer = 0;
};

const std::vector<std::string> kStation5 = {"20", "3", "0", "0", "0", "0", "5", "0", "0", "0", "0"};

TEST_F(OpenProjectTest, OpeningMakesTheProjectsSettingsCurrentAndRestarts) {
    MakeProject(kStation5, "77");
    ASSERT_TRUE(app::SaveSystemSettings(kType20Settings));
    app::ClearParamTable();
    Answers({});
    ASSERT_TRUE(OpenProject(location + "/", "Proj", "Proj"));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(closeModes, std::vector<std::int16_t>{1});
    EXPECT_EQ(SavedTexts()[6], " 5");
    EXPECT_EQ(app::SavedStationNumber, 5);  // Main ran with the project's settings
    EXPECT_EQ(mainRuns, 1);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(text::Trim(app::ParamTable[9][1].Value), "77");
    EXPECT_TRUE(ProjectOpen);
    EXPECT_TRUE(ProjectHasFolder);
    EXPECT_EQ(ProjectLabel, "Line 3");
    EXPECT_EQ(ProjectLocation, location + "/");
    EXPECT_EQ(ProjectFolderName, "Proj");
    EXPECT_TRUE(app::SelectedFilePath.empty());
}

TEST_F(OpenProjectTest, AProjectThatCannotBeOpenedChangesNothing) {
    const fs::path folder = MakeProject(kStation5, "77");
    ASSERT_TRUE(app::SaveSystemSettings(kType20Settings));
    const auto before = SavedTexts();
    struct Case {
        const char* clicked;
        std::function<void()> change;
        std::int16_t closeAnswer;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Other", [] {}, 0, {"0213"}},                                      // another folder was clicked
        {"Proj", [&] { fs::remove(folder / "device.prd"); }, 0, {"0213"}},  // a file missing
        {"Proj", [&] { WriteBytes(folder / "project.prj", "/x\r\nProj\r\n\r\n 20\r\n"); }, 0, {"0213"}},
        {"Proj", [] {}, 1, {}},  // the windows stay
        // Longer than a project or parameter file can be: refused unread.
        {"Proj", [&] { fs::resize_file(folder / "project.prj", 64 << 20); }, 0, {"0039"}},
        {"Proj", [&] { fs::resize_file(folder / "paramet.prm", 64 << 20); }, 0, {"0039"}},
    };
    for (const Case& c : cases) {
        MakeProject(kStation5, "77");
        ASSERT_TRUE(app::SaveSystemSettings(before));
        c.change();
        closeAnswer = c.closeAnswer;
        Answers({forms::IDOK});
        EXPECT_FALSE(OpenProject(location, "Proj", c.clicked));
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_EQ(SavedTexts(), before);
        EXPECT_EQ(mainRuns, 0);
        EXPECT_FALSE(ProjectOpen);
        EXPECT_TRUE(ProjectFolderName.empty());
    }
}

TEST_F(OpenProjectTest, AParameterFileOfAnotherModelPutsThePreviousAmplifierBack) {
    const fs::path folder = MakeProject(kStation5, "77");
    ASSERT_TRUE(app::SaveSystemSettings(kType20Settings));
    const auto before = SavedTexts();
    // The parameter file names another model.
    std::string bytes = ReadBytes(folder / "paramet.prm");
    bytes.replace(0, 2, "21");
    WriteBytes(folder / "paramet.prm", bytes);
    Answers({forms::IDOK, forms::IDOK});
    EXPECT_FALSE(OpenProject(location, "Proj", "Proj"));
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "0235");
    EXPECT_EQ(SavedTexts(), before);
    EXPECT_EQ(app::SavedStationNumber, 1);  // restarted again on the previous settings
    EXPECT_EQ(mainRuns, 2);
    EXPECT_FALSE(ProjectOpen);
}

// Types 23 and 25 read their point file and type 25 its programs from the project folder; what
// is missing gets the template or empty programs. Type 23 without its point file opens nothing.
std::vector<std::string> templateCalls;  // what the test-run folder's plain hooks were asked

TEST_F(OpenProjectTest, Types23And25ReadTheirPointAndProgramFiles) {
    std::vector<std::string>& read = templateCalls;
    Hooks().loadProjectPoints = [&](const std::string& path) {
        read.push_back(fs::path(path).filename().string());
        return true;
    };
    Hooks().loadProjectPrograms = [&](const std::string& path) { read.push_back(fs::path(path).filename().string()); };
    app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t {
        templateCalls.push_back("template");
        return -1;
    };
    app::Hooks().ClearProgramTable = [] { templateCalls.push_back("cleared"); };
    // The restarted program's own start-up comes first; the open's reads after it.
    app::Hooks().mainWindowLoad = [&] { read.push_back("main"); };
    struct Case {
        std::vector<std::string> settings;
        std::vector<std::string> files;  // written into the project folder
        std::vector<std::string> read;   // by the open
    };
    const std::vector<std::string> type25 = {"25", "00", "10", "00", "01", "00", "00", "01", "0", "00", "00"};
    const std::vector<std::string> type23 = {"23", "00", "10", "00", "01", "00", "00", "01", "0", "00", "00"};
    const Case cases[] = {
        {type25, {"point.ptbn", "program.pgfn"}, {"point.ptbn", "program.pgfn"}},
        {type25, {}, {"template", "cleared"}},
        {type23, {"point.ptb"}, {"point.ptb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings[0]);
        ASSERT_TRUE(app::SaveSystemSettings(c.settings));
        app::AmplifierType = static_cast<std::int16_t>(std::stoi(c.settings[0]));
        app::ReadParameterIndex(1);
        const fs::path folder = MakeProject(c.settings, "7");
        for (const auto& name : {"point.ptb", "point.ptbn", "program.pgfn"}) fs::remove(folder / name);
        for (const auto& name : c.files) WriteBytes(folder / name, "x");
        read.clear();
        // A device file written with the tables of the model before is refused ("0252"), and
        // the open goes on.
        Answers({forms::IDOK, forms::IDOK});
        ASSERT_TRUE(OpenProject(location + "/", "Proj", "Proj"));
        for (const std::string& shown : Shown()) EXPECT_EQ(shown, "0252");
        EXPECT_EQ(app::AmplifierType, std::stoi(c.settings[0]));
        const auto restarted = std::find(read.rbegin(), read.rend(), "main").base();
        ASSERT_NE(restarted, read.begin());
        EXPECT_EQ(std::vector<std::string>(restarted, read.end()), c.read);
    }
    // Without its "point.ptb" a type-23 project stops before any window is closed.
    fs::remove(fs::path(location) / "Proj" / "point.ptb");
    closeModes.clear();
    Answers({forms::IDOK});
    EXPECT_FALSE(OpenProject(location + "/", "Proj", "Proj"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0222"});
    EXPECT_TRUE(closeModes.empty());
}

}  // namespace
}  // namespace twr::project
