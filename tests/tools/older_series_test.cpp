// The older generation's data files: parKBa00.dat reads back in the older types' definition
// layout, every row of PrCnvKAKC.dat names a parameter of the series and a symbol some model
// defines, and a row naming neither is refused.
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "params/series_tables.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"
#include "tools/datagen/datagen.h"

namespace twr::datagen {
namespace {

// Reads the older series' files as fixed-length records and compares their fields with the common
// tables they describe. Records returns a whole file as raw byte strings, which the tests cut into
// fields by start and length. The first test also runs the program's own definition reader, and
// the second gives ConversionTableFile rows it must refuse.
class OlderSeriesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetModelTables();
        vb::ResetFileState();
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        // The conversion test needs both: the model sets supply the symbols that exist, the common
        // tables the series' parameters and conversion rows.
        sets = LoadModelSets(TWR_MODELS_SOURCE_DIR);
        common = LoadCommonTables(TWR_DATAGEN_COMMON_FILE);
    }
    void TearDown() override {
        vb::ResetFileState();
        TwrFixture::TearDown();
    }
    // The length is the whole record in bytes, including any line ending. File records count from
    // 1 and the result from 0, so record 1 is element 0.
    std::vector<std::string> Records(const std::string& name, int length) {
        const int f = vb::FreeFile();
        vb::Open(app::DataFolder + name, vb::OpenMode::Random, f, length, vb::OpenAccess::Read);
        std::vector<std::string> records;
        for (std::int64_t r = 1; r <= vb::RecordCount(f); ++r) records.push_back(vb::ReadRecordBytes(f, r));
        vb::Close(f);
        return records;
    }
    std::vector<ModelSet> sets;
    CommonTables common;
};

TEST_F(OlderSeriesTest, TheSeriesListReadsBackInTheOlderDefinitionLayout) {
    const OlderSeriesDesc& series = common.olderSeries;
    ASSERT_FALSE(series.parameters.empty());
    const std::vector<std::string> records = Records("parKBa00.dat", 71);
    ASSERT_EQ(records.size(), series.parameters.size());
    // Set before the loop because ReadSeriesParamDef is given only a parameter number, not a file.
    app::ParamDefFile = "parKBa00.dat";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const OlderSeriesParam& p = series.parameters[i];
        SCOPED_TRACE(p.number);
        EXPECT_EQ(text::Trim(text::RecordField(records[i], 1, 6)), p.number);
        EXPECT_EQ(text::Trim(text::RecordField(records[i], 64, 6)), p.initial);
        // The fields fill the record exactly: the range takes bytes 51 to 63, the initial value 64
        // to 69, and the line ending the last two of the 71.
        EXPECT_EQ(records[i].substr(69), "\r\n");
        // The older types' reader finds parameter n in record n + 1.
        std::string minimum, maximum;
        ASSERT_EQ(params::ReadSeriesParamDef(p.number, minimum, maximum), -1);
        const std::string range = text::Trim(text::RecordField(records[i], 51, 13));
        EXPECT_EQ(range, p.range);
        // Numbers run from 0 without gaps: parameter 5 is element 5 here and record 6 in the file.
        EXPECT_EQ(std::to_string(i), p.number);
    }
    // The sample file holds the same parameters, 70 bytes a record.
    const std::vector<std::string> sample = Records("samples/older.prm", 70);
    ASSERT_EQ(sample.size(), series.parameters.size());
    EXPECT_EQ(text::Trim(text::RecordField(sample[4], 33, 8)), series.parameters[4].sample);
}

TEST_F(OlderSeriesTest, TheConversionTableNamesOnlyWhatExists) {
    const std::vector<std::string> records = Records("PrCnvKAKC.dat", 24);
    // Two records come before the conversion rows, which is why the loop below starts at element
    // 2.
    ASSERT_EQ(records.size(), 2 + common.olderSeries.conversion.size());
    std::set<std::string> defined;
    for (const ModelSet& s : sets) {
        for (const DefinitionText& d : DefinitionRecords(s.model)) {
            // A symbol counts as defined if at least one model gives it a name other than the
            // manufacturer's placeholder.
            if (d.name != "For manufacturer setting") defined.insert(d.symbol);
        }
    }
    std::set<std::string> numbers;
    for (const OlderSeriesParam& p : common.olderSeries.parameters) numbers.insert(p.number);
    for (std::size_t r = 2; r < records.size(); ++r) {
        const std::string symbol = text::Trim(text::RecordField(records[r], 13, 4));
        EXPECT_TRUE(defined.count(symbol)) << symbol;
        EXPECT_TRUE(numbers.count(text::Trim(text::RecordField(records[r], 1, 3)))) << records[r];
    }
    // Works on a copy, so the bad rows do not reach the fixture's tables.
    OlderSeriesDesc series = common.olderSeries;
    series.conversion.push_back({"5", "0", "PB05", "0"});  // PB05 is kept for the maker in every model
    EXPECT_THROW(ConversionTableFile(series, sets), GenError);
    // Replaces the bad row instead of adding another, so this refusal cannot be caused by PB05 and
    // rests on number 99.
    series.conversion.back() = {"99", "0", "PA05", "0"};
    EXPECT_THROW(ConversionTableFile(series, sets), GenError);
}

}  // namespace
}  // namespace twr::datagen
