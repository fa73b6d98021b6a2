// A device on the simulated USB bus that carries a byte stream: what the kit sends on bulk out is
// handed to `onReceived`, and what the device puts out is served to the kit's bulk-in transfers
// (a bulk in waits for bytes; one takes at most its length, the rest stays for the next).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "outside/usbkit/device_provider.h"

namespace twr::usbkit {

class StreamDevice {
public:
    StreamDevice(std::uint16_t vendorId, std::uint16_t productId) : vendorId_(vendorId), productId_(productId) {}
    ~StreamDevice() { Stop(); }
    StreamDevice(const StreamDevice&) = delete;
    StreamDevice& operator=(const StreamDevice&) = delete;

    // Bytes the kit sent on bulk out, on the provider's thread. Set before Start.
    std::function<void(const std::string& bytes)> onReceived;

    // Connects to the bus (which may still be starting) and plugs the device in; false (with the
    // reason) when it cannot.
    bool Start(std::string* error);
    // Unplugs the device and leaves the bus.
    void Stop();
    bool Plug();
    bool Unplug();
    // The device's unique id while it is plugged in, else 0.
    std::uint32_t UniqueId();
    // Bytes for the kit's bulk-in transfers; dropped while the device is unplugged.
    void Put(const std::string& bytes);
    // A packet: one bulk-in transfer takes at most the bytes of one packet (a device whose protocol
    // counts on the transfer boundaries).
    void PutPacket(const std::string& bytes);

private:
    void OnTransfer(const BusTransfer& t);
    void Serve();  // answers waiting bulk-in transfers from the buffer; with the lock held

    std::uint16_t vendorId_, productId_;
    DeviceProvider provider_;
    bool started_ = false;
    std::mutex mutex_;
    std::uint32_t uid_ = 0;
    bool plugged_ = false;  // from the moment of plugging in: the first transfer may come before the id
    std::string buffer_;
    std::deque<std::size_t> boundaries_;  // where the packets in the buffer end
    std::deque<BusTransfer> waitingIn_;
};

}  // namespace twr::usbkit
