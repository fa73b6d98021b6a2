// The parameter copy: the decoding and encoding of the raw values, the copy file byte for byte,
// and the whole-set read and write against the simulated amplifier through the real COM path,
// with the call log showing the raw commands and the protected area closed after every transfer.
#include "params/param_copy_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "platform/com/oleauto.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"

namespace twr::params {
namespace {

// The code the amplifier gives for a value it refuses, which WtAllPara hands back unchanged. The
// cast is needed because the hexadecimal literal is unsigned, while LONG holds it as a negative
// number.
constexpr LONG kOutOfRange = static_cast<LONG>(0x80070103);

// Reads in binary mode so that the "\r\n" record ends and the zero bytes of the header arrive
// unchanged. A file that cannot be opened gives an empty string, not an error, so callers that
// search the result assert on what they find.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CopyValueTest : public ::testing::Test {
protected:
    // These settings are global to the process; a value left behind would change how the next test
    // decodes and checks values.
    void TearDown() override {
        app::AmplifierType = 0;
        app::RangeCheckOff = false;
        text::ResetDecimalSymbolState();
    }
};

TEST_F(CopyValueTest, AnswersDecodeIntoTheTextsOfTheCopyFile) {
    struct Case {
        const char* reply;
        int group, number;
        std::int16_t type;
        const char* text;
    };
    // In a reply the first digit selects decimal (1) or hexadecimal text (0), the second gives the
    // point position and the last six hold the word. So "13000064" is 0x64 = 100 with two
    // decimals, "1.00", while point digit 1 leaves a bare point, "5.". Whether FFFFFF reads as -1
    // or 16777215 depends on the parameter and the amplifier type.
    const Case cases[] = {
        {"10FFFFFF", 1, 1, 20, "-1"},        {"10FFFFFF", 0, 6, 20, "16777215"},  // read unsigned
        {"10FFFFFF", 2, 42, 23, "16777215"}, {"10FFFFFF", 4, 5, 20, "16777215"},
        {"10FFFFFF", 4, 5, 23, "-1"},  // unsigned on type 20 only
        {"1000FFFF", 1, 1, 20, "65535"},     {"13000064", 1, 1, 20, "1.00"},
        {"13FFFF9C", 1, 1, 20, "-1.00"},     {"13000005", 1, 1, 20, "0.05"},
        {"13FFFFFB", 1, 1, 20, "-0.05"},     {"11000005", 1, 1, 20, "5."},
        {"01FF0123", 1, 1, 20, "0123"},      {"01FFFFFF", 1, 1, 20, ""},
        {"000A1234", 3, 5, 20, "0A1234"},    {"000A1234", 3, 5, 23, "1234"},
        {"000A1234", 3, 13, 20, "1234"},     {"A0000010", 1, 1, 20, "0010"},  // a letter as the type digit counts as 0
    };
    text::SetLocaleDecimalSymbol(",");  // the file always holds "."
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " " + std::to_string(c.group) + "/" + std::to_string(c.number));
        app::AmplifierType = c.type;
        EXPECT_EQ(DecodeCopyValue(c.reply, c.group, c.number, 24), c.text);
    }
    // A reply must have eight hexadecimal digits: seven digits or a foreign character raise an
    // error instead of giving a shortened value, for both word widths.
    EXPECT_THROW(DecodeCopyValue("1000FFF", 1, 1, 24), vb::VbError);
    EXPECT_THROW(DecodeCopyValue("1000FFFG", 1, 1, 16), vb::VbError);
    // A signed 16-bit word: the amplifier answers it in its own width.
    app::AmplifierType = 20;
    // The same reply reads differently by width: "1000FFFF" gives "65535" at 24 bits above but
    // "-1" here, and FF9C is -100, shown as "-1.00" with point digit 3. Hexadecimal values carry
    // no sign, so "0000FFFF" stays "FFFF".
    const std::pair<const char*, const char*> words[] = {
        {"1000FFFF", "-1"}, {"10008000", "-32768"}, {"10007FFF", "32767"}, {"1300FF9C", "-1.00"}, {"0000FFFF", "FFFF"}};
    for (const auto& [reply, value] : words) EXPECT_EQ(DecodeCopyValue(reply, 5, 21, 16), value) << reply;
}

