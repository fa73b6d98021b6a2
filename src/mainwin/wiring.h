// Wires the main window into the start-up procedure: the menu index, showing and reloading the
// main window, and the window factory's "mdimain_frm" and "sysset_frm". The main window calls
// the lower folders directly; what they ask of it goes through app::MainShell.
#pragma once

namespace twr::mainwin {

void Wire();

}  // namespace twr::mainwin
