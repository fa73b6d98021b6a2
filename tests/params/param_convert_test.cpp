// The conversion of an older-generation parameter file, step by step on fixture source files,
// fixture tables and the generated definition files: the selection, the destination's bytes,
// the rules, the range check, the sort and the result rows, a failure that must leave an earlier
// destination as it was, and the converted sample loading as a parameter file of each model.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "params/param_convert.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "support/file_bytes.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

std::string Pad(const std::string& s, int width) { return text::PadBytes(s, width); }
// A record of an older-generation parameter file.
std::string OlderRecord(const std::string& number, const std::string& value, const std::string& range) {
    return Pad(number, 3) + Pad("Parameter " + number, 29) + Pad(value, 8) + Pad("", 15) + Pad(range, 13) + "\r\n";
}
// A record of parKBa00.dat.
std::string SeriesRecord(const std::string& number, const std::string& initial, const std::string& range) {
    // The fields differ from those of a source record: the number takes 6 characters and the
    // initial value follows the range. With CR LF the record has 71 bytes.
    return Pad(number, 6) + Pad("Parameter " + number, 29) + Pad("", 15) + Pad(range, 13) + Pad(initial, 6) + "\r\n";
}
// The parameter number and its digit positions, then the symbol and its digit positions, with
// blanks between them: 22 characters and CR LF. A "0" for the positions stands for the whole
// value, "23" for digits 2 and 3, counted from the left.
std::string RuleRecord(const std::string& from, const std::string& fromPositions, const std::string& symbol,
                       const std::string& positions) {
    return Pad(from, 3) + "   " + Pad(fromPositions, 2) + "    " + Pad(symbol, 4) + "    " + Pad(positions, 2) + "\r\n";
}

struct SeriesParam {
    std::string number, initial, range;
};

class ParamConvertTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetStartup();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetMessageService();
        ResetParamDefinitions();
        ResetParamTables();
        vb::ResetFileState();
        text::SetLocaleDecimalSymbol(".");
        // The folder must be set before UseModel runs, because the parameter index is read from
        // it.
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        // Held by pointer so that TearDown can end the scope before the states are reset and the
        // base fixture is taken down.
        scoped = std::make_unique<forms::ScopedUi>(ui);
        UseModel(20);
        conversion.SrcPrmPath = (dataDir / "samples" / "older.prm").string();
        fs::create_directories(tempDir / "out");
        conversion.DstPrmPath = (tempDir / "out" / "new.prm").string();
    }
    void TearDown() override {
        scoped.reset();
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        ResetParamTables();
        app::ResetParamTableState();
        TwrFixture::TearDown();
    }
    // Sets the type, clears the sub kind and the special flags, and only then reads the index,
    // which gives the definition file for these settings. The loaded mark is cleared so that
    // definitions of an earlier type do not count as current.
    void UseModel(std::int16_t type) {
        app::AmplifierType = type;
        app::AmplifierSubKind = 0;
        app::BufferFlag = false;
        app::SpecialFlag = 0;
        app::ParamDefLoaded = false;
        app::ReadParameterIndex(1);
    }
    // A fixture series in parKBa00.dat and a source of the same parameters with these values.
    void WriteSeries(const std::vector<SeriesParam>& params, const std::vector<std::string>& values) {
        std::string series, source;
        for (std::size_t i = 0; i < params.size(); ++i) {
            series += SeriesRecord(params[i].number, params[i].initial, params[i].range);
            if (i < values.size()) source += OlderRecord(params[i].number, values[i], params[i].range);
        }
        WriteBytes(dataDir / kOlderSeriesDefFile, series);
        conversion.SrcPrmPath = (tempDir / "old.prm").string();
        WriteBytes(conversion.SrcPrmPath, source);
    }
    void WriteRules(const std::vector<PrCnvRecord>& rules) {
        // The table begins with two records that are no rules, a heading and a blank one. The
        // rules follow from the third record.
        std::string table = RuleRecord("No", "", "", "") + RuleRecord("", "", "", "");
        for (const PrCnvRecord& r : rules) table += RuleRecord(r.KANo, r.KAbitno, r.KCNo, r.KCbitno);
        WriteBytes(dataDir / kConversionTableFile, table);
    }
    // The table keeps a row for each parameter of the series and leaves the row empty when the
    // parameter is not selected, so the empty ones are skipped.
    std::vector<std::string> SelectedNumbers() const {
        std::vector<std::string> numbers;
        for (const auto& row : conversion.SrcChgTbl) {
            if (!row[0].empty()) numbers.push_back(row[0]);
        }
        return numbers;
    }
    // Steps 2 and 3 on a destination made from the model's definitions, with the selected
    // source rows (number, value, default) given directly; the destination's values by symbol.
    std::map<std::string, std::string> Apply(const std::vector<std::array<std::string, 3>>& rows,
                                             const std::string& pr3 = "", const std::string& pr4 = "",
                                             bool* ok = nullptr) {
        conversion.SrcChgTbl.clear();
        conversion.SrcRsltTbl.clear();
        for (const auto& r : rows) {
            conversion.SrcChgTbl.push_back({r[0], "name", r[1], r[2], ""});
            // Both tables get their rows in the same order, because the "1" that marks a converted
            // row is set at the same index. It starts as "0".
            conversion.SrcRsltTbl.push_back({r[0], "name", r[1], r[2], "", "0"});
        }
        conversion.SrcPr3Val = pr3;
        conversion.SrcPr4Val = pr4;
        const int f = vb::FreeFile();
        vb::Open(conversion.DstPrmPath, vb::OpenMode::Random, f, kParamFileRecordLength);
        EXPECT_TRUE(PrCpyKCA(conversion, f));
        const bool done = SetChgPr(conversion, f);
        if (ok) *ok = done;
        std::map<std::string, std::string> values;
        // Record 1 is the file's header, so the parameters start at record 2.
        for (std::int64_t r = 2; r <= vb::RecordCount(f); ++r) {
            const ParamFileRecord p = ParseParamFileRecord(vb::ReadRecordBytes(f, r));
            values[text::Trim(p.Symbol)] = text::Trim(p.Value);
        }
        // Closed before returning, because the next call opens the same path again.
        vb::Close(f);
        return values;
    }
    // Lists the writes in the order in which they were made, before any sorting, so a parameter
    // written twice appears twice.
    std::vector<std::string> WrittenSymbols() const {
        std::vector<std::string> symbols;
        for (const auto& row : conversion.DstRsltTbl) {
            if (!text::Trim(row[0]).empty()) symbols.push_back(text::Trim(row[0]) + "=" + text::Trim(row[3]));
        }
        return symbols;
    }

    ParamConversion conversion;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(ParamConvertTest, TheSampleSelectsTheChangedParametersAndThoseTheRulesAlwaysRead) {
    ASSERT_TRUE(PrChkKBA(conversion));
    EXPECT_EQ(conversion.SrcPr2Digit, "4");
    EXPECT_EQ(conversion.SrcPr3Val, "0");
    EXPECT_EQ(conversion.SrcPr4Val, "4000");
    EXPECT_EQ(conversion.SrcPrmTbl.size(), 50u);
    EXPECT_EQ(conversion.SrcDefTbl.size(), 50u);
    // 9 and 28 hold their initial values; 35 and 37 do too but parameter 2's second digit is 4.
    EXPECT_EQ(SelectedNumbers(),
              (std::vector<std::string>{"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "10",
                                        "11", "12", "16", "19", "26", "35", "36", "37", "38", "41"}));
    // One row for each source record, selected or not, which is why parameter 4 is found at index
    // 4.
    ASSERT_EQ(conversion.SrcChgTbl.size(), 50u);
    EXPECT_EQ(conversion.SrcChgTbl[4],
              (std::array<std::string, 5>{"4", "Electronic gear denominator", "4000", "1", "1-50000"}));
    ASSERT_EQ(conversion.SrcRsltTbl.size(), 50u);
    // No rule has been applied yet, so no row is marked as converted.
    for (const auto& row : conversion.SrcRsltTbl) EXPECT_EQ(row[5], "0");
}

