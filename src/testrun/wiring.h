// Wires the test-run folder: the model-table loader's point-table template load and program clear.
#pragma once

namespace twr::testrun {

void Wire();

}  // namespace twr::testrun
