// The tuning set read, verified and written through the real communication path against the
// simulated type-20 amplifier, with the tuning list the data folder's generator wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/com/oleauto.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "support/comm_fixture.h"
#include "tuning/notch_tables.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"
#include "tuning_fixture.h"

namespace twr::tuning {
namespace {

// The sequence is the order of reading, which is not the order of the item numbers; the tests
// compare it element by element.
const std::vector<int> kFilterItems = {9, 26, 10, 27, 11, 31, 28, 29, 12, 13, 14, 15, 16, 17, 18};
const std::vector<int> kFilterSetItems = {32, 33, 34, 35, 36, 37, 38, 39, 30};

// Appends the parts in the order given and keeps duplicates, so an expected sequence can be put
// together from named groups.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(TuningControllerTest, ReadsTheTuningSetOfEachKindInItsOrder) {
    // Kind 2 reads the gains 3, 4, 6 and 7. Kind 3 further down reads item 25 in their place.
    ASSERT_TRUE(ReadTuningParams(2));
    // Control mode "1000": digit 0, the position command filter's two items.
    EXPECT_EQ(ItemsRead(), Join({{8, 3, 4, 6, 7, 2, 40, 24, 19, 20}, kFilterItems, kFilterSetItems}));
    // The digit is the last character of item 24: "1000" gives 0 and selects items 19 and 20,
    // while "1002" gives 2 and selects 21, 22 and 23.
    EXPECT_EQ(ControlModeDigit, 0);
    // The amplifier's own text forms.
    EXPECT_EQ(app::TuningValue[8], "7.0");
    EXPECT_EQ(app::TuningValue[7], "17.8");
    EXPECT_EQ(app::TuningValue[26], "0000");
    EXPECT_EQ(app::TuningValue[32], "100.0");
    EXPECT_TRUE(ui.Requests().empty());
    // The pointer is switched once on and once off for the whole read, not for each item.
    EXPECT_EQ(shell.pointer, (std::vector<bool>{true, false}));

