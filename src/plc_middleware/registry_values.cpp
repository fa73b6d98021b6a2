#include "plc_middleware/registry_values.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/registry/registry_api.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

namespace {

// Queries a value of `key` into `buffer` of `size` bytes; the size of the data, 0 on failure (a
// value that holds no data fails too).
DWORD Query(const std::string& key, const char* valueName, BYTE* buffer, DWORD size) {
    RegistryKey k;
    if (!k.Open(key)) return 0;
    DWORD got = size;
    if (RegQueryValueEx(k.Handle(), valueName, nullptr, nullptr, buffer, &got) != ERROR_SUCCESS) return 0;
    return got;
}

std::string Subkey(const char* key) { return std::string(kBaseKey) + "\\" + key; }

}  // namespace

RegistryKey::~RegistryKey() { Close(); }

RegistryKey::RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        Close();
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

bool RegistryKey::Open(const std::string& key) {
    Close();
    HKEY opened = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    key_ = opened;
    return true;
}

void RegistryKey::Close() {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
}

std::int32_t ReadRegistryText(const std::string& key, const char* valueName, std::string& text) {
    BYTE buffer[kRegistryTextSize] = {};
    const DWORD size = Query(key, valueName, buffer, sizeof buffer);
    if (size == 0) return kRegistryValueMissing;
    const void* end = std::memchr(buffer, 0, size);
    // A full buffer without a terminator is a text that does not fit.
    if (end == nullptr && size == sizeof buffer) return kRegistryValueMissing;
    const std::size_t length = end ? static_cast<const BYTE*>(end) - buffer : size;
    text.assign(reinterpret_cast<const char*>(buffer), length);
    return 0;
}

std::int32_t ReadRegistryDword(const std::string& key, const char* valueName, std::int32_t& value) {
    BYTE buffer[4] = {};
    if (Query(key, valueName, buffer, sizeof buffer) == 0) return kRegistryValueMissing;
    value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(buffer[0]) | static_cast<std::uint32_t>(buffer[1]) << 8 |
        static_cast<std::uint32_t>(buffer[2]) << 16 | static_cast<std::uint32_t>(buffer[3]) << 24);
    return 0;
}

std::int32_t ReadInstallPath(std::string& path) { return ReadRegistryText(kCurrentVersionKey, "InstallPath", path); }

std::int32_t ReadCommunicationName(std::string& name) {
    return ReadRegistryText(Subkey("Communication"), "CommunicationName", name);
}

std::int32_t ReadSharedMemoryName(std::string& name) {
    return ReadRegistryText(Subkey("SharedMemory"), "SharedMemoryName", name);
}

std::int32_t ReadMonitoringLoggerName(std::string& name) {
    return ReadRegistryText(Subkey("MonitoringLogger"), "MonitoringLoggerName", name);
}

std::int32_t ReadComponentName(const std::string& component, std::string& name) {
    return ReadRegistryText(Subkey(component.c_str()), (component + "Name").c_str(), name);
}

std::string NumberedEntryKey(const std::string& listKey, int index) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", index);
    return listKey + "\\" + number;
}

int CountNumberedEntries(const std::string& listKey) {
    int count = 0;
    for (RegistryKey entry; entry.Open(NumberedEntryKey(listKey, count));) ++count;
    return count;
}

std::int32_t OpenNumberedEntry(const std::string& listKey, int index, RegistryKey& entry) {
    if (index < 0 || !entry.Open(NumberedEntryKey(listKey, index))) return kRegistryValueMissing;
    return 0;
}

std::int32_t ReadSupportEntry(const std::string& listKey, int index, std::string& name, std::int32_t& type) {
    if (index < 0) return kRegistryValueMissing;
    const std::string entry = NumberedEntryKey(listKey, index);
    std::string n;
    std::int32_t t = 0;
    if (ReadRegistryText(entry, "Name", n) != 0 || ReadRegistryDword(entry, "Type", t) != 0)
        return kRegistryValueMissing;
    name = n;
    type = t;
    return 0;
}

std::int32_t ReadSupportCpu(int index, std::string& name, std::int32_t& type) {
    return ReadSupportEntry(kSupportCpuKey, index, name, type);
}
std::int32_t ReadSupportUnit(int index, std::string& name, std::int32_t& type) {
    return ReadSupportEntry(kSupportUnitKey, index, name, type);
}
std::int32_t ReadSupportPacket(int index, std::string& name, std::int32_t& type) {
    return ReadSupportEntry(kSupportPacketKey, index, name, type);
}
std::int32_t ReadSupportProtocol(int index, std::string& name, std::int32_t& type) {
    return ReadSupportEntry(kSupportProtocolKey, index, name, type);
}

}  // namespace twr::plcmw
