// The signal-table loaders on small hand-written files, and the lookups of a channel's table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "app/app_state.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "graph/signal_tables.h"
#include "platform/vbrt/vb_error.h"

using namespace twr;
using namespace twr::graph;
namespace fs = std::filesystem;

namespace {

// Cuts or fills with blanks to exactly `width`, because the loaders find fields by column and a
// field of another length would shift all that follow.
std::string Pad(const std::string& s, std::size_t width) {
    std::string f = s.substr(0, width);
    f.resize(width, ' ');
    return f;
}

// One 71-byte record of an analog information file.
std::string InfoRecord(int code, const std::string& name, const std::string& caption, const std::string& unit,
                       const std::string& scale) {
    // Room for two hex digits, the blank and the terminator, so codes must stay within 0 to 255.
    // The record is then 3 + 34 + 20 + 6 + 6 + 2 = 71 bytes.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", code);
    return hex + Pad(name, 34) + Pad(caption, 20) + Pad(unit, 6) + Pad(scale, 6) + "  ";
}

// Gives each test a temporary folder of its own and points the application's data folders at it,
// so a loader called with an empty folder argument reads the files the test wrote.
class SignalTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset must come before the folders are set, since it puts the application state back
        // to its defaults.
        Reset();
        std::random_device rd;
        // The random number keeps test runs at the same time apart, and the blanks in the name
        // make the loaders work with a path that contains blanks.
        dir = fs::temp_directory_path() / ("twr signal tables " + std::to_string(rd()));
        fs::create_directories(dir);
        // The closing slash is part of the folder text; the tests append a subfolder name directly
        // to it.
        folder = dir.string() + "/";
        app::DataFolder = folder;
        app::SpecialWorkFolder = folder;
    }
    void TearDown() override {
        fs::remove_all(dir);
        Reset();
    }
    static void Reset() {
        app::ResetAppState();
        ResetGraphState();
    }
    void Write(const std::string& name, const std::string& content) {
        // Binary mode keeps the \r\n in the contents as written on each platform. The temporary
        // stream closes at the end of the statement, so a loader called next sees the complete
        // file.
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    // An information file of `records` signals: name "sig<j>".
    void WriteInfo(const std::string& name, int records) {
        std::string s;
        // Records follow each other without line breaks; their fixed length alone separates them.
        for (int j = 0; j < records; ++j) s += InfoRecord(j, "sig" + std::to_string(j), "cap", "r/min", "100");
        Write(name, s);
    }
    fs::path dir;
    std::string folder;
};

