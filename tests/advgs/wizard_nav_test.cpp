// The wizard's page rules on their own: the window is a recording view whose page operations
// answer as each case sets them, so the rules are checked apart from the pages' contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "advgs/wizard/wizard_nav.h"
#include "advgs/wizard/wizard_state.h"
#include "advgs_fixture.h"
#include "app/shared_tables.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {
namespace wizard_nav_test {

// Records what the rules ask of the window; the page operations answer from its fields.
class RecordingWizardView : public WizardPageView {
public:
    // Keeps a reference to the state the rules work on, because the combined run reports its
    // outcome through that state.
    explicit RecordingWizardView(WizardState& s) : s_(s) {}

    // Answers of the page operations. They start as success, so a case changes just the one it
    // wants to fail.
    bool hgfOk = true, commandOk = true, fbPrepared = true, offPrepared = true, finalBuilt = true;
    bool cancelCombined = false;
    std::string failPictureOn;  // a picture path ShowNodePicture refuses (run-time error 53)
    // Names of the page operations in the order they were asked for. Frame, picture and button
    // calls are not listed here. Tests compare the whole list or count in it, so it must be
    // cleared between the steps of a test.
    std::vector<std::string> calls;
    std::vector<bool> frameVisible = std::vector<bool>(8, false);
    bool next = false, back = false, last = false;

    void ShowPageFrame(std::int32_t page, bool visible) override { frameVisible[page] = visible; }
    void ShowNodePicture(std::int32_t page, const std::string& path) override {
        // Thrown before the path is stored, so a refused picture leaves the earlier one in place,
        // and the page change is broken off halfway.
        if (!failPictureOn.empty() && path == failPictureOn) throw vb::VbError(vb::VbErrFileNotFound);
        pictures[page] = path;
    }
    void ShowPageButtons(bool n, bool b, bool l) override {
        next = n;
        back = b;
        last = l;
    }
    bool CheckHgfFile() override { return Call("CheckHgfFile", hgfOk); }
    bool CheckCommandFile() override { return Call("CheckCommandFile", commandOk); }
    // Has no answer field, as no case lets the copy fail.
    bool CopyHgfFile() override { return Call("CopyHgfFile", true); }
    bool ProcessBeforeFBtuneFrame() override { return Call("ProcessBeforeFBtuneFrame", fbPrepared); }
    bool ProcessBeforeOffGsFrame() override { return Call("ProcessBeforeOffGsFrame", offPrepared); }
    // Returns nothing, so the caller learns of a cancel from AutoTuneCancelFlg. The flag is
    // written on both outcomes; otherwise a cancelled run would still look cancelled on the next
    // try.
    void RunFbTuneAndOffGs() override {
        calls.push_back("RunFbTuneAndOffGs");
        s_.AutoTuneCancelFlg = cancelCombined;
        // The combined run does the work of pages 3 and 4, so both count as done after it.
        if (!cancelCombined) HeaPageDone[3] = HeaPageDone[4] = true;
    }
    bool BuildFinalPage() override { return Call("BuildFinalPage", finalBuilt); }
    void OnInitialFBtuneFrame() override { calls.push_back("OnInitialFBtuneFrame"); }
    void OnInitialOffGsFrame() override { calls.push_back("OnInitialOffGsFrame"); }
    void OnInitialOnGsFrame() override { calls.push_back("OnInitialOnGsFrame"); }

    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    std::array<std::string, 8> pictures;

private:
    // The name is recorded before the answer is given, so refused operations are counted too.
    bool Call(const char* name, bool answer) {
        calls.push_back(name);
        return answer;
    }
    WizardState& s_;
};

// Starts each test on page 0 with no search result. HeaPageDone is a global, separate from the
// state s, and tests set it through Done before they navigate.
class WizardNavTest : public test::AdvgsFixture {
protected:
    void SetUp() override {
        AdvgsFixture::SetUp();
        // Each text carries its own index, so a message shows which entries it was built from.
        for (int n = 0; n < kWizardTextCount; ++n) s.WizardText[static_cast<std::size_t>(n)] = "T" + std::to_string(n);
        s.WizardText[100].clear();
        // The flow picture of the current page has _or before its extension, the other pages have
        // the plain one.
        for (int p = 0; p < kWizardPages; ++p) s.FlowImageFiles[static_cast<std::size_t>(p)] = "/d/HEA_flo_box.bmp";
        s.FlowImageFiles[0] = "/d/HEA_flo_box_or.bmp";
        // -1 in both fields means there is no result to take, which is what keeps the final page
        // closed.
        s.OnGsHea.SelectedResult = -1;
        s.OnGsHea.RecommendedResult = -1;
        view.frameVisible[0] = true;
    }
    // Clears the marks first, so the list is the complete set of finished pages and nothing is
    // left from an earlier step.
    void Done(std::initializer_list<int> pages) {
        HeaPageDone = {};
        for (int p : pages) HeaPageDone[static_cast<std::size_t>(p)] = true;
    }
    // The flag is set in the conditions and in the edit data before ChangeFrameArray works out
    // which pages are in use. A failed ASSERT here ends just this helper, not the test that called
    // it.
    void CombinedRun() {
        s.ConditionsHea.AutoRun = true;
        HeaEditData.AutoRun = true;
        ASSERT_TRUE(ChangeFrameArray(s, view));
    }
    // Clearing also drops the messages shown so far, so Shown() afterwards lists those of the next
    // step alone.
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
    }
    // Declared before the view, which holds a reference to it: members are built in this order and
    // destroyed in reverse.
    WizardState s;
    RecordingWizardView view{s};
};

