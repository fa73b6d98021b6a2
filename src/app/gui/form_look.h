// The common look and placement of the windows: the installation's font and the desktop's
// colours on every window, white pages for the windows laid out for printing; dialogs centred on
// the main window; the empty unload hook.
#pragma once
#include <cstdint>

namespace twr::forms {
class Form;
}

namespace twr::app {

// Places the splash window setup_frm in the middle of the screen, a little above it (0.85 of the
// screen height); any other window in the middle of the main window's client area, even when
// that gives a negative top or left; the screen when there is no main window.
void CenterForm(forms::Form& window);

// The program's look, called from a window's load handler. The print windows get a white page
// and white labels, frames, option buttons and text boxes; other windows (but the main window)
// the desktop's button face. Every control, by its kind, gets the font face UiFontName, with
// setSize -1 also size 9; controls named "TChart..." keep their colours and font, and graph2_frm,
// graph3_frm and mdimain_frm keep their controls' colours. With setSize -1 an MDI child that is
// not maximized moves to the top left corner. A control that cannot take the look (it has no
// font) raises VbError 438 there: the controls before it keep their new look, and the caller's
// load handler reports it.
void ApplyFormLook(forms::Form& window, std::int16_t setSize);

// The common unload hook of the windows: does nothing.
void EmptyHandler(forms::Form& window);

}  // namespace twr::app