TEST_F(CopyValueTest, OnlyASigned16BitParameterHasA16BitWord) {
    struct Case {
        int group, number;
        const char* range;
        int bits;
    };
    // The range decides the width after its decimals are removed: "-10.00-10.00" spans -1000 to
    // 1000 and fits 16 bits, while "-500.00-500.00" spans -50000 to 50000 and does not. The lower
    // limit must be negative, and a range that is empty, hexadecimal or unreadable falls back to
    // 24 bits.
    const Case cases[] = {
        {5, 21, "-1-32767", 16},      {5, 21, " -10.00-10.00 ", 16},
        {5, 2, "0-65535", 24},  // unsigned
        {5, 1, "-500.00-500.00", 24}, {5, 1, "-32768-32767", 16},
        {5, 1, "-32769-0", 24},       {1, 4, "-100-100", 24},  // a 24-bit parameter
        {0, 6, "1-16777215", 24},     {1, 8, "1/-5-5", 16},
        {5, 3, "0000-FFFFh", 24},     {5, 3, "", 24},
        {5, 3, "junk", 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyWordBits(c.group, c.number, c.range), c.bits) << c.group << "/" << c.number << " " << c.range;
}

TEST_F(CopyValueTest, ValueTextsEncodeIntoTheDataOfCommand84) {
    struct Case {
        const char* value;
        char type;
        const char* data;
    };
    // The data is "D", the point digit and six hexadecimal digits: "-1.00" becomes -100, FFFF9C,
    // with point digit 3. "-1" and "16777215" give the same word, so the sign cannot be told from
    // the data alone. Type '0' takes the text as hexadecimal; blanks around a value are ignored.
    const Case cases[] = {
        {"1.00", '1', "D3000064"},   {"-1.00", '1', "D3FFFF9C"},    {"0123", '0', "D0000123"},
        {"5.", '1', "D1000005"},     {"-1", '1', "D0FFFFFF"},       {"16777215", '1', "D0FFFFFF"},
        {"0A1234", '0', "D00A1234"}, {" 70000  ", '3', "D0011170"},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeCopyValue(c.value, c.type, 24), c.data) << c.value;
    // Text that is not a number raises an error, so no command data results from it.
    EXPECT_THROW(EncodeCopyValue("12a", '1', 24), vb::VbError);
    // A signed 16-bit parameter takes a negative value in its own width.
    EXPECT_EQ(EncodeCopyValue("-1", '1', 16), "D000FFFF");
    // At 16 bits the sign stops at the fourth digit and the upper two stay zero: -100 is 00FF9C
    // here, against FFFF9C at 24 bits.
    EXPECT_EQ(EncodeCopyValue("-1.00", '1', 16), "D300FF9C");
    EXPECT_EQ(EncodeCopyValue("32767", '1', 16), "D0007FFF");
    EXPECT_EQ(EncodeCopyValue("FFFF", '0', 16), "D000FFFF");
    // The option text is split in two words of character codes: part 2 carries the first two
    // characters and part 1 the last two. "AB-1" therefore gives 4142 and 2D31, and a shorter text
    // is filled with blanks, code 20.
    EXPECT_EQ(EncodeOptionPart("    ", 2), "D0002020");
    EXPECT_EQ(EncodeOptionPart("AB-1", 2), "D0004142");
    EXPECT_EQ(EncodeOptionPart("AB-1", 1), "D0002D31");
    EXPECT_EQ(EncodeOptionPart("AB", 1), "D0002020");
}

TEST_F(CopyValueTest, OptionCharactersComeFromParameters2And1) {
    // The value of parameter 2 comes first because it holds the front half of the text. Trailing
    // blanks from the fixed-width field are tolerated.
    EXPECT_EQ(OptionTextFromValues("4142  ", "2D31"), "AB-1");
    EXPECT_EQ(OptionTextFromValues("2020", "2020"), "    ");
    // Empty, foreign or zero codes are blanks, never a character a text box hides.
    EXPECT_EQ(OptionTextFromValues("", ""), "    ");
    // Traced by pairs: "00" is zero and "G1" is no hexadecimal code, so both become blanks; "41"
    // is "A" and "00" is a blank again. The result keeps its four characters, so positions do not
    // shift.
    EXPECT_EQ(OptionTextFromValues("00G1", "4100"), "  A ");
}

TEST_F(CopyValueTest, OnlyValuesTheRangeAcceptsAndTheCommandCanCarryAreWritable) {
    struct Case {
        const char* range;
        const char* value;
        bool writable, withRangeCheckOff;
    };
    // Switching the range check off lifts the limits but not the form: 5000 then passes "0-1000",
    // while "12a", an empty value, a wrong number of decimals or a number past 24 bits still fail.
    // 16777216 is 2 to the power 24, one more than the largest word.
    const Case cases[] = {
        {"0-1000", "500", true, true},
        {"0-1000", "5000", false, true},
        {"0-1000", "12a", false, false},
        {"0-1000", "", false, false},
        {"1-16777215", "70000", true, true},
        {"1-16777215", "16777216", false, false},  // beyond 24 bits
        {"0.00-6000.00", "5000.00", true, true},
        {"0.00-6000.00", "5000", false, false},  // another point digit than the parameter's
        {"0.00-6000.00", "5000.0", false, false},
        {"-1000-1000", "-20", true, true},
        {"0000-FFFFh", "0123", true, true},
        {"0000-00FFh", "0123", false, true},
        {"0000-FFFFh", "1234567", false, false},
        {"0000-003Fh", "000004", true, true},  // a code read in six digits
        {"0000-003Fh", "010004", false, true},
        {"00000000-003F3F3Fh", "0A0A", true, true},
        {"0000-FFFFh", "12G4", false, false},
    };
    // With a comma as the locale's symbol, values written with "." must still be accepted, because
    // the copy file holds them that way on every locale.
    text::SetLocaleDecimalSymbol(",");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " " + c.value);
        app::RangeCheckOff = false;
        EXPECT_EQ(IsWritableCopyValue(c.range, c.value), c.writable);
        app::RangeCheckOff = true;
        EXPECT_EQ(IsWritableCopyValue(c.range, c.value), c.withRangeCheckOff);
    }
}

