// Wires the communication layer into the program: its windows with the window factory and its
// link hooks of the start-up (comm/link_wiring.h). Compiled into the folder's window library
// (twr_comm_gui); its own hooks (comm/hooks.h) are filled by the higher folders' Wire().
#pragma once

#include "comm/link_wiring.h"

namespace twr::comm {

// WireLinks(), then the registration of the folder's windows.
void Wire();

}  // namespace twr::comm
