// Wires the simulation folder: the simulator window with the window factory and its File-menu
// entry. Compiled into the folder's window library (twr_simulation_gui).
#pragma once

namespace twr::simulation {

void Wire();

}  // namespace twr::simulation
