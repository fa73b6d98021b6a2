// The graph folder's wiring: its windows with the window factory and its part of the start-up.
#pragma once

namespace twr::graph {

void Wire();

}  // namespace twr::graph
