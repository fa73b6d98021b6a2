#include "outside/usbkit/simulated_kit.h"

#include <chrono>
#include <cstring>

namespace twr::usbkit {

namespace {

std::string SimulatedKitU(std::uint32_t v) { return std::to_string(v); }

}  // namespace

SimulatedKit::~SimulatedKit() {
    bus_.Shutdown();
    if (thread_.joinable()) thread_.join();
    bus_.Close();
}

bool SimulatedKit::Open(std::uint32_t& version, std::string& text, std::string& reason) {
    const std::string path = BusSocketPath(&reason);
    if (path.empty()) return false;
    if (!bus_.Connect(path)) {
        reason = "no simulated USB bus answers at " + path;
        return false;
    }
    std::string line;
    if (!bus_.Send("HELLO") || !bus_.ReadLine(line, 5000)) {
        reason = "the simulated USB bus does not answer";
        return false;
    }
    const std::vector<std::string> w = SplitWords(line);
    if (w.size() < 3 || w[0] != "VERSION" || !ToUint(w[1], version)) {
        reason = "the simulated USB bus answered " + line;
        return false;
    }
    text = line.substr(line.find(w[2], w[0].size() + w[1].size() + 1));
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SimulatedKit::Run() {
    std::string line;
    while (bus_.ReadLine(line)) OnLine(line);
    std::lock_guard lock(mutex_);
    lost_ = true;
    // Every transfer running fails; every waiter wakes.
    for (auto& [id, p] : transfers_) {
        p.done = true;
        p.status = kStatusDeviceGone;
    }
    changed_.notify_all();
}

void SimulatedKit::OnLine(const std::string& line) {
    const std::vector<std::string> w = SplitWords(line);
    if (w.empty()) return;
    std::vector<std::uint32_t> n;
    for (std::size_t k = 1; k < w.size(); ++k) {
        std::uint32_t v = 0;
        n.push_back(ToUint(w[k], v) ? v : 0);
    }
    const std::string& c = w[0];
    if (c == "ATTACH" && n.size() >= 5) {
        DeviceInfo d;
        d.device = d.uniqueId = n[1];
        d.vendorId = static_cast<std::uint16_t>(n[2]);
        d.productId = static_cast<std::uint16_t>(n[3]);
        for (std::uint32_t k = 0; k < n[4] && 8 + 4 * k < n.size(); ++k)
            d.pipes.push_back({n[5 + 4 * k], n[6 + 4 * k], n[7 + 4 * k], n[8 + 4 * k]});
        AttachHandler handler = nullptr;
        void* context = nullptr;
        {
            std::lock_guard lock(mutex_);
            const auto it = layers_.find(n[0]);
            if (it == layers_.end()) return;
            it->second.devices[d.uniqueId] = d;
            handler = it->second.onAttach;
            context = it->second.context;
        }
        if (handler) handler(d, context);
    } else if (c == "DETACH" && n.size() == 2) {
        DeviceInfo d;
        DetachHandler handler = nullptr;
        void* context = nullptr;
        {
            std::lock_guard lock(mutex_);
            const auto it = layers_.find(n[0]);
            if (it == layers_.end()) return;
            const auto device = it->second.devices.find(n[1]);
            if (device == it->second.devices.end()) return;
            d = device->second;
            it->second.devices.erase(device);
            handler = it->second.onDetach;
            context = it->second.context;
        }
        if (handler) handler(d, context);
    } else if (c == "NOTIFY" && n.size() == 5) {
        Registration r{};
        {
            std::lock_guard lock(mutex_);
            const auto it = registrations_.find(n[0]);
            if (it == registrations_.end()) return;
            r = it->second;
        }
        EventRecord e;
        e.action = n[1];
        e.busType = kBusUsb;
        e.vendorId = static_cast<std::uint16_t>(n[2]);
        e.productId = static_cast<std::uint16_t>(n[3]);
        e.uniqueId = n[4];
        if (r.callback) r.callback(e, r.data);
    } else if (c == "DONE" && n.size() >= 3) {
        std::lock_guard lock(mutex_);
        const auto it = transfers_.find(n[0]);
        if (it == transfers_.end()) return;  // timed out meanwhile
        it->second.done = true;
        it->second.status = n[1];
        it->second.count = n[2];
        if (w.size() > 4) FromHex(w[4], it->second.data);
        changed_.notify_all();
    } else {
        // A reply to a request: filed by its first two words.
        std::lock_guard lock(mutex_);
        replies_[w[0] + (w.size() > 1 ? " " + w[1] : std::string())] = line;
        changed_.notify_all();
    }
}

std::optional<std::string> SimulatedKit::AwaitReply(const std::string& key, int timeoutMs) {
    std::unique_lock lock(mutex_);
    const bool got = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [&] { return lost_ || replies_.count(key) != 0; });
    if (!got || replies_.count(key) == 0) return std::nullopt;
    std::string line = replies_[key];
    replies_.erase(key);
    return line;
}

LayerHandle SimulatedKit::UsbLayerInit(std::uint16_t vendorId, std::uint16_t productId, AttachHandler onAttach,
                                       DetachHandler onDetach, void* context) {
    if (vendorId == 0 || productId == 0) return 0;
    LayerHandle layer;
    {
        std::lock_guard lock(mutex_);
        if (lost_) return 0;
        layer = nextId_++;
        layers_[layer] = {onAttach, onDetach, context, {}};
    }
    if (!bus_.Send("WATCH " + SimulatedKitU(layer) + " " + SimulatedKitU(vendorId) + " " + SimulatedKitU(productId))) {
        std::lock_guard lock(mutex_);
        layers_.erase(layer);
        return 0;
    }
    if (!OnKitThread()) AwaitReply("WATCHING " + SimulatedKitU(layer));
    return layer;
}

void SimulatedKit::UsbLayerUninit(LayerHandle layer) {
    {
        std::lock_guard lock(mutex_);
        if (layers_.count(layer) == 0) return;
    }
    // The bus answers after every event it sent for the layer, and the kit's thread runs them in
    // order: once the answer is filed, no handler of the layer runs or will run.
    if (bus_.Send("UNWATCH " + SimulatedKitU(layer)) && !OnKitThread()) AwaitReply("UNWATCHED " + SimulatedKitU(layer));
    std::lock_guard lock(mutex_);
    layers_.erase(layer);
}

std::uint32_t SimulatedKit::BulkTransfer(DeviceHandle device, std::uint32_t pipe, std::uint32_t direction,
                                         std::uint32_t option, void* buffer, std::uint32_t length, std::uint32_t* count,
                                         std::uint32_t timeoutMs) {
    if (count) *count = 0;
    if (option != 0 || (direction != kTransferOut && direction != kTransferIn) || (buffer == nullptr && length > 0))
        return kStatusFailed;
    std::uint32_t id;
    {
        std::lock_guard lock(mutex_);
        if (lost_) return kStatusDeviceGone;
        id = nextId_++;
        transfers_[id] = {};
    }
    std::string line = "XFER " + SimulatedKitU(id) + " " + SimulatedKitU(device) + " " + SimulatedKitU(pipe) + " " +
                       SimulatedKitU(direction) + " " + SimulatedKitU(length) + " " + SimulatedKitU(timeoutMs);
    if (direction == kTransferOut && length > 0) line += " " + ToHex(buffer, length);
    if (!bus_.Send(line)) {
        std::lock_guard lock(mutex_);
        transfers_.erase(id);
        return kStatusDeviceGone;
    }
    std::unique_lock lock(mutex_);
    const bool done =
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return transfers_[id].done; });
    Pending p = transfers_[id];
    transfers_.erase(id);
    lock.unlock();
    if (!done) {
        bus_.Send("CANCEL " + SimulatedKitU(id));
        return kStatusTimeout;
    }
    if (p.status != kStatusOk) return p.status;
    if (direction == kTransferIn) {
        const std::size_t n = std::min<std::size_t>(p.data.size(), length);
        if (n > 0) std::memcpy(buffer, p.data.data(), n);
        if (count) *count = static_cast<std::uint32_t>(n);
    } else if (count) {
        *count = std::min(p.count, length);
    }
    return kStatusOk;
}

