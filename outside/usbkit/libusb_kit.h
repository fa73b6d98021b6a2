// The kit over libusb-1.0 for real devices. A thread of the kit's own serves libusb's events and
// compares the device list (at once on a hotplug event, else every 500 ms), and runs the arrival
// and removal handlers and event callbacks. A device is opened when it arrives (one the user may
// not open is not reported; the reason goes to standard error once) and its interface 0 claimed
// at its first transfer. Unique id: bus number x 256 + device address.
#pragma once
#include <memory>

#include "outside/usbkit/kit.h"

namespace twr::usbkit {

// Starts libusb; false (with the reason) when it cannot initialise.
std::unique_ptr<Kit> OpenLibusbKit(std::uint32_t& version, std::string& text, std::string& reason);

}  // namespace twr::usbkit