TEST_F(WizardNavTest, EnteringAPageNeedsTheEarlierPagesDone) {
    struct Case {
        const char* name;
        std::vector<int> done;
        bool autoRun;
        int target;
        bool allowed;
        std::vector<std::string> shown;
    };
    // The earliest unfinished page decides the message: with pages 0 to 2 done, the way to page 5
    // stops at page 3 with 0424, and once that is done at page 4 with 0425. In a combined run the
    // same three pages are enough. The way to page 6 also needs a result, so with both result
    // fields at -1 it ends with 0481 although page 5 is done.
    const Case cases[] = {
        {"conditions not taken, next page", {}, false, 1, false, {"0470"}},
        {"conditions not taken, a far node", {}, false, 3, false, {"0470"}},
        {"F/B tuning not done", {0, 1, 2}, false, 5, false, {"0424"}},
        {"off-line search not done", {0, 1, 2, 3}, false, 5, false, {"0425"}},
        {"combined run skips the F/B and off-line pages", {0, 1, 2}, true, 5, true, {}},
        {"on-line search not done", {0, 1, 2, 3, 4}, false, 6, false, {"0426"}},
        {"on-line search done without a result to take", {0, 1, 2, 3, 4, 5}, false, 6, false, {"0481"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers({1});
        Done({});
        for (int p : c.done) HeaPageDone[static_cast<std::size_t>(p)] = true;
        // Set for each case, as the state lives on through the loop.
        s.ConditionsHea.AutoRun = c.autoRun;
        EXPECT_EQ(CheckChangeFrame(s, view, c.target), c.allowed);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(WizardNavTest, TheFileChecksOnTheWayMarkTheFilePagesDone) {
    Done({0});
    Answers({});
    EXPECT_TRUE(CheckChangeFrame(s, view, 3));
    // Pages 1 and 2 have no mark yet, so entering page 3 runs their checks, in page order, instead
    // of refusing.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"CheckHgfFile", "CheckCommandFile"}));
    EXPECT_TRUE(HeaPageDone[1] && HeaPageDone[2]);

    // A failing check refuses with its own message and leaves the page unfinished.
    Done({0});
    view.calls.clear();
    view.commandOk = false;
    EXPECT_FALSE(CheckChangeFrame(s, view, 3));
    // Page 1 passed its check before page 2 failed, so it keeps its mark although the move is
    // refused.
    EXPECT_TRUE(HeaPageDone[1]);
    EXPECT_FALSE(HeaPageDone[2]);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WizardNavTest, AJumpFromPageOneToThreePreparesTheFbPageWithoutCopyingMachineFiles) {
    Done({0});
    s.FrameIndex = 1;
    // Both are set beforehand, so that finding them false at the end proves the jump cleared them.
    app::HeaMeasureRequest = {true, true};
    ASSERT_TRUE(FlowClick(s, view, 3));
    EXPECT_EQ(s.FrameIndex, 3);
    EXPECT_EQ(view.Count("CopyHgfFile"), 0);
    EXPECT_EQ(view.Count("ProcessBeforeFBtuneFrame"), 1);
    EXPECT_TRUE(HeaPageDone[1] && HeaPageDone[2]);
    EXPECT_FALSE(app::HeaMeasureRequest[0] || app::HeaMeasureRequest[1]);
    // Entering page 2 from page 1 copies the machine files instead.
    Done({0});
    // The jump has moved the index to 3, so it is put back for the second way in.
    s.FrameIndex = 1;
    view.calls.clear();
    ASSERT_TRUE(CommandNextFrame(s, view));
    EXPECT_EQ(s.FrameIndex, 2);
    EXPECT_EQ(view.Count("CopyHgfFile"), 1);
}

TEST_F(WizardNavTest, NextEntersThePageItsPreparationAllows) {
    Done({0, 1});
    s.FrameIndex = 2;
    // The preparation runs before the move, so a refusal must leave the index on page 2.
    view.fbPrepared = false;
    EXPECT_FALSE(CommandNextFrame(s, view));
    EXPECT_EQ(s.FrameIndex, 2);
    view.fbPrepared = true;
    ASSERT_TRUE(CommandNextFrame(s, view));
    EXPECT_EQ(s.FrameIndex, 3);
    EXPECT_TRUE(view.frameVisible[3]);
    EXPECT_FALSE(view.frameVisible[2]);
    EXPECT_EQ(s.FlowImageFiles[3], "/d/HEA_flo_box_or.bmp");
    EXPECT_EQ(s.FlowImageFiles[2], "/d/HEA_flo_box.bmp");
}

TEST_F(WizardNavTest, TheCombinedRunGoesFromPageTwoToFiveAndBack) {
    CombinedRun();
    // Nodes in use are stacked 1000 apart from 200. Pages 3 and 4 are out of use in a combined
    // run, so page 5 takes the fourth place at 3200 and no gap is left.
    EXPECT_EQ(FlowNodeTops(s.FrameEnable), (std::array<int, 7>{200, 1200, 2200, kOutOfView, kOutOfView, 3200, 4200}));
    Done({0, 1, 2});
    s.FrameIndex = 2;
    // Cancelled: the page stays.
    view.cancelCombined = true;
    ui.Clear();
    // A cancel is the user's own choice, so it is refused without a message.
    EXPECT_FALSE(CommandNextFrame(s, view));
    EXPECT_EQ(s.FrameIndex, 2);
    EXPECT_TRUE(Shown().empty());
    // Run: page 5 and the notice after it.
    view.cancelCombined = false;
    Answers({1});
    ASSERT_TRUE(CommandNextFrame(s, view));
    EXPECT_EQ(s.FrameIndex, 5);
    // Counts the cancelled try as well as the completed one.
    EXPECT_EQ(view.Count("RunFbTuneAndOffGs"), 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0471"});
    // Going back skips the two unused pages in the same way as going forward.
    ASSERT_TRUE(CommandBackFrame(s, view));
    EXPECT_EQ(s.FrameIndex, 2);
}

TEST_F(WizardNavTest, TheFinalPageIsBuiltOnce) {
    Done({0, 1, 2, 3, 4, 5});
    // A recommended result is enough to open the final page; the selected one stays at -1.
    s.OnGsHea.RecommendedResult = 4;
    s.FrameIndex = 5;
    ASSERT_TRUE(CommandNextFrame(s, view));
    ASSERT_TRUE(CommandBackFrame(s, view));
    // Page 6 is marked done by the first entry, and that mark is what stops a second build. Taking
    // the mark away below makes the next entry build again.
    ASSERT_TRUE(CommandNextFrame(s, view));
    EXPECT_EQ(view.Count("BuildFinalPage"), 1);
    EXPECT_TRUE(HeaPageDone[6]);
    // A final page that cannot be built is not entered.
    HeaPageDone[6] = false;
    view.finalBuilt = false;
    ASSERT_TRUE(CommandBackFrame(s, view));
    EXPECT_FALSE(CommandNextFrame(s, view));
    EXPECT_EQ(s.FrameIndex, 5);
}

TEST_F(WizardNavTest, TheButtonsFollowThePage) {
    struct Case {
        int page;
        bool next, back, last;
    };
    // With the pages done and a result present no click is refused, so the cases can jump freely
    // and each starts from the page before it in the list.
    Done({0, 1, 2, 3, 4, 5, 6});
    s.OnGsHea.RecommendedResult = 1;
    for (const Case& c : {Case{3, true, true, false}, Case{6, false, true, true}, Case{0, true, false, false},
                          Case{1, true, true, false}}) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(FlowClick(s, view, c.page));
        EXPECT_EQ(view.next, c.next);
        EXPECT_EQ(view.back, c.back);
        EXPECT_EQ(view.last, c.last);
    }
}

TEST_F(WizardNavTest, APageChangeBrokenOffAfterTheHideShowsTheStartPageAgain) {
    Done({0});
    // The start page has a different picture path, because putting it back loads a picture too and
    // must not hit the same error.
    view.failPictureOn = "/d/HEA_flo_box_or.bmp";  // the entered node's picture cannot be loaded
    s.FlowImageFiles[0] = "/d/start_or.bmp";       // the start page's own can
    ui.Clear();
    ui.PushButton(1);
    // The error is caught inside the page change and turned into a message and a false. By then
    // the start frame is already hidden, so index, frames, picture paths and buttons must all be
    // put back.
    EXPECT_FALSE(CommandNextFrame(s, view));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(s.FrameIndex, 0);
    EXPECT_TRUE(view.frameVisible[0]);
    EXPECT_FALSE(view.frameVisible[1]);
    EXPECT_EQ(s.FlowImageFiles[0], "/d/start_or.bmp");
    EXPECT_EQ(s.FlowImageFiles[1], "/d/HEA_flo_box.bmp");
    EXPECT_TRUE(view.next && !view.back);
}

TEST_F(WizardNavTest, ClickingTheCurrentPageRunsItsChecksAndWorkAgain) {
    Done({0, 1});
    s.FrameIndex = 3;
    s.FlowImageFiles[3] = "/d/HEA_flo_box_or.bmp";
    ASSERT_TRUE(FlowClick(s, view, 3));
    // Page 1 is marked done and its check is left out; page 2 is not, so its check runs on the
    // way. The page's own preparation is then repeated although the index is already 3.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"CheckCommandFile", "ProcessBeforeFBtuneFrame"}));
    EXPECT_TRUE(view.frameVisible[3]);
    // The current page's picture is already marked, and the mark must not be added a second time.
    EXPECT_EQ(s.FlowImageFiles[3], "/d/HEA_flo_box_or.bmp");
}

TEST_F(WizardNavTest, LaterResultsAreDiscardedOnlyAfterTheQuestion) {
    struct Case {
        const char* name;
        std::vector<int> done;
        int page;
        int answer;  // 0: no question expected
        std::string detail;
        std::vector<int> doneAfter;
        std::vector<std::string> reset;
    };
    // Finished pages 3, 4 and 5 are named in the question by texts 5, 6 and 7; pages 1, 2 and 6
    // lose their marks without being named. The result pages from the given page on are reset even
    // if they were not done: from page 1, with just page 3 done, all three resets run. Page 0
    // keeps its mark even when it is the given page. A cancel changes nothing.
    const Case cases[] = {
        {"page 4 with 4 and 5 done, cancelled", {0, 1, 2, 3, 4, 5}, 4, 2, "T6, T7", {0, 1, 2, 3, 4, 5}, {}},
        {"page 1 with only 3 done",
         {0, 1, 2, 3},
         1,
         1,
         "T5",
         {0},
         {"OnInitialFBtuneFrame", "OnInitialOffGsFrame", "OnInitialOnGsFrame"}},
        {"page 5 with nothing done", {0, 1, 2, 3, 4}, 5, 0, "", {0, 1, 2, 3, 4}, {"OnInitialOnGsFrame"}},
        {"page 0 with all done",
         {0, 1, 2, 3, 4, 5, 6},
         0,
         1,
         "T5, T6, T7",
         {0},
         {"OnInitialFBtuneFrame", "OnInitialOffGsFrame", "OnInitialOnGsFrame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaPageDone = {};
        for (int p : c.done) HeaPageDone[static_cast<std::size_t>(p)] = true;
        view.calls.clear();
        ui.Clear();
        if (c.answer) ui.PushButton(c.answer);
        // No question counts as consent: the call returns true unless the answer was 2.
        EXPECT_EQ(CheckEraseProduct(s, view, c.page), c.answer != 2);
        if (c.answer) {
            ASSERT_EQ(ui.Requests().size(), 1u);
            EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
            EXPECT_NE(ui.Requests()[0].text.find(c.detail), std::string::npos);
            EXPECT_EQ(ui.Requests()[0].style, 49);
        } else {
            EXPECT_TRUE(ui.Requests().empty());
        }
        std::vector<int> after;
        for (int p = 0; p < kWizardPages; ++p)
            if (HeaPageDone[static_cast<std::size_t>(p)]) after.push_back(p);
        EXPECT_EQ(after, c.doneAfter);
        EXPECT_EQ(view.calls, c.reset);
    }
}

TEST_F(WizardNavTest, ALoadedProjectShowsTheFurthestReachablePage) {
    struct Case {
        std::vector<int> done;
        bool autoRun;
        int index, expected;
    };
    // The wanted index is lowered to the first unfinished page: with 0 and 1 done, 5 becomes 2. In
    // a combined run pages 3 and 4 cannot be stopped at while unfinished, so with page 4 missing
    // the result is 2, where that run starts.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6}, false, 6, 6},
        {{0, 1, 2, 3, 4, 5, 6}, true, 4, 4},
        {{0, 1}, false, 5, 2},
        {{0, 1, 2, 3}, true, 5, 2},
        {{}, false, 3, 0},
        {{0, 1, 2}, false, 6, 3},
        {{0, 1, 2, 3, 4}, false, 6, 5},
    };
    for (const Case& c : cases) {
        Done({});
        for (int p : c.done) HeaPageDone[static_cast<std::size_t>(p)] = true;
        s.ConditionsHea.AutoRun = c.autoRun;
        // The index is passed by reference and overwritten, so the case keeps its own value for
        // the failure text.
        std::int32_t index = c.index;
        EXPECT_TRUE(SetFrameIndex(s, index));
        EXPECT_EQ(index, c.expected) << "index " << c.index << ", auto " << c.autoRun;
    }
}

TEST_F(WizardNavTest, ATuningLevelGivesBothMargins) {
    std::string gain = "g", phase = "p";
    // The gain margin is 0.6 times the level and the phase margin 3.6 times: 25 gives 15 and 90,
    // 20 gives 12 and 72.
    MarginToGPMargin("25", gain, phase);
    EXPECT_EQ(gain, "15");
    EXPECT_EQ(phase, "90");
    MarginToGPMargin("20", gain, phase);
    EXPECT_EQ(gain, "12");
    EXPECT_EQ(phase, "72");
    // An empty level leaves the gain of the previous call in place.
    MarginToGPMargin("", gain, phase);
    EXPECT_EQ(gain, "12");
}

}  // namespace wizard_nav_test
}  // namespace twr::advgs
