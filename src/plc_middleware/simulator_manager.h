// The simulator manager: runs the PLC simulator product's program pair (a simulator for the CPU
// family and its communication manager) for a CPU type in place of a real PLC. One running
// simulator is shared by every client of the user, in any process, through the run count of the
// block "_QSM_MAPPEDFILE_" {CPU type, run count}, changed only under the manager mutex. The
// simulated CPU's description (its record of the CPU information file and the record that
// represents it) is published in the two CPU blocks while the pair runs; the last client's stop
// asks the communication manager to close, and the manager closes the simulator.
//
// Programs are started from argument vectors, never through a shell, and found by their window
// titles in the user's own window directory; every pause and bound is on the clock of the named
// objects.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_simulator_programs.h"
#include "platform/named/named.h"
#include "platform/process/process.h"
#include "platform/wintypes.h"

namespace twr::plcmw {

using plc::QsmCpuInfo;

// The run and stop sequences' codes.
inline constexpr std::int32_t kQsmTimedOut = 0x10000044;
inline constexpr std::int32_t kQsmStartFailed = 0x10000048;
inline constexpr std::int32_t kQsmStopFailed = 0x10000049;
inline constexpr std::int32_t kQsmNotStarted = 0x1000004a;
inline constexpr std::int32_t kQsmOtherCpuType = 0x1000004b;
inline constexpr std::int32_t kQsmNoCpuInformation = 0x1000004c;
inline constexpr std::int32_t kQsmAlreadyStarted = 0x1000004d;
inline constexpr std::int32_t kQsmNoSharedMemoryServer = 0x1000004e;
inline constexpr std::int32_t kQsmCpuTypeNotSupported = 0x01801007;
// The least bound of the sequences' waits.
inline constexpr DWORD kQsmLeastWaitMs = 10000;

// The request every manager operation takes (48 bytes).
struct QsmRequest {
    std::uint32_t size = sizeof(QsmRequest);
    std::int32_t cpuType = 0;   // on -7: the type being simulated
    std::int32_t runCount = 0;  // out: the run count after the operation
    std::int32_t lockTimeout = 0;
    char cpuName[32] = {};
};
static_assert(sizeof(QsmRequest) == 48);

// Parses the text of a CPU information file: blank lines and lines starting with "/" are skipped,
// every other line is a record of up to 20 comma fields (decimal, or hexadecimal with "0x"/"0X";
// an empty or missing field 0; texts cut to 31 bytes).
std::vector<QsmCpuInfo> ParseQsmCpuInfo(const std::string& text);

// The programs of a simulator kind: their paths and the argument vectors of their start.
struct QsmPrograms {
    std::string simulatorPath;
    std::string managerPath;
    std::vector<std::string> simulatorArgs;
    std::vector<std::string> managerArgs;
};
// 0, -8 (a product key cannot be opened) or -9 (a value is missing); the arguments from `record`.
std::int32_t FindQsmPrograms(const QsmCpuInfo& record, QsmPrograms& programs);

class SimulatorManager {
public:
    SimulatorManager();
    ~SimulatorManager();
    SimulatorManager(const SimulatorManager&) = delete;
    SimulatorManager& operator=(const SimulatorManager&) = delete;

    std::int32_t ConstructionResult() const { return constructionResult_; }

    // The manager operations: 0 or a negative code (-1 to -14).
    std::int32_t Start(QsmRequest& request);
    std::int32_t Stop(QsmRequest& request);
    // 1 when the simulator of the loaded record is up with its windows, else 0.
    std::int32_t IsRunning(QsmRequest& request);
    // 1 when other clients still hold the simulator or its windows are gone, else 0.
    std::int32_t IsStopped(QsmRequest& request);
    std::int32_t RunStatus(QsmRequest& request);
    // 1 when the programs of kind 0 are named in the registry.
    std::int32_t Installed();
    // Polls (50 ms, 20 rounds) while both windows exist: 1 when one went before the last round.
    static std::int32_t WaitForWindows(const char* first, const char* second);

    // The sequences of the system object: 0 or a code of 0x10000044 to 0x1000004e, 0x01801007.
    std::int32_t RunSequence(std::int32_t cpuType, DWORD timeoutMs);
    std::int32_t StopSequence(std::int32_t cpuType, DWORD timeoutMs);
    bool SimulationRunning() const { return simulationRunning_; }

    // Lets go of the handles of the programs this process started, without waiting.
    void ReleasePrograms();

private:
    std::int32_t LoadCpuInformation(std::int32_t cpuType);
    std::int32_t ReadBlock(std::int32_t& type, std::int32_t& count);
    std::int32_t WriteBlock(std::int32_t type, std::int32_t count);
    bool CreateCpuBlocks();
    void CloseCpuBlocks();
    bool PairPresent(const QsmPrograms& programs);

    std::int32_t constructionResult_ = 0;
    named::NamedFileMapping runCount_;
    named::NamedFileMapping cpuStatus_;
    named::NamedFileMapping cpuRepresentation_;
    QsmCpuInfo status_{};
    QsmCpuInfo representation_{};
    bool statusLoaded_ = false;
    bool simulationRunning_ = false;
    process::ProcessHandle managerProcess_;
    process::ProcessHandle simulatorProcess_;
};

// The process's manager, made at module start (or at first use) and deleted at module exit.
SimulatorManager& Simulators();
void CreateSimulatorManager();
void DeleteSimulatorManager();

}  // namespace twr::plcmw
