// Wires the communication layer into the start-up procedure: COM on the program's thread, the
// link opening and the choice of the current object. Its own hooks (comm/hooks.h) are filled
// by the higher folders' Wire().
#pragma once

namespace twr::comm {

// Starts COM on the calling (GUI) thread and sets the start-up's link hooks and adds the resets
// of this folder's state that every run makes.
void Wire();

// Puts every state of this folder back to its start (tests start clean).
void ResetCommState();

}  // namespace twr::comm
