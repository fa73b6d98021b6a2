// The inverter's device on the simulated USB bus, with its description's vendor and product id.
// So far it loops back: what arrives on bulk out comes back on bulk in (a bulk in waits for it).
#pragma once
#include <cstdint>
#include <string>

#include "outside/usbkit/stream_device.h"

namespace twr::invsim {

class UsbLoopback {
public:
    UsbLoopback(std::uint16_t vendorId, std::uint16_t productId) : device_(vendorId, productId) {
        device_.onReceived = [this](const std::string& bytes) { device_.Put(bytes); };
    }
    // Connects to the bus and plugs the device in; false (with the reason) when it cannot.
    bool Start(std::string* error) { return device_.Start(error); }
    bool Plug() { return device_.Plug(); }
    bool Unplug() { return device_.Unplug(); }
    // The device's unique id while it is plugged in, else 0.
    std::uint32_t UniqueId() { return device_.UniqueId(); }

private:
    usbkit::StreamDevice device_;
};

}  // namespace twr::invsim
