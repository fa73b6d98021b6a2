#include "outside/usbkit/stream_device.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace twr::usbkit {

bool StreamDevice::Start(std::string* error) {
    if (started_) return true;
    provider_.onTransfer = [this](const BusTransfer& t) { OnTransfer(t); };
    provider_.onCancel = [this](std::uint32_t id) {
        std::lock_guard lock(mutex_);
        waitingIn_.erase(
            std::remove_if(waitingIn_.begin(), waitingIn_.end(), [&](const BusTransfer& t) { return t.id == id; }),
            waitingIn_.end());
    };
    // A bus started together with the device's program may take a moment to answer.
    bool connected = false;
    for (int attempt = 0; attempt < 30 && !connected; ++attempt) {
        connected = provider_.Connect(error);
        if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!connected) return false;
    started_ = true;
    if (!Plug()) {
        if (error) *error = "the simulated USB bus refused the device";
        return false;
    }
    return true;
}

void StreamDevice::Stop() {
    if (!started_) return;
    Unplug();
    provider_.Disconnect();
    started_ = false;
}

bool StreamDevice::Plug() {
    {
        // Emptied before the device is on the bus: its first transfer may come before Plug returns.
        std::lock_guard lock(mutex_);
        if (plugged_) return true;
        buffer_.clear();
        boundaries_.clear();
        plugged_ = true;
    }
    const auto uid = provider_.Plug(vendorId_, productId_);
    std::lock_guard lock(mutex_);
    if (!uid) {
        plugged_ = false;
        return false;
    }
    uid_ = *uid;
    return true;
}

bool StreamDevice::Unplug() {
    std::uint32_t uid;
    {
        std::lock_guard lock(mutex_);
        uid = uid_;
        uid_ = 0;
        plugged_ = false;
        waitingIn_.clear();  // the bus fails them
        buffer_.clear();
        boundaries_.clear();
    }
    return uid == 0 || provider_.Unplug(uid);
}

std::uint32_t StreamDevice::UniqueId() {
    std::lock_guard lock(mutex_);
    return uid_;
}

void StreamDevice::Put(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    if (!plugged_) return;
    buffer_ += bytes;
    Serve();
}

void StreamDevice::PutPacket(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    if (!plugged_) return;
    buffer_ += bytes;
    boundaries_.push_back(buffer_.size());
    Serve();
}

void StreamDevice::OnTransfer(const BusTransfer& t) {
    if (t.direction == kTransferOut) {
        provider_.Complete(t.id, kStatusOk, {}, static_cast<std::uint32_t>(t.data.size()));
        if (onReceived && !t.data.empty()) onReceived(t.data);
        return;
    }
    std::lock_guard lock(mutex_);
    waitingIn_.push_back(t);
    Serve();
}

void StreamDevice::Serve() {
    while (!waitingIn_.empty() && !buffer_.empty()) {
        const BusTransfer t = waitingIn_.front();
        waitingIn_.pop_front();
        const std::size_t available = boundaries_.empty() ? buffer_.size() : boundaries_.front();
        const std::size_t n = std::min<std::size_t>(t.length, available);
        for (std::size_t& end : boundaries_) end -= n;
        while (!boundaries_.empty() && boundaries_.front() == 0) boundaries_.pop_front();
        if (n == 0) {
            provider_.Complete(t.id, kStatusOk, {}, 0);
            continue;
        }
        provider_.Complete(t.id, kStatusOk, buffer_.substr(0, n));
        buffer_.erase(0, n);
    }
}

}  // namespace twr::usbkit
