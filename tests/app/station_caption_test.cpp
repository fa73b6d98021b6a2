// The station number in the main window's caption, its refresh from the saved settings, and the
// counter helper.
#include "app/station_caption.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/saved_settings.h"
#include "app/selection_state.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/installation/installation.h"
#include "platform/registry/vb_settings.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// Keeps the caption in a plain string, so a test can set the starting text and read back what the
// code under test wrote through SetCaption.
class CaptionShell final : public MainShell {
public:
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& text) override { caption = text; }
    std::string caption;
};

class StationCaptionTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetSelectionState();
        ResetStartTables();
        ResetMessageService();
        DataFolder = dataDir.string() + "/";
        CaptionTexts = {"", "X", "S", "A"};
        // With type 12 AxisIndex follows the station number, which the tests below rely on;
        // StationCodes switches to type 20 to get the other result.
        AmplifierType = 12;
        SetShell(&shell);
    }
    void TearDown() override {
        // SetShell holds a pointer to a member of this fixture, so it is cleared here, before the
        // member is destroyed.
        SetShell(nullptr);
        ResetSelectionState();
        ResetStartTables();
        TwrFixture::TearDown();
    }
    CaptionShell shell;
    forms::ScriptedUi ui;
};

TEST_F(StationCaptionTest, StationCodes) {
    struct Case {
        std::int16_t station;
        const char* code;
    };
    // Stations 0 to 9 give their digit and higher ones a letter counted from A at 10, so 31 is A
    // plus 21, which is V.
    for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{9, "9"}, Case{10, "A"}, Case{11, "B"}, Case{31, "V"}}) {
        SCOPED_TRACE(c.station);
        std::string codeText;
        ShowStationInCaption(codeText, c.station);
        EXPECT_EQ(StationChar, c.code);
        EXPECT_EQ(SelectedStationNumber, c.station);
        EXPECT_EQ(AxisIndex, c.station);
    }
    AmplifierType = 20;
    std::string codeText;
    ShowStationInCaption(codeText, 5);
    EXPECT_EQ(AxisIndex, 0);
}

TEST_F(StationCaptionTest, BothGroupsAreRewritten) {
    // The caption groups carry the station as two decimal digits, not as its code: 12 appears as
    // 12X, although its one-character code would be C.
    shell.caption = "T    S[05X]    A[05X]";
    std::string codeText;
    ShowStationInCaption(codeText, 12);
    EXPECT_EQ(shell.caption, "T    S[12X]    A[12X]");
    EXPECT_EQ(codeText, "");
}

TEST_F(StationCaptionTest, CodeTextMinusOneHandsTheCodeBackAndKeepsTheSelection) {
    StationChar = "5";
    SelectedStationNumber = 5;
    shell.caption = "T    S[05X]    A[05X]";
    // The text "-1" selects a second mode. The code for 11 comes back through the reference as B,
    // the selection and the S group stay at 5, and only AxisIndex and the A group move to 11.
    std::string codeText = "-1";
    ShowStationInCaption(codeText, 11);
    EXPECT_EQ(codeText, "B");
    EXPECT_EQ(StationChar, "5");
    EXPECT_EQ(SelectedStationNumber, 5);
    EXPECT_EQ(AxisIndex, 11);
    EXPECT_EQ(shell.caption, "T    S[05X]    A[11X]");
}

TEST_F(StationCaptionTest, ACaptionWithoutAStationGroupStays) {
    // No brackets, an unclosed one, a reversed pair and an empty pair all leave the caption as it
    // was, yet the station is still selected.
    for (const char* caption : {"Title - Project", "Title [", "Title ]x[", "Title []"}) {
        SCOPED_TRACE(caption);
        shell.caption = caption;
        std::string codeText;
        ShowStationInCaption(codeText, 3);
        EXPECT_EQ(shell.caption, caption);
        EXPECT_EQ(SelectedStationNumber, 3);
    }
}

TEST_F(StationCaptionTest, RefreshTakesTheSavedStation) {
    // The seventh value, 09, is the station that the refresh must pick up.
    ASSERT_TRUE(SaveSystemSettings({"12", "03", "00", "00", "1", "00", "09", "00", "0", "00", "00"}));
    shell.caption = "T    S[05X]    A[05X]";
    RefreshStationCaption();
    EXPECT_EQ(shell.caption, "T    S[09X]    A[09X]");
    EXPECT_EQ(SelectedStationNumber, 9);
    EXPECT_EQ(SavedStationNumber, 9);

    // Without the saved station: "0005", then station 0.
    reg::DeleteSetting(install::SettingsApp, install::SysFixSection, "Station");
    forms::ScopedUi scoped(ui);
    // The answer is queued before the refresh, because the missing setting makes it show a box.
    ui.PushButton(forms::IDOK);
    RefreshStationCaption();
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_NE(ui.Requests()[0].text.find("saved setting"), std::string::npos);
    // The 9 from the first refresh must not survive; both the selection and the caption fall back
    // to 0.
    EXPECT_EQ(SelectedStationNumber, 0);
    EXPECT_EQ(shell.caption, "T    S[00X]    A[00X]");
}

TEST_F(StationCaptionTest, TallyCountsKindsZeroToThree) {
    std::vector<std::int16_t> counters(4, 0);
    // Kinds 4 and -1 lie outside the four counters and are ignored; 3 occurs twice, which gives 1,
    // 0, 1, 2.
    for (std::int16_t kind : {0, 3, 3, 4, -1, 2}) IncrementTally(kind, counters);
    EXPECT_EQ(counters, (std::vector<std::int16_t>{1, 0, 1, 2}));
}

}  // namespace
}  // namespace twr::app
