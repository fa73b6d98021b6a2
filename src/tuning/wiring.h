// Wires the tuning folder: every start-up run forgets the open tuning window, and the simulation
// window's level picture. Compiled into the folder's window library (twr_tuning_gui).
#pragma once

namespace twr::tuning {

void Wire();

}  // namespace twr::tuning
