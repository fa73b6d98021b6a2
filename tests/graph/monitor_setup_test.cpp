// The sums and code texts of the monitor programming: sampling settings, the wait's time limit,
// the USB size multiplier, the trigger mapping and the raw channel and trigger texts.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "graph/monitor_setup.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"

namespace twr::graph {
namespace {

TEST(MonitorSetupTest, ScaleCodes) {
    const std::pair<const char*, double> cases[] = {{"0000", 1},       {"0001", 2}, {"0005", 32},    {"FFFF", 0.5},
                                                    {"FFFB", 0.03125}, {"fffb", 1}, {"0006", 1},     {"", 1},
                                                    {"FFFA", 1},       {"0003", 8}, {"FFFC", 0.0625}};
    for (const auto& [code, factor] : cases) EXPECT_EQ(ScaleCodeToFactor(code), factor) << code;
}

TEST(MonitorSetupTest, PeriodsAndSamplingSettings) {
    EXPECT_DOUBLE_EQ(PeriodFromReply("0001"), 0.444444);
    EXPECT_DOUBLE_EQ(PeriodFromReply("0003"), 0.888888);
    struct Case {
        std::int32_t timeDev;
        std::int16_t type;
        std::int32_t c;
    };
    const Case cases[] = {
        {10, 20, 0},            // 100 / 1024 - 0.444444 is negative
        {30000, 20, 527},       // the total time is limited to 240000
        {24000, 20, 527},       // exactly the limit
        {1000, 20, 21},         // 10000 / 1024 = 9.765625: (9.765625 - 0.444444) / 0.444444 = 20.97
        {30000, 25, 300},       // type 25: whole seconds of the ten divisions
        {99999999, 25, 65535},  // limited to 16 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamplingSetting(c.timeDev, 0.444444, 0.444444, c.type), c.c) << c.timeDev << " " << c.type;
    EXPECT_DOUBLE_EQ((527 + 1) * 0.444444, 234.666432);
}

TEST(MonitorSetupTest, WaitLimitInSeconds) {
    // The standard form: 100 ms of recording, no USB entry -> 1 s (not 100 s).
    EXPECT_EQ(MonitorWaitLimit(100, 0, false), 1);
    EXPECT_EQ(MonitorWaitLimit(100000, 0, false), 100);
    // The USB form: ten divisions of 10 ms with entry 10 -> a = 1, b = 2.
    EXPECT_EQ(MonitorWaitLimit(100, 10, true), 2);
    EXPECT_EQ(MonitorWaitLimit(10000, 20, true), 201);
}

TEST(MonitorSetupTest, UsbSizeMultiplier) {
    EXPECT_EQ(UsbSizeMultiplier(20, 15, 0, 1000), 2);  // 1.5 rounds to the even 2
    EXPECT_EQ(UsbSizeMultiplier(20, 25, 0, 1000), 2);  // 2.5 rounds to the even 2
    EXPECT_EQ(UsbSizeMultiplier(20, 35, 0, 1000), 4);
    EXPECT_EQ(UsbSizeMultiplier(20, 10, 0, 1000), 1);
    // Type 25: 100000 ms over (100 + 1) x 0.888888 ms per point and 1000 points -> 1.11, up to 2.
    EXPECT_EQ(UsbSizeMultiplier(25, 0, 100000, 1001), 2);
    EXPECT_THROW(UsbSizeMultiplier(25, 0, 100000, 1), vb::VbError);
}

TEST(MonitorSetupTest, TriggerMapping) {
    struct Case {
        const char* cmd;
        std::int16_t src;
        const char* level;
        int mode;
        bool hea;
        std::int16_t pattern;
        // expected
        bool analog;
        std::int32_t signal, source;
        bool condition;
        std::int32_t position;
        const char* sentLevel;
    };
    const Case cases[] = {
        {"40FF", -1, "", 0, false, 0, false, -1, 0, false, 104, ""},      // no trigger
        {"30FF", 1005, "", 0, false, 0, false, -1, 0, false, 105, ""},    // digital source, no code
        {"4105", 1005, "", 0, false, 0, false, 1, 5, true, 104, ""},      // list-1 code
        {"0081", 2001, "", 0, false, 0, false, 2, 1, false, 108, ""},     // list-2 code
        {"4105", 1005, "", 2, false, 0, false, -1, 5, true, 104, ""},     // no-trigger mode
        {"41F2", 3, "50", 0, false, 0, true, -2, 3, true, 104, "50"},     // second analog kind
        {"4000", 0, "500", 0, false, 0, true, 3, 0, false, 104, "500"},   // analog
        {"4000", 0, "500", 2, false, 0, true, -1, 0, false, 104, "500"},  // no-trigger mode
        {"40FF", 0, "500", 0, false, 0, true, -1, 0, false, 104, "500"},  // analog, no code
        {"4000", 0, "500", 0, true, 1, true, 3, 0, true, 104, "-500"},    // gain search mirrors
        {"4100", 0, "-0.5", 0, true, 1, true, 3, 0, false, 104, "0.5"},   // ... both ways
        {"4000", 0, "500", 0, true, 0, true, 3, 0, false, 104, "500"},    // other pattern: as is
        {"4000", 0, "", 0, true, 1, true, 3, 0, false, 104, ""},          // no level: as is
    };
    for (const Case& c : cases) {
        const MonitorTrigger t = MapMonitorTrigger(c.cmd, c.src, c.level, c.mode, c.hea, c.pattern);
        EXPECT_EQ(t.analog, c.analog) << c.cmd << " " << c.src;
        EXPECT_EQ(t.signal, c.signal) << c.cmd << " " << c.src;
        EXPECT_EQ(t.source, c.source) << c.cmd << " " << c.src;
        EXPECT_EQ(t.condition, c.condition) << c.cmd << " " << c.src;
        EXPECT_EQ(t.position, c.position) << c.cmd << " " << c.src;
        EXPECT_EQ(t.level, c.sentLevel) << c.cmd << " " << c.src;
    }
}

TEST(MonitorSetupTest, ChannelCodesAndRawAnalogPart) {
    EXPECT_EQ(CutChannelCodes("0081FFFF0A0B0C", 0), "0081FFFF0A0B");
    EXPECT_EQ(CutChannelCodes("0081FFFF0A0B0C", 1), "0081FFFF0A0B0CFF");
    EXPECT_EQ(CutChannelCodes("00", 1), "00FFFF");
    const std::pair<const char*, const char*> cases[] = {
        {"01FFFFFFFF05FFFF", "050505"},  // three channels, one used: it fills the others
        {"01FFFFFFFFFF", "0000FF"},      // two channels, none used
        {"01FFFFFFFFFFFFFF", "000000"},  // three channels, none used
        {"01FFFFFF0A0B", "0A0BFF"},      // two channels used
        {"01FFFFFFFF0B", "0B0BFF"},      // the gap takes the first used
        {"01FFFFFF0AFF0CFF", "0A0A0C"},
    };
    for (const auto& [codes, part] : cases) EXPECT_EQ(RawAnalogPart(codes), part) << codes;
}

TEST(MonitorSetupTest, RawTriggerTexts) {
    EXPECT_EQ(RawTriggerPositionDigit("41FF"), "4");
    EXPECT_EQ(RawTriggerPositionDigit("01FF"), "8");
    EXPECT_EQ(RawTriggerPositionDigit("81FF"), "0");
    EXPECT_EQ(RawTriggerPositionDigit("91FF"), "9");
    // Level / (A / B) to the nearest integer, halves to even, as 16 bits.
    EXPECT_EQ(RawTriggerLevel("500", "1", "1"), "01F4");
    EXPECT_EQ(RawTriggerLevel("-100", "1", "1"), "FF9C");
    EXPECT_EQ(RawTriggerLevel("25", "10", "1"), "0002");  // 2.5 -> 2
    EXPECT_EQ(RawTriggerLevel("35", "10", "1"), "0004");  // 3.5 -> 4
    EXPECT_EQ(RawTriggerLevel("3000", "0.1", "1"), "7530");
    EXPECT_THROW(RawTriggerLevel("4000", "0.1", "1"), vb::VbError);  // 40000 does not fit 16 bits
    EXPECT_THROW(RawTriggerLevel("1", "0", "1"), vb::VbError);
    EXPECT_EQ(Hex4(300), "012C");
    EXPECT_EQ(Hex4(-1), "FFFF");
    EXPECT_EQ(Hex4(0x12345), "2345");
}

// A level typed with the user's decimal symbol keeps its decimals on the raw path and in the
// gain search's mirrored level, whichever symbol the user has.
TEST(MonitorSetupTest, TriggerLevelWithEitherDecimalSymbol) {
    struct Case {
        const char* symbol;
        const char* typed;
        const char* raw;     // with A / B = 0.1
        const char* level;   // as sent
        const char* mirror;  // mirrored by the gain search
    };
    const Case cases[] = {{".", "1.5", "000F", "1.5", "-1.5"},
                          {",", "1,5", "000F", "1.5", "-1.5"},
                          {",", "1.5", "000F", "1.5", "-1.5"},
                          {",", "-0,25", "FFFE", "-0.25", "0.25"}};
    for (const Case& c : cases) {
        text::SetLocaleDecimalSymbol(c.symbol);
        EXPECT_EQ(RawTriggerLevel(c.typed, "0.1", "1"), c.raw) << c.symbol << " " << c.typed;
        EXPECT_EQ(MapMonitorTrigger("4000", 0, c.typed, 0, false, 0).level, c.level) << c.symbol << " " << c.typed;
        EXPECT_EQ(MapMonitorTrigger("4000", 0, c.typed, 0, true, 1).level, c.mirror) << c.symbol << " " << c.typed;
    }
    text::ResetDecimalSymbolState();
}

TEST(MonitorSetupTest, RecordArraysOfOneLength) {
    EXPECT_NO_THROW(CheckRecordArrays(0, 0, 0, 0));
    EXPECT_NO_THROW(CheckRecordArrays(1000, 1000, 1000, 1000));
    for (auto [a1, a2, a3] : {std::tuple{999, 1000, 1000}, {1000, 999, 1000}, {1000, 1000, 999}, {1001, 1000, 1000}}) {
        try {
            CheckRecordArrays(1000, a1, a2, a3);
            ADD_FAILURE() << a1 << " " << a2 << " " << a3;
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number, vb::VbErrSubscript);
        }
    }
}

}  // namespace
}  // namespace twr::graph
