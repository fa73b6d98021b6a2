// Wires the analyzer folder: the test-operation entry writes the analyzer's parameters back when
// the person cancels the analyzer's test start.
#pragma once

namespace twr::analyzer {

void Wire();

}  // namespace twr::analyzer
