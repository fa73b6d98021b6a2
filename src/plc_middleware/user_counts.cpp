#include "plc_middleware/user_counts.h"

#include <cstring>
#include <utility>

#include "plc_middleware/module_state.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/security_attributes.h"

namespace twr::plcmw {

namespace {

constexpr std::size_t kCountSize = 4;

std::int32_t UserCountsLoad(const void* view) {
    unsigned char b[kCountSize];
    std::memcpy(b, view, kCountSize);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                     static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

void UserCountsStore(void* view, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    const unsigned char b[kCountSize] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                         static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    std::memcpy(view, b, kCountSize);
}

// The process's mapping of `suffix`, opened when it holds none yet; null when it cannot be had.
named::NamedFileMapping* Mapping(const std::string& suffix) {
    auto& mappings = ModuleState().userCounts;
    auto found = mappings.find(suffix);
    if (found != mappings.end() && found->second.IsOpen()) return &found->second;
    bool existed = true;
    named::NamedFileMapping mapping =
        CreateNamedFileMapping(ModuleSecurityAttributes(), kCountSize, kUserCountPrefix + suffix, &existed);
    if (!mapping.IsOpen()) return nullptr;
    if (!existed) {
        if (mapping.View() == nullptr) return nullptr;  // closes the new mapping again
        UserCountsStore(mapping.View(), 0);
    }
    auto& kept = mappings[suffix];
    kept = std::move(mapping);
    return &kept;
}

// One step on the count: `delta` added (0: read only), the result read back.
std::int32_t Step(const std::string& suffix, std::int32_t delta, std::int32_t& count) {
    named::NamedFileMapping* mapping = Mapping(suffix);
    if (mapping == nullptr || mapping->View() == nullptr) return kUserCountUnavailable;
    void* view = mapping->View();
    // The count wraps as the platform's 32-bit arithmetic does.
    if (delta != 0)
        UserCountsStore(view, static_cast<std::int32_t>(static_cast<std::uint32_t>(UserCountsLoad(view)) + delta));
    count = UserCountsLoad(view);
    return 0;
}

}  // namespace

std::int32_t OpenUserCount(const std::string& suffix) { return Mapping(suffix) != nullptr ? 0 : kUserCountUnavailable; }

std::int32_t ReadUserCount(const std::string& suffix, std::int32_t& count) { return Step(suffix, 0, count); }

std::int32_t AddUserCount(const std::string& suffix, std::int32_t& count) { return Step(suffix, 1, count); }

std::int32_t SubtractUserCount(const std::string& suffix, std::int32_t& count) { return Step(suffix, -1, count); }

void CloseUserCounts() { ModuleState().userCounts.clear(); }

NamedMutexHolder::NamedMutexHolder(std::string name) : name_(std::move(name)) {}

NamedMutexHolder::~NamedMutexHolder() { Release(); }

bool NamedMutexHolder::Take() {
    if (held_) return false;
    mutex_ = CreateNamedMutex(ModuleSecurityAttributes(), false, name_);
    if (!mutex_.IsOpen()) return false;
    const named::WaitResult r = mutex_.Wait(named::kInfinite);
    if (r != named::WaitResult::Acquired && r != named::WaitResult::Abandoned) {
        mutex_.Close();
        return false;
    }
    held_ = true;
    return true;
}

bool NamedMutexHolder::Release() {
    if (!held_) return false;
    mutex_.Release();
    mutex_.Close();
    held_ = false;
    return true;
}

}  // namespace twr::plcmw
