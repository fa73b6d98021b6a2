// The minimum-size rule of the resizable child windows: a window smaller than its minimum is
// raised to it; a maximised one enlarges the main window instead (by the main window's visible
// side panel, toolbar and status bar). GUI thread only.
#pragma once

namespace twr::forms {
class Form;
}

namespace twr::app {

// Applies the rule to `form` (sizes in twips). Returns false, changing nothing, while the window
// or the main window is minimised: the caller's layout stops then.
bool KeepMinimumSize(forms::Form& form, int minimumWidth, int minimumHeight);

}  // namespace twr::app
