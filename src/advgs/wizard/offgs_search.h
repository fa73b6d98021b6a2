// The off-line search as the wizard runs it: the driver around the grid run (the work folder made
// afresh, the result marks cleared, the PG1 pre-search, the grid run, the spreading and the
// recommended result, the on-line record prepared and the PG1 step-down check), and the
// progress arithmetic of the dialogs that show it. GUI thread.
#pragma once
#include <cstdint>

#include "advgs/wizard/offgs_run.h"
#include "advgs/wizard/wizard_state.h"

namespace twr::advgs {

// What the driver asks of the wizard window besides the progress steps of the grid run.
class OffGsPageView : public OffGsRunView {
public:
    // The off-line page's result area (tf) and its settings grid, detail button and run button
    // (vsTf) enabled or disabled.
    virtual bool OffGsFrameEnable(bool tf, bool vsTf) {
        (void)tf;
        (void)vsTf;
        return true;
    }
    // The off-line settings grid filled again from OffGsHea.
    virtual bool RefreshOffGsGrid() { return true; }
    // The results shown again; -1 lays the result list out anew (and becomes 2).
    virtual bool ShowOffGsResult(std::int16_t& listChangeFlg) {
        (void)listChangeFlg;
        return true;
    }
};

// Result codes of OffLineGainSeach.
constexpr std::int32_t kOffGsDone = -1;        // finished, results shown
constexpr std::int32_t kOffGsFailed = 0;       // failed or cancelled
constexpr std::int32_t kOffGsCheckFailed = 2;  // the PG1 step-down check failed
constexpr std::int32_t kOffGsNoneFound = 3;    // no result qualified for the recommendation

// The top of the PG1 pre-search: 1.5 x the PG1 value of the F/B tuning record, halves to even.
std::int32_t Pg1SearchLimit(const HeaData& fbTune);

// The bar of a progress step: done = cellIndex x gsCount + gsIndex of total = gsCount x cellCount
// in percent, halves to even; 100 once done reaches the total (and for an empty total).
std::int16_t OffGsProgressPercent(std::int32_t gsIndex, std::int32_t gsCount, std::int32_t cellIndex,
                                  std::int32_t cellCount);

// The off-line search of s.OffGsHea: a code above. On success (and, by hand, for the codes 2 and
// 3) page 4 is finished and its results shown; on 0 (and, in an automatic run, on 2 and 3) the
// off-line work folder is made afresh and page 4 stays unfinished.
std::int32_t OffLineGainSeach(WizardState& s, OffGsPageView& view);

}  // namespace twr::advgs
