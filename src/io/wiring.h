// Wires the input/output device folder: its windows with the window factory and the hooks of
// lower folders it answers. Compiled into the folder's window library (twr_io_gui).
#pragma once

namespace twr::io {

void Wire();

}  // namespace twr::io