TEST_F(SignalTablesTest, LoadAnaInfAxTakesTheCountOfItsAxisKind) {
    WriteInfo("AnaInf.dat", 30);
    struct Case {
        const char* what;
        std::string counts;
        int loaded;
    };
    // The count file holds 11-character records of type, unit and count. A count applies only if
    // type and unit both match, so "21 0" does not limit a load for type 21 unit 2. The number
    // loaded is the smaller of the count and the records present: 20 of 30 gives 20, 40 of 30
    // gives 30.
    const Case cases[] = {
        {"no record for the kind", "21 0   20  23 1   20  ", 30},
        {"count 20 of 30", "23 0   10  21 2  20   ", 20},
        {"count 40 of 30", "21 2   40  ", 30},
        {"no counts at all", "", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("ANAINF2Num.dat", c.counts);
        AnaSigTable table{};
        ASSERT_TRUE(LoadAnaInfAx("AnaInf.dat", 21, 2, 100, table, ""));
        EXPECT_EQ(table[c.loaded - 1].name, "sig" + std::to_string(c.loaded - 1));
        // Signal numbers are the base passed in plus the record index, so with base 100 the 20th
        // record gets 119.
        EXPECT_EQ(table[c.loaded - 1].number, 100 + c.loaded - 1);
        EXPECT_EQ(table[c.loaded].name, "");
        EXPECT_EQ(table[0].unit, "r/min");
        EXPECT_EQ(table[0].yScale, "100");
    }
    AnaSigTable table{};
    EXPECT_FALSE(LoadAnaInfAx("missing.dat", 21, 2, 0, table, ""));
    // An empty count file is accepted, as the last case shows, but a missing one fails the load.
    fs::remove(dir / "ANAINF2Num.dat");
    EXPECT_FALSE(LoadAnaInfAx("AnaInf.dat", 21, 2, 0, table, "")) << "the count file is required";
}

TEST_F(SignalTablesTest, LoadAnaInfAxCaptionsAndFolders) {
    Write("ANAINF2Num.dat", "");
    // The caption's @ becomes a line break before the cut to 20 characters. The second field holds
    // "abcdefghij@abcdefghi"; replacing @ by two characters makes 21, so the final "i" drops out.
    Write("AnaInf.dat", InfoRecord(0, "  motor speed ", "Motor@speed", "r/min", " 12.5") +
                            InfoRecord(1, "long", "abcdefghij@abcdefghij", "%", "x"));
    AnaSigTable table{};
    ASSERT_TRUE(LoadAnaInfAx("AnaInf.dat", 20, 0, 0, table, ""));
    EXPECT_EQ(table[0].name, "motor speed");
    EXPECT_EQ(table[0].caption, "Motor\r\nspeed");
    EXPECT_EQ(table[0].yScale, "12.5");
    EXPECT_EQ(table[1].caption, "abcdefghij\r\nabcdefgh") << "cut at 20 characters";
    EXPECT_EQ(table[1].yScale, "0") << "no number";

    // A set's own folder.
    fs::create_directories(dir / "set one");
    // The set's folder needs its own count file too, as both files are read from the folder passed
    // in.
    std::ofstream(dir / "set one" / "ANAINF2Num.dat") << "";
    std::ofstream(dir / "set one" / "AnaInf.dat") << InfoRecord(0, "special", "", "", "1");
    // The table passed below is a reference into this vector, so the vector must have its size
    // before the call.
    SpecialSetSignals.resize(2);
    ASSERT_TRUE(LoadAnaInfAx("AnaInf.dat", 20, 0, 0, SpecialSetSignals[1].ana, folder + "set one/"));
    EXPECT_EQ(SpecialSetSignals[1].ana[0].name, "special");
}

TEST_F(SignalTablesTest, LoadSigNameAxFillsListsAndFactorInLineOrder) {
    // The code is hexadecimal in either case, so 0A and 0a both mean entry 10. Lines of one code
    // fill the level list, the scale list and the factor in that order, even with other codes
    // between them. A factor of 0 counts as not yet set, which is why the fourth line of 02 still
    // gives 2.5 while the fourth line of 0A changes nothing.
    Write("Sig.dat",
          "0A 1\t10\t100\r\n"
          "01 first\r\n"
          "0A 50\t100\r\n"
          "0a 0.1\r\n"
          "0A 99\r\n"                             // a fourth line for 0A is ignored
          "02 a\r\n02 b\r\n02 0\r\n02 2.5\r\n");  // factor 0 set again by a later line
    AnaSigTable table{};
    ASSERT_TRUE(LoadSigNameAx("Sig.dat", table, ""));
    EXPECT_EQ(table[10].levelList, "1\t10\t100");
    EXPECT_EQ(table[10].yScaleList, "50\t100");
    EXPECT_FLOAT_EQ(table[10].levelFactor, 0.1f);
    EXPECT_EQ(table[1].levelList, "first");
    EXPECT_FLOAT_EQ(table[2].levelFactor, 2.5f);

    Write("Empty line.dat", "03 x\r\n\r\n04 y\r\n");
    AnaSigTable t2{};
    // An empty line ends the load with false but does not undo it. A caller that gets false may
    // hold a partly filled table.
    EXPECT_FALSE(LoadSigNameAx("Empty line.dat", t2, ""));
    EXPECT_EQ(t2[3].levelList, "x") << "filled before the empty line";
    EXPECT_EQ(t2[4].levelList, "");
}

TEST_F(SignalTablesTest, LoadAnaDefAxReadsTheFourValues) {
    // Three characters of code, then fields of 26, 15, 12 and 12 with a blank between them: 71
    // characters, or 73 with the line end. The second record reaches the same 73 with blanks.
    const std::string rec =
        "00 " + Pad("0.5", 26) + " " + Pad("2", 15) + " " + Pad("-100", 12) + " " + Pad("1e3", 12) + "\r\n";
    Write("Def.dat", rec + "01 " + std::string(70, ' '));
    AnaDefTable table{};
    ASSERT_TRUE(LoadAnaDefAx("Def.dat", table, ""));
    EXPECT_EQ(table[0].code, "00 ");
    EXPECT_EQ(table[0].a, Pad("0.5", 26));
    EXPECT_EQ(table[0].b, Pad("2", 15));
    EXPECT_EQ(table[0].c, Pad("-100", 12));
    // Values are converted and written back at the field's width, so 1e3 comes out as 1000 and the
    // blank fields of the second record as 0.
    EXPECT_EQ(table[0].d, Pad("1000", 12));
    EXPECT_EQ(table[1].a, Pad("0", 26));
    EXPECT_FALSE(LoadAnaDefAx("none.dat", table, ""));
}

TEST_F(SignalTablesTest, LookupsFindTheTableOfTheAxis) {
    StandardSignals.ana[3].name = "std3";
    StandardSignals.ana[3].levelFactor = 0.1f;
    StandardSignals.ana[3].number = 7;
    AxisKindSignals[0].ana[3].name = "k21u0";
    AxisKindSignals[2].ana[3].name = "k21u2";
    AxisKindSignals[5].ana[3].name = "k24";
    StandardSignals.dig1[5] = {"ZSP", "05", "05"};
    StandardSignals.dig2[5] = {"INP", "85", "05"};
    SpecialSetSignals.resize(2);
    SpecialSetSignals[1].ana[3].name = "set1";
    // The first 33 entries flag stations 0 to 32 as special and the next 33 hold each station's
    // set index. Station 4 thus reads set 1.
    StationSpecMap[4] = 1;
    StationSpecMap[4 + 33] = 1;

    clsGraph2 g;
    struct Case {
        const char* what;
        int mlt;
        int special;
        int type, unit;
        std::string axis;
        int field;
        std::string expected;
    };
    // The order of choice shows here: one-axis mode takes the standard table whatever the rest
    // says; otherwise a special station takes its set's table if special sets are on; otherwise
    // type and unit pick the table, and type 23 falls back to the standard one.
    const Case cases[] = {
        {"one axis: standard", 0, 0, 21, 2, "4", 0, "std3"},
        {"one axis ignores the axis, also -1 with special sets", 0, -1, 21, 2, "-1", 0, "std3"},
        {"special station reads its set's row", 1, -1, 21, 2, "4", 0, "set1"},
        {"special sets off: the axis kind", 1, 0, 21, 2, "4", 0, "k21u2"},
        {"type 21 unit 4 reads unit 0", 1, 0, 21, 4, "4", 0, "k21u0"},
        {"type 24", 1, 0, 24, 0, "3", 0, "k24"},
        {"type 23: standard", 1, 0, 23, 0, "3", 0, "std3"},
        {"level factor", 0, 0, 0, 0, "0", 4, "0.1"},
        {"number", 0, 0, 0, 0, "0", 7, "7"},
        {"another selector: the name", 0, 0, 0, 0, "0", 12, "std3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphMltMode = static_cast<std::int16_t>(c.mlt);
        app::SpecialSetActive = static_cast<std::int16_t>(c.special);
        EXPECT_EQ(GetAnaSigName(g, 0, 3, c.type, c.unit, c.axis, c.field), c.expected);
    }
    GraphMltMode = 0;
    app::SpecialSetActive = false;

    // Channels and the trigger source.
    g.SetAChSel(1, 3);
    // Entry -1 means the channel's own selection, here entry 3.
    EXPECT_EQ(GetAnaSigName(g, 1, -1, 0, 0, "", 0), "std3");
    g.SetDChSel(2, 1005);
    // A channel's selection of 1000 or more points into list 2, so 1005 is entry 5 there.
    EXPECT_EQ(GetDigSigName(g, 2, -1, 0, 0, 2, 0, 0), "INP");
    EXPECT_EQ(GetDigSigName(g, 2, -1, 0, 0, 2, 1, 0), "85");
    g.SetTrigSrc(1005);
    // With channel and entry both -1 the trigger source is used. Its offsets differ from a
    // channel's: 1000 for list 1 and 2000 for list 2, so 1005 now means list 1.
    EXPECT_EQ(GetDigSigName(g, -1, -1, 0, 0, 1, 0, 0), "ZSP");
    g.SetTrigSrc(2005);
    EXPECT_EQ(GetDigSigName(g, -1, -1, 0, 0, 2, 2, 0), "05");
    EXPECT_EQ(GetDigSigName(g, -1, -1, 0, 0, 3, 0, 0), "") << "no such list";
    EXPECT_EQ(GetAnaSigName(g, 0, 9, 0, 0, "0", 0), "") << "an entry no file filled";

    // Indices outside the tables are errors for the caller; nothing is read outside.
    auto errorOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const vb::VbError& e) {
            return e.number;
        }
        // 0 stands for no error, so a lookup that returns normally fails the comparison with 9,
        // the number for a subscript out of range.
        return 0;
    };
    EXPECT_EQ(errorOf([&] { GetAnaSigName(g, 0, 256, 0, 0, "0", 0); }), 9);
    // List 2 takes off 1000 first, which leaves 256, one past the last entry.
    EXPECT_EQ(errorOf([&] { GetDigSigName(g, 0, 1256, 0, 0, 2, 0, 0); }), 9);
    GraphMltMode = 1;
    // The axis serves as an index only with several axes and special sets on. Without both
    // switches, 33 and -1 would not be looked up.
    app::SpecialSetActive = true;
    EXPECT_EQ(errorOf([&] { GetAnaSigName(g, 0, 3, 21, 0, "33", 0); }), 9);
    EXPECT_EQ(errorOf([&] { GetDigSigName(g, 0, 3, 21, 0, 1, 0, -1); }), 9);
}

