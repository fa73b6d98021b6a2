// The start-up procedure against the fixture's installation and generated data folder, with
// the hooks of higher folders recorded.
#include "app/startup.h"
#include "app/app_state.h"
#include "app/host_link.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/program_log.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/variant_sets.h"
#include "app/work_folder.h"
#include "platform/forms/scripted_ui.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/registry/vb_settings.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace twr::app {
namespace {

// Runs the whole start-up through Main and judges it by what it leaves behind: the globals, the
// user's registry settings, the messages shown and the order of window and link calls. The hooks
// are replaced by recorders that append their names to calls, so no real window or link is needed.
// A test saves user settings, damages files or sets the command line first, queues a button for
// each message it expects, and then calls Main. Several tests call Main again to check a re-run,
// which builds on the state the first run left.
class StartupTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetStartState();
        ResetMessageService();
        ResetScreenTextService();
        ResetStartTables();
        ResetStartup();
        ResetSelectionState();
        calls.clear();
        mainShown = false;
        auto& h = Hooks();
        // Each recorder keeps a pointer to the test object and to a string literal. The literal
        // lives on, but the hook must not be called once the test object is gone.
        auto record = [this](const char* name) { return [this, name] { calls.push_back(name); }; };
        h.showSplash = record("splash");
        h.mainWindowLoad = record("mainWindowLoad");
        h.showMainWindow = [this] {
            calls.push_back("showMainWindow");
            // isMainWindowLoaded answers from this flag, so the start-up sees the window as loaded
            // only after it was shown, and a test can clear the flag to act out a closed window.
            mainShown = true;
        };
        h.isMainWindowLoaded = [this] { return mainShown; };
        h.showProgramOperationWindow = record("programOperation");
        h.selectCurrentConnection = record("selectCurrentConnection");
        h.selectCurrentStation = record("selectCurrentStation");
        h.openLinks = [this] {
            calls.push_back("openLinks");
            // A test sets linkOk to false to make the connection fail.
            return linkOk;
        };
        // The end is only recorded. Main therefore returns to the test, which can still inspect
        // the state, and "end" as the last call marks a start that gave up.
        h.endProgram = [this] { calls.push_back("end"); };
        testrun::WireModelTableRoutines();
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        ResetStartup();
        TwrFixture::TearDown();
    }
    // The titles of the messages shown, by number: the first field of each text line of
    // message.dat is the number; tests compare the message texts the Ui was asked to show.
    std::string MessageText(const std::string& number) {
        for (const std::string& line : text::ReadAllLines((dataDir / "message.dat").string())) {
            if (line.rfind(number + " ", 0) == 0) {
                // The search starts at position 5, just after the four-digit number and its space,
                // so it finds the space behind the second field. The message text is all that
                // follows.
                const auto p2 = line.find(' ', 5);
                return line.substr(p2 + 1);
            }
        }
        // A number missing from message.dat gives a text that no shown message should equal, so
        // the comparison fails visibly.
        return "?";
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& r : ui.Requests()) texts.push_back(r.text);
        return texts;
    }
    static void SaveUser(const char* section, const char* key, const std::string& value) {
        reg::SaveSetting(install::SettingsApp, section, key, value);
    }
    // The position in the list selects the setting: the first text is KindsFlg, the fourth Buffer,
    // the ninth SpecialFlg and the eleventh RangeFlg. A failed ASSERT leaves only this helper, so
    // the test is marked failed but runs on.
    void SaveUserSysFix(const std::vector<std::string>& texts) { ASSERT_TRUE(SaveSystemSettings(texts)); }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::vector<std::string> calls;
    bool mainShown = false;
    bool linkOk = true;
};

