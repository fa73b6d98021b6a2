// The advanced gain search folder's wiring: the checks of its windows that lower folders ask.
#pragma once

namespace twr::advgs {

void Wire();

}  // namespace twr::advgs
