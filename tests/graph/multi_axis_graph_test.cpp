// The multi-axis graph's signal tables per kind and per axis row, the row check, the copy of a
// row's settings and the trigger's command text, on small hand-written kind files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/multi_axis_graph.h"
#include "graph/signal_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/vb_error.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

// Cuts or fills the text to exactly `width` characters, because the record fields below are told
// apart by offset alone. AxisPad("rpm", 6) gives "rpm" and three spaces, while a longer text loses
// its end and cannot push the next field out of place.
std::string AxisPad(const std::string& s, std::size_t width) {
    std::string f = s.substr(0, width);
    f.resize(width, ' ');
    return f;
}

// One 71-byte record of an analog information file.
std::string AxisInfoRecord(int code, const std::string& name, const std::string& caption) {
    // Room for two hex digits, the space and the terminator. A code above 0xFF would lose its
    // space to the cut made by snprintf and shorten the record layout by one field separator.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", code);
    // The widths add up to the record length: 3 + 34 + 20 + 6 + 6 + 2 = 71. A change to one field
    // has to be balanced in another, since SetUp replaces a whole record by its byte offset.
    return hex + AxisPad(name, 34) + AxisPad(caption, 20) + AxisPad("rpm", 6) + AxisPad("100", 6) + "  ";
}

// One 9-byte digital map record.
std::string MapRecord(const std::string& name, const std::string& value) {
    // 5 + 2 + 2 = 9 bytes, the line end being part of the record.
    return AxisPad(name, 5) + AxisPad(value, 2) + "\r\n";
}