TEST_F(StartupTest, FirstStartWithMachineDefaults) {
    Main();
    // Without a host tool the links open before the main window is shown, and the connection is
    // chosen before the station.
    EXPECT_EQ(calls, (std::vector<std::string>{"splash", "openLinks", "showMainWindow", "selectCurrentConnection",
                                               "selectCurrentStation"}));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(DataFolder, dataDir.string() + "/");
    EXPECT_EQ(WorkFolder, logDir.string() + "/");
    EXPECT_EQ(DefaultProjectLocation, tempDir.string());
    EXPECT_EQ(AmplifierType, 20);
    EXPECT_EQ(MonitorExMode, 1);
    EXPECT_TRUE(IsOnline);
    EXPECT_FALSE(RestartFlag);
    // The machine-wide defaults were copied into the user's settings.
    EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "KindsFlg", "-1"), "20");
    EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::AutoOpeSection, "SelNum", "-1"), "0");
    EXPECT_FALSE(CommonButtonTexts[1].empty());
}

// The main window closes while the start-up still serves events (a host's close during the first
// window's set-up): the start-up stops and shows no window again, so the program can end.
TEST_F(StartupTest, MainWindowClosedDuringTheStartStopsIt) {
    // Replacing the hook after SetUp acts out a close that arrives while the connection is being
    // selected: the window is no longer loaded and MainWindowClosed is set. The station step must
    // then be missing from calls.
    Hooks().selectCurrentConnection = [this] {
        calls.push_back("selectCurrentConnection");
        mainShown = false;
        MainWindowClosed = true;
    };
    Main();
    EXPECT_EQ(calls, (std::vector<std::string>{"splash", "openLinks", "showMainWindow", "selectCurrentConnection"}));
}

TEST_F(StartupTest, UnusableSavedSettingsAreReplacedByDefaults) {
    struct Case {
        const char* what;
        std::vector<std::string> sysFix;
        bool selNum;
    };
    // Each row fails for another reason: -1 counts as no choice, type 22 must be on a serial port,
    // and the last pair of type and sub is not in the kinds table.
    const Case cases[] = {
        {"KindsFlg -1", {"-1", "00", "00", "00", "01", "00", "00", "01", "0", "00", "00"}, true},
        {"type 22 on USB", {"22", "00", "00", "00", "01", "00", "00", "01", "0", "00", "00"}, true},
        {"model not listed", {"20", "00", "00", "00", "01", "09", "00", "01", "0", "00", "00"}, true},
    };
    for (const Case& c : cases) {
        // The previous row's run left repaired settings in the registry, so the user's tree is
        // deleted before the next unusable set is saved.
        reg::DeleteTree(reg::Hive::CurrentUser, reg::SettingsKeyPath(install::SettingsApp, "TWRSETUP"));
        SaveUserSysFix(c.sysFix);
        if (c.selNum) {
            SaveUser(install::AutoOpeSection, "SelNum", "0");
            SaveUser(install::AutoOpeSection, "PrgFlNm", "");
        }
        Main();
        EXPECT_EQ(AmplifierType, 20) << c.what;
        EXPECT_EQ(ConnectDevice.device, 1) << c.what;
        // The defaults must reach the registry as well as the globals, or the next start would
        // find the unusable set again.
        EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "ComDev", ""), "01") << c.what;
    }
}

TEST_F(StartupTest, UsableSavedSettingsAreKept) {
    SaveUserSysFix({"20", "03", "04", "01", "00", "00", "05", "00", "0", "00", "01"});
    SaveUser(install::AutoOpeSection, "SelNum", "0");
    SaveUser(install::AutoOpeSection, "PrgFlNm", "");
    // Type 20 offers no class 1: the model tables have no device-parameter list for it ("0039").
    ui.PushButton(forms::IDOK);
    Main();
    EXPECT_EQ(AmplifierType, 20);
    EXPECT_EQ(ConnectDevice.device, 0);  // serial
    EXPECT_EQ(SerialPortIndex, 4);
    EXPECT_EQ(MonitorExMode, 0);
    EXPECT_TRUE(RangeFlag);
    EXPECT_EQ(BufferSuffix, "S");
    // The rate comes from the record for saved baud index 3. Only its sign is checked, so the test
    // does not depend on the rate in the generated file.
    EXPECT_GT(SerialBaudRate, 0);
}

