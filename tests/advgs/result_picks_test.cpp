// The row a refilled result list makes current for the picked result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advgs/result_display_views.h"
#include "advgs/wizard/result_picks.h"

namespace twr::advgs {
namespace result_picks_test {

test::RecordingResultList NumberedList(const std::vector<std::string>& numbers) {
    test::RecordingResultList list;
    list.SetCols(3);
    list.SetRows(static_cast<int>(numbers.size()));
    for (int r = 0; r < list.Rows(); ++r) list.SetTextMatrix(r, 0, numbers[static_cast<std::size_t>(r)]);
    return list;
}

TEST(ResultPicksTest, TheRowOfThePickIsTheLastThatShowsItsNumber) {
    struct Case {
        std::vector<std::string> numbers;
        std::int32_t result;
        int row;
    };
    const std::vector<Case> cases = {
        {{"", "", "1", "2", "3"}, 1, 3},  // its row
        {{"", "", "1", "3", "3"}, 2, 4},  // reordered rows: the last one wins
        {{"", "", "1", "2"}, 5, -1},      // not in the list
        {{"", "", "1", "2"}, -1, -1},     // nothing picked
        {{"", "", "0", "2"}, -1, -1},     // nothing picked: not the row of "0" either
        {{"", "", " 2", "2 "}, 1, -1},    // the number's text exactly
    };
    for (const Case& c : cases) {
        const test::RecordingResultList list = NumberedList(c.numbers);
        EXPECT_EQ(ListRowOfResult(list, c.result), c.row) << c.result;
    }
}

}  // namespace result_picks_test
}  // namespace twr::advgs
