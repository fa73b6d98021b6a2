// Wires the main window into the start-up procedure: the menu index, showing and reloading the
// main window, and the window factory's "mdimain_frm".
#pragma once

namespace twr::mainwin {

void WireMainWindow();

}  // namespace twr::mainwin
