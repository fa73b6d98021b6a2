// The kit over the simulated USB bus: a client of usbbus with a thread of its own that runs the
// arrival and removal handlers and the event callbacks, in the order the bus reports them.
#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "outside/usbkit/bus_link.h"
#include "outside/usbkit/kit.h"

namespace twr::usbkit {

class SimulatedKit : public Kit {
public:
    SimulatedKit() = default;
    ~SimulatedKit() override;
    // Connects to the bus; its driver version, or false (with the reason) when no bus answers.
    bool Open(std::uint32_t& version, std::string& text, std::string& reason);

    LayerHandle UsbLayerInit(std::uint16_t vendorId, std::uint16_t productId, AttachHandler onAttach,
                             DetachHandler onDetach, void* context) override;
    void UsbLayerUninit(LayerHandle layer) override;
    std::uint32_t BulkTransfer(DeviceHandle device, std::uint32_t pipe, std::uint32_t direction, std::uint32_t option,
                               void* buffer, std::uint32_t length, std::uint32_t* count,
                               std::uint32_t timeoutMs) override;
    std::uint32_t HaltPipe(DeviceHandle device, std::uint32_t pipe) override;
    EventHandle RegisterEvent(std::uint32_t actionMask, std::uint16_t vendorId, std::uint16_t productId,
                              EventCallback callback, void* data) override;
    bool UnregisterEvent(EventHandle registration) override;

private:
    struct Layer {
        AttachHandler onAttach;
        DetachHandler onDetach;
        void* context;
        std::map<std::uint32_t, DeviceInfo> devices;  // attached, by unique id
    };
    struct Registration {
        EventCallback callback;
        void* data;
    };
    struct Pending {
        bool done = false;
        std::uint32_t status = kStatusFailed;
        std::uint32_t count = 0;
        std::string data;
    };
    void Run();
    void OnLine(const std::string& line);
    // Waits for the reply line that starts with `key` (the reader thread files it); empty on a
    // lost bus or after `timeoutMs`.
    std::optional<std::string> AwaitReply(const std::string& key, int timeoutMs = 5000);
    bool OnKitThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    LineConnection bus_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool lost_ = false;
    std::uint32_t nextId_ = 1;
    std::map<LayerHandle, Layer> layers_;
    std::map<EventHandle, Registration> registrations_;
    std::map<std::uint32_t, Pending> transfers_;
    std::map<std::string, std::string> replies_;
};

}  // namespace twr::usbkit
