#include "plc_middleware/simulator_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "outside/plc/abi/plc_helper_programs.h"
#include "platform/winmsg/winmsg.h"
#include "plc_middleware/registry_values.h"
#include "plc_middleware/security_attributes.h"
#include "plc_middleware/shared_objects.h"

namespace twr::plcmw {

namespace simulator_manager {

using namespace plc;

// The programs and data folders by simulator kind; a kind outside 0 to 3 takes the last row and
// starts its programs without arguments.
struct KindRow {
    const char* simulatorValue;
    const char* dataFolder;
    const char* managerValue;
    char switchLetter;
};
constexpr KindRow kKinds[] = {{"KHSimulator", "KHCPU/", "CommunicationManager", 'A'},
                              {"KCSimulator", "KBCPU/", "CommunicationManager", 'Q'},
                              {"KDSimulator", "KDCPU/", "KDCommunicationManager", 'F'},
                              {"KCnSimulator", "KCNCPU/", "KCnCommunicationManager", 'N'}};

// The pauses of the sequences.
constexpr std::int64_t kAfterStartMs = 200;
constexpr std::int64_t kPollMs = 100;
constexpr std::int64_t kBeforeStopMs = 2000;

std::int32_t ParseNumber(const std::string& field) {
    const bool hex = field.find("0x") != std::string::npos || field.find("0X") != std::string::npos;
    return static_cast<std::int32_t>(std::strtoll(field.c_str(), nullptr, hex ? 16 : 10));
}

void CopyText(char (&to)[32], const std::string& field) {
    std::memset(to, 0, sizeof to);
    std::memcpy(to, field.data(), std::min(field.size(), sizeof to - 1));
}

// The record of one line; the fields beyond the 20th are ignored.
QsmCpuInfo ParseRecord(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; fields.size() < 20 && std::getline(in, field, ',');) fields.push_back(field);
    fields.resize(20);
    QsmCpuInfo r{};
    r.cpuType = ParseNumber(fields[0]);
    r.cpuCode = ParseNumber(fields[1]);
    CopyText(r.managerTarget, fields[2]);
    r.kind = ParseNumber(fields[3]);
    r.managerValue = ParseNumber(fields[4]);
    CopyText(r.cpuName, fields[5]);
    r.field6 = ParseNumber(fields[6]);
    r.represented = ParseNumber(fields[7]);
    CopyText(r.representingName, fields[8]);
    r.lowestMajor = ParseNumber(fields[9]);
    r.lowestMinor = ParseNumber(fields[10]);
    r.port = ParseNumber(fields[11]);
    for (int k = 0; k < 8; ++k) r.extra[k] = static_cast<std::int16_t>(ParseNumber(fields[12 + k]));
    return r;
}

std::string Hex(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

bool Present(const char* title) { return winmsg::FindWindow(title) != 0; }
bool EitherPresent(const char* a, const char* b) { return Present(a) || Present(b); }
bool BothPresent(const char* a, const char* b) { return Present(a) && Present(b); }

// Whether `type` is a type of the supported CPU list.
bool SupportedCpuType(std::int32_t type) {
    const int count = CountNumberedEntries(kSupportCpuKey);
    for (int i = 0; i < count; ++i) {
        std::string name;
        std::int32_t t = 0;
        if (ReadSupportCpu(i, name, t) == 0 && t == type) return true;
    }
    return false;
}

// The name of the supported CPU of `type`: 0, the registry's code, or 0x01801007.
std::int32_t SupportedCpuName(std::int32_t type, char (&name)[32]) {
    const int count = CountNumberedEntries(kSupportCpuKey);
    for (int i = 0; i < count; ++i) {
        std::string text;
        std::int32_t t = 0;
        if (const std::int32_t r = ReadSupportCpu(i, text, t); r != 0) return r;
        if (t == type) {
            CopyText(name, text);
            return 0;
        }
    }
    return kQsmCpuTypeNotSupported;
}

// Holds the manager mutex for a scope.
class ManagerLock {
public:
    ManagerLock() : mutex_(CreateEveryoneMutex(false, kQsmManagerMutex)) {}
    ~ManagerLock() {
        if (held_) mutex_.Release();
    }
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;
    // 0, -2 (no mutex) or -1 (the wait failed).
    std::int32_t Take() {
        if (!mutex_.IsOpen()) return -2;
        const named::WaitResult r = mutex_.Wait(named::kInfinite);
        if (r != named::WaitResult::Acquired && r != named::WaitResult::Abandoned) return -1;
        held_ = true;
        return 0;
    }

private:
    named::NamedMutex mutex_;
    bool held_ = false;
};

std::unique_ptr<SimulatorManager>& ProcessManager() {
    static std::unique_ptr<SimulatorManager> manager;
    return manager;
}

}  // namespace simulator_manager

using namespace simulator_manager;

std::vector<QsmCpuInfo> ParseQsmCpuInfo(const std::string& text) {
    std::vector<QsmCpuInfo> records;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '/') continue;
        records.push_back(ParseRecord(line));
    }
    return records;
}

