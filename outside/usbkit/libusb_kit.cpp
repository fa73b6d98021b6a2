#include "outside/usbkit/libusb_kit.h"

#include <libusb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace twr::usbkit {

namespace {

class LibusbKit : public Kit {
public:
    ~LibusbKit() override {
        stop_ = true;
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (hotplugHandle_ != 0) libusb_hotplug_deregister_callback(context_, hotplugHandle_);
        for (auto& [uid, open] : opened_) Close(open);
        if (context_) libusb_exit(context_);
    }

    bool Start(std::string& reason) {
        const int result = libusb_init(&context_);
        if (result != 0) {
            context_ = nullptr;
            reason = std::string("libusb cannot initialise: ") + libusb_error_name(result);
            return false;
        }
        hotplug_ = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
        if (hotplug_ && libusb_hotplug_register_callback(
                            context_,
                            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                              LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                            static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                            LIBUSB_HOTPLUG_MATCH_ANY, &LibusbKit::OnHotplug, this, &hotplugHandle_) != 0)
            hotplug_ = false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    LayerHandle UsbLayerInit(std::uint16_t vendorId, std::uint16_t productId, AttachHandler onAttach,
                             DetachHandler onDetach, void* context) override {
        if (vendorId == 0 || productId == 0) return 0;
        std::lock_guard lock(mutex_);
        const LayerHandle layer = nextId_++;
        layers_[layer] = {vendorId, productId, onAttach, onDetach, context, {}};
        rescan_ = true;  // the devices already attached arrive on the kit's thread
        wake_.notify_all();
        return layer;
    }

    void UsbLayerUninit(LayerHandle layer) override {
        // The handlers run under the dispatch lock: taking it waits for one that is running.
        std::unique_lock dispatch(dispatchMutex_, std::defer_lock);
        if (std::this_thread::get_id() != thread_.get_id()) dispatch.lock();
        std::lock_guard lock(mutex_);
        layers_.erase(layer);
    }

    std::uint32_t BulkTransfer(DeviceHandle device, std::uint32_t pipe, std::uint32_t direction, std::uint32_t option,
                               void* buffer, std::uint32_t length, std::uint32_t* count,
                               std::uint32_t timeoutMs) override {
        if (count) *count = 0;
        if (option != 0 || (direction != kTransferOut && direction != kTransferIn)) return kStatusFailed;
        libusb_device_handle* handle = Claimed(device);
        if (handle == nullptr) return kStatusDeviceGone;
        const unsigned char endpoint =
            static_cast<unsigned char>((pipe & 0x7F) | (direction == kTransferIn ? 0x80 : 0x00));
        int transferred = 0;
        const int result = libusb_bulk_transfer(handle, endpoint, static_cast<unsigned char*>(buffer),
                                                static_cast<int>(length), &transferred, timeoutMs);
        if (count) *count = static_cast<std::uint32_t>(transferred);
        switch (result) {
        case 0: return kStatusOk;
        case LIBUSB_ERROR_TIMEOUT: return kStatusTimeout;
        case LIBUSB_ERROR_PIPE: return kStatusStall;
        case LIBUSB_ERROR_NO_DEVICE: return kStatusDeviceGone;
        default: return kStatusFailed;
        }
    }

    std::uint32_t HaltPipe(DeviceHandle device, std::uint32_t pipe) override {
        libusb_device_handle* handle = Claimed(device);
        if (handle == nullptr) return kStatusDeviceGone;
        return libusb_clear_halt(handle, static_cast<unsigned char>(pipe)) == 0 ? kStatusOk : kStatusFailed;
    }

    EventHandle RegisterEvent(std::uint32_t actionMask, std::uint16_t vendorId, std::uint16_t productId,
                              EventCallback callback, void* data) override {
        if (callback == nullptr || actionMask == 0) return 0;
        std::lock_guard lock(mutex_);
        const EventHandle id = nextId_++;
        registrations_[id] = {actionMask, vendorId, productId, callback, data};
        return id;
    }

    bool UnregisterEvent(EventHandle registration) override {
        std::unique_lock dispatch(dispatchMutex_, std::defer_lock);
        if (std::this_thread::get_id() != thread_.get_id()) dispatch.lock();
        std::lock_guard lock(mutex_);
        return registrations_.erase(registration) != 0;
    }

private:
    struct Layer {
        std::uint16_t vendorId, productId;
        AttachHandler onAttach;
        DetachHandler onDetach;
        void* context;
        std::map<std::uint32_t, DeviceInfo> devices;
    };
    struct Registration {
        std::uint32_t mask;
        std::uint16_t vendorId, productId;
        EventCallback callback;
        void* data;
    };
    struct Open {
        libusb_device_handle* handle = nullptr;
        bool claimed = false;
        std::mutex transfer;
    };
    struct Present {
        std::uint16_t vendorId, productId;
        libusb_device* device;
    };

    static int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device*, libusb_hotplug_event, void* self) {
        static_cast<LibusbKit*>(self)->rescan_ = true;  // on the kit's thread, inside the event handling
        return 0;
    }

