// Host-mode parameter words: the word tables and their index, the conversions of single words
// and of a station's list, and a station's values through the shared parameter image.
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "params/host_words.h"
#include "params/param_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "support/file_bytes.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

namespace fs = std::filesystem;

// Builds one 23-byte record of a word table: symbol padded to four characters, then decimal flag,
// places, sign flag, a ten-character note and CRLF. Decimal flag 1 means a scaled decimal number
// and 0 hexadecimal text; sign flag 1 reads the word as a signed 16-bit number.
std::string Word(const std::string& symbol, char decimal, char places, char sign) {
    std::string r = symbol;
    r.resize(4, ' ');
    return r + " " + decimal + " " + places + " " + sign + " " + "note      " + "\r\n";
}

using test::ReadBytes;

// Groups PA (3 parameters), PB (2), the host-only PG (2) and PO (1); the word table follows them.
class HostWordsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetModelTables();
        app::ResetMessageService();
        app::ResetSelectionState();
        app::ResetSharedParamFile();
        ResetParamTables();
        ResetHostWords();
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::WorkFolder = tempDir.string() + "/work/";
        app::HostToolCode = "KT1P";
        fs::create_directories(tempDir / "work" / "KT1P");
        // The third field is the group's first entry in the word table, counted from 1, the fourth
        // its number of entries. They have to agree with Table(): 1 + 3 = 4 for PB, 4 + 2 = 6 for
        // PG, 6 + 2 = 8 for PO.
        app::ParamGroupTable[0] = {"0 ", " PA", "1   ", "3   ", ""};
        app::ParamGroupTable[1] = {"1 ", " PB", "4   ", "2   ", ""};
        app::ParamGroupTable[2] = {"2 ", " PG", "6   ", "2   ", ""};
        app::ParamGroupTable[3] = {"3 ", " PO", "8   ", "1   ", ""};
        app::ParamGroupCount = 4;
        WriteTable("Wrd.dat", Table());
        // The group table and the file have to be in place by now. Tests that expect a failed load
        // to change nothing rely on the eight records read here.
        ASSERT_EQ(LoadParamWordTable("Wrd.dat", "1"), -1);
    }
    void TearDown() override {
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }

    // Covers each kind of conversion: PA01 signed, PA02 unsigned with two places, PA03 and PB02
    // hexadecimal, PB01 unsigned, PO01 signed with one place. Passing a flag that is no digit for
    // PB01 gives a table that loads but fails at its fourth entry, after the PA values have
    // converted.
    static std::string Table(char pb01Flag = '1') {
        return Word("PA01", '1', '0', '1') + Word("PA02", '1', '2', '0') + Word("PA03", '0', '0', '0') +
               Word("PB01", pb01Flag, '0', '0') + Word("PB02", '0', '0', '0') + Word("PG01", '1', '0', '0') +
               Word("PG02", '1', '0', '0') + Word("PO01", '1', '1', '1');
    }
    // Replaces a file of the same name; binary mode keeps the CRLF record ends as written.
    void WriteTable(const std::string& name, const std::string& content) {
        std::ofstream(dataDir / name, std::ios::binary) << content;
    }
    fs::path SharedFile() const { return tempDir / "work" / "KT1P" / "svparaH.bin"; }

    // A station block with the given leading words, word 200 "ABCD" and special code bytes 7, 1.
    static std::string Block(const std::vector<std::string>& words) {
        // 480 bytes hold 240 words; those not given stay zero.
        std::string block(480, '\0');
        for (std::size_t k = 0; k < words.size(); ++k) {
            // The first two digits go into the first byte, so "03E8" is stored as 03 E8.
            block[2 * k] = static_cast<char>(std::stoi(words[k].substr(0, 2), nullptr, 16));
            block[2 * k + 1] = static_cast<char>(std::stoi(words[k].substr(2, 2), nullptr, 16));
        }
        // Word 200, at offset 2 * 200, and the last two bytes lie beyond the words that the tables
        // describe. They are not zero, so a save that cleared the rest of the block would be
        // noticed.
        block[400] = '\xAB';
        block[401] = '\xCD';
        block[478] = 7;
        block[479] = 1;
        return block;
    }

    forms::ScriptedUi ui;
    // Declared after ui, which it is given, so it is destroyed first.
    forms::ScopedUi scoped{ui};
};

