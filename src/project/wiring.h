// Wires the project folder: the device windows' File-menu operations, the closing of the feature
// windows that the project routines ask for, the project dialog, the project tree's build for the
// parameter services and the station selection at the end of a host start's tree build. Compiled into the folder's
// window library (twr_project_gui).
#pragma once

namespace twr::project {

void Wire();

}  // namespace twr::project