TEST_F(SignalTablesTest, MapAxSysListAndClrAxChSel) {
    app::SpecialStationTable = {{"3", "", 7}, {"5", "", 0}, {"32", "", 9}};
    // Stations are joined to this list by the set number alone. Number 7 stands at positions 0 and
    // 2 under different types, and the later position wins.
    app::SpecialSetList = {{"21", "0", 7, ""}, {"21", "0", 9, ""}, {"22", "0", 7, ""}};
    // A flag left from before, which the mapping must clear because station 5 has set number 0.
    StationSpecMap[5] = 1;
    MapAxSysList();
    EXPECT_EQ(StationSpecMap[3], 1);
    EXPECT_EQ(StationSpecMap[3 + 33], 2) << "two sets of one number: the later";
    EXPECT_EQ(StationSpecMap[5], 0);
    EXPECT_EQ(StationSpecMap[32 + 33], 1);
    // Station 33 would land on the entry that holds station 0's set index, so it has to be
    // refused.
    app::SpecialStationTable.push_back({"33", "", 7});
    EXPECT_THROW(MapAxSysList(), vb::VbError);

    AxChSelArray table;
    table[2].inUse = 1;
    table[2].axis = 4;
    table[2].seiteiSel = 2;
    table[3].axis = 5;
    // With false only rows not in use are cleared; with true the row in use goes as well. Cleared
    // rows get axis 0 but selections of -1, as 0 is a valid selection, and the text passed in
    // becomes their names and captions.
    ClrAxChSel(table, false, "-");
    EXPECT_EQ(table[2].axis, 4) << "a row in use stays";
    EXPECT_EQ(table[3].axis, 0);
    EXPECT_EQ(table[3].seiteiSel, -1);
    EXPECT_EQ(table[3].overSSel, -1);
    EXPECT_EQ(table[3].dChName[3], "-");
    ClrAxChSel(table, true, "");
    EXPECT_EQ(table[2].axis, 0);
    EXPECT_EQ(table[2].AChCap[0], "");
}

}  // namespace
