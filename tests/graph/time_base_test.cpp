// The limits of the graph window's number boxes, its key filter and its time labels.
#include <gtest/gtest.h>

#include <string>

#include "graph/time_base.h"
#include "platform/text/vb_error.h"

namespace twr::graph {
namespace {

// Fixed inputs are checked against expected results for the free functions behind the number
// boxes, the key filter and the time labels. Texts go in and clamped texts come out, with the
// empty text as a case of its own. The tests share no state.
TEST(TimeBaseTest, KeyFilterPassesDigitsEnterAndBackspace) {
    for (int key : {int{'0'}, int{'5'}, int{'9'}, 13, 8}) EXPECT_EQ(DigitKeyFilter(key), key);
    for (int key : {int{'a'}, int{'-'}, int{'.'}, int{' '}, 27, 0x3042}) EXPECT_EQ(DigitKeyFilter(key), 0) << key;
}

TEST(TimeBaseTest, TimeBaseAndYScaleLimits) {
    struct Case {
        const char* text;
        std::int16_t type;
        const char* expected;
    };
    // The upper limit depends on the type: 10000000 is cut to 9999999 for type 20 but stands for
    // type 25. An empty box counts as too small and becomes 1.
    const Case timeBase[] = {{"0", 20, "1"},
                             {"", 20, "1"},
                             {"10000000", 20, "9999999"},
                             {"10000000", 25, "10000000"},
                             {"10000001", 25, "10000000"},
                             {"50", 20, "50"},
                             {"9999999", 20, "9999999"}};
    for (const Case& c : timeBase) EXPECT_EQ(ClampTimeBaseText(c.text, c.type), c.expected) << c.text << " " << c.type;
    const std::pair<const char*, const char*> yScale[] = {{"0", "1"}, {"1000000", "900000"}, {"1", "1"},
                                                          {"2", "2"}, {"900000", "900000"},  {"", "1"}};
    for (const auto& [text, expected] : yScale) EXPECT_EQ(ClampYScaleText(text), expected) << text;
}

TEST(TimeBaseTest, AtMost32767DivisionsOverTheData) {
    EXPECT_EQ(TimeBaseForDivisionLimit(1, 100000), "4");   // 100000 / 32767 = 3.05
    EXPECT_EQ(TimeBaseForDivisionLimit(1, 32767), "");     // exactly the limit
    EXPECT_EQ(TimeBaseForDivisionLimit(1, 65534), "2");    // a multiple needs no extra division
    EXPECT_EQ(TimeBaseForDivisionLimit(1, 65534.5), "2");  // 65534.5 rounds to the even 65534
    // 100000 / 5 = 20000 divisions keep the limit, and the empty text says that no new time base
    // is needed.
    EXPECT_EQ(TimeBaseForDivisionLimit(5, 100000), "");
}

TEST(TimeBaseTest, TimeLabelsUnderTheGraph) {
    // The labels lie five divisions apart: 3 * 50 = 150, then 250 more for each next one.
    EXPECT_EQ(TimeLabelValues(50, 3), (std::array<std::int32_t, 3>{150, 400, 650}));
    EXPECT_EQ(TimeLabelValues(1, 0), (std::array<std::int32_t, 3>{0, 5, 10}));
    // 9999999 * 32767 is about 3.3e11, beyond 32 bits.
    EXPECT_THROW(TimeLabelValues(9999999, 32767), vb::VbError);
}

}  // namespace
}  // namespace twr::graph