// The buffer and range choices are numbers in the registry and flags in the program: the texts
// read reach the program as flags, and the registry keeps the texts it held, whether the user's
// settings were kept or the machine-wide defaults were copied over them.
TEST_F(StartupTest, BufferAndRangeChoicesAreFlagsInsideAndTextsInTheRegistry) {
    struct Case {
        const char* what;
        bool userUsable;     // else the user's KindsFlg is -1 and the machine defaults are copied
        const char* buffer;  // Buffer as saved (the user's or the machine's)
        const char* range;   // RangeFlg as saved
        bool bufferFlag, rangeFlag;
    };
    const Case cases[] = {
        {"user's, both off", true, "00", "00", false, false},     {"user's, both on", true, "01", "01", true, true},
        {"user's, range only", true, "00", "01", false, true},    {"machine's, both on", false, "01", "01", true, true},
        {"machine's, both off", false, "00", "00", false, false},
    };
    const std::string machineKey = install::MachineSettingsKey(install::SysFixSection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reg::DeleteTree(reg::Hive::CurrentUser, reg::SettingsKeyPath(install::SettingsApp, "TWRSETUP"));
        std::vector<std::string> sysFix = {"20", "03", "04", "00", "00", "00", "05", "00", "0", "00", "00"};
        if (c.userUsable) {
            sysFix[3] = c.buffer;
            sysFix[10] = c.range;
        } else {
            // KindsFlg -1 makes the user's set unusable and forces the copy. The user's own Buffer
            // and RangeFlg stay "00", so in the row with both on the "01" values can only come
            // from the machine key.
            sysFix[0] = "-1";
            ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, machineKey, "Buffer", c.buffer), ERROR_SUCCESS);
            ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, machineKey, "RangeFlg", c.range), ERROR_SUCCESS);
        }
        SaveUserSysFix(sysFix);
        SaveUser(install::AutoOpeSection, "SelNum", "0");
        SaveUser(install::AutoOpeSection, "PrgFlNm", "");
        // Main runs once per row in the same process; without this reset a flag set by one row
        // could hide that the next row failed to set it.
        ResetAppState();
        for (int i = 0; i < 4; ++i) ui.PushButton(forms::IDOK);  // "0039" where a class has no list
        Main();
        EXPECT_EQ(BufferFlag, c.bufferFlag);
        EXPECT_EQ(RangeFlag, c.rangeFlag);
        EXPECT_EQ(BufferSuffix, c.bufferFlag ? "S" : "N");
        // The two-digit text must survive as it was: a flag written back as "1" or "-1" would fail
        // here.
        EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "Buffer", ""), c.buffer);
        EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "RangeFlg", ""), c.range);
        // Drops the messages of this row before the next one queues its own answers.
        ui.Clear();
    }
}

TEST_F(StartupTest, MissingAutoOpeChoiceKeepsUsableSystemSettings) {
    SaveUserSysFix({"20", "03", "04", "01", "00", "00", "05", "00", "0", "00", "01"});
    ui.PushButton(forms::IDOK);  // "0039": no device-parameter list for class 1 of type 20
    Main();
    EXPECT_EQ(ConnectDevice.device, 0);
    // "00" is the user's own value; the machine default is "01". Only the section that lacked its
    // choice was filled, and the system settings were not overwritten along with it.
    EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "ComDev", ""), "00");
    // The choice itself comes from the machine-wide defaults.
    EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::AutoOpeSection, "SelNum", "-1"), "0");
}

