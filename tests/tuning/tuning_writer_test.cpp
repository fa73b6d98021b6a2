// The tuning item lists and the write of the whole tuning set, against the simulated type-20
// amplifier through the real communication path: which items are listed and written in which
// tuning situation, one checked write per run of equal parameter groups, the values the amplifier
// keeps of its own, a refused write, and the switch to continuous-write mode that writes first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/vb_error.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_lists.h"
#include "tuning/tuning_state.h"
#include "tuning/tuning_writer.h"
#include "tuning/window_host.h"
#include "tuning_fixture.h"

namespace twr::tuning {
namespace {

using Items = std::vector<std::int16_t>;

class TuningWriterTest : public TuningControllerTest {
protected:
    void SetUp() override {
        TuningControllerTest::SetUp();
        TuningModeCodes = {1, 2, 3, 3, 0};
        SetTuningHost(&host);
    }

    // Reads the amplifier's tuning set into TuningValue, as a tuning window does when it opens.
    // Control mode "1001": all five command filter items are read.
    void ReadSet() {
        Poke(24, u"1001");
        ASSERT_TRUE(ReadTuningParams(2));
        ASSERT_TRUE(ReadTuningParams(3));  // the auto tuning response too
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
    }

    // The tuning items written since the last look (the lowest item of a parameter that two
    // items name), and the number of group writes that carried them.
    struct Writes {
        std::vector<int> items;
        int batches = 0;
    };
    Writes Written() {
        const std::string log = TakeCallLog(*control.Get());
        Writes w;
        w.items = TuningItemsInLog(log, "Parameter_SetData2");
        for (std::size_t at = log.find("Parameter_Write2("); at != std::string::npos;
             at = log.find("Parameter_Write2(", at + 1))
            ++w.batches;
        return w;
    }

