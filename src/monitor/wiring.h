// The monitoring folder's wiring: its windows with the window factory, and the start-up's reset
// of the multi-axis monitor's tables.
#pragma once

namespace twr::monitor {

void Wire();

}  // namespace twr::monitor
