// The automatic run of the wizard: the F/B tuning and the off-line search one after the other,
// with their phase captions, as the inertia-ratio dialog's OK starts it. GUI thread.
#pragma once
#include <cstdint>
#include <string>

#include "advgs/wizard/wizard_state.h"

namespace twr::advgs {

// What the automatic run asks of the wizard window and its dialog.
class AutoTuneView {
public:
    virtual ~AutoTuneView() = default;
    // The phase caption of the dialog.
    virtual void ShowPhase(const std::string& caption) { (void)caption; }
    virtual bool ProcessBeforeFBtuneFrame() { return true; }
    virtual bool FBGainTunening() { return true; }
    virtual bool ProcessBeforeOffGsFrame() { return true; }
    // A code of OffLineGainSeach.
    virtual std::int32_t OffLineGainSeach() { return -1; }
    // The program's mouse pointer: the hourglass, or normal again.
    virtual void SetHourglass(bool on) { (void)on; }
};

// Prepares and runs the F/B tuning on the record confirmed in the dialog (HeaEditData), then
// prepares and runs the off-line search. True when both succeeded (page 3 then finished); false at
// once when the conditions record is not set for the automatic run, and after any failed step.
// The mouse pointer is normal afterwards in every case.
bool AutoFBtuneAndOffGs(WizardState& s, AutoTuneView& view);

}  // namespace twr::advgs