    void Close(std::unique_ptr<Open>& open) {
        if (open && open->handle) {
            if (open->claimed) libusb_release_interface(open->handle, 0);
            libusb_close(open->handle);
        }
        open.reset();
    }

    libusb_device_handle* Claimed(DeviceHandle device) {
        std::lock_guard lock(mutex_);
        const auto it = opened_.find(device);
        if (it == opened_.end() || !it->second) return nullptr;
        Open& open = *it->second;
        if (!open.claimed) {
            libusb_set_auto_detach_kernel_driver(open.handle, 1);
            if (libusb_claim_interface(open.handle, 0) != 0) return nullptr;
            open.claimed = true;
        }
        return open.handle;
    }

    std::vector<Pipe> PipesOf(libusb_device* device) {
        std::vector<Pipe> pipes;
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(device, &config) != 0 || config == nullptr) return pipes;
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& setting = config->interface[0].altsetting[0];
            for (int k = 0; k < setting.bNumEndpoints && pipes.size() < 32; ++k) {
                const libusb_endpoint_descriptor& e = setting.endpoint[k];
                pipes.push_back({e.bEndpointAddress, static_cast<std::uint32_t>(e.bmAttributes & 3),
                                 (e.bEndpointAddress & 0x80) != 0 ? kPipeIn : kPipeOut, e.wMaxPacketSize});
            }
        }
        libusb_free_config_descriptor(config);
        return pipes;
    }

    void Run() {
        auto lastScan = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        while (!stop_) {
            if (hotplug_) {
                timeval tv{0, 100000};
                libusb_handle_events_timeout_completed(context_, &tv, nullptr);
            } else {
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stop_ || rescan_; });
            }
            const auto now = std::chrono::steady_clock::now();
            if (rescan_.exchange(false) || (!hotplug_ && now - lastScan >= std::chrono::milliseconds(500))) {
                lastScan = now;
                Rescan();
            }
        }
    }

    void Rescan() {
        std::lock_guard dispatch(dispatchMutex_);
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(context_, &list);
        if (n < 0) return;
        std::map<std::uint32_t, Present> present;
        for (ssize_t k = 0; k < n; ++k) {
            libusb_device_descriptor desc{};
            if (libusb_get_device_descriptor(list[k], &desc) != 0) continue;
            const std::uint32_t uid = libusb_get_bus_number(list[k]) * 256u + libusb_get_device_address(list[k]);
            present[uid] = {desc.idVendor, desc.idProduct, list[k]};
        }
        // Removals first, then arrivals, each to the layers and registrations of its ids.
        std::vector<std::pair<DetachHandler, std::pair<DeviceInfo, void*>>> detaches;
        std::vector<std::pair<EventCallback, std::pair<EventRecord, void*>>> events;
        {
            std::lock_guard lock(mutex_);
            for (auto it = known_.begin(); it != known_.end();) {
                if (present.count(it->first) != 0) {
                    ++it;
                    continue;
                }
                for (auto& [id, layer] : layers_) {
                    const auto d = layer.devices.find(it->first);
                    if (d == layer.devices.end()) continue;
                    detaches.push_back({layer.onDetach, {d->second, layer.context}});
                    layer.devices.erase(d);
                }
                for (const auto& [id, r] : registrations_)
                    if ((r.mask & kActionRemoval) && r.vendorId == it->second.vendorId &&
                        r.productId == it->second.productId)
                        events.push_back(
                            {r.callback, {{kActionRemoval, kBusUsb, r.vendorId, r.productId, it->first}, r.data}});
                Close(opened_[it->first]);
                opened_.erase(it->first);
                it = known_.erase(it);
            }
        }
        for (auto& [handler, call] : detaches)
            if (handler) handler(call.first, call.second);
        for (auto& [callback, call] : events) callback(call.first, call.second);
        events.clear();
        std::vector<std::pair<AttachHandler, std::pair<DeviceInfo, void*>>> attaches;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [uid, p] : present) {
                const bool fresh = known_.count(uid) == 0;
                bool wanted = false;
                for (const auto& [id, layer] : layers_)
                    if (layer.vendorId == p.vendorId && layer.productId == p.productId && layer.devices.count(uid) == 0)
                        wanted = true;
                if (!fresh && !wanted) continue;
                if (fresh) {
                    known_[uid] = {p.vendorId, p.productId, nullptr};
                    for (const auto& [id, r] : registrations_)
                        if ((r.mask & kActionArrival) && r.vendorId == p.vendorId && r.productId == p.productId)
                            events.push_back(
                                {r.callback, {{kActionArrival, kBusUsb, p.vendorId, p.productId, uid}, r.data}});
                }
                if (!wanted) continue;
                if (!opened_[uid]) {
                    auto open = std::make_unique<Open>();
                    const int result = libusb_open(p.device, &open->handle);
                    if (result != 0) {
                        opened_.erase(uid);
                        if (refused_.insert(uid).second)
                            std::fprintf(stderr,
                                         "usbkit: the USB device %04x:%04x (bus %u, address %u) cannot be opened: %s\n",
                                         p.vendorId, p.productId, uid / 256, uid % 256, libusb_error_name(result));
                        continue;
                    }
                    opened_[uid] = std::move(open);
                }
                DeviceInfo info;
                info.device = info.uniqueId = uid;
                info.vendorId = p.vendorId;
                info.productId = p.productId;
                info.pipes = PipesOf(p.device);
                for (auto& [id, layer] : layers_) {
                    if (layer.vendorId != p.vendorId || layer.productId != p.productId || layer.devices.count(uid) != 0)
                        continue;
                    layer.devices[uid] = info;
                    attaches.push_back({layer.onAttach, {info, layer.context}});
                }
            }
        }
        libusb_free_device_list(list, 1);
        for (auto& [handler, call] : attaches)
            if (handler) handler(call.first, call.second);
        for (auto& [callback, call] : events) callback(call.first, call.second);
    }

    libusb_context* context_ = nullptr;
    bool hotplug_ = false;
    libusb_hotplug_callback_handle hotplugHandle_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> rescan_{true};
    std::mutex mutex_;
    std::mutex dispatchMutex_;
    std::condition_variable wake_;
    std::uint32_t nextId_ = 1;
    std::map<LayerHandle, Layer> layers_;
    std::map<EventHandle, Registration> registrations_;
    std::map<std::uint32_t, Present> known_;
    std::map<std::uint32_t, std::unique_ptr<Open>> opened_;
    std::set<std::uint32_t> refused_;
};

}  // namespace

std::unique_ptr<Kit> OpenLibusbKit(std::uint32_t& version, std::string& text, std::string& reason) {
    auto kit = std::make_unique<LibusbKit>();
    if (!kit->Start(reason)) return nullptr;
    const libusb_version* v = libusb_get_version();
    version = v->major * 10000u + v->minor * 100u + v->micro;
    text = "libusb " + std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->micro);
    return kit;
}

}  // namespace twr::usbkit
