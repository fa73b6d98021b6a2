// The middleware's registry values: everything it needs to find its outside libraries and helper
// programs is under HKEY_LOCAL_MACHINE "SOFTWARE\KORVANE\PlexaTessel", read anew at every use (no
// caching), so a changed installation is seen by the next call.
//
// Every reader answers 0 or kRegistryValueMissing (0x1000001e): a missing key or value, a value
// that holds no data at all, or a text longer than its 256-byte buffer. The stored type is not
// checked.
#pragma once
#include <cstdint>
#include <string>

struct HKEY__;

namespace twr::plcmw {

inline constexpr const char* kBaseKey = "SOFTWARE\\KORVANE\\PlexaTessel";
inline constexpr const char* kCurrentVersionKey = "SOFTWARE\\KORVANE\\PlexaTessel\\CurrentVersion";
inline constexpr const char* kSupportCpuKey = "SOFTWARE\\KORVANE\\PlexaTessel\\CurrentVersion\\SupportCPU";
inline constexpr const char* kSupportUnitKey = "SOFTWARE\\KORVANE\\PlexaTessel\\CurrentVersion\\SupportUnit";
inline constexpr const char* kSupportPacketKey = "SOFTWARE\\KORVANE\\PlexaTessel\\CurrentVersion\\SupportPacket";
inline constexpr const char* kSupportProtocolKey = "SOFTWARE\\KORVANE\\PlexaTessel\\CurrentVersion\\SupportProtocol";

// The size of the text readers' buffer, terminator included.
inline constexpr std::size_t kRegistryTextSize = 256;

// A text value of `key` (under HKEY_LOCAL_MACHINE): at most 255 characters and its terminator.
std::int32_t ReadRegistryText(const std::string& key, const char* valueName, std::string& text);
// A 32-bit value of `key` (at most 4 bytes of data, little-endian).
std::int32_t ReadRegistryDword(const std::string& key, const char* valueName, std::int32_t& value);

// The values of the installation's keys.
std::int32_t ReadInstallPath(std::string& path);           // CurrentVersion "InstallPath"
std::int32_t ReadCommunicationName(std::string& name);     // Communication "CommunicationName"
std::int32_t ReadSharedMemoryName(std::string& name);      // SharedMemory "SharedMemoryName"
std::int32_t ReadMonitoringLoggerName(std::string& name);  // MonitoringLogger "MonitoringLoggerName"
// The file name of a component: key `component` under the base key, value component + "Name"
// ("Compiler" -> "CompilerName").
std::int32_t ReadComponentName(const std::string& component, std::string& name);

// Numbered lists: the subkeys "0000", "0001", ... of a list key, ended by the first number that
// cannot be opened.
std::string NumberedEntryKey(const std::string& listKey, int index);
int CountNumberedEntries(const std::string& listKey);

// An open registry key, closed when the holder goes.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens `key` under HKEY_LOCAL_MACHINE for reading; false when it cannot be opened.
    bool Open(const std::string& key);
    void Close();
    bool IsOpen() const { return key_ != nullptr; }
    HKEY__* Handle() const { return key_; }

private:
    HKEY__* key_ = nullptr;
};

// Opens entry `index` of a numbered list: 0, or kRegistryValueMissing.
std::int32_t OpenNumberedEntry(const std::string& listKey, int index, RegistryKey& entry);

// Entry `index` of the supported CPUs ("SupportCPU"): its "Name" and "Type".
std::int32_t ReadSupportCpu(int index, std::string& name, std::int32_t& type);
// Entry `index` of the supported units, packet types and protocols, as ReadSupportCpu; and of any
// numbered list whose entries hold "Name" and "Type".
std::int32_t ReadSupportUnit(int index, std::string& name, std::int32_t& type);
std::int32_t ReadSupportPacket(int index, std::string& name, std::int32_t& type);
std::int32_t ReadSupportProtocol(int index, std::string& name, std::int32_t& type);
std::int32_t ReadSupportEntry(const std::string& listKey, int index, std::string& name, std::int32_t& type);

}  // namespace twr::plcmw