// Records the transfers' requests of the window.
struct RecordingView : ParamCopyView {
    bool checked = false;
    std::string entry;
    // Kept as one list so that a test can compare the order of the pointer and control changes,
    // not just that they happened.
    std::vector<std::string> calls;
    void SetBusyPointer(bool busy) override { calls.push_back(busy ? "busy" : "normal"); }
    void paracopydsp(bool on) override { calls.push_back(on ? "controls on" : "controls off"); }
    bool OptionChecked() const override { return checked; }
    std::string OptionEntry() const override { return entry; }
};

class ParamCopyTest : public test::CommFixture {
protected:
    // The link must be open before the first poke, and the definition file name is set before the
    // parameter index is read. The log is switched on last, so it starts after these preparations.
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);  // manual tuning: values stay
        text::SetLocaleDecimalSymbol(".");
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::ParamDefFile = "PrmDef20.dat";
        app::ReadParameterIndex(1);
        ASSERT_EQ(app::ParamGroupCount, 6);
        // The hook captures this fixture, so TearDown has to clear it before the object goes;
        // otherwise a later transfer would call into a destroyed test.
        app::Hooks().processEvents = [this] { ++eventRuns; };
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    void TearDown() override {
        app::Hooks().processEvents = nullptr;
        app::RangeCheckOff = false;
        text::ResetDecimalSymbolState();
        CommFixture::TearDown();
    }
    // Starts at -1, so if the query fails without filling the value in, the area counts as open
    // and the tests that expect it closed fail too.
    bool AreaOpen() {
        LONG open = -1;
        EXPECT_EQ(control->GetProtectedAreaOpen(&open), S_OK);
        return open != 0;
    }
    // Hands over the log and empties it, so each call returns what was sent since the previous
    // one. A bare Log() before a transfer drops the earlier commands. The text is copied out
    // before the BSTR, which the caller owns, is freed.
    std::string Log() {
        BSTR log = nullptr;
        EXPECT_EQ(control->GetCallLog(&log), S_OK);
        std::string text = com::BstrToUtf8(log);
        SysFreeString(log);
        EXPECT_EQ(control->ClearCallLog(), S_OK);
        return text;
    }
    static std::size_t Count(const std::string& log, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
        return n;
    }
    // Values are trimmed because those loaded from a file are padded to the field width; without
    // it, a set read from the amplifier would not compare equal to the same set read from a file.
    static ParamCopyValues Values() {
        ParamCopyValues v{};
        for (int g = 0; g < kCopyGroups; ++g)
            for (int p = 0; p < kCopySlots; ++p) v[g][p] = text::Trim(CopyParamTable[g][p].Value);
        return v;
    }
    std::filesystem::path DefinitionFile() const { return dataDir / "PrmDef20.dat"; }

    RecordingView view;
    // Counts the event runs during a transfer; the full read gives one for each of its 156
    // parameters, which keeps the window alive.
    int eventRuns = 0;
};