    Poke(24, u"1002");  // speed control: the speed command filter's items
    Poke(25, u"23");
    // Set beforehand so that the check at the end proves the read clears it.
    PendingChangeNotice = true;
    ASSERT_TRUE(ReadTuningParams(3));
    EXPECT_EQ(ItemsRead(), Join({{8, 25, 2, 40, 24, 21, 22, 23}, kFilterItems, kFilterSetItems}));
    // The response level is kept twice, as a number here and as text in the item's value.
    EXPECT_EQ(ResponseLevel, 23);
    EXPECT_EQ(app::TuningValue[25], "23");
    EXPECT_EQ(ControlModeDigit, 2);
    EXPECT_FALSE(PendingChangeNotice);
}

TEST_F(TuningControllerTest, ARefusedModeItemTakesTheInitialValueButAGainEndsTheRead) {
    // Items 25 and 40 have an initial value to fall back on, so their refusal neither ends the
    // read nor shows a message.
    Refuse(25);
    Refuse(40);
    ASSERT_TRUE(ReadTuningParams(3));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(app::TuningValue[25], "16");  // the definition's initial value
    EXPECT_EQ(ResponseLevel, 16);
    EXPECT_EQ(app::TuningValue[40], "0");

    // Lifts the refusal of item 25. Item 40 stays refused, which does not matter because the next
    // read ends at item 3.
    ASSERT_EQ(control->SetDataResult(GroupOf(25), NumberOf(25), 0), S_OK);
    app::IsOnline = true;
    // Taking the list also empties it, so the next call reports just the reads made after this
    // point.
    ItemsRead();
    // Markers for the refused item and for one behind it; both must keep their old text.
    app::TuningValue[3] = "old";
    app::TuningValue[6] = "old6";
    Refuse(3);
    shell.pointer.clear();
    ui.PushButton(1);
    EXPECT_FALSE(ReadTuningParams(2));
    EXPECT_EQ(ui.Requests().size(), 1u);  // one report
    EXPECT_EQ(ItemsRead(), (std::vector<int>{8, 3}));
    // There is no rollback: item 8 was read before the refusal and its value stays.
    EXPECT_EQ(app::TuningValue[8], "7.0");
    EXPECT_EQ(app::TuningValue[3], "old");
    EXPECT_EQ(app::TuningValue[6], "old6");
    // The pointer is switched back even though the read failed.
    EXPECT_EQ(shell.pointer, (std::vector<bool>{true, false}));
}

TEST_F(TuningControllerTest, OfflineTheReadOnlyTellsSo) {
    app::IsOnline = false;
    ui.PushButton(1);
    // Offline counts as success for the caller, although nothing was read.
    EXPECT_TRUE(ReadTuningParams(2));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_TRUE(ItemsRead().empty());
}

TEST_F(TuningControllerTest, OlderTypesWithoutTheGroupColumnReadNothing) {
    // Clears columns 4 to 7 of each row. Column 4 is the group used to address a parameter, so no
    // item can be read without it.
    for (auto& row : app::TuningParamTable) {
        for (int c = 4; c < 8; ++c) row[static_cast<std::size_t>(c)].clear();
    }
    ui.PushButton(1);
    EXPECT_FALSE(ReadTuningParams(2));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    ui.Clear();
    // Two answers are needed: the first confirms the question "0098", the second closes the error.
    ui.PushButton(1);
    ui.PushButton(1);
    EXPECT_FALSE(VerifyTuningParams(1, 2));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0098", "0039"}));
    // A shorter table: the rows past its end are not there.
    app::TuningParamTable.resize(9);
    ui.Clear();
    ui.PushButton(1);
    EXPECT_FALSE(ReadFilterParams(-1));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(ItemsRead().empty());
}

TEST_F(TuningControllerTest, VerificationComparesTheKindsItemsAsText) {
    ASSERT_TRUE(ReadTuningParams(2));
    // The items the manual read leaves out, as the amplifier holds them.
    for (int item : {21, 22, 23, 25}) {
        LONG code = 0;
        ASSERT_TRUE(ReadTuningItem(item, app::TuningValue[static_cast<std::size_t>(item)], code));
    }
    ItemsRead();
    struct Case {
        const char* name;
        std::int16_t flag, kind, digit;
        std::vector<int> compared;
    };
    const std::vector<int> always = {9, 10, 11, 40, 26, 27, 28, 29, 31, 32, 33, 34, 35};
    const std::vector<int> gains = {12, 13, 14, 15, 16, 17, 18, 36, 37, 38, 39};
    // Flag 1 adds the gain switching items, while 0 and 2 leave them out. Kind 3 compares 2 and 25
    // in place of 3, 4, 6 and 7, and kind 1 leaves out 4. The digit picks the command filter
    // items: 0 gives 19 and 20, 1 gives 19 to 23, 3 gives 21 to 23, 7 gives 23 alone and 4 none.
    const Case cases[] = {
        {"greyed gain switching", 2, 2, 4, Join({{8, 3, 4, 6, 7}, always})},
        {"gain switching", 1, 1, 0, Join({{8, 3, 6, 7}, gains, always, {19, 20}})},
        {"auto, both filters", 0, 3, 1, Join({{2, 8, 25}, always, {19, 20, 21, 22, 23}})},
        {"speed filter", 0, 2, 3, Join({{8, 3, 4, 6, 7}, always, {21, 22, 23}})},
        {"S-curve only", 0, 2, 7, Join({{8, 3, 4, 6, 7}, always, {23}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set directly, because the verification goes by the stored digit and does not read item
        // 24 again; that item appears in none of the expected lists.
        ControlModeDigit = c.digit;
        ui.Clear();
        ui.PushButton(1);
        ui.PushButton(1);
        EXPECT_TRUE(VerifyTuningParams(c.flag, c.kind));
        EXPECT_EQ(ItemsRead(), c.compared);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0098", "0099"}));
        EXPECT_EQ(ui.Requests()[0].style, 257 + 32);  // the question with its icon
        EXPECT_EQ(ui.Requests()[1].style, 64);        // the agreement a notice of success
        EXPECT_TRUE(shownWindows.empty());
        // An empty first entry stands for no differences.
        EXPECT_EQ(MismatchList[0], "");
    }
}

TEST_F(TuningControllerTest, ADifferenceIsListedAndTheResultWindowAskedFor) {
    ASSERT_TRUE(ReadTuningParams(2));
    // A Cancel compares nothing and keeps the last list.
    MismatchList[0] = "earlier";
    ui.PushButton(2);
    EXPECT_TRUE(VerifyTuningParams(2, 2));
    EXPECT_EQ(MismatchList[0], "earlier");
    ItemsRead();
    EXPECT_TRUE(ItemsRead().empty());

    // "5" on the PC side against the amplifier's "5.0"; a value changed behind the program's back.
    app::TuningValue[7] = "5";
    Poke(7, u"5.0");
    Poke(9, u"700");
    ui.Clear();
    ui.PushButton(1);
    EXPECT_TRUE(VerifyTuningParams(2, 2));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0098"});
    EXPECT_EQ(shownWindows, std::vector<std::string>{"TunCmpErr_frm"});
    // Entry k holds the text of column 5, and the entry kMismatchAbbrevOffset further on holds
    // that of column 6. Item 7 comes before 9 because the gains are compared first.
    EXPECT_EQ(MismatchList[0], app::TuningParamTable[7][5]);
    EXPECT_EQ(MismatchList[kMismatchAbbrevOffset], app::TuningParamTable[7][6]);
    EXPECT_EQ(MismatchList[1], app::TuningParamTable[9][5]);
    EXPECT_EQ(MismatchList[kMismatchAbbrevOffset + 1], app::TuningParamTable[9][6]);
    EXPECT_EQ(MismatchList[2], "");
}

TEST_F(TuningControllerTest, EveryComparedItemDifferingFitsTheList) {
    ASSERT_TRUE(ReadTuningParams(2));
    // Digit 1 together with flag 1 and kind 2 gives the longest comparison: 5 + 11 + 13 + 5 = 34
    // items.
    ControlModeDigit = 1;
    // No amplifier value reads "x", so each compared item differs.
    for (std::string& value : app::TuningValue) value = "x";
    ui.PushButton(1);
    EXPECT_TRUE(VerifyTuningParams(1, 2));
    const std::vector<int> order = Join({{8, 3, 4, 6, 7},
                                         {12, 13, 14, 15, 16, 17, 18, 36, 37, 38, 39},
                                         {9, 10, 11, 40, 26, 27, 28, 29, 31, 32, 33, 34, 35},
                                         {19, 20, 21, 22, 23}});
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kMismatchCapacity));
    for (int k = 0; k < kMismatchCapacity; ++k) {
        const auto& row = app::TuningParamTable[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
        EXPECT_EQ(MismatchList[static_cast<std::size_t>(k)], row[5]) << k;
        EXPECT_EQ(MismatchList[static_cast<std::size_t>(k + kMismatchAbbrevOffset)], row[6]) << k;
    }
    // Even a full list needs an empty entry behind its last name, so the second half must start
    // further on than the capacity.
    EXPECT_EQ(MismatchList[kMismatchCapacity], "");
    EXPECT_EQ(shownWindows, std::vector<std::string>{"TunCmpErr_frm"});
}

TEST_F(TuningControllerTest, TheInertiaRatioIsKeptAndInContinuousWriteWrittenAtOnce) {
    app::TuningValue[8] = "7.0";
    std::string shown;
    bool refused = false;
    // One text that is no number, one value just above the range and one below it. Each is refused
    // and the earlier ratio stays.
    for (const char* bad : {"abc", "300.1", "-1"}) {
        SCOPED_TRACE(bad);
        ui.Clear();
        ui.PushButton(1);
        EXPECT_FALSE(WriteInertiaRatioText(bad, shown, refused));
        EXPECT_TRUE(refused);
        EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
        EXPECT_EQ(app::TuningValue[8], "7.0");
    }
    ui.Clear();
    // Offline use: kept, nothing written.
    EXPECT_TRUE(WriteInertiaRatioText("12.5", shown, refused));
    EXPECT_EQ(app::TuningValue[8], "12.5");
    EXPECT_EQ(shown, "12.5");
    EXPECT_TRUE(ItemsRead().empty());
    LONG type = 0;
    std::string amp;
    // Reads straight from the amplifier; the kept value alone could not show whether anything was
    // written.
    ASSERT_TRUE(ReadTuningItem(8, amp, type));
    EXPECT_EQ(amp, "7.0");

    ContinuousWrite = 1;
    EXPECT_TRUE(WriteInertiaRatioText("9", shown, refused));
    EXPECT_TRUE(ui.Requests().empty());  // read back without "9607"
    // The amplifier's own form "9.0" replaces the typed "9" both in the store and in the box, so a
    // later comparison as text agrees.
    EXPECT_EQ(app::TuningValue[8], "9.0");
    EXPECT_EQ(shown, "9.0");
    ASSERT_TRUE(ReadTuningItem(8, amp, type));
    EXPECT_EQ(amp, "9.0");
}

TEST_F(TuningControllerTest, CountDecimalsUsesTheLocaleSeparator) {
    struct Case {
        const char* separator;
        const char* value;
        const char* count;
    };
    // The count is the number of characters behind the first separator. "1,2,3" therefore gives 3,
    // for "2,3", and with "," as the symbol "12.345" has no separator at all.
    for (const Case& c : {Case{".", "12.345", "3"}, Case{".", "12", "0"}, Case{",", "12,345", "3"},
                          Case{",", "12.345", "0"}, Case{",", "1,2,3", "3"}}) {
        text::SetLocaleDecimalSymbol(c.separator);
        EXPECT_EQ(CountDecimals(c.value), c.count) << c.separator << " " << c.value;
    }
    text::SetLocaleDecimalSymbol(".");
}

TEST_F(TuningControllerTest, TheStartCheckWantsTheServoOnAndAFittingControlMode) {
    // The entry is a bit number: 3 here matches the input 1 << 3 in the second case.
    app::TestSignalBits[1] = 3;
    struct Case {
        const char* name;
        std::int16_t type;
        LONG servo, inputs;
        const char16_t* mode;
        std::int16_t kind;
        int answer;  // 0: no question
        bool result;
        std::vector<std::string> shown;
    };
    // Either the servo or the test input is enough to go on. Kind 0 accepts the digits 0 and 2
    // here but refuses 3, and kind 1 accepts 0 but refuses 1. Type 21 passes with "1003" for both
    // kinds, as its mode is not looked at.
    const Case cases[] = {
        {"servo off", 20, 0, 0, u"1000", 0, 0, false, {"0292"}},
        {"first test input on", 20, 0, 1 << 3, u"1000", 0, 1, true, {"9715"}},
        {"filter tuning cancelled", 20, 1, 0, u"1002", 0, 2, false, {"9715"}},
        {"filter tuning, digit 3", 20, 1, 0, u"1003", 0, 0, false, {"9723"}},
        {"vibration tuning, digit 1", 20, 1, 0, u"1001", 1, 0, false, {"9724"}},
        {"vibration tuning, digit 0", 20, 1, 0, u"1000", 1, 1, true, {"9719"}},
        {"type 21 reads no control mode", 21, 1, 0, u"1003", 0, 1, true, {"9715"}},
        {"type 21, vibration", 21, 1, 0, u"1003", 1, 1, true, {"9719"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::AmplifierType = c.type;
        ASSERT_EQ(control->SetServoOn(c.servo), S_OK);
        ASSERT_EQ(control->SetInputBits(c.inputs), S_OK);
        Poke(24, c.mode);
        ui.Clear();
        // The case's answer is queued first so that the question gets it; the one after it closes
        // a message that asks nothing.
        if (c.answer != 0) ui.PushButton(c.answer);
        ui.PushButton(1);
        EXPECT_EQ(CheckTuningStart(c.kind), c.result);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(TuningControllerTest, AWrittenValueIsReadBackAsText) {
    Poke(30, u"0002");
    struct Case {
        const char* expected;
        std::int16_t result;
        std::vector<std::string> shown;
    };
    // The result is -1 for a match, 1 for a difference and 0 when the value could not be read.
    // Blanks around the expected text do not count.
    for (const Case& c : {Case{" 0002 ", -1, {}}, Case{"0003", 1, {"9607"}}}) {
        ui.Clear();
        ui.PushButton(1);
        EXPECT_EQ(VerifyWrittenParam(app::TuningParamTable[30][4], app::TuningParamTable[30][1], c.expected), c.result);
        EXPECT_EQ(Shown(), c.shown);
    }
    Poke(31, u"00AB");
    ui.Clear();
    ui.PushButton(1);
    // Upper and lower case count as different, so hex digits must be compared in the form the
    // amplifier sends.
    EXPECT_EQ(VerifyWrittenParam(app::TuningParamTable[31][4], app::TuningParamTable[31][1], "00ab"), 1);
    Refuse(30);
    ui.Clear();
    ui.PushButton(1);
    EXPECT_EQ(VerifyWrittenParam(app::TuningParamTable[30][4], app::TuningParamTable[30][1], "0002"), 0);
    EXPECT_EQ(ui.Requests().size(), 1u);

    ui.Clear();
    ui.PushButton(1);
    // Mode 1 passes silently and mode 2 shows a notice; the return value is 0 for both.
    EXPECT_EQ(NoteManualTuningMode(1), 0);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(NoteManualTuningMode(2), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0329"});
}

TEST_F(TuningControllerTest, TheNotchTablesComeFromTheDataFolder) {
    // The installed files: the depths and widths of the notch the amplifier applies.
    ASSERT_TRUE(LoadNotchTables());
    EXPECT_EQ(NotchDbTable, (NotchChoiceTable{{"0", "-40dB"}, {"1", "-14dB"}, {"2", "-8dB"}, {"3", "-4dB"}}));
    EXPECT_EQ(NotchATable,
              (NotchChoiceTable{{"0", "0.5 x f"}, {"1", "0.75 x f"}, {"2", "1.0 x f"}, {"3", "1.25 x f"}}));

    // Own files: a cp932 text, an all-blank text and a blank code, and a partial last record.
    text::SetCurrentCodePage(text::CodePage::Cp932);
    const std::string deep = text::ToCodePage("\xe6\xb7\xb1\xe3\x81\x84");  // two double-byte characters
    // A record is the code, a blank, 16 bytes of text and the line end. The padding counts bytes
    // and not characters: the two characters take 4 bytes, so 12 blanks follow.
    std::string db = "0 " + deep + std::string(16 - deep.size(), ' ') + "\r\n";
    // A blank record still counts as a row and gives two empty texts.
    db += "  " + std::string(16, ' ') + "\r\n";
    // This cut-off record gives no row, so the expected table ends after two.
    db += "2 -8dB";
    std::ofstream(dataDir / "tunNHDb.dat", std::ios::binary) << db;
    std::ofstream(dataDir / "tunNHa.dat", std::ios::binary) << "5 wide           \r\n";
    // The second pass shows that loading replaces the tables and does not append to them.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(LoadNotchTables());
        EXPECT_EQ(NotchDbTable, (NotchChoiceTable{{"0", "\xe6\xb7\xb1\xe3\x81\x84"}, {"", ""}}));
        EXPECT_EQ(NotchATable, (NotchChoiceTable{{"5", "wide"}}));
    }
    text::ResetCodePageState();
    EXPECT_TRUE(ui.Requests().empty());

    // A missing second file: reported, the first table loaded anew, the second as it was.
    std::filesystem::remove(dataDir / "tunNHa.dat");
    ui.PushButton(1);
    EXPECT_FALSE(LoadNotchTables());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(NotchATable, (NotchChoiceTable{{"5", "wide"}}));
    // A failed load must not leave a newly created empty file in the data folder.
    EXPECT_FALSE(std::filesystem::exists(dataDir / "tunNHa.dat"));
    // An empty file has no rows.
    std::ofstream(dataDir / "tunNHa.dat").flush();
    ui.Clear();
    ui.PushButton(1);
    EXPECT_FALSE(LoadNotchTables());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

}  // namespace
}  // namespace twr::tuning
