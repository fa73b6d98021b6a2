// Wires the start-up's own windows into app::Hooks(): the splash window and the wait with the
// events running. Compiled into the folder's window library (twr_app_gui).
#pragma once

namespace twr::app {

void Wire();

}  // namespace twr::app
