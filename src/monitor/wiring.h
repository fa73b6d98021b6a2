// The monitoring folder's wiring: its windows with the window factory, the alarm-time monitor's
// File menu entries, the start-up's reset of the multi-axis monitor's tables and its emptying of
// the high-speed monitor's remembered choices.
#pragma once

namespace twr::monitor {

void Wire();

}  // namespace twr::monitor