std::int32_t FindQsmPrograms(const QsmCpuInfo& record, QsmPrograms& programs) {
    const bool known = record.kind >= 0 && record.kind <= 3;
    const KindRow& row = kKinds[known ? record.kind : 3];
    RegistryKey key;
    if (!key.Open(kQsmCurrentVersionKey) || !RegistryKey().Open(kQsmExeKey)) return -8;
    std::string folder, simulator, manager;
    if (ReadRegistryText(kQsmCurrentVersionKey, "InstallPath", folder) != 0 ||
        ReadRegistryText(kQsmExeKey, row.simulatorValue, simulator) != 0 ||
        ReadRegistryText(kQsmExeKey, row.managerValue, manager) != 0)
        return -9;
    programs.simulatorPath = folder + row.dataFolder + simulator;
    programs.managerPath = folder + "Common/" + manager;
    programs.simulatorArgs.clear();
    programs.managerArgs.clear();
    if (known) {
        const std::string name(record.cpuName, strnlen(record.cpuName, sizeof record.cpuName));
        const std::string target(record.managerTarget, strnlen(record.managerTarget, sizeof record.managerTarget));
        programs.simulatorArgs = {std::string("/T") + row.switchLetter + name, "/C0x" + Hex(record.cpuCode)};
        programs.managerArgs = {"/T" + target, "/C0x" + Hex(record.cpuCode), "/I0x" + Hex(record.managerValue)};
    }
    return 0;
}

SimulatorManager::SimulatorManager() {
    const SecurityAttributesHolder security(true);
    bool existed = false;
    runCount_ = CreateNamedFileMapping(security.Attributes(), 8, kQsmRunCountBlock, &existed);
    if (!runCount_.IsOpen() || runCount_.View() == nullptr) {
        constructionResult_ = -2;
        return;
    }
    if (!existed) {
        const std::int32_t fresh[2] = {-1, 0};
        std::memcpy(runCount_.View(), fresh, sizeof fresh);
    }
}

SimulatorManager::~SimulatorManager() { ReleasePrograms(); }

void SimulatorManager::ReleasePrograms() {
    managerProcess_.Release();
    simulatorProcess_.Release();
}

std::int32_t SimulatorManager::ReadBlock(std::int32_t& type, std::int32_t& count) {
    if (constructionResult_ != 0 || runCount_.View() == nullptr) return -2;
    std::int32_t values[2];
    std::memcpy(values, runCount_.View(), sizeof values);
    type = values[0];
    count = values[1];
    // A block a failed or killed client left with values no manager writes is taken as unused, so
    // it cannot refuse every other type for as long as it exists.
    if (count < 0 || (type != -1 && !SupportedCpuType(type))) {
        type = -1;
        count = 0;
        return WriteBlock(-1, 0);
    }
    return 0;
}

