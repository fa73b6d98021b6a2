/*
 * Defines the shared page-done flags, all false initially and after ResetWizardState.
 */
#include "advgs/wizard/wizard_state.h"

namespace twr::advgs {

std::array<bool, kWizardPages> HeaPageDone{};

void ResetWizardState() { HeaPageDone = {}; }

}  // namespace twr::advgs