TEST_F(StartupTest, MissingInstallationValueEnds) {
    reg::DeleteValue(reg::Hive::LocalMachine, install::InstallationKey, install::ProductIdValue);
    ui.PushButton(forms::IDOK);
    ui.PushButton(forms::IDOK);
    Main();
    // Two messages are shown, hence the two queued buttons. The start ends before the splash, so
    // "end" is the only call.
    EXPECT_EQ(Shown(), (std::vector<std::string>{MessageText("0005"), MessageText("0283")}));
    EXPECT_EQ(calls, (std::vector<std::string>{"end"}));
}

TEST_F(StartupTest, MissingDataFolderStillShowsBothMessages) {
    reg::DeleteValue(reg::Hive::LocalMachine, install::InstallationKey, install::SystemFilePathValue);
    ui.PushButton(forms::IDOK);
    ui.PushButton(forms::IDOK);
    Main();
    // Without the data folder there is no message.dat to read, so each message consists of its
    // number and a space. Both must still appear and the program must still end.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0005 ", "0283 "}));
    EXPECT_EQ(calls, (std::vector<std::string>{"end"}));
}

TEST_F(StartupTest, BadCommandLineEnds) {
    // The command line is set after SetUp and before Main, which reads it. Text that Main cannot
    // accept gives 0300 and then the closing message 0283.
    CommandLineText = "/KT2P x";
    ui.PushButton(forms::IDOK);
    ui.PushButton(forms::IDOK);
    Main();
    EXPECT_EQ(Shown(), (std::vector<std::string>{MessageText("0300"), MessageText("0283")}));
    EXPECT_EQ(calls.back(), "end");
}

TEST_F(StartupTest, TableFailureGivesErrorReportBeforeTheLink) {
    std::filesystem::remove(dataDir / "kindsdsp.dat");
    ui.PushButton(forms::IDOK);
    Main();
    ASSERT_EQ(ui.Requests().size(), 1u);
    // Error 53, file not found, is raised by the kinds table and appended to message 0039. This
    // path reports and returns without even calling endProgram, so calls stays empty.
    EXPECT_EQ(ui.Requests()[0].text, MessageText("0039") + "53");
    EXPECT_TRUE(calls.empty());  // no splash, no link, no window
}

TEST_F(StartupTest, ModelTableFileErrorReportsItsDescription) {
    // A folder where the model tables' unit list should be: a path/file access error.
    std::filesystem::remove(dataDir / "UnitTypeLst.dat");
    std::filesystem::create_directory(dataDir / "UnitTypeLst.dat");
    ui.PushButton(forms::IDOK);
    Main();
    ASSERT_EQ(ui.Requests().size(), 1u);
    const std::string prefix = MessageText("0012") + "75\r\n";
    // This is an ASSERT because the next line cuts the text at the prefix length, and substr
    // throws when the text is shorter than that.
    ASSERT_EQ(ui.Requests()[0].text.substr(0, prefix.size()), prefix);
    EXPECT_EQ(ui.Requests()[0].text.substr(prefix.size()), vb::VbErrorText(75));
    // Only the link is excluded here; earlier steps may already have been recorded when the model
    // tables fail.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "openLinks"), 0);
}

TEST_F(StartupTest, FailedLinkEnds) {
    linkOk = false;
    ui.PushButton(forms::IDOK);
    Main();
    // The end follows directly on the failed link: the main window is not shown and no connection
    // or station is selected.
    EXPECT_EQ(calls, (std::vector<std::string>{"splash", "openLinks", "end"}));
}

