// The small shared routines: signed-integer check, typed-value filter, the text substitution of
// one amplifier variant, the timed wait and the host-mode edit checks.
#include "params/param_services.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "params/hooks.h"
#include "params/param_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_error.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

class ParamServicesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetModelTables();
        app::ResetMessageService();
        app::ResetSelectionState();
        app::ResetSharedParamFile();
        app::DataFolder = dataDir.string() + "/";
        ResetParamTables();
        ResetParamServices();
        text::ResetDecimalSymbolState();
        text::SetLocaleDecimalSymbol(".");
    }
    void TearDown() override {
        ResetParamServices();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }
};

TEST_F(ParamServicesTest, IsNotSignedInteger) {
    struct Case {
        const char* text;
        std::int16_t n;
        std::int16_t result;
    };
    for (const Case& c : {Case{"-12", 3, 0}, Case{"-", 1, 1}, Case{"1-2", 3, 1}, Case{"", 0, 0}, Case{"12a", 2, 0},
                          Case{"12a", 3, 1}, Case{"+1", 2, 1}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNotSignedInteger(c.text, c.n), c.result);
    }
    EXPECT_THROW(IsNotSignedInteger("12", 3), vb::VbError);
}

TEST_F(ParamServicesTest, FilterValueText) {
    struct Case {
        const char* symbol;
        const char* typed;
        std::int16_t mode;
        const char* kept;
    };
    const Case cases[] = {
        {".", "-1.5.2x", 1, "-1.52"}, {".", "1-2", 1, "12"},       {".", " -3", 1, "-3"},
        {".", "1a-fg", 0, "1AF"},     {",", "-1,5.2", 1, "-1,52"},  // the locale's symbol only
        {".", "12", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        text::SetLocaleDecimalSymbol(c.symbol);
        std::string value = c.typed;
        std::int16_t mode = c.mode;
        EXPECT_EQ(FilterValueText(value, mode), -1);
        EXPECT_EQ(value, c.kept);
    }
}

TEST_F(ParamServicesTest, ReplaceTextForUnitOnlyForTheVariant) {
    app::WordSubstitutionTable = {{"Motor   ", "Linear motor"}, {"linear MOTOR speed", "speed"}};
    struct Case {
        std::int16_t type, subKind, mode;
        const char* key;
        const char* result;
    };
    const Case cases[] = {
        {21, 2, 0, "0", "speed and Linear motor"},  // each pair works on the previous result
        {20, 2, 1, "1500", "speed and Linear motor"},
        {21, 2, 1, "1401", "MOTOR speed and motor"},  // keys kept as they are in mode 1
        {21, 2, 0, "1401", "speed and Linear motor"},
        {22, 2, 0, "0", "MOTOR speed and motor"},
        {21, 1, 0, "0", "MOTOR speed and motor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subKind) + " " + c.key);
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        EXPECT_EQ(ReplaceTextForUnit("MOTOR speed and motor", c.key, c.mode), c.result);
    }
}

TEST_F(ParamServicesTest, WaitSecondsLastsItsLengthAcrossMidnight) {
    // A clock reading just before midnight (in seconds of the day) that moves on in steps; the
    // steady clock never wraps, so the wait neither ends at once nor runs a day long.
    struct Case {
        double start;
        float seconds;
        double endsAt;
    };
    for (const Case& c :
         {Case{86399.5, 1.0f, 86400.5}, Case{100.0, 0.25f, 100.25}, Case{5.0, 0.0f, 5.0}, Case{5.0, -1.0f, 5.0}}) {
        SCOPED_TRACE(c.start);
        double now = c.start;
        int pauses = 0;
        WaitClockSource() = {[&] { return now; },
                             [&] {
                                 now += 0.125;
                                 ++pauses;
                             }};
        float seconds = c.seconds;
        WaitSeconds(seconds);
        EXPECT_DOUBLE_EQ(now, c.endsAt);
        EXPECT_LE(pauses, 8);
    }
    // The real clock: a short wait takes about its length.
    ResetParamServices();
    const auto begin = std::chrono::steady_clock::now();
    float seconds = 0.05f;
    WaitSeconds(seconds);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_GE(waited, 0.05);
    EXPECT_LT(waited, 1.0);
}

TEST_F(ParamServicesTest, PendingEditsNeedAHostToolAndRefreshClearsThem) {
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    app::ParamsEdited = true;
    EXPECT_EQ(CheckPendingEdit(), 0);  // no host tool attached
    EXPECT_TRUE(ui.Requests().empty());
    app::HostToolKind = 1;
    app::ParamsEdited = false;
    EXPECT_EQ(CheckPendingEdit(), 0);
    app::ParamsEdited = true;
    ui.PushButton(app::kButtonOk);
    EXPECT_EQ(CheckPendingEdit(), -1);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_NE(ui.Requests()[0].text.find("not yet committed"), std::string::npos);

    // The tree is rebuilt with station switching held off, then the edits count as committed.
    CurrentBlockValue = "000B";
    std::string seenBlock;
    bool seenRefreshing = false;
    Hooks().buildProjectCaption = [&](const std::string& block, std::int16_t flag, const std::string& text) {
        seenBlock = block;
        seenRefreshing = TreeRefreshing;
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(text, "");
    };
    RefreshAfterParamEdit();
    EXPECT_EQ(seenBlock, "000B");
    EXPECT_TRUE(seenRefreshing);
    EXPECT_FALSE(TreeRefreshing);
    EXPECT_FALSE(app::ParamsEdited);
    EXPECT_EQ(CheckPendingEdit(), 0);
}

}  // namespace
}  // namespace twr::params
