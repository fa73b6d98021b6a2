// Wires the analyzer folder: registers the analyzer window, its start dialogs and the measurement
// window with the window factory and the window's File-menu picture save, and fills the
// test-operation hook that writes the analyzer's parameters back when the test start is cancelled.
#pragma once

namespace twr::analyzer {

void Wire();

}  // namespace twr::analyzer
