// The cursor panel of the frequency-analysis window: its cursor bar, the two cursor marks, the
// read-out labels and the read-out picture, hidden or shown together. The window computes the
// read-out itself. GUI thread only.
#pragma once
#include <cstdint>

namespace twr::forms {
class Form;
}

namespace twr::graph {

// Flag 1: hides the panel and sets the flag to 0. Otherwise: makes FFTCursor as high as PicGraph,
// shows the panel, sets the flag to 1 and gives FFTCursor the focus. The window's controls are
// found by name; one it lacks raises run-time error 730 (control not found).
void ToggleFFTCursorPanel(forms::Form& window, std::int16_t& cursorShown);

}  // namespace twr::graph
