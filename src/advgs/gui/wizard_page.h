// The page the advanced gain search wizard (DivoDevUDE_frm) shows, as windows outside the wizard
// read it (the Help menu chooses the wizard's topic by it). The wizard sets it while it is loaded
// and clears it at its unload. GUI thread only.
#pragma once
#include <cstdint>

namespace twr::advgs {

// The answer while no wizard is loaded.
constexpr std::int16_t kNoWizardPage = -1;

// The wizard's FrameIndex (0 to 6), or kNoWizardPage.
std::int16_t WizardFrameIndex();
void SetWizardFrameIndex(std::int16_t page);
void ClearWizardFrameIndex();

}  // namespace twr::advgs
