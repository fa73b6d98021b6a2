// Wires the project folder: the device windows' File-menu operations and the closing of the
// feature windows that the project routines ask for. Compiled into the folder's window library
// (twr_project_gui).
#pragma once

namespace twr::project {

void Wire();

}  // namespace twr::project
