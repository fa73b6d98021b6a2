// The monitoring folder's wiring: its windows with the window factory.
#pragma once

namespace twr::monitor {

void Wire();

}  // namespace twr::monitor
