// Wires the test-run folder: the model-table loader's routines, the test windows registered with
// the window factory, and the hooks the test-mode protocol asks of the windows.
#pragma once

namespace twr::testrun {

void Wire();

}  // namespace twr::testrun
