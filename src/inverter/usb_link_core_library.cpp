// The shared library UsbLinkCore: the nine exports of usb_link_core.cpp, taken from the folder's
// USB library (the version script keeps every other symbol local).
#include "inverter/usb_link_core.h"

// Pulls the exports' file into the library.
[[maybe_unused]] static const auto kExports = &UsbInit;
