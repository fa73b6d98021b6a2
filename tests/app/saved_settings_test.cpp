// Saved settings against the fixture's registry (installation defaults written by the fixture).
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/saved_settings.h"
#include "platform/forms/scripted_ui.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/registry/vb_settings.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// Checks how saved settings move between the registry, SystemSettingsValues and the program's
// global state. The fixture tests store values under the machine or user key, read them back, and
// compare both the filled struct and the globals that a read also sets, such as
// DefaultBlockSetting. Where a failure shows a message, the scripted Ui is in scope and holds its
// answer before the call. The rules for block settings and device combinations are tested without
// the fixture.
class SavedSettingsTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetMessageService();
        // The closing slash is part of the value: JoinDataPath puts a relative name straight after
        // DataFolder.
        DataFolder = dataDir.string() + "/";
    }
    static void SaveUser(const char* key, const std::string& value) {
        reg::SaveSetting(install::SettingsApp, install::SysFixSection, key, value);
    }
    forms::ScriptedUi ui;
};

TEST_F(SavedSettingsTest, ReadsMachineDefaultsAndUserValues) {
    SystemSettingsValues v;
    ASSERT_TRUE(ReadSystemSettings(HKEY_LOCAL_MACHINE, install::MachineSettingsKey(install::SysFixSection), v));
    EXPECT_EQ(v.amplifierType, 20);
    EXPECT_EQ(v.device, 1);
    EXPECT_EQ(v.stationFlag, 1);
    EXPECT_EQ(DefaultBlockSetting, "000B");

    // Position decides the meaning: the first text becomes amplifierType, the third
    // serialPortIndex, the fifth stationFlag, the seventh SavedStationNumber and the eleventh
    // rangeFlag.
    ASSERT_TRUE(SaveSystemSettings({"25", "00", "10", "01", "70000", "00", "07", "01", "0", "00", "01"}));
    ASSERT_TRUE(ReadSystemSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::SysFixSection), v));
    EXPECT_EQ(v.amplifierType, 25);
    EXPECT_EQ(v.serialPortIndex, 10);
    EXPECT_EQ(v.stationFlag, 70000);  // read whole into 32 bits
    EXPECT_EQ(v.rangeFlag, 1);
    EXPECT_EQ(SavedStationNumber, 7);
    EXPECT_EQ(DefaultBlockSetting, "00E");
}

TEST_F(SavedSettingsTest, MissingKeyShows0005AndKeepsEarlierValues) {
    ASSERT_TRUE(SaveSystemSettings({"22", "03", "00", "00", "0", "01", "00", "00", "0", "00", "00"}));
    // With one value gone the read fails halfway: fields read before StationFlg take the saved
    // values, later ones keep what they had. The saved texts contain no 9, so a surviving 9 proves
    // that subKind was not stored.
    reg::DeleteSetting(install::SettingsApp, install::SysFixSection, "StationFlg");
    forms::ScopedUi scoped(ui);
    ui.PushButton(forms::IDOK);
    SystemSettingsValues v;
    v.subKind = 9;
    EXPECT_FALSE(ReadSystemSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::SysFixSection), v));
    EXPECT_EQ(v.amplifierType, 22);
    EXPECT_EQ(v.bufferFlag, 0);
    EXPECT_EQ(v.subKind, 9);  // after the missing key: untouched
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].title, "Settings");
}

TEST_F(SavedSettingsTest, GetSavedSettingAndShortArrays) {
    // Only the user's key counts: the machine default of 20 exists, yet the result is 2 while the
    // user has no KindsFlg. A stored -1 also gives 2, and a real value gives 0.
    EXPECT_EQ(GetSavedSetting(install::SysFixSection, "KindsFlg"), 2);
    SaveUser("KindsFlg", "-1");
    EXPECT_EQ(GetSavedSetting(install::SysFixSection, "KindsFlg"), 2);
    SaveUser("KindsFlg", "20");
    EXPECT_EQ(GetSavedSetting(install::SysFixSection, "KindsFlg"), 0);

    forms::ScopedUi scoped(ui);
    ui.PushButton(forms::IDOK);
    EXPECT_FALSE(SaveAutoOpeSettings({"1"}));  // PrgFlNm element missing
    // The elements are saved one by one, so SelNum is already stored when the missing second
    // element raises error 9, and it is not taken back.
    EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::AutoOpeSection, "SelNum", "x"), "1");
    EXPECT_EQ(ui.Requests().back().text, "A run-time error occurred. Error number: 9");
}

