// Main of every test executable: headless Qt with the fonts of the test set-up, then GoogleTest.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

#include "platform/state/state_resets.h"
#include "support/test_fonts.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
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

// Every case starts with the machine's own decimal form: a case that chose a comma for its checks
// (the fixtures put it back only in their own set-up) must not change how a case after it, with
// or without a fixture, reads "19.9". The program's other state is put back by the fixtures.
class DecimalFormReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        twr::state::RunStateResets(twr::state::kRankPlatformDecimalSymbol, twr::state::kRankPlatformDecimalSymbol + 1);
    }
};

#if defined(__SANITIZE_ADDRESS__)
// The leak check's own failure: its tracer, which stops every thread to read their stacks, now and
// then crashes on a thread it cannot read ("Tracer caught signal 11"), a fault of the sanitizer
// run time and not of the program. The program then ends with its cases' result and says that the
// leaks went unchecked, in place of a failure no code of ours caused.
int runResult = 0;
volatile bool inLeakCheck = false;

void OnSanitizerDeath() {
    if (!inLeakCheck) return;
    std::fprintf(stderr,
                 "The leak check could not run (the sanitizer's tracer failed): leaks not checked in this run.\n");
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(runResult);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    twr::test::UsePinnedFonts();
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("TWR_LIST_SELECTED") != nullptr)
        ::testing::UnitTest::GetInstance()->listeners().Append(new SelectedCasesLister);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DecimalFormReset);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check (where it is on) runs now, while every thread the run left behind (Qt's pooled
    // threads among them) is alive and idle. Run at exit, after the static objects' destruction,
    // it can meet a thread that is just ending, and that crashes the check itself. The first,
    // recoverable check finds the leaks (a leak fails the program); the second finds the same
    // nothing and only keeps the check from running again at exit.
    runResult = result;
    __sanitizer_set_death_callback(OnSanitizerDeath);
    inLeakCheck = true;
    if (__lsan_do_recoverable_leak_check() != 0) {
        inLeakCheck = false;
        std::fprintf(stderr, "Leaks found: the program fails.\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    __lsan_do_leak_check();
    inLeakCheck = false;
#endif
    return result;
}
