/*
 * Keeps one page number in a file-local variable that starts as, and clears back to,
 * kNoWizardPage.
 */
#include "advgs/gui/wizard_page.h"

namespace twr::advgs {

namespace {
std::int16_t frameIndex = kNoWizardPage;
}

std::int16_t WizardFrameIndex() { return frameIndex; }
void SetWizardFrameIndex(std::int16_t page) { frameIndex = page; }
void ClearWizardFrameIndex() { frameIndex = kNoWizardPage; }

}  // namespace twr::advgs
