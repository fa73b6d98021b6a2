// The model-table loader's part of the folder's wiring, without windows: the point-table template
// load, the program clear, and keeping and putting back the point and program tables.
// testrun::Wire() calls it; tests without windows call it alone.
#pragma once

namespace twr::testrun {

void WireModelTableRoutines();

}  // namespace twr::testrun
