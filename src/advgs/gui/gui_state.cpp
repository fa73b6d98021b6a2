#include "advgs/gui/gui_state.h"

#include "advgs/gui/HeaOutPutGpf_frm.h"
#include "advgs/gui/hea_project_file.h"
#include "advgs/gui/wizard_page.h"
#include "platform/state/state_resets.h"

namespace twr::advgs {

// The wizard's page as other windows read it, and the project being opened.
void ResetGuiFolderState() {
    ClearWizardFrameIndex();
    ResetHeaProjectFileState();
    ResetGraphChoiceState();
}

}  // namespace twr::advgs

TWR_STATE_RESET(twr_state_reset_advgs_gui, twr::state::kRankAdvgs + twr::state::kRankWindows, "advgs windows",
                twr::advgs::ResetGuiFolderState)
