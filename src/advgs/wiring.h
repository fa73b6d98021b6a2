// The advanced gain search folder's wiring: the checks of its windows that lower folders ask.
#pragma once

namespace twr::advgs {

void Wire();
// The on-line run window's registration and the graph window's question about its state.
void WireOnlineRunWindow();

}  // namespace twr::advgs
