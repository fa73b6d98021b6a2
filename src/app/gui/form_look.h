// Placing windows: the splash window in the middle of the screen, a little above it; other
// windows in the middle of the main window's client area.
#pragma once
#include <cstdint>

namespace twr::forms {
class Form;
}

namespace twr::app {

void CenterForm(forms::Form& window);

// The common look of a window: the button-face background and the system font name on every
// control; mode -1 also sets font size 9 on every control and moves a child window that is not
// maximised to the top left corner; mode 0 changes no size and no position.
void ApplyFormLook(forms::Form& window, std::int16_t mode);

}  // namespace twr::app