TEST_F(SavedSettingsTest, ReadRegistryValueKeepsSpacesAndRefusesNonStrings) {
    reg::SetString(reg::Hive::LocalMachine, "Software\\T", "s", "abc def");
    reg::SetDword(reg::Hive::LocalMachine, "Software\\T", "d", 5);
    std::string t = "keep";
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, "Software\\T", "s", t), 0);
    EXPECT_EQ(t, "abc def");  // the NUL after the text ends it, not the space
    t = "keep";
    EXPECT_NE(ReadRegistryValue(HKEY_LOCAL_MACHINE, "Software\\T", "d", t), 0);
    EXPECT_EQ(t, "keep");
    // With the closing NUL this text takes 1024 bytes, and it must come back uncut.
    reg::SetString(reg::Hive::LocalMachine, "Software\\T", "long", std::string(1023, 'x'));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, "Software\\T", "long", t), 0);
    EXPECT_EQ(t.size(), 1023u);
    EXPECT_NE(ReadRegistryValue(HKEY_LOCAL_MACHINE, "Software\\T", "none", t), 0);
    EXPECT_NE(ReadRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Nokey", "s", t), 0);
}

TEST(SavedSettingsRules, DefaultBlockAndCombination) {
    struct { std::int16_t type, sub; const char* block; } blocks[] = {
        {25, 0, "00E"}, {23, 0, "000C"}, {21, 1, "000F"}, {20, 2, "000D"}, {22, 3, "000D"}, {22, 1, "000B"}};
    for (const auto& b : blocks) EXPECT_EQ(DefaultBlockSettingFor(b.type, b.sub), b.block) << b.type << "/" << b.sub;

    ResetAppState();
    // usable is a VB truth value, -1 for true and 0 for false. Type 20 on serial shows the baud
    // rule: index 3 passes and index 0 fails with the other values equal.
    struct { std::int16_t type, baud; std::int32_t stationFlag; std::int16_t device, ext; std::int16_t usable; } combos[] = {
        {21, 0, 1, 0, 0, 0},   // type 21 must be USB
        {22, 1, 0, 1, 0, 0},   // type 22 must be serial
        {20, 3, 0, 0, 0, -1},  // serial with a baud index 1..5
        {20, 0, 0, 0, 0, 0},   // serial without a baud rate
        {20, 0, 1, 1, 0, -1},  // USB, station flag 1
        {20, 0, 0, 1, 0, 0},   // USB without the station flag
        {20, 0, 1, 1, 2, 0},   // extension unit only on type 23
        {23, 0, 1, 1, 2, -1},
        {20, 9, 0, 3, 0, -1},  // another device: usable
    };
    for (const auto& c : combos) {
        EXPECT_EQ(CheckSavedSystemCombination(c.type, c.baud, 0, 0, c.stationFlag, 0, 0, c.device, c.ext), c.usable)
            << c.type << " dev " << c.device;
    }
}

TEST_F(SavedSettingsTest, FoldersNamedInDataFilesBecomePaths) {
    EXPECT_EQ(JoinDataPath("/special"), "/special");
    // The drive letter goes and backslashes become slashes, which leaves an absolute path, so
    // DataFolder is not put in front.
    EXPECT_EQ(JoinDataPath("C:\\special\\set1"), "/special/set1");
    EXPECT_EQ(JoinDataPath("special"), DataFolder + "special");
    EXPECT_EQ(JoinDataPath("special/set 1"), DataFolder + "special/set 1");
}

}  // namespace
}  // namespace twr::app
