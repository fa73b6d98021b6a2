// Wires the start-up subsystem's own windows: registers the notice windows and the hidden host of
// the common dialogs, and fills app::Hooks() with the splash window and the wait with the events
// running. Compiled into the folder's window library (twr_app_gui).
#pragma once

namespace twr::app {

void Wire();

}  // namespace twr::app
