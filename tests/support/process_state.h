// One reset of every state the process keeps between tests: the list of state resets that every
// linked library adds itself to (platform/state/state_resets.h), in the order the folders are
// built (lowest first), and the simulated amplifier.
#pragma once
#include "platform/com/com.h"
#include "platform/com/com_ptr.h"

namespace twr::test {

// Puts every folder's state back to its start, closes the registry store (the next call opens
// the one $TWR_REGISTRY names) and gives the simulated amplifier a fresh start when its server
// is registered and COM is started on this thread. Answers the amplifier's reset: S_OK, S_FALSE
// when no simulated amplifier is reachable, or the failure of its reset.
HRESULT ResetProcessState();

}  // namespace twr::test