TEST_F(StartupTest, ReRunAndAutomaticOperation) {
    Main();
    // Only the record of calls is cleared. The settings, the globals and mainShown stay as the
    // first run left them, which is what a re-run starts from.
    calls.clear();
    // A re-run: no splash, the main window's load handler runs again.
    RestartFlag = true;
    ReloadMainWindow = true;
    ParamListStation = "7";  // a parameter list's station does not outlive the run
    Main();
    EXPECT_EQ(ParamListStation, "-1");
    EXPECT_EQ(calls, (std::vector<std::string>{"mainWindowLoad", "openLinks", "showMainWindow",
                                               "selectCurrentConnection", "selectCurrentStation"}));
    // Main clears both flags itself. If they stayed set, the next call would be treated as a
    // re-run again.
    EXPECT_FALSE(RestartFlag);
    EXPECT_FALSE(ReloadMainWindow);
    // "1" in SelNum opens the program-operation window first; after closed child windows it does not.
    SaveUser(install::AutoOpeSection, "SelNum", "1");
    calls.clear();
    // With the window marked as not loaded, the next call behaves like a first start.
    mainShown = false;
    Main();
    // The third place is where showMainWindow stood in an ordinary start, so the operation window
    // now comes ahead of it.
    EXPECT_EQ(calls[2], "programOperation");
    calls.clear();
    ChildWindowsClosed = true;
    Main();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "programOperation"), 0);
}

TEST_F(StartupTest, SpecialSetWithoutCatalogueIsDropped) {
    std::filesystem::remove(dataDir / "KINDSDSP_TOKU.dat");
    SaveUserSysFix({"20", "00", "00", "00", "01", "00", "00", "01", "3", "00", "00"});
    SaveUser(install::AutoOpeSection, "SelNum", "0");
    SaveUser(install::AutoOpeSection, "PrgFlNm", "");
    ui.PushButton(forms::IDOK);
    Main();
    EXPECT_EQ(Shown(), (std::vector<std::string>{MessageText("9748")}));
    EXPECT_EQ(SpecialFlag, 0);
    EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "SpecialFlg", ""), "0");
    // A missing catalogue is not an unreadable one: the selection is dropped from the program and
    // the registry, but this mark is set only when the file exists and its contents are bad.
    EXPECT_FALSE(SpecialKindsUnreadable);
}

TEST_F(StartupTest, TheSampleSetIsInstalledAndTheModelTablesComeFromItsWorkFolder) {
    // The ninth text selects special set 105 for type 21. The start copies the set into a work
    // folder and reads the model tables from there, not from the data folder.
    SaveUserSysFix({"21", "00", "00", "00", "01", "00", "00", "01", "105", "00", "00"});
    SaveUser(install::AutoOpeSection, "SelNum", "0");
    SaveUser(install::AutoOpeSection, "PrgFlNm", "");
    Main();
    EXPECT_TRUE(Shown().empty());
    const std::filesystem::path work = tempDir / "SpecialWork";
    EXPECT_EQ(SpecialWorkFolder, work.string() + "/");
    EXPECT_EQ(SpecialFlag, 105);
    EXPECT_EQ(SpecialModelName, "VX-RK-20B-S105");
    EXPECT_EQ(SpecialEntryIndex, 1);
    EXPECT_EQ(SpecialVersionText, "S105 custom build B1.00");
    // The text is looked for in the installed copy, which shows that the file in the work folder
    // has content and not just a name.
    EXPECT_NE(text::ReadFileBytes((work / ParamDefFile).string()).find("1-60"), std::string::npos);
    EXPECT_EQ(ParamGroupFile, "PrmGrp21.dat");

    // Without the set's folder the start drops the selection and runs on the plain data.
    std::filesystem::remove_all(dataDir / "special");
    // The first run left 105 in the registry and in SpecialFlag, so the re-run tries the set again
    // and finds its folder gone.
    RestartFlag = true;
    ui.PushButton(forms::IDOK);
    Main();
    EXPECT_EQ(Shown(), (std::vector<std::string>{MessageText("9749")}));
    EXPECT_EQ(SpecialFlag, 0);
    // The work folder falls back to the plain data folder, so code that builds paths from
    // SpecialWorkFolder still finds files.
    EXPECT_EQ(SpecialWorkFolder, DataFolder);
    EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "SpecialFlg", ""), "0");
    EXPECT_FALSE(RestartFlag);
}

