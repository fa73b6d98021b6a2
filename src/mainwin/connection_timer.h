// The connection timer of the main window: the device changes the automation server reports are
// recorded, and each 1000 ms tick compares the link flags once and opens or closes the online
// communication objects, re-pointing CurrentComm. The toolbar's online/offline button runs the
// same tick at once. GUI thread only.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace twr::mainwin {

// A device change of either event object: 1 attached, 2 removed. Only a USB connection device
// is followed; the next tick acts.
void ChangeDeviceEvent(LONG lEvent);

// One evaluation of the link flags: at most one transition, no waiting.
void ConnectionTick();

}  // namespace twr::mainwin
