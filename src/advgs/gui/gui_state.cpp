#include "advgs/gui/gui_state.h"

#include "advgs/gui/wizard_page.h"
#include "platform/state/state_resets.h"

namespace twr::advgs {

// The wizard's page as other windows read it.
void ResetGuiFolderState() { ClearWizardFrameIndex(); }

}  // namespace twr::advgs

TWR_STATE_RESET(twr_state_reset_advgs_gui, twr::state::kRankAdvgs + twr::state::kRankWindows, "advgs windows",
                twr::advgs::ResetGuiFolderState)