TEST_F(StartupTest, AVersionFileOfOneLineEndsTheStartWithTheErrorReport) {
    SaveUserSysFix({"21", "00", "00", "00", "01", "00", "00", "01", "105", "00", "00"});
    SaveUser(install::AutoOpeSection, "SelNum", "0");
    SaveUser(install::AutoOpeSection, "PrgFlNm", "");
    text::WriteFileBytes((dataDir / "special" / "SP105" / "VERSION_TOKU.dat").string(), "105 only\r\n", false);
    ui.PushButton(forms::IDOK);
    ui.PushButton(forms::IDOK);
    Main();
    ASSERT_EQ(ui.Requests().size(), 2u);
    // rfind with position 0 equals 0 only when the text begins with the prefix. Error 62, input
    // past end, arises because a second line is expected; message 9756 follows it.
    EXPECT_EQ(ui.Requests()[0].text.rfind(MessageText("0012") + "62", 0), 0u) << ui.Requests()[0].text;
    EXPECT_EQ(ui.Requests()[1].text, MessageText("9756"));
    EXPECT_EQ(SpecialFlag, 0);
    // The selection is removed from the registry although the start stops, so the next start does
    // not run into the same broken set.
    EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "SpecialFlg", ""), "0");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "openLinks"), 0);  // the start-up went no further
}

TEST_F(StartupTest, ACatalogueThatCannotBeReadIsMarkedUnreadable) {
    SaveUserSysFix({"20", "00", "00", "00", "01", "00", "00", "01", "3", "00", "00"});
    SaveUser(install::AutoOpeSection, "SelNum", "0");
    SaveUser(install::AutoOpeSection, "PrgFlNm", "");
    // A record cut short.
    text::WriteFileBytes((dataDir / "KINDSDSP_TOKU.dat").string(), "20,0,Special,3,e,,,,,,,,,,\r\n", false);
    ui.PushButton(forms::IDOK);
    Main();
    EXPECT_EQ(Shown(), (std::vector<std::string>{MessageText("0351")}));
    // The file exists but its record is incomplete, so the catalogue is marked unreadable and
    // message 0351 appears, not the 9748 of a missing catalogue.
    EXPECT_TRUE(SpecialKindsUnreadable);
    EXPECT_EQ(SpecialFlag, 0);
}

// A first start by a host tool of generation 1 whose data blocks arrive as `blocks` during the
// wait; the system block names one station (CPU kind 22), the route block is complete.
void StartAsHostTool(std::vector<std::int32_t> blocks) {
    CommandLineText = "/V3 /TZM48D /MKT1P /D1-0 /PC:\\Work\\Proj1";
    // The resets come before the blocks are filled, so only the bytes set here and zeros reach the
    // start-up.
    ResetHostSystem();
    ResetHostRoute();
    HostSystemBlock.assign(811, '\0');
    HostSystemBlock[2] = 22;
    HostSystemBlock[805] = 1;
    HostSystemBlock[806] = 1;
    HostRouteBlock.assign(176, '\0');
    // Stands in for the real wait, so no time passes. The blocks are captured by value because the
    // hook outlives this call.
    Hooks().timedWait = [blocks](double seconds, const std::function<bool()>& done) {
        EXPECT_EQ(seconds, 6.0);
        for (std::int32_t block : blocks) {
            // The condition is tested before each delivery, so the wait ends as soon as the needed
            // blocks are in and later ones are not delivered.
            if (done()) return true;
            HostDataBlocksReceived.insert(block);
        }
        // The loop tests only before a delivery, so this last test covers the final block. With
        // 505 last, the wait succeeds here; without it, the result is false.
        return done();
    };
    Main();
}

TEST_F(StartupTest, HostToolFirstStartWaitsForItsDataBlocks) {
    StartAsHostTool({500, 501, 502, 503, 504, 505});  // 504 is not needed
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "splash");
    // A host start shows the main window before it waits for data, while an ordinary start opens
    // its links first.
    EXPECT_EQ(calls[1], "showMainWindow");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "splash"), 1);  // not again later
    EXPECT_NE(calls.back(), "end");
    EXPECT_EQ(HostDataBlockCount, 1);
}