std::int32_t SimulatorManager::WriteBlock(std::int32_t type, std::int32_t count) {
    if (constructionResult_ != 0 || runCount_.View() == nullptr) return -2;
    const std::int32_t values[2] = {type, count};
    std::memcpy(runCount_.View(), values, sizeof values);
    return 0;
}

std::int32_t SimulatorManager::LoadCpuInformation(std::int32_t cpuType) {
    std::string folder;
    if (ReadInstallPath(folder) != 0) return -1;
    std::ifstream in(folder + "Communication/" + kQsmCpuInfoFile, std::ios::binary);
    if (!in) return -1;
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<QsmCpuInfo> records = ParseQsmCpuInfo(text.str());
    const auto status =
        std::find_if(records.begin(), records.end(), [&](const QsmCpuInfo& r) { return r.cpuType == cpuType; });
    if (status == records.end()) return -1;
    QsmCpuInfo representation = *status;
    if (status->represented == 1) {
        const auto named = std::find_if(records.begin(), records.end(), [&](const QsmCpuInfo& r) {
            return std::strncmp(r.cpuName, status->representingName, sizeof r.cpuName) == 0;
        });
        if (named == records.end()) return -1;
        representation = *named;
    }
    status_ = *status;
    representation_ = representation;
    statusLoaded_ = true;
    return 0;
}

bool SimulatorManager::CreateCpuBlocks() {
    cpuStatus_ = CreateSharedFileMapping(sizeof(QsmCpuInfo), kQsmCpuStatusBlock);
    cpuRepresentation_ = CreateSharedFileMapping(sizeof(QsmCpuInfo), kQsmCpuRepresentationBlock);
    if (cpuStatus_.View() == nullptr || cpuRepresentation_.View() == nullptr) {
        CloseCpuBlocks();
        return false;
    }
    std::memcpy(cpuStatus_.View(), &status_, sizeof status_);
    std::memcpy(cpuRepresentation_.View(), &representation_, sizeof representation_);
    return true;
}

void SimulatorManager::CloseCpuBlocks() {
    cpuStatus_ = named::NamedFileMapping();
    cpuRepresentation_ = named::NamedFileMapping();
}

bool SimulatorManager::PairPresent(const QsmPrograms& programs) {
    return EitherPresent(kQsmManagerTitle, kQsmManagerTitleJapanese) || Present(programs.simulatorPath.c_str()) ||
           EitherPresent(kQsmMainTitle, kQsmMainTitleJapanese);
}

std::int32_t SimulatorManager::Start(QsmRequest& request) {
    RegistryKey version;
    if (!version.Open(kQsmCurrentVersionKey)) return -8;
    std::int32_t major = 0;
    std::string minorText;
    if (ReadRegistryDword(kQsmCurrentVersionKey, "MajorVersion", major) != 0 ||
        ReadRegistryText(kQsmCurrentVersionKey, "MinorVersion", minorText) != 0)
        return -9;
    std::int32_t minor = static_cast<std::int32_t>(std::strtol(minorText.c_str(), nullptr, 10));
    if (minor < 0 || minor > 99) minor = 0;
    if (LoadCpuInformation(request.cpuType) != 0) return -4;
    if (status_.lowestMajor > major || (status_.lowestMajor == major && status_.lowestMinor > minor)) return -14;

    request.lockTimeout = static_cast<std::int32_t>(named::kInfinite);
    ManagerLock lock;
    if (const std::int32_t r = lock.Take(); r != 0) return r;
    std::int32_t type = -1, count = 0;
    if (const std::int32_t r = ReadBlock(type, count); r != 0) return r;
    if (type != -1 && type != request.cpuType) {
        request.cpuType = type;
        return -7;
    }
    QsmPrograms programs;
    const std::int32_t found = FindQsmPrograms(status_, programs);
    if (count > 0 && found == 0 && !PairPresent(programs)) {
        // The pair ended without a stop (killed, or its manager closed by hand): start afresh.
        count = 0;
        WriteBlock(-1, 0);
    }
    if (count > 0) {
        request.runCount = count + 1;
        return WriteBlock(request.cpuType, count + 1);
    }
    if (!CreateCpuBlocks()) return -1;
    if (found != 0) {
        CloseCpuBlocks();
        return found;
    }
    process::SpawnOptions options;
    options.hideWindow = true;
    process::ProcessHandle manager = process::Spawn(programs.managerPath, programs.managerArgs, options);
    if (!manager.Valid()) {
        CloseCpuBlocks();
        return -3;
    }
    managerProcess_ = std::move(manager);
    options.newConsole = true;
    process::ProcessHandle simulator = process::Spawn(programs.simulatorPath, programs.simulatorArgs, options);
    if (!simulator.Valid()) {
        CloseCpuBlocks();
        return -3;
    }
    simulatorProcess_ = std::move(simulator);
    request.runCount = 1;
    return WriteBlock(request.cpuType, 1);
}

