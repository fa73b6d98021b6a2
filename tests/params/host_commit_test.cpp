// The host-mode commit of the parameter table into the station's block of the shared image.
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/startup.h"
#include "params/host_words.h"
#include "params/param_tables.h"
#include "params/param_transfer.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

namespace fs = std::filesystem;

// Builds one 23-byte record: symbol padded to four characters, decimal flag, places, a sign flag
// fixed at 0 (unsigned), a ten-character note and CRLF. Flag 1 means a decimal value, 0 a
// hexadecimal one.
std::string Word(const std::string& symbol, char decimal, char places) {
    std::string r = symbol;
    r.resize(4, ' ');
    return r + " " + decimal + " " + places + " 0 note      \r\n";
}

// Groups PA (3 parameters), the host-only PG (1) and PB (2); station 2 of the image holds the
// words 0001 to 0005 for PA01-PA03, PB01, PB02.
class HostCommitTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetModelTables();
        app::ResetMessageService();
        app::ResetSelectionState();
        app::ResetSharedParamFile();
        app::ResetParamTableState();
        ResetParamTables();
        ResetHostWords();
        vb::ResetFileState();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::WorkFolder = tempDir.string() + "/work/";
        app::HostToolCode = "KT1P";
        fs::create_directories(tempDir / "work" / "KT1P");
        // The third and fourth fields are the group's first entry in the word table, counted from
        // 1, and its number of entries: PA covers 1 to 3, so PG starts at 4 and PB at 5.
        app::ParamGroupTable[0] = {"0 ", " PA", "1   ", "3   ", ""};
        app::ParamGroupTable[1] = {"1 ", " PG", "4   ", "1   ", ""};
        app::ParamGroupTable[2] = {"2 ", " PB", "5   ", "2   ", ""};
        app::ParamGroupCount = 3;
        std::ofstream(dataDir / "Wrd.dat", std::ios::binary) << Word("PA01", '1', '0') + Word("PA02", '1', '1') +
                                                                    Word("PA03", '0', '0') + Word("PG01", '1', '0') +
                                                                    Word("PB01", '1', '0') + Word("PB02", '0', '0');
        ASSERT_EQ(LoadParamWordTable("Wrd.dat", "2"), -1);
        // Each station has 480 bytes, so station 2 starts at offset 480.
        std::string image(2 * 480, '\0');
        // Words are stored high byte first. The high bytes are already zero, so only the low one
        // is set: k = 3 puts 4 at offset 487.
        for (int k = 0; k < 5; ++k) image[480 + 2 * k + 1] = static_cast<char>(k + 1);
        std::ofstream(SharedFile(), std::ios::binary) << image;
        RestrictedBlockValue = "000A";
        // Counted from 1: PA and PB are on, the host-only PG in slot 2 is off.
        GroupEnabled = {0, 1, 0, 1};
        auto set = [](int p, int g, const std::string& symbol, const std::string& value) {
            app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)].Symbol = symbol;
            app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)].Value = value;
        };
        set(1, 1, "PA01", "10        ");
        set(2, 1, "PA02", "----      ");  // read outside its range
        set(3, 1, "PA03", "          ");  // no value
        set(1, 3, "PB01", "300       ");
        set(2, 3, "PB02", "00AB      ");
    }
    void TearDown() override {
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }
    fs::path SharedFile() const { return tempDir / "work" / "KT1P" / "svparaH.bin"; }
    // Reads back the first five words of station 2. The unsigned casts keep a byte such as AB from
    // being sign-extended, and at() throws if the file is too short. Bytes 01 2C give 256 + 44 =
    // 300.
    std::vector<int> StationWords() const {
        std::ifstream in(SharedFile(), std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::vector<int> words;
        for (int k = 0; k < 5; ++k) {
            words.push_back((static_cast<unsigned char>(bytes.at(480 + 2 * k)) << 8) |
                            static_cast<unsigned char>(bytes.at(480 + 2 * k + 1)));
        }
        return words;
    }

    forms::ScriptedUi ui;
    // Declared after ui, which it is given, so it is destroyed first.
    forms::ScopedUi scoped{ui};
};

TEST_F(HostCommitTest, ValuesWithoutAWordKeepTheStationsWord) {
    ASSERT_EQ(CommitHostValues(2), -1);
    // PA01 10, PA02 and PA03 as they were, PB01 300, PB02 hexadecimal.
    EXPECT_EQ(StationWords(), (std::vector<int>{10, 2, 3, 300, 0xAB}));
    // The first index is the station number less one. The row takes the text of the table as it
    // stands, padding and dashes included, although no word was written for PA02.
    EXPECT_EQ(MultiAxisParamTable.At(1, 0, 1), "----      ");
    EXPECT_EQ(MultiAxisParamTable.At(1, 2, 0), "300       ");
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(HostCommitTest, TheRestrictedBlockTakesPa19OnlyAndABusyImageCommitsNothing) {
    // Equal to RestrictedBlockValue, so the commit succeeds but leaves the station's words alone,
    // even though PA01 holds 10 and PB01 holds 300. In the test above PA19 is not filled in, so
    // the restriction does not apply.
    app::ParamTable[19][1].Value = "000A      ";
    ASSERT_EQ(CommitHostValues(2), -1);
    EXPECT_EQ(StationWords(), (std::vector<int>{1, 2, 3, 4, 5}));

    // A different block lifts the restriction; from here the busy flag alone accounts for the
    // unchanged words.
    app::ParamTable[19][1].Value = "000B      ";
    app::HostTransferBusy = true;  // another transfer of the image runs
    // The answer has to be queued before the call, because the refusal shows a message box.
    ui.PushButton(app::kButtonOk);
    EXPECT_EQ(CommitHostValues(2), 0);
    EXPECT_EQ(StationWords(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ui.Requests().size(), 1U);
}

}  // namespace
}  // namespace twr::params