TEST_F(StartupTest, HostToolWithoutAllDataBlocksEnds) {
    ui.PushButton(forms::IDOK);
    // Six blocks arrive, as in the complete case, but 503 comes twice and 505 is missing. The
    // start must check which blocks came and not how many.
    StartAsHostTool({500, 501, 502, 503, 503, 504});
    EXPECT_EQ(calls, (std::vector<std::string>{"splash", "showMainWindow", "end"}));
}

TEST_F(StartupTest, AHostStartInstallsTheSetItsImageNamesForTheStation) {
    // The host's id becomes a folder level under MltSpWork, so it is set before the start that
    // installs the set.
    HostIdText = "42";
    HostParamImage.assign(32 * kSharedStationBlockBytes, '\0');
    for (int block = 0; block < 32; ++block) {
        // Bytes 478 and 479 of a block hold its code, and 5 with 1 yields special number 105. All
        // 32 blocks get the same code, so the result does not depend on which station the system
        // block names.
        HostParamImage[static_cast<std::size_t>(block) * kSharedStationBlockBytes + 478] = 5;
        HostParamImage[static_cast<std::size_t>(block) * kSharedStationBlockBytes + 479] = 1;
    }
    StartAsHostTool({500, 501, 502, 503, 505});
    EXPECT_TRUE(Shown().empty());
    ASSERT_FALSE(SpecialStationTable.empty());
    const SpecialStationEntry& station = SpecialStationTable[0];
    EXPECT_EQ(station.specialNumber, 105);
    const std::filesystem::path folder = tempDir / "MltSpWork" / "42" / station.key;
    EXPECT_EQ(station.workFolder, folder.string() + "/");
    EXPECT_TRUE(std::filesystem::exists(folder / "PrmDef21.dat"));
    EXPECT_TRUE(SpecialSetActive);
    EXPECT_EQ(SpecialFlag, 105);
    // For a host start the active work folder is the station's own, below the host id and the
    // station key, and not the shared SpecialWork folder.
    EXPECT_EQ(SpecialWorkFolder, station.workFolder);
    EXPECT_EQ(HostStationModels[0], "VX-RK-20B-S105");

    // A code the catalogue does not list: the station keeps the standard data, and the end of the
    // start names it.
    for (int block = 0; block < 32; ++block)
        HostParamImage[static_cast<std::size_t>(block) * kSharedStationBlockBytes + 478] = 6;
    // The second run acts as a re-run with the changed image and must undo the set that the first
    // run made active.
    RestartFlag = true;
    ReloadMainWindow = true;
    ui.PushButton(forms::IDOK);
    Main();
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].text, MessageText("0339") + station.key);
    EXPECT_FALSE(SpecialSetActive);
    EXPECT_EQ(SpecialStationTable[0].workFolder, DataFolder);
    // The image the host gets back holds code 0 for the station.
    const std::size_t block = static_cast<std::size_t>(std::stoi(station.key) - 1) * kSharedStationBlockBytes;
    // The key is the station number counted from 1, so key "1" means block 0 and bytes 478 and
    // 479. Both must be cleared, not only the one that changed.
    EXPECT_EQ(HostParamImage.substr(block + 478, 2), std::string(2, '\0'));
}

TEST(StartupFolders, FolderSettings) {
    // Three changes meet here: the drive letter goes, backslashes turn into slashes, and the
    // doubled separator at the end shrinks to one.
    EXPECT_EQ(FolderFromSetting("C:\\TWR\\data\\\\"), "/TWR/data/");
    EXPECT_EQ(FolderFromSetting("/opt/twr/data"), "/opt/twr/data/");
    EXPECT_EQ(FolderFromSetting("/opt/twr/log/"), "/opt/twr/log/");
    EXPECT_EQ(FolderFromSetting("/home/a user/TWR data"), "/home/a user/TWR data/");
    // The length 17 is given because a plain literal would stop at the NUL: 11 characters, the NUL
    // and 5 more. The result is cut at the NUL and then gets its slash.
    EXPECT_EQ(FolderFromSetting(std::string("/opt/my twr\0/rest", 17)), "/opt/my twr/");
}

}  // namespace
}  // namespace twr::app

