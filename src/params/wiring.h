// Wires the parameter folder: the parameter window with the window factory (and its File-menu
// operations, help and the simulation window's gain boxes), the host route's word conversions
// and the start-up's reset of the definition cache. Compiled into the folder's window library
// (twr_params_gui); tests without windows call WireHostWords (params/host_words.h) alone.
#pragma once

namespace twr::params {

void Wire();

}  // namespace twr::params
