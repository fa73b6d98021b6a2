// The minimum size of a document window: a smaller window grows back to it; a maximised one grows
// the main window instead (by the project-tree panel, the toolbar and the status bar that show).
#pragma once

namespace twr::forms {
class Form;
}

namespace twr::app {

// False while the window or the main window is minimised (nothing to lay out); true after the
// size was kept.
bool KeepMinimumSize(forms::Form& window, int minWidthPixels, int minHeightPixels);

}  // namespace twr::app