    TestHost host;
};

TEST_F(TuningWriterTest, TheListsFollowTheTuningWindowTheControlModeAndTheAmplifiersModes) {
    struct Case {
        const char* name;
        std::int16_t mode, digit, check;
        const char16_t *filterMode, *vibrationMode;
        Items basic, switching, commandFilter, filter, vibration;
    };
    const Items notch5 = {10, 27, 31, 11, 28}, notch7 = {9, 26, 10, 27, 31, 11, 28};
    const Items switching = {12, 13, 14, 15, 16, 17, 18, 36, 37, 38, 39};
    const Case cases[] = {
        {"no tuning window", 0, 0, 0, u"0001", u"0000", {}, {}, {19, 20}, notch5, {}},
        {"manual, digit 4", 3, 4, 0, u"0000", u"0002", {2}, switching, {}, notch5, {32, 33, 34, 35}},
        {"manual, digit 2", 3, 2, 1, u"0003", u"0001", {2, 8, 3, 6, 7}, switching, {21, 22, 23}, {}, {}},
        {"manual, digit 0", 3, 0, 1, u"0000", u"0000", {2, 8, 3, 4, 6, 7}, switching, {19, 20}, notch5, {}},
        {"auto 2, digit 1", 2, 1, 0, u"0002", u"0002", {2, 25, 8}, {}, {19, 20, 21, 22, 23}, notch7, {32, 33, 34, 35}},
        {"auto 1 with gain switching in use", 1, 6, 1, u"0002", u"0005", {2, 25}, {}, {23}, notch7, {}},
        {"auto 1, no control-mode item", 1, -1, 0, u"0012", u"0012", {2, 25}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TuningWindowMode = c.mode;
        ControlModeDigit = c.digit;
        host.check = c.check;
        Poke(29, c.filterMode);
        Poke(30, c.vibrationMode);
        app::TuningValue[29] = "held";
        TuningParamLists lists;
        ASSERT_TRUE(BuildTuningParamLists(lists));
        EXPECT_EQ(lists.basic, c.basic);
        EXPECT_EQ(lists.switching, c.switching);
        EXPECT_EQ(lists.commandFilter, c.commandFilter);
        EXPECT_EQ(lists.filter, c.filter);
        EXPECT_EQ(lists.vibration, c.vibration);
        EXPECT_EQ(app::TuningValue[29], "held");  // the amplifier's modes are read for the lists only
    }
    // The text table: symbol, abbreviation and unit of every item from its definition.
    TuningParamLists lists;
    ASSERT_TRUE(BuildTuningParamLists(lists));
    ASSERT_EQ(lists.texts.size(), app::TuningParamTable.size());
    EXPECT_EQ(TuningText(lists, 8, kTextSymbol), app::TuningParamTable[8][5]);
    EXPECT_EQ(TuningText(lists, 8, kTextAbbrev), app::TuningParamTable[8][6]);
    EXPECT_EQ(TuningText(lists, 3, kTextUnit), "rad/s");
    EXPECT_EQ(TuningText(lists, 3, 4), "");
    EXPECT_THROW(TuningText(lists, 42, kTextSymbol), vb::VbError);
    EXPECT_TRUE(ui.Requests().empty());

    // The type-25 amplifier answers three digits: "002" counts as "0002".
    ASSERT_EQ(control->SelectModel(25), S_OK);
    Poke(29, u"002");
    Poke(30, u"002");
    ASSERT_TRUE(BuildTuningParamLists(lists));
    EXPECT_EQ(lists.filter, (Items{9, 26, 10, 27, 31, 11, 28}));
    EXPECT_EQ(lists.vibration, (Items{32, 33, 34, 35}));
}

TEST_F(TuningWriterTest, AFailedReadOrLookupEndsTheListsWithFalse) {
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    Refuse(29);
    TuningParamLists lists;
    EXPECT_FALSE(BuildTuningParamLists(lists));
    EXPECT_EQ(ui.Requests().size(), 1u);  // the checker's message
    Refuse(30);
    ASSERT_EQ(control->SetDataResult(GroupOf(29), NumberOf(29), 0), S_OK);
    ui.Clear();
    ui.PushButton(1);
    EXPECT_FALSE(BuildTuningParamLists(lists));
    EXPECT_EQ(ui.Requests().size(), 1u);

    // An item whose group the model does not have: the run-time error report, no read.
    ASSERT_EQ(control->SetDataResult(GroupOf(30), NumberOf(30), 0), S_OK);
    app::TuningParamTable[12][4] = "9";
    ui.Clear();
    ui.PushButton(1);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_FALSE(BuildTuningParamLists(lists));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(lists.filter.empty());
    EXPECT_TRUE(ItemsRead().empty());
}

TEST_F(TuningWriterTest, TheWriteSendsTheItemsOfTheSituationOneBatchPerRunOfGroups) {
    struct Case {
        const char* name;
        std::int16_t mode, digit, check;
        const char *filterMode, *vibrationMode, *switchingSelection;
        bool extended;
        std::vector<int> items;
        int batches;
    };
    const Case cases[] = {
        {"auto 1, digit 1, notch manual",
         1,
         1,
         0,
         "0002",
         "0000",
         "0000",
         false,
         {2, 25, 19, 20, 21, 22, 23, 9, 26, 10, 27, 11, 28},
         4},
        {"auto 2, digit 0", 2, 0, 0, "0000", "0000", "0000", false, {2, 25, 8, 19, 20, 10, 27, 11, 28}, 2},
        {"manual, box cleared", 3, 4, 0, "0001", "0000", "0001", false, {2, 10, 27, 11, 28}, 2},
        {"manual, box set",
         3,
         4,
         1,
         "0001",
         "0002",
         "0001",
         false,
         {2, 12, 13, 14, 15, 16, 17, 18, 36, 37, 10, 27, 11, 28, 32, 33},
         2},
        {"manual, selection digit 0, extended",
         3,
         4,
         1,
         "0001",
         "0002",
         "0000",
         true,
         {2, 12, 13, 14, 15, 16, 17, 18, 10, 27, 31, 11, 28, 32, 33, 34, 35, 40},
         2},
        {"manual, extended",
         3,
         4,
         1,
         "0001",
         "0002",
         "0001",
         true,
         {2, 12, 13, 14, 15, 16, 17, 18, 36, 37, 38, 39, 10, 27, 31, 11, 28, 32, 33, 34, 35, 40},
         2},
        {"vibration automatic", 1, 7, 0, "0005", "0001", "0000", false, {2, 25, 23}, 2},
        {"vibration manual", 1, 7, 0, "0005", "0002", "0000", false, {2, 25, 23, 32, 33}, 3},
        {"vibration manual, extended", 1, 7, 0, "0005", "0002", "0000", true, {2, 25, 23, 32, 33, 34, 35, 40}, 3},
    };
    ReadSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TuningWindowMode = c.mode;
        ControlModeDigit = c.digit;
        host.check = c.check;
        // The amplifier's vibration mode decides the lists; the PC-side modes the blocks.
        Poke(30, std::u16string(c.vibrationMode, c.vibrationMode + 4));
        app::TuningValue[29] = c.filterMode;
        app::TuningValue[30] = c.vibrationMode;
        app::TuningValue[16] = c.switchingSelection;
        TuningWriter& writer = SharedTuningWriter();
        writer.extended = c.extended;
        ui.PushButton(1);
        std::int16_t stpFlg = -1;
        ASSERT_TRUE(writer.AmpWrt(stpFlg));
        EXPECT_EQ(stpFlg, -1);
        const Writes w = Written();
        EXPECT_EQ(w.items, c.items);
        EXPECT_EQ(w.batches, c.batches);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0259"});
        ui.Clear();
    }
}

TEST_F(TuningWriterTest, AnEmptyGainAfterSwitchingIsLeftOut) {
    ReadSet();
    TuningWindowMode = 3;
    ControlModeDigit = 4;
    host.check = 1;
    app::TuningValue[29] = "0003";
    app::TuningValue[16] = "0000";
    app::TuningValue[13] = "";
    ui.PushButton(1);
    std::int16_t stpFlg = -1;
    ASSERT_TRUE(SharedTuningWriter().AmpWrt(stpFlg));
    EXPECT_EQ(Written().items, (std::vector<int>{2, 12, 14, 15, 16, 17, 18}));
}

TEST_F(TuningWriterTest, CancelRefusalHeldValuesAndTheNoticeGiveTheirOutcomes) {
    ReadSet();
    TuningWindowMode = 1;
    ControlModeDigit = 1;
    TuningWriter& writer = SharedTuningWriter();

    // Cancel: nothing written, stpFlg cleared.
    ui.PushButton(2);
    std::int16_t stpFlg = -1;
    EXPECT_FALSE(writer.AmpWrt(stpFlg));
    EXPECT_EQ(stpFlg, 0);
    EXPECT_TRUE(Written().items.empty());

    // The amplifier keeps its own value of two parameters: both named, the write still done.
    app::TuningValue[25] = "20";
    app::TuningValue[9] = "1200";
    app::TuningValue[29] = "0002";
    ASSERT_EQ(control->KeepOwnValue(GroupOf(25), NumberOf(25), 1), S_OK);
    ASSERT_EQ(control->KeepOwnValue(GroupOf(9), NumberOf(9), 1), S_OK);
    ui.Clear();
    ui.PushButton(1);
    ui.PushButton(1);
    stpFlg = -1;
    EXPECT_TRUE(writer.AmpWrt(stpFlg));
    EXPECT_EQ(stpFlg, 0);
    ASSERT_EQ(Shown(), (std::vector<std::string>{"0259", "9607"}));
    EXPECT_EQ(Detail(1, "9607"), "\r\n PA09  PB13 ");
    EXPECT_EQ(Written().batches, 4);
    std::string amp;
    LONG code = 0;
    ASSERT_TRUE(ReadTuningItem(9, amp, code));
    EXPECT_EQ(amp, "4500");  // the amplifier's own
    ASSERT_EQ(control->KeepOwnValue(GroupOf(25), NumberOf(25), 0), S_OK);
    ASSERT_EQ(control->KeepOwnValue(GroupOf(9), NumberOf(9), 0), S_OK);

    // The notice a gain switching change asked for, once.
    PendingChangeNotice = true;
    for (const char* expected : {"0090", ""}) {
        ui.Clear();
        ui.PushButton(1);
        ui.PushButton(1);
        stpFlg = -1;
        EXPECT_TRUE(writer.AmpWrt(stpFlg));
        EXPECT_EQ(stpFlg, -1);
        std::vector<std::string> shown = {"0259"};
        if (*expected) shown.push_back(expected);
        EXPECT_EQ(Shown(), shown);
        EXPECT_FALSE(PendingChangeNotice);
        EXPECT_EQ(Written().batches, 4);
    }
    ASSERT_TRUE(ReadTuningItem(9, amp, code));
    EXPECT_EQ(amp, "1200");

    // A refused group write ends the write: the later groups are not sent.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", kRefused), S_OK);
    ui.Clear();
    ui.PushButton(1);
    ui.PushButton(1);
    stpFlg = -1;
    EXPECT_FALSE(writer.AmpWrt(stpFlg));
    EXPECT_EQ(stpFlg, -1);
    EXPECT_EQ(Written().batches, 1);
    EXPECT_EQ(Shown().size(), 2u);  // "0259" and the checker's message
}

// Continuous-write mode goes on only after the set was written without a difference.
TEST_F(TuningWriterTest, ContinuousWriteSwitchesOnOnlyAfterAWrittenSet) {
    ReadSet();
    TuningWindowMode = 1;
    ControlModeDigit = 0;
    struct Case {
        const char* name;
        int answer;
        bool held, refused;
        std::int16_t flagAfter;
        bool on;
    };
    const Case cases[] = {
        {"written", 1, false, false, -1, true},
        {"cancelled", 2, false, false, 0, false},
        {"written with differences", 1, true, false, 0, false},
        {"failed", 1, false, true, -1, false},  // last: the link is offline afterwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContinuousWrite = 0;
        host = {};
        app::TuningValue[25] = c.held ? "30" : "16";
        ASSERT_EQ(control->KeepOwnValue(GroupOf(25), NumberOf(25), c.held ? 1 : 0), S_OK);
        ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", c.refused ? kRefused : 0), S_OK);
        ui.Clear();
        for (int i = 0; i < 3; ++i) ui.PushButton(c.answer);
        std::int16_t stpFlg = -1;
        EXPECT_EQ(ToggleContinuousWrite(host, stpFlg), c.on);
        EXPECT_EQ(stpFlg, c.flagAfter);
        EXPECT_EQ(ContinuousWrite, c.on ? 1 : 0);
        EXPECT_EQ(host.picture, c.on ? app::DataFolder + "ON.bmp" : "");
        EXPECT_EQ(host.writeEnabled, !c.on);
        EXPECT_EQ(host.buttonColor, c.on ? 0xC0FFFF : 0);
        EXPECT_EQ(Written().items.empty(), c.answer == 2);
        if (c.on) {
            EXPECT_EQ(Shown(), std::vector<std::string>{"0259"});
        }
    }
    // Off again, without a write.
    ContinuousWrite = 1;
    std::int16_t stpFlg = -1;
    ui.Clear();
    EXPECT_TRUE(ToggleContinuousWrite(host, stpFlg));
    EXPECT_EQ(ContinuousWrite, 0);
    EXPECT_EQ(host.picture, app::DataFolder + "OFF.bmp");
    EXPECT_TRUE(host.writeEnabled);
    EXPECT_EQ(host.buttonColor, static_cast<std::int32_t>(0x80000000U));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_TRUE(Written().items.empty());
}

}  // namespace
}  // namespace twr::tuning