namespace twr::app {
namespace {

// Mode bits of a folder (0 when it is none).
unsigned FolderMode(const std::filesystem::path& p) {
    struct stat s {};
    if (::stat(p.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) return 0;
    // The mask keeps the set-id and sticky bits too, so a comparison with 0700 also fails when one
    // of those is set.
    return s.st_mode & 07777;
}

TEST_F(StartupTest, TheStartCreatesItsWorkFolder) {
    std::vector<std::string> lines;
    SetLogSink([&](const std::string& line) { lines.push_back(line); });
    // The fixture's folder has to go first, or the start would find one and have nothing to
    // create.
    std::filesystem::remove_all(logDir);
    Main();
    // The sink refers to the local vector, so it is removed before that vector goes out of scope.
    SetLogSink({});
    EXPECT_EQ(FolderMode(logDir), 0700u);
    EXPECT_TRUE(ui.Requests().empty());
    // The start makes the folder itself: no hook is asked for it.
    for (const std::string& line : lines) EXPECT_EQ(line.find("WorkFolder"), std::string::npos) << line;
}

TEST_F(StartupTest, TheWorkFolderIsMadeLevelByLevel) {
    const std::filesystem::path existing = tempDir / "existing";
    std::filesystem::create_directories(existing);
    // The mode is set explicitly because the umask affects new folders. 0755 differs from the 0700
    // given to created levels, so a changed mode on this folder would be noticed.
    std::filesystem::permissions(existing, std::filesystem::perms(0755));
    std::ofstream(tempDir / "plain") << "x";
    struct Case {
        const char* what;
        std::string folder;
        bool result;
        std::filesystem::path created;  // made with 0700; empty: none
        std::filesystem::path absent;   // not made; empty: none
        const char* message;            // shown; empty: none
    };
    const std::string base = tempDir.string();
    // Main is not run here, so the test itself names the folder that holds the message texts.
    DataFolder = dataDir.string() + "/";
    const Case cases[] = {
        {"nested missing levels", base + "/existing/a/b/", true, existing / "a" / "b", {}, ""},
        {"an existing folder is left as it is", base + "/existing/", true, {}, {}, ""},
        {"without a final slash the last name is left out", base + "/existing/c/d", true, existing / "c",
         existing / "c" / "d", ""},
        {"a level that is a file", base + "/plain/logs/", false, {}, tempDir / "plain" / "logs", "0289"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.Clear();
        // Queued for every row, although only the last one shows a message, so an unexpected
        // message is answered and then reported by the check below.
        ui.PushButton(1);
        WorkFolder = c.folder;
        EXPECT_EQ(EnsureWorkFolder(), c.result);
        if (!c.created.empty()) {
            EXPECT_EQ(FolderMode(c.created), 0700u);
            // For existing/a/b the parent a was missing as well and must also be 0700. For
            // existing/c the parent was there before and must still be 0755.
            EXPECT_EQ(FolderMode(c.created.parent_path()), c.created.parent_path() == existing ? 0755u : 0700u);
        }
        if (!c.absent.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.absent));
        }
        EXPECT_EQ(FolderMode(existing), 0755u);
        if (*c.message) {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0].rfind(MessageText(c.message), 0), 0u) << Shown()[0];
            // Error 75, path/file access error, is part of the message: a plain file stands where
            // a folder level is needed.
            EXPECT_NE(Shown()[0].find("75"), std::string::npos) << Shown()[0];
        } else {
            EXPECT_TRUE(Shown().empty());
        }
    }
}

}  // namespace
}  // namespace twr::app
