// A device provider on the simulated USB bus: it plugs devices in and out and answers the
// transfers the bus relays to them, on a thread of its own. An answer may come at once, later
// (a delay), with a failure status of the provider's choice, or never (the kit's time-out); a
// pipe may be halted (its transfers fail until the kit's HaltPipe).
#pragma once
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "outside/usbkit/bus_link.h"
#include "outside/usbkit/kit.h"

namespace twr::usbkit {

// One bulk-in pipe (81h) and one bulk-out pipe (02h) of 64 bytes.
std::vector<Pipe> DefaultPipes();

struct BusTransfer {
    std::uint32_t id = 0;
    std::uint32_t uniqueId = 0;
    std::uint32_t pipe = 0;
    std::uint32_t direction = kTransferOut;
    std::uint32_t length = 0;
    std::string data;  // what was sent (bulk out)
};

class DeviceProvider {
public:
    DeviceProvider() = default;
    ~DeviceProvider();
    DeviceProvider(const DeviceProvider&) = delete;
    DeviceProvider& operator=(const DeviceProvider&) = delete;

    // Set before Connect. Both run on the provider's thread.
    std::function<void(const BusTransfer&)> onTransfer;
    std::function<void(std::uint32_t id)> onCancel;  // the kit gave up on a transfer

    bool Connect(std::string* error = nullptr);
    void Disconnect();  // the bus unplugs every device of this provider
    // The unique id the bus gave, or empty.
    std::optional<std::uint32_t> Plug(std::uint16_t vendorId, std::uint16_t productId,
                                      const std::vector<Pipe>& pipes = DefaultPipes());
    bool Unplug(std::uint32_t uniqueId);
    // Answers a transfer: the status, and for bulk in the bytes, for bulk out the count taken.
    void Complete(std::uint32_t id, std::uint32_t status, const std::string& data = {}, std::uint32_t count = 0);
    void Halt(std::uint32_t uniqueId, std::uint32_t pipe);

private:
    void Run();
    std::optional<std::string> AwaitReply(const std::string& key);

    LineConnection bus_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool lost_ = false;
    std::uint32_t nextPlug_ = 1;
    std::map<std::string, std::string> replies_;
};

}  // namespace twr::usbkit
