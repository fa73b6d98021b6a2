// The inverter's device on the simulated USB bus, with its description's vendor and product id.
// So far it loops back: what arrives on bulk out comes back on bulk in (a bulk in waits for it).
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "outside/usbkit/device_provider.h"

namespace twr::invsim {

class UsbLoopback {
public:
    UsbLoopback(std::uint16_t vendorId, std::uint16_t productId) : vendorId_(vendorId), productId_(productId) {}
    // Connects to the bus and plugs the device in; false (with the reason) when it cannot.
    bool Start(std::string* error);
    bool Plug();
    bool Unplug();
    // The device's unique id while it is plugged in, else 0.
    std::uint32_t UniqueId();

private:
    void OnTransfer(const usbkit::BusTransfer& t);
    void Serve();  // answers waiting bulk-in transfers from the buffer; with the lock held

    std::uint16_t vendorId_, productId_;
    usbkit::DeviceProvider provider_;
    std::mutex mutex_;
    std::uint32_t uid_ = 0;
    std::string buffer_;
    std::deque<usbkit::BusTransfer> waitingIn_;
};

}  // namespace twr::invsim