TEST_F(ParamCopyTest, ReadSaveChangeLoadWriteAndReadAgainGivesTheFirstSet) {
    // 70000 does not fit in 16 bits, so this value shows that the whole 24-bit word survives the
    // round trip.
    ASSERT_EQ(control->PokeParameter(0, 6, u"70000"), S_OK);
    ASSERT_EQ(control->PokeParameter(2, 7, u"5000.00"), S_OK);
    // The definitions have to be loaded before the read: they supply the record fields that the
    // saved file repeats. Success is -1 in these functions, not 1.
    ASSERT_EQ(PrmFileRead(), -1);
    ASSERT_EQ(GetAllPara(view), -1);
    EXPECT_EQ(AmpTypeText, "VX-RJ-40A");
    EXPECT_EQ(text::Trim(CopyParamTable[0][6].Value), "70000");
    EXPECT_EQ(text::Trim(CopyParamTable[2][7].Value), "5000.00");
    EXPECT_EQ(text::Trim(CopyParamTable[1][6].Value), "7.0");
    EXPECT_EQ(text::Trim(CopyParamTable[1][5].Value), "0000");  // PB05 is reserved
    EXPECT_FALSE(AreaOpen());
    const std::string readLog = Log();
    EXPECT_EQ(Count(readLog, "Generic_CommandData(\"05\""), 156u);
    EXPECT_EQ(Count(readLog, "Generic_CommandData(\"85\", \"01\""), 156u);
    EXPECT_EQ(Count(readLog, "Generic_CommandData(\"85\", \"02\""), 1u);
    // The same word is the guardWord in the description that CopySequenceTest builds; it must not
    // appear in the readable call log.
    EXPECT_EQ(readLog.find("5A3C"), std::string::npos);
    EXPECT_EQ(eventRuns, 156);
    const ParamCopyValues first = Values();

    SavePath = (tempDir / "set.prc").string();
    ASSERT_EQ(FileSave(), -1);
    const std::string saved = Bytes(SavePath);
    // The saved file is one header record followed by one record per definition record, all 124
    // bytes long: 112 bytes of definition, 10 of value and the line end.
    ASSERT_EQ(saved.size(), std::filesystem::file_size(DefinitionFile()) + kCopyRecordLength);
    EXPECT_EQ(saved.substr(0, 20), "VX-RJ-40A           ");
    EXPECT_EQ(saved.substr(20, 102), std::string(102, '\0'));
    EXPECT_EQ(saved.substr(122, 2), "\r\n");
    // Each parameter record is its definition record with the value read in place of the initial one.
    const std::string def = Bytes(DefinitionFile());
    // Five records come before PA06 in the definition file, so it starts at 5 * 124 = 620; in the
    // saved file the header moves it to 744.
    const std::size_t pa06 = 5 * kCopyRecordLength;
    EXPECT_EQ(saved.substr(kCopyRecordLength + pa06, 112), def.substr(pa06, 112));
    EXPECT_EQ(saved.substr(kCopyRecordLength + pa06 + 112, 12), "70000     \r\n");
    EXPECT_EQ(saved.substr(2 * kCopyRecordLength + 112, 10), "0000      ");  // PA01, hexadecimal, no "h"
    // Saving again onto the existing file must replace it, not add to it, so the bytes stay the
    // same.
    ASSERT_EQ(FileSave(), -1);
    EXPECT_EQ(Bytes(SavePath), saved);

    // The amplifier is moved away from the saved set, so that the final comparison passes only if
    // the write really puts the values back.
    ASSERT_EQ(control->PokeParameter(0, 6, u"5"), S_OK);
    ASSERT_EQ(control->PokeParameter(2, 7, u"100.00"), S_OK);
    ASSERT_EQ(control->PokeParameter(1, 6, u"20.5"), S_OK);
    // Copied before the reset, so that loading does not depend on what ResetParamCopy does with
    // SavePath.
    const std::string path = SavePath;
    ResetParamCopy();
    ASSERT_TRUE(ReadAllPara(path));
    // After loading, the type name comes from the header's 20-character field with its blanks;
    // after a read from the amplifier it has none.
    EXPECT_EQ(AmpTypeText, "VX-RJ-40A           ");
    EXPECT_EQ(Values(), first);
    EXPECT_EQ(UnwritableCopyValues(), std::vector<std::string>{});
    Log();
    ASSERT_EQ(WtAllPara(view), -1);
    EXPECT_FALSE(AreaOpen());
    EXPECT_FALSE(WriteBusy);
    EXPECT_FALSE(BusyCursor);
    // The list also covers the earlier GetAllPara with this view, so it shows that the read made
    // no such calls. The write releases the pointer before it enables the controls again.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"busy", "controls off", "normal", "controls on"}));
    const std::string writeLog = Log();
    EXPECT_EQ(Count(writeLog, "Generic_CommandData(\"84\""), 156u);
    EXPECT_EQ(Count(writeLog, "Generic_CommandData(\"85\", \"02\""), 1u);
    // 70000 is 0x11170 with no decimals. The next line checks 5000.00, which is 500000 or 0x7A120
    // with point digit 3.
    EXPECT_NE(writeLog.find("Generic_CommandData(\"84\", \"6\", 8, \"D0011170\", 0)"), std::string::npos);
    EXPECT_NE(writeLog.find("Generic_CommandData(\"84\", \"7\", 8, \"D307A120\", 0)"), std::string::npos);

    // Clearing the values forces the second read to supply each one; the definition fields stay,
    // so PrmFileRead need not run again.
    for (auto& group : CopyParamTable)
        for (ParamCopyRecord& r : group) r.Value.clear();
    ASSERT_EQ(GetAllPara(view), -1);
    EXPECT_EQ(Values(), first);
}

// The type-20 model and its definitions with PB04 (24-bit) reaching below zero beside PF21
// (16-bit, -1 to 32767): a set with a negative value of each width.
class SignedCopyTest : public ParamCopyTest {
protected:
    void SetUp() override {
        ParamCopyTest::SetUp();
        std::string model = Bytes(dataDir / "models" / "type20_std.json");
        // Must match the model file's text exactly, spacing included; if that entry is ever
        // reformatted, the search fails and the assertion below stops the setup.
        const std::string ffc =
            R"("symbol": "FFC", "name": "Feed forward gain", "valueType": "dec", "init": "0", "unit": "%", "min": "0")";
        const std::size_t at = model.find(ffc);
        ASSERT_NE(at, std::string::npos);
        model.replace(at, ffc.size(), text::Replace(ffc, R"("min": "0")", R"("min": "-100")"));
        UseModels({model});
        // Set again because the base SetUp did this before UseModels put the changed model in
        // place.
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        std::string defs = Bytes(DefinitionFile());
        const std::size_t pb04 = defs.find("PB04  ");
        ASSERT_NE(pb04, std::string::npos);
        // The range field starts at byte 91 and is 21 bytes wide. Padding to that width keeps the
        // file's length, so the records after PB04 do not shift. The definition has to allow the
        // same negative limit as the model changed above.
        defs.replace(pb04 + 91, 21, text::PadBytes("-100-100", 21));
        std::ofstream(dataDir / "SignedDef20.dat", std::ios::binary) << defs;
        app::ParamDefFile = "SignedDef20.dat";
        ASSERT_EQ(PrmFileRead(), -1);
        ASSERT_EQ(text::Trim(CopyParamTable[1][4].Range), "-100-100");
        ASSERT_EQ(text::Trim(CopyParamTable[5][21].Range), "-1-32767");
    }
    // Asks the amplifier itself and not CopyParamTable, so a write is judged by what arrived.
    static std::string Held(const char* group, const char* number) {
        LONG type = 0;
        std::string text;
        EXPECT_EQ(comm::ReadParameter(group, number, type, text), -1);
        return text::Trim(text);
    }
};

