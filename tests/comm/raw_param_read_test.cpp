// Parameter reads by raw command: the decoding of the amplifier's replies, and the reads against
// the simulated amplifier through the real COM path with the guard word and the protected area.
#include "comm/raw_param_read.h"

#include "app/app_state.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "support/comm_fixture.h"

namespace twr::comm {
namespace {

constexpr LONG kWrongGuard = static_cast<LONG>(0x800A0102);
constexpr LONG kRawNoNumber = static_cast<LONG>(0x80070102);

class RawDecodeTest : public ::testing::Test {
protected:
    void TearDown() override {
        text::ResetDecimalSymbolState();
        app::AmplifierType = 0;
    }
};

TEST_F(RawDecodeTest, RepliesToTexts) {
    struct Case {
        const char* reply;
        LONG group, number;
        bool list;
        std::int16_t type;
        LONG attribute;
        const char* text;
    };
    const Case cases[] = {
        {"10FFFFFF", 1, 1, false, 20, 1, "-1"},        // 24-bit
        {"10FFFFFF", 0, 6, false, 20, 1, "16777215"},  // PA06, PA07: unsigned 24-bit
        {"1000FFFF", 0, 6, false, 20, 1, "65535"},
        {"10008000", 0, 7, false, 20, 1, "32768"},
        {"10800000", 0, 7, false, 20, 1, "8388608"},
        {"1300FFFF", 2, 7, false, 20, 1, "655.35"},  // PC07, PC08: 24-bit
        {"10FFFFFF", 2, 8, false, 20, 1, "-1"},
        {"1000FFFF", 0, 8, false, 20, 1, "-1"},         // 16-bit
        {"10FFFFFF", 0, 15, false, 20, 1, "16777215"},  // 16-bit, above 0xFFFF
        {"10008000", 1, 7, false, 20, 1, "-32768"},
        {"1000FFFF", 1, 1, false, 20, 1, "65535"},
        {"10008000", 5, 3, true, 21, 1, "-32768"},
        {"10800000", 1, 1, true, 21, 1, "-8388608"},
        {"13000064", 1, 1, false, 20, 1, "1.00"},
        {"12FFFFF6", 1, 1, false, 20, 1, "-1.0"},
        {"0000ABCD", 1, 1, false, 20, 3, "ABCD"},
        {"0000ABCD", 3, 5, false, 20, 3, "00ABCD"},
        {"0000ABCD", 3, 5, true, 20, 3, "0000ABCD"},
        {"0000ABCD", 3, 5, true, 21, 3, "ABCD"},
        {"0012ABCD", 3, 13, false, 20, 3, "ABCD"},   // outside numbers 3 to 12
        {"0100F1FF", 1, 1, false, 20, 3, "00 1  "},  // "F" blanked
        {"01FFF123", 1, 1, false, 20, 3, "123"},
        {"X0000010", 1, 1, false, 20, 3, "0010"},  // no digit: attribute digit 0
        {"300000109", 1, 1, false, 20, 1, "16"},   // only the first 8 characters count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " " + std::to_string(c.group) + "/" + std::to_string(c.number));
        app::AmplifierType = c.type;
        LONG attribute = 0;
        EXPECT_EQ(DecodeRawParameter(c.reply, c.group, c.number, c.list, attribute), c.text);
        EXPECT_EQ(attribute, c.attribute);
    }
    text::SetLocaleDecimalSymbol(",");
    LONG attribute = 0;
    EXPECT_EQ(DecodeRawParameter("13000064", 1, 1, false, attribute), "1,00");
}

TEST_F(RawDecodeTest, ShortOrNonHexadecimalRepliesAreRunTimeErrors) {
    LONG attribute = 7;
    for (const char* reply : {"", "1000FFF", "1000FFFG"}) {
        EXPECT_THROW(DecodeRawParameter(reply, 1, 1, false, attribute), vb::VbError) << reply;
    }
}

// A description whose PB has 255 numbers and negative values, for the raw reads of the table.
std::string RawModel(const std::string& typeText = "VX-RJ-40A") {
    return R"({"format": 1, "identity": {"type": 20, "amplifierType": ")" + typeText + R"("}, "guardWord": "5A3C",
      "groups": [
        {"number": 0, "name": "PA", "size": 20, "parameters": [
          {"number": 7, "symbol": "CDV", "valueType": "dec", "init": "40000", "min": "1", "max": "16777215"},
          {"number": 8, "wordBits": 16, "symbol": "CMX", "valueType": "dec", "init": "-1", "min": "-100", "max": "100"},
          {"number": 9, "symbol": "RSP", "valueType": "dec", "init": "16", "min": "1", "max": "40"}]},
        {"number": 1, "name": "PB", "size": 255, "parameters": [
          {"number": 1, "symbol": "FFC", "valueType": "dec", "init": "-1", "min": "-1000", "max": "1000"},
          {"number": 2, "symbol": "VRF", "valueType": "dec", "decimals": 2, "init": "1.00", "min": "-10.00", "max": "10.00"},
          {"number": 255, "symbol": "LST", "valueType": "hex", "init": "0ABC", "min": "0000", "max": "FFFF"}]},
        {"number": 3, "name": "PD", "size": 12, "parameters": [
          {"number": 5, "symbol": "DI1", "valueType": "hex", "init": "00ABCD", "min": "000000", "max": "FFFFFF"}]}]})";
}

class RawParamReadTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::AmplifierType = 20;
        text::SetLocaleDecimalSymbol(".");
        ASSERT_EQ(control->ResetCounts(), S_OK);
    }
    void TearDown() override {
        text::ResetDecimalSymbolState();
        CommFixture::TearDown();
    }
    bool AreaOpen() {
        LONG open = -1;
        EXPECT_EQ(control->GetProtectedAreaOpen(&open), S_OK);
        return open != 0;
    }
    void SetGuardWordSetting(const std::string& word) {
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, kCommandGuardWordValue, word),
                  ERROR_SUCCESS);
        ResetCommandGuardWord();
    }
    std::pair<LONG, std::string> Single(const std::string& group, const std::string& number, LONG* result = nullptr) {
        LONG attribute = -7;
        std::string text = "old";
        const LONG r = ReadParameterBlock(group, number, attribute, text);
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, -1) << group << "/" << number;
        return {attribute, text};
    }
};

TEST_F(RawParamReadTest, GuardWordSetting) {
    EXPECT_EQ(CommandGuardWord(), "5A3C");  // no setting
    const std::pair<const char*, const char*> cases[] = {{"1b2c", "1B2C"}, {"5A3", "5A3C"},  {"5A3CD", "5A3C"},
                                                         {"XYZW", "5A3C"}, {" 123", "5A3C"}, {"", "5A3C"}};
    for (const auto& [setting, word] : cases) {
        SetGuardWordSetting(setting);
        EXPECT_EQ(CommandGuardWord(), word) << setting;
    }
    // Read once: a later change of the setting is seen only after a reset.
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, kCommandGuardWordValue, "0000"),
              ERROR_SUCCESS);
    EXPECT_EQ(CommandGuardWord(), "5A3C");
}

TEST_F(RawParamReadTest, SingleReadsGiveWhatWasWritten) {
    ASSERT_EQ(WriteParameter("0", {"9", "11", "1"}, {"25", "42.5", "1A2B"}, 3), -1);
    EXPECT_EQ(Single("0", "9"), std::make_pair(LONG{1}, std::string("25")));
    EXPECT_EQ(Single("0", "11"), std::make_pair(LONG{1}, std::string("42.5")));
    EXPECT_EQ(Single("0", "1"), std::make_pair(LONG{3}, std::string("1A2B")));
    // Size, group read, then per read: select, open, read, close.
    EXPECT_EQ(Calls(u"Parameter_GetSize2"), 3);
    EXPECT_EQ(Calls(u"Parameter_Read2"), 3);
    EXPECT_EQ(Calls(u"Generic_CommandData"), 12);
    EXPECT_FALSE(AreaOpen());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RawParamReadTest, TableValuesThroughTheAmplifier) {
    UseModels({RawModel()});
    EXPECT_EQ(Single("1", "1"), std::make_pair(LONG{1}, std::string("-1")));     // 10FFFFFF
    EXPECT_EQ(Single("0", "8"), std::make_pair(LONG{1}, std::string("-1")));     // 1000FFFF, 16-bit
    EXPECT_EQ(Single("0", "7"), std::make_pair(LONG{1}, std::string("40000")));  // 10009C40, 24-bit
    EXPECT_EQ(Single("1", "2"), std::make_pair(LONG{1}, std::string("1.00")));   // 13000064
    EXPECT_EQ(Single("3", "5"), std::make_pair(LONG{3}, std::string("00ABCD")));
    // Number 255 goes out as "FF".
    EXPECT_EQ(Single("1", "255"), std::make_pair(LONG{3}, std::string("0ABC")));

    std::vector<LONG> attributes;
    std::vector<std::string> values;
    std::int16_t typeZero = 5;
    std::string warning = "old";
    EXPECT_EQ(ReadParameterBlockList("3", {"5"}, attributes, typeZero, values, warning, 1), -1);
    EXPECT_EQ(values[0], "0000ABCD");  // type 20
    app::AmplifierType = 21;
    UseModels({RawModel("VX-RK-20B")});
    EXPECT_EQ(ReadParameterBlockList("3", {"5"}, attributes, typeZero, values, warning, 1), -1);
    EXPECT_EQ(values[0], "ABCD");
    EXPECT_EQ(typeZero, 0);
    EXPECT_EQ(warning, "");
    EXPECT_FALSE(AreaOpen());
}

