// What the monitoring windows show, decided without a window.
#include <gtest/gtest.h>

#include "app/model_tables.h"
#include "comm/identity_checks.h"
#include "monitor/monitor_display.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

namespace twr::monitor {
namespace {

// Checks the functions that turn raw monitor, alarm and history values into what a window shows.
// The tests pass in fixed strings and compare the results. The special-item test must first fill
// shared tables in the comm and app namespaces, because StatusValueText takes neither the texts
// nor the special positions as arguments.
class MonitorDisplayTest : public test::TwrFixture {};

TEST_F(MonitorDisplayTest, ShownRowsKeepTheirListPositions) {
    // A "0" marks a shown row. Results are indices into the full list, so hidden rows leave gaps;
    // the count limits the flags looked at, and 3 gives 0 and 2.
    const std::vector<std::string> flags = {"0", "1", "0", "1", "0", "1"};
    EXPECT_EQ(ShownItemPositions(flags, 6), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(ShownItemPositions(flags, 3), (std::vector<int>{0, 2}));
    EXPECT_TRUE(ShownItemPositions(flags, 0).empty());
}

TEST_F(MonitorDisplayTest, SpecialItemsOfTheTypes) {
    // For type 22 both "165" and "2" pick the second text, but only at position 13; at position 12
    // the value stays as it is.
    comm::MonitorCodeTexts = {"Ready", "Running", "t3", "t4", "t5", "Other"};
    app::SpecialMonitorIndex22 = 13;
    app::SpecialMonitorIndex24 = 6;
    app::SpecialMonitorIndex25 = 15;
    const struct {
        std::int16_t type;
        int position;
        const char* value;
        bool gate;
        const char* shown;
    } cases[] = {
        {22, 13, "165", true, "Running"}, {22, 13, "2", true, "Running"}, {22, 12, "165", true, "165"},
        {25, 15, "0", true, "Ready"},     {25, 15, "77", true, "Other"},  {20, 13, "165", true, "165"},
        {24, 6, "1.25", false, "----"},   {24, 6, "1.25", true, "1.25"},  {24, 5, "1.25", false, "1.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusValueText(c.type, c.position, c.value, c.gate), c.shown) << c.type << " " << c.position;
    // The gate is compared as four characters: "00" is closed although its number is zero.
    EXPECT_TRUE(GateOpen("0000"));
    EXPECT_FALSE(GateOpen("0001"));
    EXPECT_FALSE(GateOpen("00"));
}

TEST_F(MonitorDisplayTest, AlarmTexts) {
    EXPECT_TRUE(IsNoAlarm("FF"));
    EXPECT_TRUE(IsNoAlarm("00FF"));
    EXPECT_FALSE(IsNoAlarm("16"));
    EXPECT_EQ(AlarmCaption("16"), "AL16");
    // A tab ends a line and the last line gets its CR LF too, so an empty message still gives one
    // empty line.
    EXPECT_EQ(AlarmMessageLines("Check the cable.\tCheck the encoder."), "Check the cable.\r\nCheck the encoder.\r\n");
    EXPECT_EQ(AlarmMessageLines("One line"), "One line\r\n");
    EXPECT_EQ(AlarmMessageLines(""), "\r\n");
}

TEST_F(MonitorDisplayTest, HistoryRowsAndTheirDetail) {
    // Trailing blanks are dropped and the detail goes from decimal to hexadecimal, 26 to 1A.
    EXPECT_EQ(HistoryRow(0, "16 ", "Encoder error  ", "0001:02:03 ", "26", "(none)"),
              (std::array<std::string, 5>{"0", "AL16", "Encoder error", "0001:02:03", "1A"}));
    EXPECT_EQ(HistoryRow(3, "FF", "", "", "", "(none)"), (std::array<std::string, 5>{"3", "(none)", "", "", ""}));
    EXPECT_EQ(DetailHex(" 255 "), "FF");
    for (const char* bad : {"", "1A", "2.5", "x"}) EXPECT_THROW(DetailHex(bad), vb::VbError) << bad;
    EXPECT_EQ(WaveformName("0016", "0001"), "16.1");
    EXPECT_EQ(TransferStatusOf("0000"), TransferStatus::Done);
    EXPECT_EQ(TransferStatusOf("0003"), TransferStatus::Failed);
    EXPECT_EQ(TransferStatusOf("0001"), TransferStatus::Running);
}

}  // namespace
}  // namespace twr::monitor