TEST_F(SignedCopyTest, NegativeValuesOfBothWidthsReadSaveAndWriteBack) {
    ASSERT_EQ(control->PokeParameter(5, 21, u"-1"), S_OK);
    ASSERT_EQ(control->PokeParameter(1, 4, u"-20"), S_OK);
    ASSERT_EQ(GetAllPara(view), -1);
    EXPECT_EQ(text::Trim(CopyParamTable[5][21].Value), "-1");
    EXPECT_EQ(text::Trim(CopyParamTable[1][4].Value), "-20");
    EXPECT_EQ(UnwritableCopyValues(), std::vector<std::string>{});
    SavePath = (tempDir / "signed.prc").string();
    ASSERT_EQ(FileSave(), -1);
    const std::string saved = Bytes(SavePath);
    const std::size_t pf21 = saved.find("PF21  ");
    ASSERT_NE(pf21, std::string::npos);
    EXPECT_EQ(saved.substr(pf21 + 112, 12), "-1        \r\n");

    // The amplifier changed meanwhile; the saved set written back gives the values read.
    ASSERT_EQ(control->PokeParameter(5, 21, u"100"), S_OK);
    ASSERT_EQ(control->PokeParameter(1, 4, u"30"), S_OK);
    const std::string path = SavePath;
    ResetParamCopy();
    ASSERT_TRUE(ReadAllPara(path));
    EXPECT_EQ(text::Trim(CopyParamTable[5][21].Value), "-1");
    Log();
    ASSERT_EQ(WtAllPara(view), -1);
    const std::string log = Log();
    // Parameter 21 goes out as hexadecimal 15, and -1 as the 16-bit word FFFF with two leading
    // zeros. PB04 below uses the full 24 bits: -20 is FFFFEC.
    EXPECT_NE(log.find("Generic_CommandData(\"84\", \"15\", 8, \"D000FFFF\", 0)"), std::string::npos);
    EXPECT_NE(log.find("Generic_CommandData(\"84\", \"4\", 8, \"D0FFFFEC\", 0)"), std::string::npos);
    EXPECT_EQ(Held("5", "21"), "-1");
    EXPECT_EQ(Held("1", "4"), "-20");
    EXPECT_FALSE(AreaOpen());
}

TEST_F(SignedCopyTest, AFileOfEarlierVersionsWithTheUnsignedWordLoadsAsTheNegativeValue) {
    ASSERT_EQ(GetAllPara(view), -1);
    // FileSave stores the text as it stands, so the file really holds 65535. On loading, the range
    // -1 to 32767 marks a signed 16-bit word, and 65535 - 65536 gives -1. Left unconverted, the
    // value would lie outside its own range.
    CopyParamTable[5][21].Value = text::PadBytes("65535", kCopyValueWidth);  // as earlier versions saved -1
    CopyParamTable[5][18].Value = text::PadBytes("20000", kCopyValueWidth);  // unsigned 16-bit: as it stands
    SavePath = (tempDir / "earlier.prc").string();
    ASSERT_EQ(FileSave(), -1);
    const std::string path = SavePath;
    ResetParamCopy();
    ASSERT_TRUE(ReadAllPara(path));
    EXPECT_EQ(text::Trim(CopyParamTable[5][21].Value), "-1");
    EXPECT_EQ(text::Trim(CopyParamTable[5][18].Value), "20000");
    EXPECT_EQ(UnwritableCopyValues(), std::vector<std::string>{});
    ASSERT_EQ(WtAllPara(view), -1);
    EXPECT_EQ(Held("5", "21"), "-1");
}