std::int32_t SimulatorManager::Stop(QsmRequest& request) {
    if (!statusLoaded_) return -4;
    request.lockTimeout = static_cast<std::int32_t>(named::kInfinite);
    ManagerLock lock;
    if (const std::int32_t r = lock.Take(); r != 0) return r;
    std::int32_t type = -1, count = 0;
    if (const std::int32_t r = ReadBlock(type, count); r != 0) return r;
    if (type != -1 && type != request.cpuType) {
        request.cpuType = type;
        return -7;
    }
    if (count >= 2) {
        request.runCount = count - 1;
        return WriteBlock(request.cpuType, count - 1);
    }
    QsmPrograms programs;
    if (const std::int32_t r = FindQsmPrograms(status_, programs); r != 0) return r;
    std::int32_t answer = 0;
    winmsg::HWND window = winmsg::FindWindow(kQsmManagerTitle);
    if (window == 0) window = winmsg::FindWindow(kQsmManagerTitleJapanese);
    if (window == 0)
        answer = -5;
    else if (!winmsg::PostMessage(window, winmsg::WM_CLOSE, 0, 0))
        answer = -6;
    if (answer == -6) return answer;
    // Without a manager to close the pair is gone already: the blocks are let go all the same, so
    // that the next run of any type starts afresh.
    CloseCpuBlocks();
    WriteBlock(-1, 0);
    request.runCount = 0;
    return answer;
}

std::int32_t SimulatorManager::IsRunning(QsmRequest& /*request*/) {
    if (!statusLoaded_) return 0;
    QsmPrograms programs;
    if (FindQsmPrograms(status_, programs) != 0) return 0;
    return EitherPresent(kQsmManagerTitle, kQsmManagerTitleJapanese) && Present(programs.simulatorPath.c_str()) &&
                   EitherPresent(kQsmMainTitle, kQsmMainTitleJapanese)
               ? 1
               : 0;
}

std::int32_t SimulatorManager::IsStopped(QsmRequest& /*request*/) {
    std::int32_t type = -1, count = 0;
    {
        ManagerLock lock;
        if (lock.Take() != 0) return 0;
        if (ReadBlock(type, count) != 0) return 0;
    }
    if (count >= 1) return 1;
    if (!statusLoaded_) return 0;
    QsmPrograms programs;
    if (FindQsmPrograms(status_, programs) != 0) return 0;
    const bool found = BothPresent(kQsmManagerTitle, kQsmManagerTitleJapanese) ||
                       Present(programs.simulatorPath.c_str()) || BothPresent(kQsmMainTitle, kQsmMainTitleJapanese) ||
                       BothPresent(kQsmDeviceMemoryTitle, kQsmDeviceMemoryTitleJapanese) ||
                       BothPresent(kQsmIoSettingsTitle, kQsmIoSettingsTitleJapanese);
    if (found) return 0;
    // The pair is gone: the handles of programs this process started are reaped now.
    ReleasePrograms();
    return 1;
}

