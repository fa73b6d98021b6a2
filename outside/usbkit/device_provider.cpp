/*
 * Talks to the bus from two sides: callers send requests, and a reader thread sorts what comes
 * back. Run passes transfers and cancellations to the callbacks and files other lines in
 * `replies_`, where AwaitReply picks them up. Plug and Unplug therefore must not be called from a
 * callback: the thread that would file their answer would be the one waiting for it. Complete only
 * sends, so it fits both a callback and another thread.
 */
#include "outside/usbkit/device_provider.h"

#include <chrono>

namespace twr::usbkit {

namespace {

std::string DeviceProviderU(std::uint32_t v) { return std::to_string(v); }

}  // namespace

std::vector<Pipe> DefaultPipes() { return {{0x81, kPipeBulk, kPipeIn, 64}, {0x02, kPipeBulk, kPipeOut, 64}}; }

DeviceProvider::~DeviceProvider() { Disconnect(); }

bool DeviceProvider::Connect(std::string* error) {
    const std::string path = BusSocketPath(error);
    if (path.empty()) return false;
    if (!bus_.Connect(path)) {
        if (error) *error = "no simulated USB bus answers at " + path;
        return false;
    }
    // Cleared before the thread starts, so it cannot overwrite the loss that Run may report at
    // once.
    lost_ = false;
    // A previous thread must have been joined by Disconnect, even if the bus was lost: assigning
    // over a joinable thread ends the program.
    thread_ = std::thread([this] { Run(); });
    return true;
}

// The join waits for a running callback to return, so this cannot be called from one.
void DeviceProvider::Disconnect() {
    bus_.Shutdown();
    if (thread_.joinable()) thread_.join();
    bus_.Close();
}

void DeviceProvider::Run() {
    std::string line;
    while (bus_.ReadLine(line)) {
        const std::vector<std::string> w = SplitWords(line);
        if (w.empty()) continue;
        std::vector<std::uint32_t> n;
        for (std::size_t k = 1; k < w.size(); ++k) {
            std::uint32_t v = 0;
            n.push_back(ToUint(w[k], v) ? v : 0);
        }
        if (w[0] == "XFER" && n.size() >= 5) {
            BusTransfer t;
            t.id = n[0];
            t.uniqueId = n[1];
            t.pipe = n[2];
            t.direction = n[3];
            t.length = n[4];
            if (w.size() > 6) FromHex(w[6], t.data);
            // Called without `mutex_` held, so the callback may answer directly through Complete.
            if (onTransfer) onTransfer(t);
        } else if (w[0] == "CANCEL" && n.size() == 1) {
            if (onCancel) onCancel(n[0]);
        } else {
            std::lock_guard lock(mutex_);
            // "PLUGGED 4 9" is filed under "PLUGGED 4", the command and the number the request
            // carried.
            replies_[w[0] + (w.size() > 1 ? " " + w[1] : std::string())] = line;
            changed_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    // Frees waiting callers at once instead of after their full five seconds.
    lost_ = true;
    changed_.notify_all();
}

std::optional<std::string> DeviceProvider::AwaitReply(const std::string& key) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so a reply that came first is not missed.
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return lost_ || replies_.count(key) != 0; });
    // Looks at the reply and not at `lost_`: an answer that arrived before the connection ended
    // still counts.
    if (replies_.count(key) == 0) return std::nullopt;
    std::string line = replies_[key];
    replies_.erase(key);
    return line;
}

std::optional<std::uint32_t> DeviceProvider::Plug(std::uint16_t vendorId, std::uint16_t productId,
                                                  const std::vector<Pipe>& pipes) {
    std::uint32_t plug;
    {
        std::lock_guard lock(mutex_);
        // A number for each request lets plugs from several threads find their own answers.
        plug = nextPlug_++;
    }
    std::string line = "PLUG " + DeviceProviderU(plug) + " " + DeviceProviderU(vendorId) + " " +
                       DeviceProviderU(productId) + " " + DeviceProviderU(static_cast<std::uint32_t>(pipes.size()));
    for (const Pipe& p : pipes)
        line += " " + DeviceProviderU(p.number) + " " + DeviceProviderU(p.type) + " " + DeviceProviderU(p.direction) +
                " " + DeviceProviderU(p.maxPacketSize);
    if (!bus_.Send(line)) return std::nullopt;
    const auto reply = AwaitReply("PLUGGED " + DeviceProviderU(plug));
    if (!reply) return std::nullopt;
    const std::vector<std::string> w = SplitWords(*reply);
    std::uint32_t uid = 0;
    // The bus answers with id 0 when it refuses the pipe list.
    if (w.size() != 3 || !ToUint(w[2], uid) || uid == 0) return std::nullopt;
    return uid;
}

// True means that the bus answered, which it also does for an id it does not know.
bool DeviceProvider::Unplug(std::uint32_t uniqueId) {
    return bus_.Send("UNPLUG " + DeviceProviderU(uniqueId)) &&
           AwaitReply("UNPLUGGED " + DeviceProviderU(uniqueId)).has_value();
}

// `count` is used when `data` is empty; otherwise the size is sent. Id 8, status 0 and the bytes
// "AB" give "DONE 8 0 2 4142".
void DeviceProvider::Complete(std::uint32_t id, std::uint32_t status, const std::string& data, std::uint32_t count) {
    std::string line = "DONE " + DeviceProviderU(id) + " " + DeviceProviderU(status) + " " +
                       DeviceProviderU(data.empty() ? count : static_cast<std::uint32_t>(data.size()));
    if (!data.empty()) line += " " + ToHex(data.data(), data.size());
    bus_.Send(line);
}

// The bus handles one connection's lines in order, so a client that gets a DONE sent after this
// finds the pipe halted.
void DeviceProvider::Halt(std::uint32_t uniqueId, std::uint32_t pipe) {
    // From the provider's own thread the halt is in order with what it sends next; from another
    // it is in place when this returns.
    if (bus_.Send("HALT " + DeviceProviderU(uniqueId) + " " + DeviceProviderU(pipe)) &&
        std::this_thread::get_id() != thread_.get_id())
        AwaitReply("HALTED " + DeviceProviderU(uniqueId));
}

}  // namespace twr::usbkit