TEST_F(ParamCopyTest, ARefusedValueStopsTheWriteWithTheEarlierValuesWrittenAndTheAreaClosed) {
    ASSERT_EQ(PrmFileRead(), -1);
    ASSERT_EQ(GetAllPara(view), -1);
    // One value before the refused one and one after it show where the write stops: PA06 must
    // arrive and PA11 must not.
    CopyParamTable[0][6].Value = "4321";
    CopyParamTable[0][10].Value = "70000";  // PA10 holds 0 to 65535
    CopyParamTable[0][11].Value = "10.0";
    app::RangeCheckOff = true;  // the maintenance switch lets it through to the amplifier
    EXPECT_EQ(UnwritableCopyValues(), std::vector<std::string>{});
    Log();
    // The amplifier's own code comes back, not a plain 0, so the caller can tell why the write
    // stopped.
    EXPECT_EQ(WtAllPara(view), kOutOfRange);
    EXPECT_FALSE(AreaOpen());
    EXPECT_FALSE(WriteBusy);
    const std::string log = Log();
    // Parameter 10 is "A" in the command. The closing command must be found after this position,
    // and no parameter "B" may have been sent anywhere.
    const std::size_t refused = log.find("Generic_CommandData(\"84\", \"A\"");
    ASSERT_NE(refused, std::string::npos);
    EXPECT_NE(log.find("Generic_CommandData(\"85\", \"02\"", refused), std::string::npos);
    EXPECT_EQ(log.find("Generic_CommandData(\"84\", \"B\""), std::string::npos);
    LONG type = 0;
    std::string text;
    ASSERT_EQ(comm::ReadParameter("0", "6", type, text), -1);
    EXPECT_EQ(text, "4321");
    ASSERT_EQ(comm::ReadParameter("0", "11", type, text), -1);
    EXPECT_NE(text, "10.0");
}