std::int32_t SimulatorManager::RunStatus(QsmRequest& request) {
    ManagerLock lock;
    if (const std::int32_t r = lock.Take(); r != 0) return r;
    if (constructionResult_ != 0) return constructionResult_;
    std::int32_t type = -1, count = 0;
    if (const std::int32_t r = ReadBlock(type, count); r != 0) return r;
    if (type == -1 || type == request.cpuType) {
        request.runCount = count;
        return 0;
    }
    request.cpuType = type;
    return -7;
}

std::int32_t SimulatorManager::Installed() {
    QsmCpuInfo kind0{};
    QsmPrograms programs;
    return FindQsmPrograms(kind0, programs) == 0 ? 1 : 0;
}

std::int32_t SimulatorManager::WaitForWindows(const char* first, const char* second) {
    for (int round = 0; round < 20; ++round) {
        if (!BothPresent(first, second)) return 1;
        named::Clock::SleepFor(50);
    }
    return 0;
}

std::int32_t SimulatorManager::RunSequence(std::int32_t cpuType, DWORD timeoutMs) {
    if (simulationRunning_) return kQsmAlreadyStarted;
    if (!EitherPresent(kSharedMemoryServerTitle, kSharedMemoryServerTitleJapanese)) return kQsmNoSharedMemoryServer;
    QsmRequest request;
    request.cpuType = cpuType;
    if (const std::int32_t r = SupportedCpuName(cpuType, request.cpuName); r != 0) return r;
    const std::int32_t started = Start(request);
    switch (started) {
    case 0: break;
    case -1: return kQsmTimedOut;
    case -4:
    case -14: return kQsmNoCpuInformation;
    case -7: return kQsmOtherCpuType;
    default: return kQsmStartFailed;
    }
    const std::int64_t bound = std::max<std::int64_t>(timeoutMs, kQsmLeastWaitMs);
    named::Clock::SleepFor(kAfterStartMs);
    const std::int64_t first = named::Clock::Now();
    for (;;) {
        if (IsRunning(request) == 1) {
            simulationRunning_ = true;
            return 0;
        }
        if (named::Clock::Now() - first > bound) break;
        named::Clock::SleepFor(kPollMs);
    }
    QsmRequest stop;
    stop.cpuType = cpuType;
    std::memcpy(stop.cpuName, request.cpuName, sizeof stop.cpuName);
    Stop(stop);
    return kQsmTimedOut;
}

std::int32_t SimulatorManager::StopSequence(std::int32_t cpuType, DWORD timeoutMs) {
    if (!simulationRunning_) return kQsmNotStarted;
    QsmRequest request;
    request.cpuType = cpuType;
    if (const std::int32_t r = SupportedCpuName(cpuType, request.cpuName); r != 0) return r;
    named::Clock::SleepFor(kBeforeStopMs);
    const std::int32_t stopped = Stop(request);
    switch (stopped) {
    case 0: break;
    case -1: return kQsmTimedOut;
    case -4:
    case -14: return kQsmNoCpuInformation;
    case -7: return kQsmOtherCpuType;
    case -5:
        // The pair is gone: nothing of this process's run is left to stop.
        simulationRunning_ = false;
        return kQsmNotStarted;
    default: return kQsmStopFailed;
    }
    const std::int64_t bound = std::max<std::int64_t>(timeoutMs, kQsmLeastWaitMs);
    named::Clock::SleepFor(kAfterStartMs);
    const std::int64_t first = named::Clock::Now();
    for (;;) {
        if (IsStopped(request) == 1) {
            simulationRunning_ = false;
            return 0;
        }
        if (named::Clock::Now() - first > bound) return kQsmTimedOut;
        named::Clock::SleepFor(kPollMs);
    }
}

SimulatorManager& Simulators() {
    if (!ProcessManager()) CreateSimulatorManager();
    return *ProcessManager();
}

void CreateSimulatorManager() { ProcessManager() = std::make_unique<SimulatorManager>(); }

void DeleteSimulatorManager() { ProcessManager().reset(); }

}  // namespace twr::plcmw
