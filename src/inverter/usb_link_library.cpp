// The shared library UsbLink: the nine exports of usb_link.cpp, taken from the folder's USB link
// library, over the shared transport UsbLinkCore.
#include "inverter/usb_link.h"

// Pulls the exports' file into the library.
[[maybe_unused]] static const auto kExports = &UsbLinkOpen;