TEST_F(ParamCopyTest, AFailingReadClosesTheAreaAndGivesZero) {
    ASSERT_EQ(PrmFileRead(), -1);
    struct Case {
        const char* what;
        // ASSERT_EQ returns from the function it stands in, so a failing one inside these lambdas
        // ends the lambda and is recorded, while the loop goes on.
        std::function<void()> fault;
    };
    // The two faults end the read in different ways: a command that returns an error, and a group
    // reporting 70 parameters, more than the 64 a group can take.
    const Case cases[] = {
        {"a call fails", [&] { ASSERT_EQ(control->FailCommand(u"Generic_CommandData", E_FAIL, 40, 1), S_OK); }},
        {"70 parameters", [&] { ASSERT_EQ(control->SetGroupSize(1, 70), S_OK); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.Clear();
        // More answers are queued than the single message expected, so an extra message box would
        // appear in Shown() and fail the comparison.
        for (int i = 0; i < 4; ++i) ui.PushButton(app::kButtonOk);
        c.fault();
        EXPECT_EQ(GetAllPara(view), 0);
        EXPECT_FALSE(AreaOpen());
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        ASSERT_EQ(control->SetGroupSize(1, -1), S_OK);
    }
}

TEST_F(ParamCopyTest, ADamagedOrForeignCopyFileLoadsNothing) {
    ASSERT_EQ(PrmFileRead(), -1);
    ASSERT_EQ(GetAllPara(view), -1);
    SavePath = (tempDir / "good.prc").string();
    ASSERT_EQ(FileSave(), -1);
    const std::string good = Bytes(SavePath);
    const std::filesystem::path cut = tempDir / "cut.prc", longer = tempDir / "long.prc", fifo = tempDir / "x.prc",
                                folder = tempDir / "folder.prc";
    // Thirty bytes less leaves a length that is not a whole number of 124-byte records. The longer
    // file below consists of whole records but holds each parameter twice.
    std::ofstream(cut, std::ios::binary) << good.substr(0, good.size() - 30);
    std::ofstream(longer, std::ios::binary) << good << good.substr(kCopyRecordLength);
    // Opening a FIFO for reading blocks until a writer appears, so the load has to reject it
    // before opening it, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    std::vector<std::filesystem::path> paths = {cut, longer, fifo, folder, std::filesystem::path{}};
    // Damaged copies of whole records: each would put values into the wrong parameters.
    auto damaged = [&](const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = tempDir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        paths.push_back(path);
    };
    {
        std::string zeroed = good;
        // The length stays right, so only the contents of the records can show the damage.
        std::fill(zeroed.begin() + 40 * kCopyRecordLength, zeroed.end(), '\0');
        damaged("zeroed.prc", zeroed);
        std::string symbol = good;
        symbol[7 * kCopyRecordLength + 1] = 'X';  // the seventh parameter: another group's symbol
        damaged("symbol.prc", symbol);
        // One whole record is missing, so a check for a multiple of the record length would pass;
        // the number of records has to be compared as well.
        damaged("short.prc", good.substr(0, good.size() - kCopyRecordLength));
        // Without the header but with the last record doubled, the size is again exactly that of a
        // good file, while each parameter sits one record too early.
        damaged("noheader.prc", good.substr(kCopyRecordLength) + good.substr(good.size() - kCopyRecordLength));
        std::string header = good;
        // Byte 60 lies in the part of the header that must be zero, between the 20-byte type name
        // and the line end.
        header[60] = 'x';
        damaged("header.prc", header);
        damaged("empty.prc", "");
    }
    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        // A good set is loaded first on each pass, so the empty values below prove that a rejected
        // file clears the table and leaves no mixture behind.
        ASSERT_TRUE(ReadAllPara(SavePath));
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(app::kButtonOk);
        EXPECT_FALSE(ReadAllPara(path.string()));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        for (const auto& group : CopyParamTable)
            for (const ParamCopyRecord& r : group) EXPECT_EQ(r.Value, "");
    }
}

TEST_F(ParamCopyTest, ASaveThatCannotBeWrittenLeavesWhatWasThere) {
    ASSERT_EQ(PrmFileRead(), -1);
    const std::filesystem::path plain = tempDir / "plain";
    std::ofstream(plain) << "kept";
    // The parent of this path is an ordinary file, so the copy file cannot be created there,
    // whatever rights the test runs with.
    SavePath = (plain / "set.prc").string();
    ui.Clear();
    ui.PushButton(app::kButtonOk);
    EXPECT_EQ(FileSave(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_EQ(Bytes(plain), "kept");
}

// A description of nine groups, the one numbered 7 among them and the option text's at index 8,
// with its own group and definition files.
class CopySequenceTest : public ParamCopyTest {
protected:
    void SetUp() override {
        ParamCopyTest::SetUp();
        // The sizes cover the edge cases: a full group of 64, single-parameter groups, and two
        // parameters in the last one for the halves of the option text.
        const int sizes[9] = {3, 64, 1, 1, 1, 1, 1, 1, 2};
        const char* names[9] = {"PA", "PB", "PC", "PD", "PE", "PF", "PG", "PH", "PI"};
        std::string groups, json, def;
        int start = 1;
        for (int g = 0; g < 9; ++g) {
            // Start numbers run on across the groups: PA starts at 1, PB at 4 and PC at 68. Each
            // field is cut to its fixed width and the record filled to 38 bytes.
            std::string record = std::to_string(g) + "  " + names[g] + text::Left(std::to_string(start) + "    ", 4) +
                                 text::Left(std::to_string(sizes[g]) + "    ", 4);
            record.resize(38, ' ');
            groups += record + "\r\n";
            start += sizes[g];
            json += std::string(g ? "," : "") + R"({"number": )" + std::to_string(g) + R"(, "name": ")" + names[g] +
                    R"(", "size": )" + std::to_string(sizes[g]) + R"(, "parameters": [)";
            for (int p = 1; p <= sizes[g]; ++p) {
                // Group 8 must be hexadecimal because option codes such as 4142 would not fit the
                // 0 to 100 of the decimal groups.
                const bool hex = g == 8 || g == 1;
                json += std::string(p > 1 ? "," : "") + R"({"number": )" + std::to_string(p) + R"(, "valueType": ")" +
                        (hex ? "hex" : "dec") + R"(", "init": ")" + (hex ? "0000" : "1") + R"(", "min": ")" +
                        (hex ? "0000" : "0") + R"(", "max": ")" + (hex ? "FFFF" : "100") + "\"}";
                std::string r = std::string(names[g]) + (p < 10 ? "0" : "") + std::to_string(p);
                // The same layout as the real definition file: the range at byte 91, the initial
                // value at 112, and with the line end 124 bytes in all.
                r.resize(91, ' ');
                r += text::Left(std::string(hex ? "0000-FFFFh" : "0-100") + std::string(21, ' '), 21);
                r += text::Left(std::string(hex ? "0000h" : "1") + std::string(10, ' '), 10);
                def += r + "\r\n";
            }
            json += "]}";
        }
        UseModels({R"({"format": 1, "identity": {"type": 20, "amplifierType": "VX-RJ-40A"}, "guardWord": "5A3C",
                     "groups": [)" +
                   json + "]}"});
        std::ofstream(dataDir / "seqgroups.dat", std::ios::binary) << groups;
        std::ofstream(dataDir / "seqdef.dat", std::ios::binary) << def;
        // The tests call PrmFileRead after this point and then find nine groups, where the base
        // setup had six.
        app::ParamGroupFile = "seqgroups.dat";
        app::ParamDefFile = "seqdef.dat";
        app::ParamBlockTable[0].BlockCode = "ABCD";
        app::ParamBlockTable[0].GroupCountInBlock = "9";
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        Log();
    }
    // The data numbers of the commands with this code and data number prefix, in order.
    static std::vector<std::string> Sent(const std::string& log, const std::string& prefix) {
        std::vector<std::string> out;
        for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
            const std::size_t end = log.find('\n', at);
            out.push_back(log.substr(at + prefix.size(), end - at - prefix.size()));
        }
        return out;
    }
};