TEST_F(RawParamReadTest, ListOfAWholeGroupAgreesWithTheParameterRead) {
    std::vector<std::string> numbers;
    for (int n = 1; n <= 20; ++n) numbers.push_back(std::to_string(n));
    std::vector<LONG> attributes, types;
    std::vector<std::string> values, expected;
    std::int16_t typeZero = 5;
    std::string warning = "old";
    EXPECT_EQ(ReadParameterBlockList("0", numbers, attributes, typeZero, values, warning, 20), -1);
    EXPECT_EQ(typeZero, 0);
    EXPECT_EQ(warning, "");
    // One size, one group read, one select, then an open and a read per parameter, one close.
    EXPECT_EQ(Calls(u"Parameter_GetSize2"), 1);
    EXPECT_EQ(Calls(u"Parameter_Read2"), 1);
    EXPECT_EQ(Calls(u"Generic_CommandData"), 1 + 2 * 20 + 1);
    EXPECT_FALSE(AreaOpen());

    std::int16_t zero = 0;
    ASSERT_EQ(ReadParameterList("0", numbers, types, zero, expected, warning, 20), -1);
    EXPECT_EQ(values, expected);
    EXPECT_EQ(attributes, types);  // 1 decimal, 3 hexadecimal
}

TEST_F(RawParamReadTest, WrongGuardWordIsRefusedAndTheAreaStaysClosed) {
    SetGuardWordSetting("1234");
    LONG result = 0;
    EXPECT_EQ(Single("0", "9", &result).first, 0);
    EXPECT_EQ(result, kWrongGuard);
    EXPECT_FALSE(app::IsOnline);
    EXPECT_FALSE(AreaOpen());
    EXPECT_TRUE(Shown().empty());  // the caller reports it

    app::IsOnline = true;
    std::vector<LONG> attributes;
    std::vector<std::string> values;
    std::int16_t typeZero = 5;
    std::string warning;
    EXPECT_EQ(ReadParameterBlockList("0", {"9"}, attributes, typeZero, values, warning, 1), kWrongGuard);
    EXPECT_FALSE(app::IsOnline);
    EXPECT_FALSE(AreaOpen());
}

// Every way out after the open closes the protected area again.
TEST_F(RawParamReadTest, FailuresAfterTheOpenCloseTheArea) {
    LONG result = 0;
    const auto read = Single("0", "99", &result);
    EXPECT_EQ(result, kRawNoNumber);
    EXPECT_EQ(read.first, 0);
    EXPECT_EQ(read.second, "old");
    EXPECT_FALSE(app::IsOnline);
    EXPECT_FALSE(AreaOpen());

    app::IsOnline = true;
    std::vector<LONG> attributes;
    std::vector<std::string> values;
    std::int16_t typeZero = 5;
    std::string warning;
    EXPECT_EQ(ReadParameterBlockList("0", {"9", "99"}, attributes, typeZero, values, warning, 2), kRawNoNumber);
    EXPECT_EQ(values[0], "16");  // as far as it got
    EXPECT_FALSE(AreaOpen());

    // A model check that fails after a good read: 0, and the area closed.
    app::IsOnline = true;
    UseModels({RawModel("VXRJ40A")});
    EXPECT_EQ(Single("0", "9", &result).second, "16");
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(AreaOpen());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RawParamReadTest, RunTimeErrorsAreReportedWithoutCommands) {
    LONG result = -1;
    EXPECT_EQ(Single("11", "9", &result).first, 0);
    EXPECT_EQ(result, 0);
    std::vector<LONG> attributes;
    std::vector<std::string> values;
    std::int16_t typeZero = 5;
    std::string warning = "old";
    EXPECT_EQ(ReadParameterBlockList("0", {"9"}, attributes, typeZero, values, warning, 2), 0);  // list bounds
    EXPECT_EQ(typeZero, 0);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039"}));
    EXPECT_EQ(Calls(u"Generic_CommandData"), 0);
    EXPECT_TRUE(app::IsOnline);
}

}  // namespace
}  // namespace twr::comm