TEST_F(HostWordsTest, SingleWordsConvertBothWays) {
    struct Case {
        // The group counts from 0 and the parameter number from 1, so 3/1 is PO01.
        std::int16_t group, number;
        const char* word;
        const char* value;
        // 1 for a decimal value, 0 for a hexadecimal one.
        std::int32_t format;
        const char* back;  // the word the value text gives again
    };
    // FFF6 of PO01 shows sign and scaling together: FFF6 is 65526, less 65536 gives -10, and one
    // decimal place makes it -1.0. On the way back -1.0 times 10 is -10, which as 32 bits is
    // FFFFFFF6.
    const Case cases[] = {
        {0, 1, "FFFE", "-2", 1, "FFFFFFFE"},  // signed: a negative value gives its 32-bit form
        {1, 1, "FFFE", "65534", 1, "FFFE"},   // unsigned
        {0, 2, "03E8", "10.00", 1, "03E8"},   // two decimal places
        {0, 1, "7FFF", "32767", 1, "7FFF"},   // below "8": no sign either way
        {1, 1, "7FFF", "32767", 1, "7FFF"},    {0, 3, "000C", "000C", 0, "000C"},  // hexadecimal: the word is the value
        {3, 1, "FFF6", "-1.0", 1, "FFFFFFF6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " of " + std::to_string(c.group) + "/" + std::to_string(c.number));
        std::string value;
        // Neither valid format, so a conversion that left it unset would fail the comparison.
        std::int32_t format = -1;
        ASSERT_EQ(WordToParamText(c.group, c.number, c.word, value, format), -1);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(format, c.format);
        std::string word;
        // Fed with the text just produced, so each case is a full round trip.
        ParamTextToWord(c.group, c.number, value, word);
        EXPECT_EQ(word, c.back);
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(HostWordsTest, ValueTextsAreScaledAndChecked) {
    struct Case {
        std::int16_t group, number;
        const char* value;
        const char* word;  // empty: refused with this error number
        int error;
    };
    // Limits apply to the scaled number, not to the text. With two places 655.36 becomes 65536,
    // one more than a word holds, and 9.999 becomes 999.9, rounded to 1000 or 03E8. A signed entry
    // takes -32768 to 32767, an unsigned one 0 to 65535.
    const Case cases[] = {
        {0, 2, "10", "03E8", 0},     // fewer decimals than the entry holds
        {0, 2, "9.999", "03E8", 0},  // rounded to the entry's places
        {0, 3, "1A", "001A", 0},
        {0, 3, "c", "000C", 0},
        {0, 1, "32768", "", vb::VbErrOverflow},
        {0, 1, "-32769", "", vb::VbErrOverflow},
        {1, 1, "65536", "", vb::VbErrOverflow},
        {1, 1, "-1", "", vb::VbErrOverflow},  // unsigned
        {0, 2, "655.36", "", vb::VbErrOverflow},
        {0, 1, "12x", "", vb::VbErrTypeMismatch},
        {0, 1, "", "", vb::VbErrTypeMismatch},
        {0, 3, "1G", "", vb::VbErrTypeMismatch},
        {0, 3, "000A0A", "0A0A", 0},  // a longer setting whose value fits the word
        {0, 3, "10000", "", vb::VbErrOverflow},
        {5, 1, "1", "", vb::VbErrSubscript},  // no such group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A stale text, so an accepted value has to overwrite it to pass.
        std::string word = "old";
        if (c.error == 0) {
            ParamTextToWord(c.group, c.number, c.value, word);
            EXPECT_EQ(word, c.word);
        } else {
            try {
                ParamTextToWord(c.group, c.number, c.value, word);
                // Reached only when a value that should be refused converts; the text shows what
                // it became.
                ADD_FAILURE() << "accepted as " << word;
            } catch (const vb::VbError& e) {
                EXPECT_EQ(e.number, c.error);
            }
        }
    }
    // The locale decimal symbol is the one read.
    text::SetLocaleDecimalSymbol(",");
    std::string word;
    ParamTextToWord(0, 2, "10,00", word);
    EXPECT_EQ(word, "03E8");
    std::int32_t format = 0;
    std::string value;
    // Word 5 with two places is 0.05; the comma set above is used for output as well as input.
    WordToParamText(0, 2, "0005", value, format);
    EXPECT_EQ(value, "0,05");
}

TEST_F(HostWordsTest, StationListSkipsHostOnlyEntries) {
    // One word per parameter the station has, without gaps for PG. PO01 is entry 8 of the word
    // table but its word is the sixth, directly after PB02.
    const std::vector<std::string> words = {"FFFE", "03E8", "000C", "FFFE", "00A5", "FFF6"};
    for (std::size_t k = 0; k < words.size(); ++k) app::SharedParamWords[k] = words[k];
    // Converts in place: SharedParamWords holds the words before the call and the value texts
    // after it.
    ASSERT_EQ(HostWordsToValues(), -1);
    const std::vector<std::string> values = {"-2", "10.00", "000C", "65534", "00A5", "-1.0"};
    for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(app::SharedParamWords[k], values[k]) << k;
    // Works on the same array in the other direction, so it needs the value texts left by the call
    // before.
    ValuesToHostWords();
    // Negative values come back as eight digits whose last four are the word.
    const std::vector<std::string> back = {"FFFFFFFE", "03E8", "000C", "FFFE", "00A5", "FFFFFFF6"};
    for (std::size_t k = 0; k < back.size(); ++k) EXPECT_EQ(app::SharedParamWords[k], back[k]) << k;

    // A word that is not hexadecimal ends the conversion with "0039"; earlier entries stay converted.
    app::SharedParamWords = {};
    app::SharedParamWords[0] = "0001";
    app::SharedParamWords[1] = "0G00";
    ui.PushButton(app::kButtonOk);
    EXPECT_EQ(HostWordsToValues(), 0);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_NE(ui.Requests()[0].text.find("run-time error"), std::string::npos);
    // After a failure the list is mixed, converted up to the bad entry and raw from there on, so a
    // caller must not use it when the result is 0.
    EXPECT_EQ(app::SharedParamWords[0], "1");
    EXPECT_EQ(app::SharedParamWords[1], "0G00");
}

TEST_F(HostWordsTest, WordTableFilesLoadWholeOrNotAtAll) {
    // A copy of the last of the eight records, to compare with after each failed load.
    const ParamWordRecord before = ParamWordTable[7];
    std::string full;
    // 357 records are the most a table takes; one more makes the load fail.
    for (int i = 0; i < 357; ++i) full += Word("PA01", '1', '0', '0');
    WriteTable("Full.dat", full);
    WriteTable("TooLong.dat", full + Word("PA01", '1', '0', '0'));
    WriteTable("Empty.dat", "");
    struct Case {
        const char* file;
        const char* message;  // empty: loads
    };
    for (const Case& c : {Case{"TooLong.dat", "run-time error"}, Case{"Empty.dat", "could not be read"},
                          Case{"Missing.dat", "run-time error"}}) {
        SCOPED_TRACE(c.file);
        // Requests add up from case to case, so they are cleared to let the count of one below
        // refer to this file.
        ui.Clear();
        ui.PushButton(app::kButtonOk);
        EXPECT_EQ(LoadParamWordTable(c.file, "1"), 0);
        ASSERT_EQ(ui.Requests().size(), 1u);
        EXPECT_NE(ui.Requests()[0].text.find(c.message), std::string::npos) << ui.Requests()[0].text;
        // Count and last record are those of the earlier table: a failed load must not leave a
        // partly replaced one, since later conversions would then use the wrong scaling.
        EXPECT_EQ(ParamWordCount, 8);
        EXPECT_EQ(ParamWordTable[7].WordSymbol, before.WordSymbol);
        // File number 1 is free again even when reading broke off, so the next load can open it.
        EXPECT_FALSE(vb::IsFileOpen(1));
    }
    ASSERT_EQ(LoadParamWordTable("Full.dat", "1"), -1);
    EXPECT_EQ(ParamWordCount, 357);
    // Index 356 is the last of the 357 records, so the table is filled to its end.
    EXPECT_EQ(ParamWordTable[356].DecimalFlag, "1");
}

TEST_F(HostWordsTest, SpecialDataSetFolderOfTheStation) {
    fs::create_directories(tempDir / "sp3");
    // Same name as the file in the data folder but one record instead of eight, so the count tells
    // which folder was read.
    std::ofstream(tempDir / "sp3" / "Wrd.dat", std::ios::binary) << Word("PA01", '0', '0', '0');
    app::SpecialSetActive = true;
    // Pairs a station number with its folder; it is looked up with the station text given to
    // LoadParamWordTable.
    app::SpecialStationTable = {{"3", tempDir.string() + "/sp3/"}};
    ASSERT_EQ(LoadParamWordTable("Wrd.dat", "3"), -1);
    EXPECT_EQ(ParamWordCount, 1);
    // A station without a listed set reads the data folder.
    ASSERT_EQ(LoadParamWordTable("Wrd.dat", "4"), -1);
    EXPECT_EQ(ParamWordCount, 8);
}

TEST_F(HostWordsTest, IndexNamesTheWordTablesAndStationsChooseTheirs) {
    // The generated data folder names one table per type.
    ASSERT_EQ(LoadParamFileIndex(), -1);
    EXPECT_EQ(WordTableFileNames, (std::array<std::string, 5>{"PrmWrd21.dat", "PrmWrd22.dat", "PrmWrd21.dat",
                                                              "PrmWrd21.dat", "PrmWrd21.dat"}));

    // One record against two, so ParamWordCount shows which table a station got.
    WriteTable("W0.dat", Word("PA01", '1', '0', '0'));
    WriteTable("W1.dat", Word("PA01", '1', '0', '0') + Word("PA02", '1', '0', '0'));
    WordTableFileNames = {"W0.dat", "W1.dat", "", "", ""};
    // The three lists run in parallel, and the index passed to SelectParamWordTable is a position
    // in them, not a station number.
    app::HostStationList = {"1", "2", "3", "4"};
    app::HostStationTypes = {"24", "22", "21", "21"};
    app::HostStationSubKinds = {"0", "0", "2", "0"};
    struct Case {
        std::int16_t index;
        std::int16_t result;
        std::int16_t count;
    };
    // The order matters, because a failed selection keeps the table of the case before. Position 2
    // has type 21 like position 3, but its sub-kind 2 leads to a slot with no name, so it returns
    // 0 and the count stays 2. Position 9 has no station and keeps the count of 1.
    for (const Case& c : {Case{0, -1, 1}, Case{1, -1, 2}, Case{2, 0, 2}, Case{3, -1, 1}, Case{9, 0, 1}}) {
        SCOPED_TRACE(c.index);
        std::int16_t index = c.index;
        EXPECT_EQ(SelectParamWordTable(index), c.result);
        EXPECT_EQ(ParamWordCount, c.count);
    }
    EXPECT_TRUE(ui.Requests().empty());  // a slot without a table fails quietly
}

TEST_F(HostWordsTest, StationValuesRoundTripThroughTheSharedImage) {
    // Fills the blocks of stations 1 and 3 with a recognisable byte, so a save that strays out of
    // station 2 shows up.
    const std::string other(480, '\x5A');
    const std::string block = Block({"FFFE", "03E8", "000C", "FFFE", "00A5", "FFF6"});
    // Kind 0 keeps the image in the shared file, kind 1 in HostParamImage; both have to give the
    // same results.
    for (std::int16_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        app::HostToolKind = kind;
        // Removes the values of the previous round, which could otherwise hide a load that did
        // nothing.
        MultiAxisParamTable.Clear();
        const std::string image = other + block + other;
        if (kind == 0) {
            std::ofstream(SharedFile(), std::ios::binary) << image;
        } else {
            app::HostParamImage = image;
        }

        ASSERT_EQ(LoadStationParams(2), -1);
        EXPECT_EQ(MultiAxisParamTable.At(1, 0, 0), "-2");
        EXPECT_EQ(MultiAxisParamTable.At(1, 0, 1), "10.00");
        EXPECT_EQ(MultiAxisParamTable.At(1, 0, 2), "000C");
        EXPECT_EQ(MultiAxisParamTable.At(1, 1, 0), "65534");
        EXPECT_EQ(MultiAxisParamTable.At(1, 1, 1), "00A5");
        EXPECT_EQ(MultiAxisParamTable.At(1, 2, 0), "-1.0");  // PO: the slot after PB, PG takes none
        // Station 1 has its own row, which loading station 2 leaves empty.
        EXPECT_EQ(MultiAxisParamTable.At(0, 0, 0), "");

        // Scaled by 100 this is 1250, or 04E2, in the second word. The -3 below becomes FFFFFFFD,
        // of which the last four digits, FFFD, go into the first word.
        MultiAxisParamTable.At(1, 0, 1) = "12.5";
        MultiAxisParamTable.At(1, 0, 0) = "-3";
        ASSERT_EQ(SaveStationParams(2), -1);
        const std::string after = kind == 0 ? ReadBytes(SharedFile()) : app::HostParamImage;
        // Has to hold before the slices below, as substr throws when it starts past the end.
        ASSERT_EQ(after.size(), image.size());
        std::string expected = block;
        // The literal is read up to its first zero byte, so this form works only because none of
        // the four bytes is zero.
        expected.replace(0, 4, "\xFF\xFD\x04\xE2");
        EXPECT_EQ(after.substr(480, 480), expected);  // the tail words and the special code stay
        EXPECT_EQ(after.substr(0, 480), other);
        EXPECT_EQ(after.substr(960), other);

        ASSERT_EQ(LoadStationParams(2), -1);
        // The text is rebuilt from the stored word 04E2 with the entry's two places, so "12.5"
        // comes back as "12.50".
        EXPECT_EQ(MultiAxisParamTable.At(1, 0, 1), "12.50");
        // Load and save both release the shared image when they finish; a flag left set would
        // block every later transfer.
        EXPECT_FALSE(app::HostTransferBusy);
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(HostWordsTest, FailedStationLoadLeavesTheValues) {
    std::ofstream(SharedFile(), std::ios::binary) << Block({"0001", "0002", "0003", "0004"});
    // Sits in the very cell that PA01 of station 1 would fill, so it shows whether anything was
    // copied before the failure.
    MultiAxisParamTable.At(0, 0, 0) = "kept";
    // A conversion that fails half way (PB01 has no digit for its kind).
    WriteTable("Bad.dat", Table('x'));
    // The bad flag is not noticed here; it only fails when a word of PB01 is converted.
    ASSERT_EQ(LoadParamWordTable("Bad.dat", "1"), -1);
    ui.PushButton(app::kButtonOk);
    EXPECT_EQ(LoadStationParams(1), 0);
    EXPECT_EQ(MultiAxisParamTable.At(0, 0, 0), "kept");
    // A transfer already running.
    ASSERT_EQ(LoadParamWordTable("Wrd.dat", "1"), -1);
    app::HostTransferBusy = true;
    ui.Clear();
    ui.PushButton(app::kButtonOk);
    // One answer for the refused load and one for the refused save.
    ui.PushButton(app::kButtonOk);
    EXPECT_EQ(LoadStationParams(1), 0);
    EXPECT_EQ(SaveStationParams(1), 0);
    ASSERT_EQ(ui.Requests().size(), 2u);
    for (const forms::UiRequest& r : ui.Requests()) {
        EXPECT_NE(r.text.find("in use by another transfer"), std::string::npos) << r.text;
    }
    // The flag belongs to the transfer that set it, so a refused call must not clear it.
    EXPECT_TRUE(app::HostTransferBusy);
    EXPECT_EQ(MultiAxisParamTable.At(0, 0, 0), "kept");
}

TEST_F(HostWordsTest, TheHostRouteConvertsWithTheseTables) {
    comm::ResetParamIo();
    app::ResetStartup();
    // Comes after both resets, which would otherwise remove the functions it installs.
    WireHostWords();
    const auto& seam = comm::Hooks();
    // Stops the test before an unset hook is called.
    ASSERT_TRUE(seam.wordToParamText && seam.paramTextToWord);
    std::string value;
    LONG type = -1;
    seam.wordToParamText(0, 2, "03E8", value, type);
    EXPECT_EQ(value, "10.00");
    EXPECT_EQ(type, 1);
    // A hexadecimal word reads as a value of the server's hexadecimal type, never as "no value".
    type = 0;
    seam.wordToParamText(0, 3, "0A1f", value, type);
    EXPECT_EQ(value, "0A1f");
    // The hook reports its own type numbers: a hexadecimal value is format 0 from WordToParamText
    // but type 3 here. The lower-case digit is passed on unchanged.
    EXPECT_EQ(type, 3);
    std::string word;
    seam.paramTextToWord(0, 1, "-2", word);
    EXPECT_EQ(word, "FFFFFFFE");
    // PA01 is signed, so 40000 exceeds 32767; the hook lets the error through to its caller.
    EXPECT_THROW(seam.paramTextToWord(0, 1, "40000", word), vb::VbError);
    // A start-up run marks the definition cache stale.
    app::ParamDefLoaded = true;
    ASSERT_FALSE(app::Hooks().markParamDefsUnloaded.empty());
    app::Hooks().markParamDefsUnloaded.Run("markParamDefsUnloaded");
    EXPECT_FALSE(app::ParamDefLoaded);
    // Takes the hooks out again so that they do not carry over into later tests.
    comm::ResetParamIo();
    app::ResetStartup();
}

// The start-up's load of a host project: stations 1 (type 21) and 3 (type 22) of the list, each
// converted with its own word table, into its own rows of MultiAxisParamTable.
class HostProjectLoadTest : public HostWordsTest {
protected:
    void SetUp() override {
        // Comes first because it fills the group table and resets the station lists that are set
        // below.
        HostWordsTest::SetUp();
        // Type 21 converts as the fixture's table; type 22 takes every word as hexadecimal.
        WriteTable("PrmWrd21.dat", Table());
        WriteTable("PrmWrd22.dat", Word("PA01", '0', '0', '0') + Word("PA02", '0', '0', '0') +
                                       Word("PA03", '0', '0', '0') + Word("PB01", '0', '0', '0') +
                                       Word("PB02", '0', '0', '0') + Word("PG01", '0', '0', '0') +
                                       Word("PG02", '0', '0', '0') + Word("PO01", '0', '0', '0'));
        // The empty second position is a gap: list positions match blocks of the image and rows of
        // MultiAxisParamTable, so station 3 keeps position 2.
        app::HostStationList = {"1", "", "3"};
        app::HostStationTypes = {"21", "", "22"};
        app::HostStationSubKinds = {"0", "", "0"};
        const std::string block = Block({"FFFE", "03E8", "000C", "0005", "00A5", "FFF6"});
        // 32 blocks of 480 bytes. Stations 1 and 3 hold the same words, so a difference between
        // their values can only come from the word table used.
        image = block + std::string(480, '\0') + block + std::string(29 * 480, '\0');
    }
    // Collects the six values of one list position, counted from 0: three of PA, two of PB and the
    // one of PO, which is in group slot 2.
    std::vector<std::string> Station(int index) const {
        return {MultiAxisParamTable.At(index, 0, 0), MultiAxisParamTable.At(index, 0, 1),
                MultiAxisParamTable.At(index, 0, 2), MultiAxisParamTable.At(index, 1, 0),
                MultiAxisParamTable.At(index, 1, 1), MultiAxisParamTable.At(index, 2, 0)};
    }
    std::string image;
};

TEST_F(HostProjectLoadTest, EveryListedStationGetsItsOwnValues) {
    for (std::int16_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        app::HostToolKind = kind;
        MultiAxisParamTable.Clear();
        if (kind == 0) {
            std::ofstream(SharedFile(), std::ios::binary) << image;
        } else {
            app::HostParamImage = image;
        }
        ASSERT_EQ(LoadHostParameters(), -1);
        EXPECT_EQ(Station(0), (std::vector<std::string>{"-2", "10.00", "000C", "5", "00A5", "-1.0"}));
        // Raw words count as correct here, because the table for type 22 is hexadecimal
        // throughout. With the table of station 1 the first would read -2.
        EXPECT_EQ(Station(2), (std::vector<std::string>{"FFFE", "03E8", "000C", "0005", "00A5", "FFF6"}));
        // Its block is all zeros, so loading it by mistake would show values such as "0" instead
        // of empty texts.
        EXPECT_EQ(Station(1), (std::vector<std::string>(6, "")));
        // The word table of list position 0 is loaded at the end.
        EXPECT_EQ(ParamWordTable[0].DecimalFlag, "1");
        EXPECT_FALSE(app::HostTransferBusy);
    }
    EXPECT_TRUE(ui.Requests().empty());
}

// A station that cannot be read or converted ends the load: no zeros and no raw words are taken
// as values, and the host's file is never created.
TEST_F(HostProjectLoadTest, AMissingImageOrAFailedConversionEndsTheLoad) {
    struct Case {
        const char* what;
        bool writeFile;
        bool badTable;
        const char* message;
    };
    // The case with the bad table comes last, since it overwrites PrmWrd22.dat and nothing
    // restores it within the loop.
    for (const Case& c : {Case{"missing svparaH.bin", false, false, "0012"},
                          Case{"word table of type 22 that cannot convert", true, true, "0039"}}) {
        SCOPED_TRACE(c.what);
        // Does nothing when the file is absent, as in the first round.
        fs::remove(SharedFile());
        if (c.writeFile) std::ofstream(SharedFile(), std::ios::binary) << image;
        if (c.badTable) WriteTable("PrmWrd22.dat", Table('x'));
        MultiAxisParamTable.Clear();
        ui.Clear();
        ui.PushButton(app::kButtonOk);
        EXPECT_EQ(LoadHostParameters(), 0);
        EXPECT_EQ(test::ShownMessages(ui, dataDir), std::vector<std::string>{c.message});
        // Only station 3 is checked: in the second case station 1 has type 21, whose table still
        // converts.
        EXPECT_EQ(Station(2), (std::vector<std::string>(6, "")));
        // Opening a missing file for reading must not create it, as an empty image could later be
        // taken for a real one.
        EXPECT_EQ(fs::exists(SharedFile()), c.writeFile);
        EXPECT_FALSE(app::HostTransferBusy);
    }
}

}  // namespace
}  // namespace twr::params