std::uint32_t SimulatedKit::HaltPipe(DeviceHandle device, std::uint32_t pipe) {
    std::uint32_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
    }
    if (!bus_.Send("CLEAR " + SimulatedKitU(id) + " " + SimulatedKitU(device) + " " + SimulatedKitU(pipe)))
        return kStatusDeviceGone;
    const auto reply = AwaitReply("CLEARED " + SimulatedKitU(id));
    if (!reply) return kStatusFailed;
    std::uint32_t status = kStatusFailed;
    const std::vector<std::string> w = SplitWords(*reply);
    if (w.size() == 3) ToUint(w[2], status);
    return status;
}

EventHandle SimulatedKit::RegisterEvent(std::uint32_t actionMask, std::uint16_t vendorId, std::uint16_t productId,
                                        EventCallback callback, void* data) {
    if (callback == nullptr || actionMask == 0) return 0;
    EventHandle id;
    {
        std::lock_guard lock(mutex_);
        if (lost_) return 0;
        id = nextId_++;
        registrations_[id] = {callback, data};
    }
    if (!bus_.Send("EVENT " + SimulatedKitU(id) + " " + SimulatedKitU(actionMask) + " " + SimulatedKitU(vendorId) +
                   " " + SimulatedKitU(productId)) ||
        (!OnKitThread() && !AwaitReply("EVENTOK " + SimulatedKitU(id)))) {
        std::lock_guard lock(mutex_);
        registrations_.erase(id);
        return 0;
    }
    return id;
}

bool SimulatedKit::UnregisterEvent(EventHandle registration) {
    {
        std::lock_guard lock(mutex_);
        if (registration == 0 || registrations_.count(registration) == 0) return false;
    }
    if (bus_.Send("UNEVENT " + SimulatedKitU(registration)) && !OnKitThread())
        AwaitReply("UNEVENTED " + SimulatedKitU(registration));
    std::lock_guard lock(mutex_);
    registrations_.erase(registration);
    return true;
}

}  // namespace twr::usbkit
