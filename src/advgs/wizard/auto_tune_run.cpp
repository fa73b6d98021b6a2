/*
 * Runs the tuning and the search as one engine step, in which a failed phase returns early and
 * leaves done false.
 */
#include "advgs/wizard/auto_tune_run.h"

#include "advgs/engine/engine_errors.h"
#include "advgs/wizard/offgs_search.h"

namespace twr::advgs {

bool AutoFBtuneAndOffGs(WizardState& s, AutoTuneView& view) {
    bool done = false;
    RunEngineStep([&] {
        if (!s.ConditionsHea.AutoRun) return;
        view.ShowPhase(s.WizardText.at(136));
        if (!view.ProcessBeforeFBtuneFrame()) return;
        // Copied after the preparation, so that the confirmed record replaces whatever that step
        // left in FbTuneHea.
        s.FbTuneHea = HeaEditData;
        view.ShowPhase(s.WizardText.at(137));
        if (!view.FBGainTunening()) return;
        view.ShowPhase(s.WizardText.at(138));
        view.SetHourglass(true);
        if (!view.ProcessBeforeOffGsFrame()) return;
        view.ShowPhase(s.WizardText.at(139));
        const std::int32_t code = view.OffLineGainSeach();
        if (code == kOffGsFailed || code == kOffGsCheckFailed || code == kOffGsNoneFound) return;
        HeaPageDone[3] = true;
        done = true;
    });
    // Outside the step, so the early returns above pass through here too.
    view.SetHourglass(false);
    return done;
}

}  // namespace twr::advgs
