// Main of every test executable: headless Qt with the fonts of the test set-up, then GoogleTest.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

#include "support/test_fonts.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check (where it is on) runs now, while every thread the run left behind (Qt's pooled
    // threads among them) is alive and idle. Run at exit, after the static objects' destruction,
    // it can meet a thread that is just ending, and that crashes the check itself.
    __lsan_do_leak_check();
#endif
    return result;
}
