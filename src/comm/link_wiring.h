// The communication layer's part of the wiring that needs no window: COM on the program's thread,
// the start-up's link hooks and the resets of this folder's state that every run makes. Tests
// without windows call it alone; the program calls it through comm::Wire() (comm/wiring.h).
#pragma once

namespace twr::comm {

// Starts COM on the calling (GUI) thread, sets the start-up's link hooks and adds the resets of
// this folder's state that every run makes.
void WireLinks();

// Puts every state of this folder back to its start (tests start clean).
void ResetCommState();

}  // namespace twr::comm
