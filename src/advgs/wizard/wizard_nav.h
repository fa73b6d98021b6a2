// The page rules of the advanced gain search wizard: which page Next and Back go to, whether a
// page may be entered, the work done before and after a page change, the flow-chart layout, the
// discarding of later results before a setting changes and the furthest page a loaded project may
// show. The routines work on the window's WizardState and ask the window for what it shows and
// for the page operations through WizardPageView. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "advgs/wizard/wizard_state.h"

namespace twr::advgs {

// What the page rules ask of the wizard window. Every page operation answers true by default, so a
// test's view overrides only what it watches.
class WizardPageView {
public:
    virtual ~WizardPageView() = default;

    // FrameIndex changed (the Help menu reads the page).
    virtual void FrameIndexChanged(std::int32_t page) { (void)page; }
    // Shows or hides the frame of a page.
    virtual void ShowPageFrame(std::int32_t page, bool visible) {
        (void)page;
        (void)visible;
    }
    // Loads the picture file into the flow-chart node of a page; raises vb::VbError when the file
    // cannot be loaded.
    virtual void ShowNodePicture(std::int32_t page, const std::string& path) {
        (void)page;
        (void)path;
    }
    virtual void ShowPageButtons(bool next, bool back, bool last) {
        (void)next;
        (void)back;
        (void)last;
    }
    // Lays the flow chart out again for FrameEnable.
    virtual void LayoutFlowchart() {}
    // Allows or forbids page changes (Next, Back, the flow chart).
    virtual void FrameChangeEnable(bool enabled) { (void)enabled; }

    // The page operations.
    virtual bool CheckHgfFile() { return true; }
    virtual bool CheckCommandFile() { return true; }
    virtual bool CopyHgfFile() { return true; }
    virtual bool ProcessBeforeFBtuneFrame() { return true; }
    virtual bool ProcessBeforeOffGsFrame() { return true; }
    // Shows the modal dialog of the combined F/B tuning and off-line search; it sets
    // AutoTuneCancelFlg when the run was stopped or failed.
    virtual void RunFbTuneAndOffGs() {}
    virtual bool OnGsFrameEnable(bool tf, bool vsTf) {
        (void)tf;
        (void)vsTf;
        return true;
    }
    // The on-line page's settings grid filled from OnGsHea.
    virtual bool RefreshOnGsGrid() { return true; }
    virtual void ShowOnGsGraphButton(bool visible) { (void)visible; }
    // The final page's summary and parameter grid.
    virtual bool BuildFinalPage() { return true; }
    // Closes the cursor read-out of the F/B charts when its cursor is active.
    virtual void CloseFbCursorIfActive() {}
    // Puts pages 3, 4 and 5 into their first state.
    virtual void OnInitialFBtuneFrame() {}
    virtual void OnInitialOffGsFrame() {}
    virtual void OnInitialOnGsFrame() {}
};

// Where a node out of the flow (and every hidden flow-chart item) is moved.
constexpr int kOutOfView = 10000;
// The Top of each page's node: 200 for page 0, then 1000 twips below the previous node in the
// flow; kOutOfView for a page out of the flow.
std::array<int, kWizardPages> FlowNodeTops(const std::array<bool, kWizardPages>& frameEnable);

// FrameEnable from HeaEditData.AutoRun (pages 3 and 4 leave the flow in the combined run), then
// the flow chart laid out again.
bool ChangeFrameArray(WizardState& s, WizardPageView& view);

// The first page in the flow after FrameIndex, and the nearest one before it.
std::int32_t NextFlowPage(const WizardState& s);
std::int32_t BackFlowPage(const WizardState& s);

// Whether page `next` may be entered; a refusal has shown its message. Passes the machine and
// command file checks on the way and marks pages 1 and 2 finished when they pass.
bool CheckChangeFrame(WizardState& s, WizardPageView& view, std::int32_t next);
// The work before page `next` is entered; false keeps the current page.
bool ProcessEachFrame(WizardState& s, WizardPageView& view, std::int32_t next);
// The notice after page `page` was entered. True.
bool PostProcessEachFrame(WizardState& s, std::int32_t page);
// onOff 0 enters the page (frame shown, the node's "_or" picture), 1 leaves it; then the buttons
// of FrameIndex. Raises vb::VbError when a picture cannot be loaded.
void MoveFrame(WizardState& s, WizardPageView& view, int onOff, std::int32_t page);

// The page changes. Each gives true when the page changed. A change broken off by a run-time
// error after the current page was left shows the page it started from again, FrameIndex
// unchanged.
bool CommandNextFrame(WizardState& s, WizardPageView& view);
bool CommandBackFrame(WizardState& s, WizardPageView& view);
bool FlowClick(WizardState& s, WizardPageView& view, std::int32_t page);

// Before settings of `page` change: asks "0420" when later results exist (Cancel: false, nothing
// changed), then clears the page-done flags from the page on (page 0 keeps its own) and puts pages
// 3 to 5 into their first state as far as they are affected.
bool CheckEraseProduct(WizardState& s, WizardPageView& view, std::int32_t page);

// Lowers a page index to the furthest page the page-done flags allow. True.
bool SetFrameIndex(const WizardState& s, std::int32_t& index);

// The gain margin (x 60) and phase margin (x 360) of a tuning level in percent; an empty level
// leaves both unchanged.
void MarginToGPMargin(const std::string& margin, std::string& gainMargin, std::string& phaseMargin);

}  // namespace twr::advgs
