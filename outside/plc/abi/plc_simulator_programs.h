// What the PLC middleware's simulator manager and the simulator product's two programs agree on:
// the shared blocks (names and the CPU information record they hold), the window titles by which
// the manager sees the programs up and gone, and the registry keys of the product.
#pragma once
#include <cstddef>
#include <cstdint>

namespace twr::plc {

inline constexpr const char* kQsmBaseKey = "SOFTWARE\\KORVANE\\QMY-QSM";
inline constexpr const char* kQsmCurrentVersionKey = "SOFTWARE\\KORVANE\\QMY-QSM\\CurrentVersion";
inline constexpr const char* kQsmExeKey = "SOFTWARE\\KORVANE\\QMY-QSM\\EXE";
// The CPU information file, in the middleware's "Communication/" folder.
inline constexpr const char* kQsmCpuInfoFile = "QSMCpuInfo.dat";

// The run count of the running simulator, the manager mutex, and the two CPU blocks.
inline constexpr const char* kQsmRunCountBlock = "_QSM_MAPPEDFILE_";
inline constexpr const char* kQsmManagerMutex = "_QSM_EXEMANAGER_MUTEX_";
inline constexpr const char* kQsmCpuStatusBlock = "__QSM_CPUSTATUS__";
inline constexpr const char* kQsmCpuRepresentationBlock = "__QSM_CPUREPRE__";

// The window titles: each program shows both forms.
inline constexpr const char* kQsmManagerTitle = "Communication Manager - CMTessel";
inline constexpr const char* kQsmManagerTitleJapanese = "無題 - CMTessel";
inline constexpr const char* kQsmMainTitle = "QSM TEST TOOL";
inline constexpr const char* kQsmMainTitleJapanese = "QSMﾃｽﾄﾂｰﾙ";
inline constexpr const char* kQsmDeviceMemoryTitle = "DEVICE MEMORY MONITOR";
inline constexpr const char* kQsmDeviceMemoryTitleJapanese = "ﾃﾞﾊﾞｲｽﾒﾓﾘﾓﾆﾀ";
inline constexpr const char* kQsmIoSettingsTitle = "I/O SYSTEM SETTINGS";
inline constexpr const char* kQsmIoSettingsTitleJapanese = "I/Oｼｽﾃﾑ設定";

// One record of the CPU information file, as the CPU blocks hold it (148 bytes, 32-bit fields
// little-endian, texts zero-terminated within their 32 bytes).
#pragma pack(push, 1)
struct QsmCpuInfo {
    std::int32_t cpuType;       // field 0: the key of the client's CPU type
    std::int32_t cpuCode;       // field 1: the "/C0x" value of both programs
    char managerTarget[32];     // field 2: the manager's "/T" text
    std::int32_t kind;          // field 3: simulator kind 0 to 3
    std::int32_t managerValue;  // field 4: the manager's "/I0x" value
    char cpuName[32];           // field 5: the simulator's target text
    std::int32_t field6;        // field 6
    std::int32_t represented;   // field 7: 1 = the representing record is named by field 8
    char representingName[32];  // field 8
    std::int32_t lowestMajor;   // field 9: lowest simulator version that supports the record
    std::int32_t lowestMinor;   // field 10
    std::int32_t port;          // field 11: the own simulator's loopback port (0: any free one)
    std::int16_t extra[8];      // fields 12 to 19
};
#pragma pack(pop)
static_assert(sizeof(QsmCpuInfo) == 148);
static_assert(offsetof(QsmCpuInfo, kind) == 40 && offsetof(QsmCpuInfo, cpuName) == 48);
static_assert(offsetof(QsmCpuInfo, representingName) == 88 && offsetof(QsmCpuInfo, port) == 128);
static_assert(offsetof(QsmCpuInfo, extra) == 132);

}  // namespace twr::plc
