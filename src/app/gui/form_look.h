// Placing windows: the splash window in the middle of the screen, a little above it; other
// windows in the middle of the main window's client area.
#pragma once

namespace twr::forms {
class Form;
}

namespace twr::app {

void CenterForm(forms::Form& window);

}  // namespace twr::app
