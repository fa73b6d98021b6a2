/*
 * Checks the settings functions, which address text by application, section and key and keep it in
 * the CurrentUser hive. Some tests go to the registry functions directly, to plant a value that is
 * not text or to confirm where a setting was stored.
 */
#include "platform/registry/vb_settings.h"

#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::reg {
namespace {

using SettingsTest = twr::test::TwrFixture;

// GetSetting returns text and no error code, so a missing application, section or key and a value
// of the wrong type all end in the caller's default.
TEST_F(SettingsTest, GetSettingGivesTheDefaultForAnythingMissingOrNotText) {
    EXPECT_EQ(GetSetting("NoApp", "Sec", "Key", "-1"), "-1");
    ASSERT_EQ(SaveSetting("App", "Sec", "Other", "v"), ERROR_SUCCESS);
    EXPECT_EQ(GetSetting("App", "Sec", "Key", "dflt"), "dflt");
    // With no default given, the fallback is an empty string.
    EXPECT_EQ(GetSetting("App", "NoSec", "Other"), "");
    // Bypasses SaveSetting to put a number where text is expected.
    ASSERT_EQ(SetDword(Hive::CurrentUser, SettingsKeyPath("App", "Sec"), "Number", 5), ERROR_SUCCESS);
    EXPECT_EQ(GetSetting("App", "Sec", "Number", "none"), "none");
}

TEST_F(SettingsTest, SaveGetDeleteInANestedSection) {
    // The backslash makes this a nested section: two key levels under the application.
    const std::string sysFix = "TWRSETUP\\SysFix";
    const std::string autoOpe = "TWRSETUP\\AutoOpe";
    ASSERT_EQ(SaveSetting("KORVANE", sysFix, "KindsFlg", "20"), ERROR_SUCCESS);
    ASSERT_EQ(SaveSetting("KORVANE", sysFix, "Bolate", "00"), ERROR_SUCCESS);
    ASSERT_EQ(SaveSetting("KORVANE", autoOpe, "SelNum", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SaveSetting("KORVANE", sysFix, "kindsflg", "21"), ERROR_SUCCESS);  // same key, other case

    // Stored where the program's whole-section reads look for it.
    std::string text;
    ASSERT_EQ(GetString(Hive::CurrentUser, "Software\\VB and VBA Program Settings\\KORVANE\\TWRSETUP\\SysFix",
                        "KindsFlg", text),
              ERROR_SUCCESS);
    EXPECT_EQ(text, "21");
    EXPECT_EQ(GetSetting("KORVANE", sysFix, "KINDSFLG", "-1"), "21");
    EXPECT_EQ(GetAllSettings("KORVANE", sysFix),
              (std::vector<std::pair<std::string, std::string>>{{"KindsFlg", "21"}, {"Bolate", "00"}}));  // as made

    ASSERT_EQ(DeleteSetting("KORVANE", sysFix, "Bolate"), ERROR_SUCCESS);
    EXPECT_EQ(GetSetting("KORVANE", sysFix, "Bolate", "-1"), "-1");
    EXPECT_EQ(DeleteSetting("KORVANE", sysFix, "Bolate"), ERROR_FILE_NOT_FOUND);

    // Without a key name the call deletes the whole section; the sibling section checked below
    // must survive.
    ASSERT_EQ(DeleteSetting("KORVANE", sysFix), ERROR_SUCCESS);
    EXPECT_EQ(GetSetting("KORVANE", sysFix, "KindsFlg", "-1"), "-1");
    EXPECT_TRUE(GetAllSettings("KORVANE", sysFix).empty());
    EXPECT_EQ(GetSetting("KORVANE", autoOpe, "SelNum", "-1"), "1");
    EXPECT_EQ(DeleteSetting("KORVANE", sysFix), ERROR_FILE_NOT_FOUND);
}

// Each of the three names is left empty in turn, and every such save is refused.
TEST_F(SettingsTest, EmptyNamesAreRefused) {
    EXPECT_EQ(SaveSetting("", "Sec", "Key", "v"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SaveSetting("App", "", "Key", "v"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SaveSetting("App", "Sec", "", "v"), ERROR_INVALID_PARAMETER);
    // An empty section must not turn into a delete of the whole application's settings.
    ASSERT_EQ(SaveSetting("App", "Sec", "Key", "v"), ERROR_SUCCESS);
    EXPECT_EQ(DeleteSetting("App", ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetSetting("App", "Sec", "Key"), "v");
}

}  // namespace
}  // namespace twr::reg
