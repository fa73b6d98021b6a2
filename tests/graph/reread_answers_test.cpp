// The re-read's decodings of the amplifier's answers: digital codes to list positions, the
// trigger position digit and the unsigned sampling setting.
#include "graph/reread_answers.h"

#include <gtest/gtest.h>

#include "graph/monitor_setup.h"
#include "graph/signal_tables.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

class RereadAnswers : public test::TwrFixture {
protected:
    void TearDown() override {
        ResetSignalTables();
        test::TwrFixture::TearDown();
    }
};

// The first entry with the code within the list's entries; list 2 adds 1000; none -1.
TEST_F(RereadAnswers, DigitalCodesToListPositions) {
    ResetSignalTables();
    const char* codes1[] = {"00", "01", "0C", "01"};
    for (int i = 0; i < 4; ++i) {
        auto& e = StandardSignals.dig1[static_cast<std::size_t>(i)];
        e.name = "S" + std::to_string(i);
        e.code = codes1[i];
        e.position = "0" + std::to_string(i);
    }
    // Past the list's end (no position text): not searched.
    StandardSignals.dig1[5] = {"LATE", "07", ""};
    StandardSignals.dig2[0] = {"ALM", "0C", "00"};
    StandardSignals.dig2[1] = {"CRD", "0D", "01"};
    struct Case {
        std::int32_t code;
        std::int16_t list1, list2;
    };
    const Case cases[] = {{0, 0, -1}, {1, 1, -1}, {12, 2, 1000}, {13, -1, 1001}, {7, -1, -1}, {255, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(FindDigList1Index(c.code), c.list1) << c.code;
        EXPECT_EQ(FindDigList2Index(c.code), c.list2) << c.code;
    }
}

// The answers' small decodings: the trigger position digit and the unsigned sampling setting.
TEST_F(RereadAnswers, PositionAndSamplingSetting) {
    EXPECT_EQ(RereadTriggerPosition("0000"), 90);
    EXPECT_EQ(RereadTriggerPosition("8100"), 10);
    EXPECT_EQ(RereadTriggerPosition("X1FF"), 90);
    EXPECT_EQ(RereadSamplingSetting("FFFF"), 65535);
    EXPECT_EQ(RereadSamplingSetting("0003"), 3);
    EXPECT_EQ(RereadSamplingSetting(""), 0);
    // Period values of FFFF (-1) give a time that is not above 0: refused by the re-read.
    EXPECT_LE(RereadSamplingTime(65535, PeriodFromReply("FFFF"), PeriodFromReply("FFFF")), 0);
    EXPECT_DOUBLE_EQ(RereadSamplingTime(1, PeriodFromReply("0001"), PeriodFromReply("0001")), 2 * 0.444444);
}

}  // namespace
}  // namespace twr::graph