TEST_F(CopySequenceTest, TheReadSelectsEveryGroupAndReadsEachParameterByItsHexadecimalNumber) {
    ASSERT_EQ(PrmFileRead(), -1);
    ASSERT_EQ(app::ParamGroupCount, 9);
    ASSERT_EQ(control->SetGroupSize(2, 0), S_OK);  // a group the amplifier reports empty
    ASSERT_EQ(GetAllPara(view), -1);
    const std::string log = Log();
    // The empty group 2 and group 7 are selected like the others; the write, in contrast, leaves
    // group 7 out.
    EXPECT_EQ(Sent(log, "Generic_CommandData(\"85\", \"00\", 4, \""),
              (std::vector<std::string>{"0000\", 0)", "0001\", 0)", "0002\", 0)", "0003\", 0)", "0004\", 0)",
                                        "0005\", 0)", "0006\", 0)", "0007\", 0)", "0008\", 0)"}));
    const std::vector<std::string> reads = Sent(log, "Generic_CommandData(\"05\", \"");
    // Three and 64 parameters, five groups of one (3 to 7) and the two of group 8; group 2 adds
    // none.
    ASSERT_EQ(reads.size(), 3u + 64u + 5u + 2u);
    // Indexes count from zero, so 3 + 9 is the tenth parameter of group 1. The checks sit where
    // hexadecimal and decimal differ: 10 is A, 15 is F, 16 is 10 and 64 is 40.
    EXPECT_EQ(reads[3 + 9], "A\", 0, \"\", 8)");
    EXPECT_EQ(reads[3 + 14], "F\", 0, \"\", 8)");
    EXPECT_EQ(reads[3 + 15], "10\", 0, \"\", 8)");
    EXPECT_EQ(reads[3 + 63], "40\", 0, \"\", 8)");
    EXPECT_EQ(Count(log, "Generic_CommandData(\"85\", \"01\""), reads.size());
    EXPECT_EQ(Count(log, "Generic_CommandData(\"85\", \"02\""), 1u);
    // Nothing but the selection between group 2's selection and group 3's.
    const std::size_t two = log.find("\"0002\""), three = log.find("\"0003\"");
    EXPECT_EQ(log.substr(two, three - two).find("Generic_CommandData(\"05\""), std::string::npos);
    EXPECT_FALSE(AreaOpen());
}

TEST_F(CopySequenceTest, TheWriteSkipsGroupSevenAndWritesTheOptionTextIntoIndexEight) {
    ASSERT_EQ(PrmFileRead(), -1);
    ASSERT_EQ(GetAllPara(view), -1);
    for (bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        view.checked = checked;
        view.entry = "AB-1";
        Log();
        ASSERT_EQ(WtAllPara(view), -1);
        const std::string log = Log();
        EXPECT_EQ(log.find("\"0007\""), std::string::npos);
        EXPECT_NE(log.find("\"0008\""), std::string::npos);
        const std::vector<std::string> writes = Sent(log, "Generic_CommandData(\"84\", \"");
        // The total equals that of the read test for another reason: group 2 is written here and
        // group 7 is skipped.
        ASSERT_EQ(writes.size(), 3u + 64u + 5u + 2u);
        EXPECT_EQ(writes[0], "1\", 8, \"D0000001\", 0)");
        EXPECT_EQ(writes[3 + 15], "10\", 8, \"D0000000\", 0)");
        // Parameter 1 is written first but carries the last two characters, "-1" as 2D31;
        // parameter 2 follows with "AB" as 4142. With the box unchecked both are blanks, although
        // the entry still holds its text.
        EXPECT_EQ(writes[writes.size() - 2], checked ? "1\", 8, \"D0002D31\", 0)" : "1\", 8, \"D0002020\", 0)");
        EXPECT_EQ(writes.back(), checked ? "2\", 8, \"D0004142\", 0)" : "2\", 8, \"D0002020\", 0)");
        EXPECT_EQ(OptionText, checked ? "AB-1" : "    ");
        EXPECT_FALSE(AreaOpen());
        // Leaves the first half of the option text empty in the table, so the second pass shows
        // that the write takes it from the view and does not fail on the empty value.
        CopyParamTable[8][1].Value.clear();
    }
}

// Records go to their group by the first two characters of their symbol in file order: a group
// left out makes the next group's records count into it, and records past the kept groups go.
TEST(CopyGroupAssignerTest, RecordsFollowTheGroupTableInFileOrder) {
    // The leading blank in the group names must not stop them from matching the symbols, which
    // have none.
    app::ParamGroupTable[0].GroupName = " PA";
    app::ParamGroupTable[1].GroupName = " PB";
    app::ParamGroupTable[2].GroupName = " PC";
    CopyGroupAssigner assign(3);
    std::vector<std::pair<int, int>> got;
    // A symbol that differs from the current group's name moves on one group without a search.
    // PC01 leaves PA and lands in group 1, PC02 differs from PB and lands in group 2, and PB01
    // differs from PC and runs past the last group, as do the records after it.
    for (const char* symbol : {"PA01", "PA02", "PC01", "PC02", "PB01", "PX01", "PD01"}) {
        int g = -1, slot = -1;
        if (assign.Next(symbol, g, slot))
            got.emplace_back(g, slot);
        else
            got.emplace_back(-1, -1);
    }
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 1}, {2, 1}, {-1, -1}, {-1, -1}, {-1, -1}}));
    // Slots run from 1 to 64; the 65th record of a group raises an error instead of spilling into
    // the next group or past the table.
    CopyGroupAssigner full(1);
    int g = 0, slot = 0;
    for (int i = 1; i <= 64; ++i) ASSERT_TRUE(full.Next("PA", g, slot));
    EXPECT_THROW(full.Next("PA65", g, slot), vb::VbError);
    // The group names set above are global, so they are reset for the tests that follow.
    app::ResetModelTables();
}

}  // namespace
}  // namespace twr::params
