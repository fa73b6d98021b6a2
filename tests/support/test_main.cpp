// Main of every test executable: headless Qt with the fonts of the test set-up, then GoogleTest.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

#include "support/test_fonts.h"

namespace {

// With TWR_LIST_SELECTED set the program prints the cases this run would run, one
// "selected: Suite.Case" line each, and ends before the first: what a shard of the program runs
// (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX, a filter), as GoogleTest chose it. --gtest_list_tests
// lists the filter's cases whatever the shard.
class SelectedCasesLister : public ::testing::EmptyTestEventListener {
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override {
        for (int s = 0; s < unit.total_test_suite_count(); ++s) {
            const ::testing::TestSuite* suite = unit.GetTestSuite(s);
            for (int t = 0; t < suite->total_test_count(); ++t) {
                const ::testing::TestInfo* info = suite->GetTestInfo(t);
                if (info->should_run()) std::printf("selected: %s.%s\n", suite->name(), info->name());
            }
        }
        std::fflush(stdout);
        std::_Exit(0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    twr::test::UsePinnedFonts();
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("TWR_LIST_SELECTED") != nullptr)
        ::testing::UnitTest::GetInstance()->listeners().Append(new SelectedCasesLister);
    return RUN_ALL_TESTS();
}
