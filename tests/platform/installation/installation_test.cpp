/*
 * Checks what an installation writes to the registry and how it is read back, changed and removed.
 * The fixture provides a complete installation to start from, and some tests point TWR_REGISTRY at
 * a new database to begin with none. Machine-wide values and the per-user settings are separate
 * stores, and the tests hold each operation to its own store. The install tool is run as a real
 * program and judged by its exit code and by what ReadInstallation then finds.
 */
#include "platform/installation/installation.h"

#include "platform/registry/registry.h"
#include "platform/registry/vb_settings.h"
#include "support/twr_fixture.h"

namespace twr::install {
namespace {

using twr::reg::Hive;
using InstallationTest = twr::test::TwrFixture;

// The text keeps its starting value when GetString finds nothing, so an absent value reads as
// "<missing>" and can be told from one stored as an empty string.
std::string Read(const std::string& key, const std::string& name) {
    std::string text = "<missing>";
    twr::reg::GetString(Hive::LocalMachine, key, name, text);
    return text;
}

TEST_F(InstallationTest, TheFixtureInstallationIsWhatTheProgramReadsAtStart) {
    const std::string cv = "Software\\KORVANE\\TWRSETUP\\CurrentVersion";
    EXPECT_EQ(Read(cv, "SystemFilePath"), dataDir.string() + "/");
    EXPECT_EQ(Read(cv, "LogFilePath"), logDir.string() + "/");
    EXPECT_EQ(Read(cv, "Language"), "US");
    EXPECT_EQ(Read(cv, "UserCorp"), "Test Corp");
    EXPECT_EQ(Read(cv, "UserName"), "Test User");
    // These three need only exist; their contents are left open.
    for (const char* name : {"SystemFontName", "ProductID", "Version"}) EXPECT_NE(Read(cv, name), "<missing>") << name;

    // Machine-wide saved-settings defaults: every key, as REG_SZ, for a type 20 amplifier on USB.
    const std::pair<const char*, const char*> sysFix[] = {
        {"KindsFlg", "20"},   {"Bolate", "00"},   {"SirealPort", "00"}, {"Buffer", "00"},
        {"StationFlg", "01"}, {"KindsSub", "00"}, {"Station", "00"},    {"ComDev", "01"},
        {"SpecialFlg", "0"},  {"ExUnitNo", "00"}, {"RangeFlg", "00"},
    };
    for (const auto& [name, value] : sysFix)
        EXPECT_EQ(Read("Software\\KORVANE\\TWRSETUP\\SysFix", name), value) << name;
    EXPECT_EQ(Read("Software\\KORVANE\\TWRSETUP\\AutoOpe", "SelNum"), "0");
    // Read gives "<missing>" for an absent value, so this requires the name to be present with
    // empty text.
    EXPECT_EQ(Read("Software\\KORVANE\\TWRSETUP\\AutoOpe", "PrgFlNm"), "");
    // The users' own settings are not the installation's business.
    EXPECT_FALSE(twr::reg::KeyExists(Hive::CurrentUser, "Software\\VB and VBA Program Settings\\KORVANE"));

    // Reading the whole installation back must agree with the single values checked above, so both
    // views of the registry are tied together.
    InstallationSettings back;
    ASSERT_EQ(ReadInstallation(back), ERROR_SUCCESS);
    EXPECT_EQ(back.dataFolder, dataDir.string() + "/");
    EXPECT_EQ(back.sysFix, DefaultSysFix());
    EXPECT_EQ(back.autoOpe, DefaultAutoOpe());
}

TEST_F(InstallationTest, SettingsKeysOfBothStores) {
    EXPECT_EQ(UserSettingsKey(SysFixSection), "Software\\VB and VBA Program Settings\\KORVANE\\TWRSETUP\\SysFix");
    EXPECT_EQ(MachineSettingsKey(AutoOpeSection), "Software\\KORVANE\\TWRSETUP\\AutoOpe");
    // A value saved through the settings functions is found under the per-user key.
    ASSERT_EQ(twr::reg::SaveSetting(SettingsApp, SysFixSection, "KindsFlg", "21"), ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(twr::reg::GetString(Hive::CurrentUser, UserSettingsKey(SysFixSection), "KindsFlg", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "21");
}

TEST_F(InstallationTest, FolderValuesAreAbsoluteWithOneTrailingSlash) {
    // Code that appends a file name to the stored folder depends on exactly one slash at the end.
    // Dots are resolved in the text of the path, so these folders need not exist.
    EXPECT_EQ(FolderValue("/opt/twr/data"), "/opt/twr/data/");
    EXPECT_EQ(FolderValue("/opt/twr/data/"), "/opt/twr/data/");
    EXPECT_EQ(FolderValue("/opt/twr/data//"), "/opt/twr/data/");
    EXPECT_EQ(FolderValue("/opt/./twr/../twr/data"), "/opt/twr/data/");
    // A relative folder is resolved against the current directory when the value is made, so the
    // stored text no longer depends on where a program is started.
    EXPECT_EQ(FolderValue("rel/data"), (std::filesystem::current_path() / "rel" / "data").string() + "/");
}

TEST_F(InstallationTest, BadSettingsWriteNothing) {
    // A new database without the fixture's installation; otherwise the root key would exist
    // already and the check for nothing written could not hold.
    setenv("TWR_REGISTRY", (tempDir / "fresh.db").c_str(), 1);
    InstallationSettings s;
    s.dataFolder = dataDir.string();
    s.logFolder = logDir.string();
    s.language = "DE";
    EXPECT_EQ(WriteInstallation(s), ERROR_INVALID_PARAMETER);
    s.language = "JP";
    s.dataFolder.clear();
    EXPECT_EQ(WriteInstallation(s), ERROR_INVALID_PARAMETER);
    s.dataFolder = dataDir.string();
    // An empty or changed entry is valid and must be stored as given, not replaced by the default.
    s.sysFix[0] = "";
    s.autoOpe[0] = "1";
    // Checked after both refusals and before the write that succeeds: even the root key may not
    // have been made by a call that returned an error.
    EXPECT_FALSE(twr::reg::KeyExists(Hive::LocalMachine, InstallationRootKey));
    ASSERT_EQ(WriteInstallation(s), ERROR_SUCCESS);
    InstallationSettings back;
    ASSERT_EQ(ReadInstallation(back), ERROR_SUCCESS);
    EXPECT_EQ(back.language, "JP");
    EXPECT_EQ(back.sysFix[0], "");
    EXPECT_EQ(back.autoOpe[0], "1");
}

TEST_F(InstallationTest, RemoveTakesOnlyTheInstallationKeys) {
    // A sibling of the TWRSETUP key under the same parent, which has to survive the removal.
    ASSERT_EQ(twr::reg::SetString(Hive::LocalMachine, "Software\\KORVANE\\QMX-KT2PE\\CurrentVersion", "Path", "x"),
              ERROR_SUCCESS);
    ASSERT_EQ(twr::reg::SaveSetting(SettingsApp, SysFixSection, "KindsFlg", "20"), ERROR_SUCCESS);
    ASSERT_EQ(RemoveInstallation(), ERROR_SUCCESS);
    EXPECT_FALSE(twr::reg::KeyExists(Hive::LocalMachine, "Software\\KORVANE\\TWRSETUP"));
    EXPECT_TRUE(twr::reg::KeyExists(Hive::LocalMachine, "Software\\KORVANE\\QMX-KT2PE\\CurrentVersion"));
    EXPECT_EQ(twr::reg::GetSetting(SettingsApp, SysFixSection, "KindsFlg"), "20");
    InstallationSettings back;
    EXPECT_EQ(ReadInstallation(back), ERROR_FILE_NOT_FOUND);
    // Removing an installation that is already gone succeeds, though reading it reports
    // ERROR_FILE_NOT_FOUND, so removal can be repeated.
    EXPECT_EQ(RemoveInstallation(), ERROR_SUCCESS);
}

TEST_F(InstallationTest, TheInstallToolWritesAndRemoves) {
    const auto tool = twr::test::BuildDir() / "bin" / "twr_install";
    // The tool inherits this environment, so it writes to the same new database that
    // ReadInstallation opens in the test process.
    setenv("TWR_REGISTRY", (tempDir / "tool.db").c_str(), 1);
    // Neither "newwork" nor "log" exists yet; the tool has to create both levels.
    std::filesystem::path work = tempDir / "newwork" / "log";
    auto r = twr::test::RunProgram(tool, {"--data", dataDir.string(), "--log", work.string(), "--language", "JP",
                                          "--user-corp", "Corp", "--user-name", "Name"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(work));
    InstallationSettings back;
    ASSERT_EQ(ReadInstallation(back), ERROR_SUCCESS);
    EXPECT_EQ(back.dataFolder, dataDir.string() + "/");
    EXPECT_EQ(back.logFolder, work.string() + "/");
    EXPECT_EQ(back.language, "JP");
    EXPECT_EQ(back.userCorp, "Corp");
    EXPECT_EQ(back.userName, "Name");

    // An unknown language, a data folder that does not exist, no log folder, and an unknown
    // option. Each must end with exit code 1 and a message on the error output.
    const std::vector<std::vector<std::string>> bad = {
        {"--data", dataDir.string(), "--log", work.string(), "--language", "FR"},
        {"--data", (tempDir / "absent").string(), "--log", work.string()},
        {"--data", dataDir.string()},
        {"--bogus"},
    };
    for (const auto& args : bad) {
        auto b = twr::test::RunProgram(tool, args);
        EXPECT_EQ(b.exitCode, 1) << args[0];
        EXPECT_FALSE(b.err.empty()) << args[0];
    }
    ASSERT_EQ(twr::test::RunProgram(tool, {"--remove"}).exitCode, 0);
    EXPECT_EQ(ReadInstallation(back), ERROR_FILE_NOT_FOUND);
}

TEST_F(InstallationTest, TheInstallationsCodePageFollowsItsLanguageNotTheToolsCurrentOne) {
    const std::string cv = "Software\\KORVANE\\TWRSETUP\\CurrentVersion";
    // The current code page is set against the installation's language each time, so a function
    // that returned the current one would fail: first Cp932 against "US", later Windows1252
    // against "JP".
    text::SetCurrentCodePage(text::CodePage::Cp932);
    EXPECT_EQ(InstallationCodePage(), text::CodePage::Windows1252);  // the fixture's "US"
    ASSERT_EQ(twr::reg::SetString(Hive::LocalMachine, cv, "Language", "JP"), ERROR_SUCCESS);
    EXPECT_EQ(InstallationCodePage(), text::CodePage::Cp932);
    text::SetCurrentCodePage(text::CodePage::Windows1252);
    EXPECT_EQ(InstallationCodePage(), text::CodePage::Cp932);
    // With no language stored, the result falls back to Windows1252.
    ASSERT_EQ(twr::reg::DeleteValue(Hive::LocalMachine, cv, "Language"), ERROR_SUCCESS);
    EXPECT_EQ(InstallationCodePage(), text::CodePage::Windows1252);
}

}  // namespace
}  // namespace twr::install