TEST_F(ParamConvertTest, ParametersAtTheirInitialValueAreSelectedOnlyByTheirNumber) {
    const std::vector<SeriesParam> series = {
        {"0", "0000", "0000-1215h"}, {"1", "0", "0-100"},   {"2", "0200", "0000-1F42h"}, {"3", "1", "0-16777215"},
        {"4", "1", "1-50000"},       {"7", "3", "0-20000"}, {"35", "100", "0-10000"},    {"38", "70", "0-3000"}};
    struct Case {
        std::vector<std::string> values;
        std::vector<std::string> selected;
    };
    // Parameter 3 is selected in the first case because 1 is above 0, and in the second because 0
    // is not its initial value. In the third case parameter 2 itself differs from "0200", and its
    // second digit, 3, brings in 35 and 38 although both hold their initial values.
    const Case cases[] = {
        // Every value at its initial value: 3 (above 0), 4 and 7 still.
        {{"0000", "0", "0200", "1", "1", "3", "100", "70"}, {"3", "4", "7"}},
        // Parameter 3 at 0 differs from its initial 1; 4 always.
        {{"0000", "0", "0200", "0", "1", "3", "100", "70"}, {"3", "4", "7"}},
        // A second digit of 3 in parameter 2 brings 35 to 38 in.
        {{"0000", "0", "0300", "1", "1", "3", "100", "70"}, {"2", "3", "4", "7", "35", "38"}},
        {{"0000", "5", "0200", "1", "1", "3", "100", "70"}, {"1", "3", "4", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values[2]);
        WriteSeries(series, c.values);
        ASSERT_TRUE(PrChkKBA(conversion));
        EXPECT_EQ(SelectedNumbers(), c.selected);
    }
}

TEST_F(ParamConvertTest, ASourceThatIsNoWholeFileOfTheSeriesFailsBeforeItIsRead) {
    const std::string sample = ReadBytes(dataDir / "samples" / "older.prm");
    const std::string oneRecord = sample.substr(0, kOlderParamRecordLength);
    struct Case {
        const char* what;
        std::string bytes;
        bool passes;
    };
    std::string firstRangeOff = sample;
    // The range field starts after 3 + 29 + 8 + 15 = 55 bytes, and offset 9 in it is its tenth
    // character.
    firstRangeOff[55 + 9] = 'x';  // the tenth character of record 1's range
    std::string fourthRangeOff = sample;
    // The fourth record starts after three whole records.
    fourthRangeOff[3 * kOlderParamRecordLength + 55 + 9] = ' ';
    std::string zeroedTail = sample;
    // Overwrites the last two records and five bytes of the one before with zeros. The length
    // stays right, so the contents must give the source away.
    std::fill(zeroedTail.end() - 2 * kOlderParamRecordLength - 5, zeroedTail.end(), '\0');
    // The length has to be a whole number of records, as many as the series has. One byte 0x1A
    // after them is accepted, while a line feed in the same place is not.
    const Case cases[] = {
        {"as many records as the series", sample, true},
        {"one record more", sample + oneRecord, false},
        {"range of record 1", firstRangeOff, false},
        {"range of record 4", fourthRangeOff, false},
        {"three records", sample.substr(0, 3 * kOlderParamRecordLength), false},
        {"empty", "", false},
        // A source cut inside its last record would convert without that parameter.
        {"cut inside the last record", sample.substr(0, sample.size() - 30), false},
        {"cut one byte short", sample.substr(0, sample.size() - 1), false},
        {"the end-of-file mark of older tools", sample + "\x1A", true},
        {"one byte more", sample + "\n", false},
        {"a zeroed tail", zeroedTail, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conversion.SrcPrmPath = (tempDir / "old.prm").string();
        WriteBytes(conversion.SrcPrmPath, c.bytes);
        EXPECT_EQ(PrChkKBA(conversion), c.passes);
        // The file is closed whether the check passes or fails.
        EXPECT_FALSE(vb::IsFileOpen(1));
    }
    // A FIFO would block a read: refused at once.
    const fs::path fifo = tempDir / "fifo.prm";
    // With no writer on the other end, opening a FIFO for reading would wait without end, so the
    // kind of file must be looked at before it is opened.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    conversion.SrcPrmPath = fifo.string();
    EXPECT_FALSE(PrChkKBA(conversion));
    conversion.SrcPrmPath = tempDir.string();
    EXPECT_FALSE(PrChkKBA(conversion));
    // Without the series' list nothing can be checked.
    conversion.SrcPrmPath = (dataDir / "samples" / "older.prm").string();
    // Done last, because it removes the list that the checks above depend on.
    fs::remove(dataDir / kOlderSeriesDefFile);
    EXPECT_FALSE(PrChkKBA(conversion));
}

TEST_F(ParamConvertTest, TheDestinationHoldsTheModelsParametersWithTheirInitialValues) {
    ASSERT_TRUE(PrChkKBA(conversion));
    app::ParamGroupCount = 3;
    // With no rules the values stay as the definitions give them.
    WriteRules({});
    // An earlier, longer file leaves nothing behind.
    WriteBytes(conversion.DstPrmPath, std::string(500 * kParamFileRecordLength, 'x'));
    ASSERT_EQ(WriteConvertedFile(conversion), 0);
    const std::string bytes = ReadBytes(conversion.DstPrmPath);
    const auto definitions = ParamDefFileRecords(app::DataFolder + app::ParamDefFile);
    ASSERT_EQ(bytes.size(), (1 + definitions->size()) * kParamFileRecordLength);
    // The header is filled with zero bytes except for the type "20" at offset 0, a "0" at offsets
    // 3 and 5, a "1" for each of the three groups from offset 7, and CR LF at 122.
    std::string header(kParamFileRecordLength, '\0');
    header.replace(0, 2, "20");
    header[3] = '0';
    header[5] = '0';
    header.replace(7, 3, "111");
    header.replace(122, 2, "\r\n");
    EXPECT_EQ(bytes.substr(0, kParamFileRecordLength), header);
    const ParamFileRecord pa01 = ParseParamFileRecord(bytes.substr(kParamFileRecordLength, kParamFileRecordLength));
    EXPECT_EQ(text::Trim(pa01.Symbol), "PA01");
    EXPECT_EQ(text::Trim(pa01.Abbrev), "*STY");
    EXPECT_EQ(text::Trim(pa01.Value), "1000");  // "1000h" in the definition file
    EXPECT_EQ(text::Trim(pa01.Range), "0000-1FFFh");
    EXPECT_EQ(bytes.substr(2 * kParamFileRecordLength - 2, 2), "\r\n");

    // The records end at the first definition without a symbol.
    std::string cut = ReadBytes(dataDir / app::ParamDefFile);
    // Blanks the symbol of the fiftieth definition. The 49 before it and the header make the 50
    // records expected below.
    cut.replace(49 * kParamDefRecordLength, 6, "      ");
    WriteBytes(dataDir / "Cut.dat", cut);
    app::ParamDefFile = "Cut.dat";
    ASSERT_EQ(WriteConvertedFile(conversion), 0);
    EXPECT_EQ(fs::file_size(conversion.DstPrmPath), 50u * kParamFileRecordLength);

    // The header has room for 11 groups.
    app::ParamGroupCount = 12;
    // A twelfth group fails the conversion with 2, the number of the step that writes the header.
    EXPECT_EQ(WriteConvertedFile(conversion), 2);
}

TEST_F(ParamConvertTest, TheRulesCarryTheValuesAcross) {
    struct Case {
        const char* what;
        std::vector<PrCnvRecord> rules;
        std::vector<std::array<std::string, 3>> rows;  // number, value, default
        std::string pr3, pr4;
        std::map<std::string, std::string> expected;
    };
    // Parameter 4 has two rules and can go to PA05 or PA07. Which one gets it depends on
    // parameters 3 and 4 together.
    const std::vector<PrCnvRecord> gear = {{"3", "0", "PA06", "0"}, {"4", "0", "PA05", "0"}, {"4", "0", "PA07", "0"}};
    // 4000 and 5000 pulses go straight to PA05, but 500 goes to PA07, with 10000 and 262144 in the
    // other two. With a ratio of 4 to 1 the numerator is doubled to 8. Rule 12 divides by 1.5: 100
    // gives 66.7 and so 67, and 3.75 gives 2.5, which rounds to the even 2. Rule 4 reads a
    // hexadecimal digit and doubles it, so "A" gives 20. In "positions that hold the default" the
    // values 1200 and 0200 differ, but not in digit 3, so nothing is written. A value outside the
    // range leaves PB11 at its initial 980.
    const Case cases[] = {
        {"gear, pulses in band",
         gear,
         {{"3", "0", "1"}, {"4", "5000", "1"}},
         "0",
         "5000",
         {{"PA05", "5000"}, {"PA06", "1"}, {"PA07", "1"}}},
        {"gear, pulses out of band",
         gear,
         {{"3", "0", "1"}, {"4", "500", "1"}},
         "0",
         "500",
         {{"PA05", "10000"}, {"PA06", "262144"}, {"PA07", "500"}}},
        {"gear ratio",
         gear,
         {{"3", "4", "1"}, {"4", "1", "1"}},
         "4",
         "1",
         {{"PA05", "10000"}, {"PA06", "8"}, {"PA07", "1"}}},
        {"rule 12, 100", {{"6", "0", "PB07", "0"}}, {{"6", "100", ""}}, "", "", {{"PB07", "67"}}},
        {"rule 12, 75", {{"6", "0", "PB07", "0"}}, {{"6", "75", ""}}, "", "", {{"PB07", "50"}}},
        {"rule 12, a half to even", {{"6", "0", "PB07", "0"}}, {{"6", "3.75", ""}}, "", "", {{"PB07", "2"}}},
        {"rule 14", {{"26", "0", "PA11", "0"}}, {{"26", "10", "100"}}, "", "", {{"PA11", "10.0"}}},
        {"rule 4",
         {{"2", "4", "PA09", "0"}, {"2", "4", "PA10", "0"}},
         {{"2", "000A", "0000"}},
         "",
         "",
         {{"PA09", "20"}, {"PA10", "20"}}},
        {"rule 4, digit 3", {{"2", "4", "PA09", "0"}}, {{"2", "0003", "0000"}}, "", "", {{"PA09", "6"}}},
        {"rule 1", {{"1", "1", "PA01", "4"}}, {{"1", "2000", "0000"}}, "", "", {{"PA01", "1003"}}},
        {"rule 2", {{"1", "1", "PA01", "4"}}, {{"1", "3000", "0000"}}, "", "", {{"PA01", "1002"}}},
        {"digit 1 carried to digit 4", {{"1", "1", "PA01", "4"}}, {{"1", "1000", "0000"}}, "", "", {{"PA01", "1001"}}},
        {"rule 3", {{"2", "2", "PA13", "4"}}, {{"2", "0400", "0000"}}, "", "", {{"PA13", "0103"}}},
        {"rule 13", {{"16", "4", "PD11", "4"}}, {{"16", "0004", "0001"}}, "", "", {{"PD11", "0054"}}},
        {"rules 15 and 18",
         {{"41", "23", "PD01", "2"}, {"41", "4", "PD12", "4"}},
         {{"41", "0101", "0000"}},
         "",
         "",
         {{"PD01", "0800"}, {"PD12", "0004"}}},
        {"rule 16", {{"41", "23", "PD01", "2"}}, {{"41", "0110", "0000"}}, "", "", {{"PD01", "0C00"}}},
        {"rule 19", {{"19", "0", "PD07", "0"}}, {{"19", "0001", "0000"}}, "", "", {{"PD07", "000C"}}},
        {"positions that hold the default",
         {{"10", "3", "PA20", "3"}},
         {{"10", "1200", "0200"}},
         "",
         "",
         {{"PA20", "0000"}}},
        {"a middle position", {{"10", "3", "PA20", "3"}}, {{"10", "0010", "0000"}}, "", "", {{"PA20", "0010"}}},
        {"outside a decimal range", {{"5", "0", "PB11", "0"}}, {{"5", "1500", "0"}}, "", "", {{"PB11", "980"}}},
        {"inside a decimal range", {{"5", "0", "PB11", "0"}}, {{"5", "500", "0"}}, "", "", {{"PB11", "500"}}},
        {"a symbol the model lacks", {{"5", "0", "PQ01", "0"}}, {{"5", "500", "0"}}, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRules(c.rules);
        bool ok = false;
        const auto values = Apply(c.rows, c.pr3, c.pr4, &ok);
        EXPECT_TRUE(ok);
        // A symbol missing from the file makes at() throw, so it cannot pass unnoticed.
        for (const auto& [symbol, value] : c.expected) EXPECT_EQ(values.at(symbol), value) << symbol;
    }
    // A skipped row adds no result row; the source row that fed a write is flagged.
    WriteRules({{"10", "3", "PA20", "3"}, {"5", "0", "PA10", "0"}});
    Apply({{"10", "1200", "0200"}, {"5", "50", "100"}});
    EXPECT_EQ(WrittenSymbols(), std::vector<std::string>{"PA10=50"});
    // Row 0 differs from its default only in digit 1, which no rule uses, so it stays unmarked.
    EXPECT_EQ(conversion.SrcRsltTbl[0][5], "0");
    EXPECT_EQ(conversion.SrcRsltTbl[1][5], "1");
}

TEST_F(ParamConvertTest, RowsOnPositionsOfOneParameterAccumulate) {
    // Both rules write to PA17, the first to digit 1 and the second to digit 2. The second starts
    // from the 3000 already in the file and makes it 3500, not 0500.
    WriteRules({{"12", "1", "PA17", "1"}, {"13", "1", "PA17", "2"}});
    const auto values = Apply({{"12", "3000", "0000"}, {"13", "5000", "0000"}});
    EXPECT_EQ(values.at("PA17"), "3500");
    // Each write adds its own row. SortKCDsp merges them later.
    EXPECT_EQ(WrittenSymbols(), (std::vector<std::string>{"PA17=3000", "PA17=3500"}));
    EXPECT_EQ(text::Trim(conversion.DstRsltTbl[1][4]), "0000h");  // the definition's initial value
}

TEST_F(ParamConvertTest, AValueARuleCannotConvertFailsTheStep) {
    // The third value shows that a proper number can fail as well: 60000 divided by 1.5 is 40000.
    for (const auto& [rule, value] : std::vector<std::pair<PrCnvRecord, std::string>>{
             {{"3", "0", "PA06", "0"}, "5x"}, {{"6", "0", "PB07", "0"}, "abc"}, {{"6", "0", "PB07", "0"}, "60000"}}) {
        SCOPED_TRACE(value);
        WriteRules({rule});
        bool ok = true;
        Apply({{rule.KANo, value, "1"}}, "5", "", &ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(ParamConvertTest, ChkRange) {
    struct Case {
        std::string range, from, to, value;
        bool inside;
    };
    // "0/100-1000" allows 0 and the values from 100 to 1000, so 50 is outside. A hexadecimal range
    // is compared digit by digit: positions "12" and "34" set digits 1 and 2 of the value against
    // digits 3 and 4 of the limits. Against 1112h, "2100" fails because 2 is above 1, and "1200"
    // passes with 1 and 2. In "-1-32767" the first hyphen is the sign and the second one separates
    // the limits.
    const Case cases[] = {
        {"0-1000", "0", "0", "1500", false},
        {"0-1000", "0", "0", "1000", true},
        {"0/100-1000", "0", "0", "0", true},
        {"0/100-1000", "0", "0", "500", true},
        {"0/100-1000", "0", "0", "50", false},
        {"0000-1112h", "4", "4", "0003", false},
        {"0000-1112h", "4", "4", "0002", true},
        {"0000-1112h", "12", "34", "2100", false},  // digit 1 of the value against digit 3 of the limits
        {"0000-1112h", "12", "34", "1200", true},
        {"0.0-292.3", "0", "0", "292.3", true},
        {"0.0-292.3", "0", "0", "292.4", false},
        // A minimum below zero keeps its sign.
        {"-1-32767", "0", "0", "-1", true},
        {"-1-32767", "0", "0", "-2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range + " " + c.value);
        // The texts are padded as they are in the records, so the function has to cope with
        // trailing blanks.
        EXPECT_EQ(ChkRange(Pad(c.range, 21), Pad(c.from, 2), Pad(c.to, 2), c.value), c.inside);
    }
    // Texts that cannot be compared are run-time errors.
    EXPECT_THROW(ChkRange("0-1000", "0", "0", "ten"), vb::VbError);
    EXPECT_THROW(ChkRange("1000", "0", "0", "5"), vb::VbError);
    // A hexadecimal range needs digit positions, and "0" names none.
    EXPECT_THROW(ChkRange("0000-1112h", "0", "0", "0003"), vb::VbError);
    EXPECT_THROW(ChkRange("0000-1112h", "4", "4", "000G"), vb::VbError);
}

TEST_F(ParamConvertTest, TheWrittenRowsAreSortedAndMerged) {
    auto row = [](const std::string& symbol, const std::string& value) {
        return std::array<std::string, 6>{Pad(symbol, 6), Pad("", 10),  Pad("n", 60),
                                          Pad(value, 10), Pad("0", 10), Pad("0-9", 21)};
    };
    struct Case {
        std::vector<std::pair<std::string, std::string>> written;
        std::vector<std::string> shown;
    };
    // The sort is by symbol. Of several rows with one symbol the one written last stays: PB01 with
    // 1 and later 4 leaves PB01=4.
    const Case cases[] = {
        {{{"PA07", "1"}, {"PA05", "2"}, {"PA06", "3"}}, {"PA05=2", "PA06=3", "PA07=1"}},
        {{{"PB01", "1"}, {"PB01", "2"}, {"PB01", "3"}}, {"PB01=3"}},
        {{{"PB01", "1"}, {"PC01", "2"}, {"PA01", "3"}, {"PB01", "4"}}, {"PA01=3", "PB01=4", "PC01=2"}},
        {{{"PB01", "1"}, {"PB01", "2"}, {"PA01", "3"}}, {"PA01=3", "PB01=2"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The table is longer than the rows in use. The blank rows must not reach the result, and
        // nothing of the case before remains.
        conversion.DstRsltTbl.assign(8, {});
        for (std::size_t i = 0; i < c.written.size(); ++i)
            conversion.DstRsltTbl[i] = row(c.written[i].first, c.written[i].second);
        ASSERT_TRUE(SortKCDsp(conversion));
        std::vector<std::string> shown;
        // TakeResultRows trims the padded fields, so they can be joined without blanks.
        for (const auto& r : TakeResultRows(conversion).written) shown.push_back(r[0] + "=" + r[3]);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ParamConvertTest, TheResultRowsTakeTheLocalesDecimalSymbol) {
    text::SetLocaleDecimalSymbol(",");
    // The first row without a number ends the list, so parameter 9 after it is not returned
    // although it has values.
    conversion.SrcRsltTbl = {{"6", "Gain", "0.75", "0.5", "0-1", "1"},
                             {"8", "Limit", "20", "100", "0-100", "0"},
                             {"", "", "", "", "", "0"},
                             {"9", "After the end", "1", "1", "", "0"}};
    conversion.DstRsltTbl = {{Pad("PB06", 6), Pad("GD2", 10), Pad("Ratio", 60), Pad("12.5", 10), Pad("7.0", 10), ""},
                             {}};
    const ConversionResultRows rows = TakeResultRows(conversion);
    ASSERT_EQ(rows.source.size(), 2u);
    EXPECT_EQ(rows.source[0], (std::array<std::string, 4>{"6", "Gain", "0,75", "0,5"}));
    // Taken from the last column of the source rows, where "1" marks a parameter that a rule has
    // used.
    EXPECT_EQ(rows.converted, (std::vector<bool>{true, false}));
    EXPECT_EQ(conversion.SrcRsltTbl[0][3], "0,5");  // the table too
    ASSERT_EQ(rows.written.size(), 1u);
    EXPECT_EQ(rows.written[0], (std::array<std::string, 5>{"PB06", "GD2", "Ratio", "12,5", "7,0"}));
}

TEST_F(ParamConvertTest, AFailedConversionLeavesTheEarlierDestinationAsItWas) {
    const std::string earlier = "an earlier parameter file";
    WriteBytes(conversion.DstPrmPath, earlier);
    // Parameter 3 at "5x": its leading number is above 0, so rule 10 doubles it and fails.
    std::string sample = ReadBytes(dataDir / "samples" / "older.prm");
    // Record 4 holds parameter 3, and its value field starts at offset 32.
    sample.replace(3 * kOlderParamRecordLength + 32, 8, Pad("5x", 8));
    conversion.SrcPrmPath = (tempDir / "old.prm").string();
    WriteBytes(conversion.SrcPrmPath, sample);
    // The check of the source accepts "5x". It is a rule that first fails on it, in step 3.
    ASSERT_TRUE(PrChkKBA(conversion));
    EXPECT_EQ(WriteConvertedFile(conversion), 3);
    // The step failed after the new contents had been started, yet the earlier file is unchanged,
    // so the work is not done in the destination itself.
    EXPECT_EQ(ReadBytes(conversion.DstPrmPath), earlier);
    // A destination that cannot be written fails step 2.
    conversion.DstPrmPath = (fs::path(conversion.SrcPrmPath) / "new.prm").string();
    EXPECT_EQ(WriteConvertedFile(conversion), 2);
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(vb::IsFileOpen(n));
    // No temporary file is left beside the destination.
    EXPECT_EQ(text::ListFiles((tempDir / "out").string(), "*"), std::vector<std::string>{"new.prm"});
}

// The conversion table writes four-digit hexadecimal values: the models of types 20 to 24.
TEST_F(ParamConvertTest, TheConvertedSampleLoadsAsAParameterFileOfEachFourDigitModel) {
    for (std::int16_t type = 20; type <= 24; ++type) {
        SCOPED_TRACE(type);
        UseModel(type);
        // The definitions of the type before are dropped, so that the load below reads those of
        // this type.
        ResetParamDefinitions();
        // Runs again for each type, so the conversion starts from freshly filled tables and not
        // from rows marked in the round before.
        ASSERT_TRUE(PrChkKBA(conversion));
        ASSERT_EQ(WriteConvertedFile(conversion), 0);
        ui.Clear();
        // PrmFileLoad takes the path from this variable.
        app::SelectedFilePath = conversion.DstPrmPath;
        ASSERT_TRUE(PrmFileLoad(0, 0));
        EXPECT_TRUE(ui.Requests().empty());
        // The table is indexed by number first and group second, the reverse of the order in which
        // the checks name them.
        auto value = [](int group, int number) { return text::Trim(app::ParamTable[number][group].Value); };
        EXPECT_EQ(value(1, 1), "1003");   // PA01: rule 1
        EXPECT_EQ(value(1, 5), "4000");   // PA05: pulses in band
        EXPECT_EQ(value(1, 6), "1");      // PA06 kept
        EXPECT_EQ(value(1, 8), "0002");   // PA08: digit 4 carried
        EXPECT_EQ(value(1, 9), "6");      // PA09: rule 4
        EXPECT_EQ(value(1, 11), "80.0");  // PA11: rule 14
        EXPECT_EQ(value(1, 13), "0103");  // PA13: rule 3
        EXPECT_EQ(value(1, 17), "0300");  // PA17: digits 1-2
        EXPECT_EQ(value(2, 7), "50");     // PB07: rule 12
        EXPECT_EQ(value(2, 6), "120.0");  // PB06: rule 14
        EXPECT_EQ(value(3, 6), "600");    // PC06
    }
}

// Type 25's hexadecimal values have three digits: the digit rules take them as four digits with a
// leading "0" and write them back in three; a value that does not fit keeps the destination's.
TEST_F(ParamConvertTest, TheConvertedSampleLoadsAsAParameterFileOfTheThreeDigitModel) {
    UseModel(25);
    ResetParamDefinitions();
    ASSERT_TRUE(PrChkKBA(conversion));
    fs::remove(conversion.DstPrmPath);
    ASSERT_EQ(WriteConvertedFile(conversion), 0);
    ui.Clear();
    app::SelectedFilePath = conversion.DstPrmPath;
    ASSERT_TRUE(PrmFileLoad(0, 0));
    EXPECT_TRUE(ui.Requests().empty());
    auto value = [](int group, int number) { return text::Trim(app::ParamTable[number][group].Value); };
    EXPECT_EQ(value(1, 8), "002");   // PA08: digit 4 carried
    // The four-digit result "0103" is written without its leading zero.
    EXPECT_EQ(value(1, 13), "103");  // PA13: rule 3
    EXPECT_EQ(value(1, 5), "4000");  // PA05: pulses in band, decimal as on every model
    EXPECT_EQ(value(1, 9), "6");     // PA09: rule 4
    EXPECT_EQ(value(2, 7), "50");    // PB07: rule 12
    EXPECT_EQ(value(1, 1), "003");   // PA01: rule 1
    EXPECT_EQ(value(1, 17), "300");  // PA17: digits 1-2 of its four-digit form
}

}  // namespace
}  // namespace twr::params
