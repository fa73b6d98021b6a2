// Wires the tuning folder: the gain search windows, the write window, the read-back monitor and the verification result
// window; every start-up run forgets the open tuning window, the simulation
// window's level picture, the placing of a window under the tuning window for the monitor
// folder, and the sub-windows the tuning routines show. Compiled into the folder's window
// library (twr_tuning_gui).
#pragma once

namespace twr::tuning {

void Wire();

}  // namespace twr::tuning
