// The automatic run: the F/B tuning and the off-line search in order with their phase captions,
// stopped by the first step that fails, with the pointer normal again in every case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advgs/wizard/auto_tune_run.h"
#include "advgs/wizard/offgs_search.h"
#include "advgs_fixture.h"

namespace twr {
namespace {

// Stands in for the wizard's view: it logs captions and steps in one list, so a test can check how
// they interleave. A step fails when its name equals `failing`; left unset, all of them succeed.
class AutoTuneRecordingView : public advgs::AutoTuneView {
public:
    void ShowPhase(const std::string& caption) override { events.push_back(caption); }
    bool ProcessBeforeFBtuneFrame() override { return Step("prepare F/B"); }
    bool FBGainTunening() override { return Step("tune"); }
    bool ProcessBeforeOffGsFrame() override { return Step("prepare off-line"); }
    // The search reports a code instead of a bool, so its outcome is set through `searchCode` and
    // not through `failing`.
    std::int32_t OffLineGainSeach() override {
        events.push_back("search");
        return searchCode;
    }
    // Kept out of `events`; only the last state is held, which shows whether the pointer was put
    // back at the end.
    void SetHourglass(bool on) override { hourglass = on; }
    bool Step(const std::string& name) {
        events.push_back(name);
        return name != failing;
    }
    std::vector<std::string> events;
    std::string failing;
    std::int32_t searchCode = advgs::kOffGsDone;
    bool hourglass = false;
};

// The page-done flags are global, so they are cleared before and after each test to keep one
// result from leaking into the next.
class AutoTuneRunTest : public test::AdvgsFixture {
protected:
    void SetUp() override {
        AdvgsFixture::SetUp();
        advgs::HeaPageDone = {};
        s.ConditionsHea.AutoRun = true;
        // Gives the four phase captions recognisable texts, "T136" to "T139", so the event list
        // shows which entry was used.
        for (int k = 136; k <= 139; ++k) s.WizardText[static_cast<std::size_t>(k)] = "T" + std::to_string(k);
    }
    void TearDown() override {
        advgs::HeaPageDone = {};
        AdvgsFixture::TearDown();
    }
    advgs::WizardState s;
};

TEST_F(AutoTuneRunTest, BothHalvesRunInOrderWithTheirPhaseCaptions) {
    advgs::HeaEditData.VibSupMode = 0;
    advgs::HeaEditData.InertiaMode = 1;
    AutoTuneRecordingView view;
    EXPECT_TRUE(advgs::AutoFBtuneAndOffGs(s, view));
    EXPECT_EQ(view.events, (std::vector<std::string>{"T136", "prepare F/B", "T137", "tune", "T138", "prepare off-line",
                                                     "T139", "search"}));
    EXPECT_TRUE(advgs::HeaPageDone[3]);
    // The 1 was set in the global edit record above, so finding it in the state proves the run
    // copied it over.
    EXPECT_EQ(s.FbTuneHea.InertiaMode, 1);  // the record confirmed in the dialog
    EXPECT_FALSE(view.hourglass);
}

// Every phase logs its caption and then its step, the failing one included, so a stop in phase n
// leaves 2n events: 2, 4, 6 or 8.
TEST_F(AutoTuneRunTest, TheFirstFailingStepEndsTheRun) {
    struct Case {
        const char* failing;
        std::int32_t searchCode;
        std::size_t events;
    };
    // The -1 in the first three cases has no effect, as the run ends before the search is called.
    for (const Case& c : {Case{"prepare F/B", -1, 2}, Case{"tune", -1, 4}, Case{"prepare off-line", -1, 6},
                          Case{"", advgs::kOffGsFailed, 8}, Case{"", advgs::kOffGsCheckFailed, 8},
                          Case{"", advgs::kOffGsNoneFound, 8}}) {
        SCOPED_TRACE(std::string(c.failing) + " " + std::to_string(c.searchCode));
        advgs::HeaPageDone = {};
        AutoTuneRecordingView view;
        view.failing = c.failing;
        view.searchCode = c.searchCode;
        EXPECT_FALSE(advgs::AutoFBtuneAndOffGs(s, view));
        EXPECT_EQ(view.events.size(), c.events);
        EXPECT_FALSE(advgs::HeaPageDone[3]);
        EXPECT_FALSE(view.hourglass);
    }
    // With the automatic run switched off the call returns false before the first caption, so the
    // list stays empty.
    s.ConditionsHea.AutoRun = false;
    AutoTuneRecordingView view;
    EXPECT_FALSE(advgs::AutoFBtuneAndOffGs(s, view));
    EXPECT_TRUE(view.events.empty());
}

}  // namespace
}  // namespace twr