// Gives each of the six kinds its own small set of files in the temporary folder, so a signal name
// read back from a table tells which kind and which entry it came from. The file names, presence
// flags and signal tables are globals, so a test sets the presence flags and runs the loads itself
// before it looks at a table.
class MultiAxisTablesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        folder = tempDir.string() + "/";
        app::DataFolder = dataDir.string() + "/";
        // The message index is read while DataFolder still points at the real data folder. The
        // folder is switched to the temporary one only afterwards, so the two steps cannot change
        // places. A result of -1 means success, here and in the load functions.
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        // Messages are read from the data folder when shown.
        std::filesystem::copy_file(dataDir / "message.dat", tempDir / "message.dat");
        app::DataFolder = folder;
        app::SpecialWorkFolder = folder;
        Answer();
        scoped = std::make_unique<forms::ScopedUi>(ui);
        Write("ANAINF2Num.dat", "");
        // Each kind's files name their signals after the kind: analog "K<k>a<code>", digital
        // inputs "I<k><n>", outputs "O<k><n>".
        for (int kind = 1; kind <= 6; ++kind) {
            // File names are stored by the kind's slot, but KindTypeText by the kind number
            // itself, so the two indexes must not be mixed.
            const std::size_t slot = AxisKind(kind).slot;
            const std::string k = std::to_string(kind);
            app::AnaInfSlotFiles[slot] = "ai" + k + ".dat";
            app::GraphAnaSlotFiles[slot] = "gn" + k + ".dat";
            app::GraphAnaMltSlotFiles[slot] = "gd" + k + ".dat";
            app::DifMapSlotFiles[slot] = "di" + k + ".dat";
            app::DofMapSlotFiles[slot] = "do" + k + ".dat";
            app::KindTypeText[static_cast<std::size_t>(kind)] = "MODEL" + k;
            std::string info;
            // Record c starts at byte 71 * c. For kind 2 the record of code 2, bytes 142 to 212,
            // is then overwritten by one of equal length, so code 3 stays where it was.
            for (int c = 0; c < 4; ++c)
                info += AxisInfoRecord(c, "K" + k + "a" + std::to_string(c), "C" + k + std::to_string(c));
            // Code 2 has no name on kind 2 (a sparse list).
            if (kind == 2) info.replace(2 * 71, 71, AxisInfoRecord(2, "", ""));
            Write(app::AnaInfSlotFiles[slot], info);
            Write(app::GraphAnaSlotFiles[slot], "00 1\t2\n00 10\t20\n00 0.5\n");
            Write(app::GraphAnaMltSlotFiles[slot], AxisPad("00", 73));
            // The blank first record uses up a position but gets no entry: the first name lands in
            // entry 0 with position "01". The value is decimal text in the file and hexadecimal in
            // the table, so the "10" of the second name is read back as "0A".
            Write(app::DifMapSlotFiles[slot],
                  MapRecord("", "") + MapRecord("I" + k + "1", "1") + MapRecord("I" + k + "2", "10"));
            Write(app::DofMapSlotFiles[slot], MapRecord("O" + k + "1", "3"));
        }
    }
    void TearDown() override {
        // The UI scope ends before the base class cleans up, and before the `ui` member it was
        // made from is destroyed.
        scoped.reset();
        TwrFixture::TearDown();
    }
    void Write(const std::string& name, const std::string& content) {
        // Binary mode keeps the "\r\n" of the map records at two bytes on each platform. The
        // stream is a temporary, so the file is flushed and closed at the end of the statement and
        // complete for the next load.
        std::ofstream(tempDir / name, std::ios::binary) << content;
    }
    static void Present(std::initializer_list<int> kinds) {
        // The flags are cleared first, so a call replaces the earlier choice and does not add to
        // it. -1 stands for present; the order in the list has no effect.
        app::HostKindPresent.fill(0);
        for (int k : kinds) app::HostKindPresent[static_cast<std::size_t>(k)] = -1;
    }
    // Nothing shown so far, and the next message boxes answered OK.
    void Answer() {
        ui.Clear();
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // Stations 1 (kind 1), 5 (kind 2) and 7 (a model matching no kind).
    static MultiAxisStationList Stations() {
        // The lists run in parallel: one index is one station in all four. Station 7 shares kind
        // code 21 with station 1 but not its type text.
        MultiAxisStationList l;
        l.StnNo = {"1", "5", "7"};
        l.StnType = {"MODEL1", "MODEL2", "OTHER"};
        l.StnKind = {21, 22, 21};
        l.StnUnit = {0, 0, 0};
        return l;
    }

    std::string folder;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(MultiAxisTablesTest, FirstSignalNumberIsHexadecimalFromTheFourthCharacter) {
    MultiAxisGraphState s;
    // Hexadecimal "11" is 17, and each signal is numbered from there by its code, so entry 2 has
    // 17 + 2 = 19. Kind 3 is filled although no kind is present, because the analog load does not
    // depend on the presence flags.
    s.MltCmdTbl[1] = "35 11";
    EXPECT_EQ(FirstAnalogSignalNumber(s), 17);
    Present({});
    ASSERT_EQ(LoadMltAnaTbl(s), -1);
    EXPECT_EQ(KindSignals(3).ana[2].number, 19);
}

TEST_F(MultiAxisTablesTest, TheFirstPresentKindIsCopiedInEachTablesOwnOrder) {
    struct Case {
        std::initializer_list<int> present;
        const char* analog;   // MltAnaInf entry 0
        const char* digital;  // the current input list's first name, "" none
    };
    // The two loads rank the kinds differently: with 5 and 6 present the analog copy comes from 6
    // and the digital one from 5. With no kind present the analog side falls back to kind 1 while
    // the digital side ends up empty, even though the case before left kind 5's names there.
    const Case cases[] = {
        {{6, 5}, "K6a0", "I51  "},
        {{}, "K1a0", ""},
        {{2, 3}, "K2a0", "I11  "},  // K1's maps are always read, but only a present kind is made current
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analog);
        Present(c.present);
        MultiAxisGraphState s;
        s.MltCmdTbl[1] = "35 11";
        ASSERT_EQ(LoadMltAnaTbl(s), -1);
        ASSERT_EQ(LoadMltDigTbl(), -1);
        EXPECT_EQ(MltAnaInf[0].name, c.analog);
        EXPECT_EQ(MltAnaDef[0].code, "00 ");
        // The third case is compared with "I21  ", not with the "I11  " of its table entry: kind 2
        // is present and becomes current, while kind 1 is only read.
        EXPECT_EQ(StandardSignals.dig1[0].name, std::string(c.digital) == "I11  " ? "I21  " : c.digital);
        EXPECT_EQ(KindSignals(1).dig1[0].name, "I11  ");
        EXPECT_EQ(KindSignals(1).dig1[0].position, "01");  // the blank first record counted
        EXPECT_EQ(KindSignals(1).dig1[1].code, "0A");
    }
    // A kind not present has no digital tables.
    EXPECT_EQ(KindSignals(6).dig1[0].name, "");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MultiAxisTablesTest, LoadFailuresReport0039) {
    Present({2});
    std::string records;
    // One record more than the 256 entries of a list. The load returns 0, but the entries up to
    // 255 are already filled and stay so.
    for (int i = 0; i < 257; ++i) records += MapRecord("SIG", "1");
    Write(app::DifMapSlotFiles[AxisKind(2).slot], records);
    EXPECT_EQ(LoadMltDigTbl(), 0);
    EXPECT_EQ(KindSignals(2).dig1[255].name, "SIG  ");
    // Kind 4 is not present, yet its missing file makes the whole analog load fail, as that load
    // reads the files of absent kinds too.
    std::filesystem::remove(tempDir / app::GraphAnaSlotFiles[AxisKind(4).slot]);
    MultiAxisGraphState s;
    EXPECT_EQ(LoadMltAnaTbl(s), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039"}));
}

TEST_F(MultiAxisTablesTest, StationTablesByTypeTextAndUnlistedStationsClearTheFlags) {
    Present({1, 2});
    MultiAxisGraphState s;
    ASSERT_EQ(LoadMltAnaTbl(s), -1);
    ASSERT_EQ(LoadMltDigTbl(), -1);
    const MultiAxisStationList list = Stations();
    // Station 5 is found by its type text "MODEL2". A listed station with an unknown text falls
    // back to kind 1, whereas 0 is kept for a station that is not in the list.
    EXPECT_EQ(StationKindOf(list, 5), 2);
    EXPECT_EQ(StationKindOf(list, 7), 1);  // matches no type text
    EXPECT_EQ(StationKindOf(list, 9), 0);
    // With 1 as the last argument the station's tables go into column 3 of the per-row tables;
    // with 2, further down, they go into the trigger's tables. Each use has its own flag.
    ASSERT_EQ(GetAnaDig_MyAx(list, 3, 5, 1), -1);
    EXPECT_TRUE(AxTblSet);
    EXPECT_EQ(AxAnaTbl.At(1, 3).name, "K2a1");
    EXPECT_EQ(AxDinTbl.At(0, 3).name, "I21  ");
    EXPECT_EQ(AxDoutTbl.At(0, 3).name, "O21  ");
    EXPECT_EQ(AxAnaTbl.At(1, 2).name, "");  // other columns untouched
    ASSERT_EQ(GetAnaDig_MyAx(list, 0, 7, 2), -1);
    EXPECT_TRUE(TrigTablesChosen);
    EXPECT_EQ(TrigAnaTable[0].name, "K1a0");
    // Both flags drop, though this call asked only for the trigger's tables, so a caller must not
    // go on using per-row tables chosen before.
    EXPECT_EQ(GetAnaDig_MyAx(list, 0, 9, 2), 0);
    EXPECT_FALSE(AxTblSet);
    EXPECT_FALSE(TrigTablesChosen);
    // A row outside 0..9.
    EXPECT_EQ(GetAnaDig_MyAx(list, 10, 5, 1), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
    // An index out of range raises VbError, for the entry (256) as for the row (-1), and does not
    // reach neighbouring memory.
    EXPECT_THROW(AxAnaTbl.At(256, 0), vb::VbError);
    EXPECT_THROW(AxDinTbl.At(0, -1), vb::VbError);
}

// Starts from loaded tables with kinds 1 and 2 present, so stations 1 and 5 have analog and
// digital signals of different names, and from rows that are all free.
class MultiAxisRowsTest : public MultiAxisTablesTest {
protected:
    void SetUp() override {
        MultiAxisTablesTest::SetUp();
        Present({1, 2});
        ASSERT_EQ(LoadMltAnaTbl(state), -1);
        ASSERT_EQ(LoadMltDigTbl(), -1);
        state.MltStnList = Stations();
        ClrAxChSel(AxChSel, true, "none");
    }
    // Row r on station `axis` with CH1-CH3 and the four digital codes.
    static void Row(int r, std::int16_t axis, std::array<std::int16_t, 3> ana, std::array<std::int16_t, 4> dig) {
        // Only codes and settings are written. The names and captions keep the "none" of
        // ClrAxChSel until the function under test fills them, which is how the tests notice a row
        // that was left alone.
        MltAxChSelRec& row = AxChSel[static_cast<std::size_t>(r)];
        row.inUse = 1;
        row.axis = axis;
        row.aChCode = ana;
        row.dChCode = dig;
        row.seiteiSel = 2;
        row.overSTime = 40;
    }
    MultiAxisGraphState state;
};

TEST_F(MultiAxisRowsTest, CompletingDropsSignalsTheAxisDoesNotHave) {
    // Digital codes below 1000 count through the inputs and 1000 + n is output n, so 1000 is O21.
    // Code 5 lies inside the table but past the two named inputs, and so becomes -1 like the
    // unnamed analog code 2.
    Row(0, 5, {1, 2, -1}, {0, 1, 1000, 5});
    ASSERT_EQ(GetAnaDig_MyAx(state.MltStnList, 0, 5, 1), -1);
    CompleteAxisRows(state.MltStnList, "none");
    const MltAxChSelRec& r = AxChSel[0];
    EXPECT_EQ(r.aChCode, (std::array<std::int16_t, 3>{1, -1, -1}));  // code 2 has no name on kind 2
    EXPECT_EQ(r.AChCap[0], "C21");
    EXPECT_EQ(r.aChName[1], "none");
    EXPECT_EQ(r.AChCap[1], "none");
    EXPECT_EQ(r.dChCode, (std::array<std::int16_t, 4>{0, 1, 1000, -1}));  // entry 5 is empty
    EXPECT_EQ(r.dChName[2], "O21  ");
    EXPECT_EQ(r.dChName[3], "none");
    EXPECT_EQ(r.AxKind, 22);
    // A code beyond the table itself raises an error, unlike an empty entry, which is merely
    // dropped.
    AxChSel[0].aChCode[0] = 300;
    EXPECT_THROW(CompleteAxisRows(state.MltStnList, "none"), vb::VbError);
    // Put back to -1 so that the second error can only come from the digital code 1300, which is
    // output 300.
    AxChSel[0].aChCode[0] = -1;
    AxChSel[0].dChCode[0] = 1300;
    EXPECT_THROW(CompleteAxisRows(state.MltStnList, "none"), vb::VbError);
}

TEST_F(MultiAxisRowsTest, CopyTakesEachRowsNamesFromItsOwnTables) {
    Row(1, 1, {0, 1, -1}, {1, 1000, -1, -1});
    // Row 1 is the first used row and so the source. Row 4 keeps its station and axis position,
    // but its own code 3 is replaced by the codes 0 and 1, whose names are then looked up for kind
    // 2: code 1 has the caption "C21".
    Row(4, 5, {3, -1, -1}, {-1, -1, -1, -1});
    AxChSel[4].axisPos = 2;
    ui.Clear();
    ASSERT_EQ(CopyFirstRowSettings(state, "none"), -1);
    const MltAxChSelRec& r = AxChSel[4];
    EXPECT_EQ(r.axis, 5);
    EXPECT_EQ(r.axisPos, 2);
    EXPECT_EQ(r.aChCode, AxChSel[1].aChCode);
    EXPECT_EQ(r.aChName[0], "K2a0");
    EXPECT_EQ(r.AChCap[1], "C21");
    EXPECT_EQ(r.aChName[2], "none");
    EXPECT_EQ(r.dChName[0], "I22  ");
    EXPECT_EQ(r.dChName[1], "O21  ");
    EXPECT_EQ(r.seiteiSel, 2);
    EXPECT_EQ(AxChSel[2].inUse, 0);  // free rows stay free
    EXPECT_EQ(AxChSel[2].aChName[0], "none");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MultiAxisRowsTest, CopyRefusals) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::int16_t result;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"one used row",
         [] {
             Row(3, 1, {0, -1, -1}, {-1, -1, -1, -1});
         },
         -1,
         {}},
        {"no used row", [] {}, 0, {"0343"}},
        {"a later row's station not listed",
         [] {
             Row(0, 1, {0, -1, -1}, {-1, -1, -1, -1});
             Row(2, 9, {1, -1, -1}, {-1, -1, -1, -1});
         },
         0,
         {"0356"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows are global, so without this the used row 3 of the first case would count in the
        // second.
        ClrAxChSel(AxChSel, true, "none");
        c.arrange();
        // Compared with the rows afterwards: a refused copy must change no codes, also in rows
        // ahead of the one that caused the refusal.
        const AxChSelArray before = AxChSel;
        Answer();
        EXPECT_EQ(CopyFirstRowSettings(state, "none"), c.result);
        EXPECT_EQ(Shown(), c.shown);
        for (int r = 0; r < kAxChSelRows; ++r) EXPECT_EQ(AxChSel[r].aChCode, before[r].aChCode);
        if (c.result == -1) {
            EXPECT_EQ(AxChSel[3].aChName[0], "none");  // the first row's own names stay
        }
    }
}

// Fills the trigger's tables by hand, with one analog entry and one entry in each digital list, so
// no test here depends on the table loads. Trigger sources are numbered unlike row codes: 1000 + n
// is entry n of the first digital list and 2000 + n of the second.
class MultiAxisTriggerTest : public MultiAxisTablesTest {
protected:
    void SetUp() override {
        MultiAxisTablesTest::SetUp();
        s.MltTxt[28] = "---";
        s.MltTxt[29] = "Axis";
        s.MltStnList = Stations();
        TrigDlgText[6] = "no source";
        TrigAnaTable[4].number = 22;
        TrigAnaTable[4].caption = "Speed";
        TrigAnaTable[4].unit = "r/min";
        TrigDigList1[2] = {"SON  ", "01", "03"};
        TrigDigList2[1] = {"ALM  ", "02", "0A"};
        TriggerSetting = {};
        TriggerSetting.set = 1;
        TriggerSetting.axisNumber = 5;
        TriggerSetting.sourceCaption = "chosen";
    }
    MultiAxisGraphState s;
};

TEST_F(MultiAxisTriggerTest, CommandText) {
    struct Case {
        std::int16_t source, position, edge;
        double level;
        float factor;
        const char* command;
        const char* levelText;
    };
    // The first digit follows the position: 10 gives 0, 20 gives 1, 50 gives 4 and 100 gives 9.
    // The second is 1 where edge is 0. For digital sources the last two come from the entry's
    // position text: "03" stays, while "0A" of the second list gains 80 and becomes "8A". The
    // level text is level / factor as a whole number: 12.5 / 0.5 = 25, 100 / 3 = 33.
    const Case cases[] = {
        {-1, -1, -1, 0, 1, "00FF", ""},   {4, 100, -1, 0, 1, "9005", "0"},       {1002, 50, 0, 0, 1, "4103", ""},
        {2001, 10, -1, 0, 1, "008A", ""}, {4, 20, -1, 12.5, 0.5f, "1005", "25"}, {4, 20, -1, 100, 3, "1005", "33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TriggerSetting.source = c.source;
        TriggerSetting.position = c.position;
        TriggerSetting.edge = c.edge;
        TriggerSetting.level = c.level;
        // Emptied so that a digital source, which gets no level text, cannot show the one from the
        // case before.
        TriggerSetting.levelText.clear();
        TrigAnaTable[4].levelFactor = c.factor;
        MultiAxisTriggerView v;
        ASSERT_TRUE(BuildMultiAxisTrigger(s, true, v));
        EXPECT_EQ(TriggerSetting.commandText, c.command);
        EXPECT_EQ(TriggerSetting.levelText, c.levelText);
        EXPECT_EQ(v.axisLabel, "Axis5");
        EXPECT_EQ(v.color, kMltYellow);
        EXPECT_EQ(TriggerSetting.typeText, "22");  // station 5's kind
    }
    EXPECT_FALSE(s.SmplStop);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MultiAxisTriggerTest, WhatTheAreaShows) {
    MultiAxisTriggerView v;
    TriggerSetting.source = 1002;
    TriggerSetting.edge = 0;
    ASSERT_TRUE(BuildMultiAxisTrigger(s, true, v));
    EXPECT_EQ(v.source, "SON  ");
    EXPECT_EQ(v.picture, 2);
    ASSERT_TRUE(BuildMultiAxisTrigger(s, false, v));  // show only: the caption kept by the dialog
    EXPECT_EQ(v.source, "chosen");
    // An analog source has a level, shown with its unit after a space; the picture follows the
    // edge, 0 for -1 and 2 for the edge 0 above.
    TriggerSetting.source = 4;
    TriggerSetting.edge = -1;
    TriggerSetting.level = 2;
    TriggerSetting.sourceUnit = "%";
    ASSERT_TRUE(BuildMultiAxisTrigger(s, false, v));
    EXPECT_EQ(v.picture, 0);
    EXPECT_EQ(v.level, "2 %");
    TriggerSetting.source = -1;
    ASSERT_TRUE(BuildMultiAxisTrigger(s, false, v));
    EXPECT_EQ(v.source, "no source");
    EXPECT_EQ(v.picture, -1);
    // With no trigger set, the kept caption fills both the source and the level, even when a full
    // build is asked for.
    TriggerSetting.set = 0;
    ASSERT_TRUE(BuildMultiAxisTrigger(s, true, v));
    EXPECT_EQ(v.axisLabel, "---");
    EXPECT_EQ(v.source, "chosen");
    EXPECT_EQ(v.level, "chosen");
    EXPECT_EQ(v.color, kMltGrey);
}

TEST_F(MultiAxisTriggerTest, FactorZeroAndCodesOutsideTheTablesStopWith0039) {
    // Three ways to fail: source 4 would divide by the factor 0, 900 is past the analog table and
    // 1300 is entry 300 of the first digital list. Each stops the sampling and leaves the old
    // level text in place.
    for (std::int16_t source : {std::int16_t{4}, std::int16_t{900}, std::int16_t{1300}}) {
        SCOPED_TRACE(source);
        TriggerSetting.source = source;
        TriggerSetting.position = 50;
        TriggerSetting.level = 10;
        TriggerSetting.levelText = "old";
        TrigAnaTable[4].levelFactor = 0;
        s.SmplStop = false;
        Answer();
        MultiAxisTriggerView v;
        EXPECT_FALSE(BuildMultiAxisTrigger(s, true, v));
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
        EXPECT_TRUE(s.SmplStop);
        EXPECT_EQ(TriggerSetting.levelText, "old");
    }
}

TEST(MultiAxisTimeDivisionTest, CheckedText) {
    // Zero, empty and non-numeric text all become "1", and anything above seven nines is cut to
    // that limit.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"}, {"", "1"}, {"abc", "1"}, {"12345678", "9999999"}, {"50", "50"}, {"9999999", "9999999"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(CheckedTimeDivision(in), out) << in;
}

}  // namespace
}  // namespace twr::graph
