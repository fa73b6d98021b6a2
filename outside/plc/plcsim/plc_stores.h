// What a simulated PLC keeps besides its devices, and the protocol commands that reach it
// (outside/plc/README.md, "The PLC's stores"):
//  - the drive store: files by drive, name and file type holding bytes, read and written in parts
//    by byte offset; the file of type 10 that the description names as the current file register
//    is the ZR word device itself (2 bytes per device, low byte first), so a device access and a
//    file access see one store;
//  - device initial values and device comments per drive and file, kept in the PLC layout the
//    code converter documents (the store does not interpret them);
//  - raw memory over the addresses 0 to kRawMemoryBytes - 1;
//  - work devices: per information number 1 to kWorkDeviceBlocks a block of up to
//    kWorkDeviceWords words, as long as the furthest word written;
//  - the motion unit (when the description has one): a data area that requests write and read back;
//  - special units at start I/O numbers: buffer memory of words and a command port.
//
// Not thread-safe: the simulator holds its lock around every use.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "outside/plc/model/layouts.h"
#include "outside/plc/model/program.h"
#include "outside/plc/model/protocol.h"

namespace twr::plc {

class PlcMachine;

inline constexpr std::uint32_t kRawMemoryBytes = 0x4000;
inline constexpr std::uint32_t kWorkDeviceBlocks = 8;
inline constexpr std::uint32_t kWorkDeviceWords = 4096;
// The file type of file-register files.
inline constexpr std::uint32_t kFileRegisterType = 10;
// The file types of program files (sequence and SFC programs in the PLC's program layouts),
// parameter files (the PLC's parameter layout) and a drive's micro-code area.
inline constexpr std::uint32_t kProgramFileType = 1;
inline constexpr std::uint32_t kParameterFileType = 2;
inline constexpr std::uint32_t kMiconFileType = 5;
// The program the PLC runs is the program file "MAIN" of drive 0; the parameters that take effect
// at power-on are the parameter file "PARAM" of drive 0 (type 0); the micro-code area of a drive
// is its file "MICON".
inline constexpr const char* kMainProgram = "MAIN";
inline constexpr const char* kPlcParameters = "PARAM";
inline constexpr const char* kMiconArea = "MICON";
// Where the PLC keeps a copy of the parameters in effect in its raw memory (at most
// kRawMemoryBytes - kParameterMemoryAddress bytes of them).
inline constexpr std::uint32_t kParameterMemoryAddress = 0x3000;
// The capacity in bytes of a drive the PLC's description does not size (a file write or copy
// beyond a drive's capacity is refused).
inline constexpr std::uint32_t kDriveCapacity = 1u << 20;
// The drive a backup copies drive 0 to.
inline constexpr std::uint32_t kBackupDrive = 4;
// The places where a trace is registered and runs: one per trace kind (layouts.h TraceKind), and
// the general trace, which runs a condition of any kind.
inline constexpr std::uint32_t kTracePlaces = 5;
inline constexpr std::uint32_t kGeneralTrace = 5;
// The states of a trace place (the first value of the status reply): none registered, registered
// and stopped, running (waiting for the trigger), taking its samples after the trigger, finished.
enum TraceState : std::uint32_t {
    kTraceFree = 0,
    kTraceRegistered = 1,
    kTraceRunning = 2,
    kTraceAfterTrigger = 3,
    kTraceFinished = 4
};
// The data-logging settings.
inline constexpr std::size_t kLoggingSettings = 11;
// The CPU system: the breakdown history is the file "ERRHIST" (file type kHistoryFileType) of drive
// 0, holding the last kHistoryEntries entries of the error log in the PLC's layout; the power units.
inline constexpr const char* kHistoryFile = "ERRHIST";
inline constexpr std::uint32_t kHistoryFileType = 6;
inline constexpr std::size_t kHistoryEntries = 100;
inline constexpr std::uint32_t kPowerUnitSlots = 8;
// The error codes of the model's own events: a RUN with no program "MAIN" stored on drive 0, a
// momentary power failure.
inline constexpr std::uint16_t kErrorNoProgram = 2500;
inline constexpr std::uint16_t kErrorPowerFailure = 1500;
inline constexpr std::uint16_t kErrorUnitFaulty = 1800;
// The drive a ROM transfer copies to, and the entries an intelligent unit's error log keeps.
inline constexpr std::uint32_t kRomDrive = 3;
inline constexpr std::size_t kUnitLogEntries = 16;

struct SpecialUnitConfig {
    std::uint32_t startIo = 0;
    std::uint32_t words = 4096;  // buffer memory
};

struct StoreConfig {
    // The current file-register file (type 10): drive and name.
    std::uint32_t fileRegisterDrive = 0;
    std::string fileRegisterFile = "ZR";
    // The motion unit's data area in bytes (0: no motion unit).
    std::uint32_t motionBytes = 0;
    std::vector<SpecialUnitConfig> specialUnits;
    // The capacities of the drives the description names, by drive (the others hold kDriveCapacity).
    std::map<std::uint32_t, std::uint32_t> driveBytes;
    // The power units present (1 to kPowerUnitSlots, "powerUnits").
    std::uint32_t powerUnits = 1;
};

// Reads the store keys of one PLC entry of a simulator configuration: "fileRegister" {"drive",
// "file"}, "motion" {"bytes"}, "specialUnits" [{"startIo", "words"}], "drives" [{"drive", "bytes"}]
// ("bytes" kDriveCapacity when left out). Throws std::runtime_error.
void ReadStoreConfig(const nlohmann::json& entry, StoreConfig& config);

// The motion unit's request layout: {u8 operation (1 write, 2 read), u8 0, u16 address, u16 length,
// the bytes to write}; its answer {u16 status, u16 length, the bytes read}. Status 0 done, 1 an
// unknown operation or a short request, 2 outside the data area.
inline constexpr std::uint32_t kMotionWrite = 1, kMotionRead = 2;
inline constexpr std::uint32_t kMotionDone = 0, kMotionBadRequest = 1, kMotionOutside = 2;

class PlcStores {
public:
    PlcStores(const StoreConfig& config, PlcMachine& machine);

    // Answers a store command (protocol.h, the commands from kFilePartsRead on); kNotSupported for
    // any other command.
    std::uint32_t Handle(std::uint16_t command, protocol::Reader& in, protocol::Writer& out);

    // For tests and the control: a file's bytes (the current file register read from ZR).
    bool File(std::uint32_t drive, const std::string& name, std::uint32_t type, std::vector<std::uint8_t>& bytes) const;
    const std::vector<std::uint8_t>* Comments(std::uint32_t drive, const std::string& name) const;
    const std::vector<std::uint8_t>* InitialValues(std::uint32_t drive, const std::string& name) const;
    std::uint16_t BufferWord(std::uint32_t startIo, std::uint32_t address) const;
    // For the remote operations: whether a drive file is there, the program files of a drive with
    // their kind (0 a sequence program, 1 an SFC program), and the bytes a drive's files hold.
    bool HasFile(std::uint32_t drive, const std::string& name, std::uint32_t type) const;
    std::vector<std::pair<std::string, std::uint32_t>> ProgramFiles(std::uint32_t drive) const;
    std::uint32_t DriveBytes(std::uint32_t drive) const { return DriveUsed(drive); }

    // The program the machine runs written to the program file "MAIN" of drive 0 (at the start and
    // after a program is loaded through the control).
    void StoreRunningProgram();
    // At the change to RUN: the machine takes the program file "MAIN" of drive 0 (when it holds a
    // program the machine can run).
    void LoadRunningProgram();
    // The parameters that take effect at power-on (empty when none were written or they do not
    // hold).
    std::vector<ParameterItem> PowerOnParameters() const;
    // At power-on: the PLC's parameters in effect copied into its raw memory at
    // kParameterMemoryAddress (what the parameter address reply names; 0 when none are in effect).
    void CopyParametersToMemory();
    // `ms` of PLC time in scans of `scanMs`: the running backup or drive copy copies one file a scan.
    void Scans(std::uint32_t ms, std::uint32_t scanMs);

    // The CPU system (plc_cpu_store.cpp): an entry of the error log {code, detail, the program's
    // step, the calendar time, a text}; the latest also answers the error information and the log
    // is the breakdown history file. A momentary power failure of a power unit (false for a unit
    // the PLC lacks) counts and logs it; the key switch (0 RUN, 1 STOP, 2 PAUSE) as the status
    // tells it.
    void LogError(std::uint16_t code, std::uint16_t detail, std::uint32_t step, const std::string& text);
    bool PowerFailure(std::uint32_t unit);
    void SetKeySwitch(std::uint32_t key) { keySwitch_ = key; }
    // The construction's units: the field-network master joins the special units at its start I/O
    // (the simulator's, at the start). A unit by slot removed or put back, or marked faulty (which
    // logs an error of the unit, code 1800 with the slot as detail) or sound; false for a slot
    // without a unit.
    void AddFieldMasterUnit(std::uint32_t startIo);
    // A network unit of the PLC's description (its loop network) at its start I/O.
    void AddNetworkUnit(std::uint32_t startIo, std::uint16_t properCode);
    // The read condition's result at the last scan and the monitored step, appended to a random
    // read's reply {u32 result, u32 step}.
    void ConditionResults(protocol::Writer& out) const;
    bool SetUnitState(std::uint32_t slot, bool removed, bool faulty);
    // Answers the CPU system's commands but the supported functions (the simulator's, which knows
    // the commands it answers).
    std::uint32_t HandleCpu(std::uint16_t command, protocol::Reader& in, protocol::Writer& out);

    // The drive store in the state file (plc_drive_state.cpp): the member "driveStore" of the state
    // file's object with the drives' files (bytes, attribute, time, date, common header), folders
    // and binary areas. The current file register is not in it (it is the ZR device, which the
    // state file keeps). Jobs and the calendar are not kept.
    nlohmann::json DriveState() const;
    // Reads the drive store of the state file at `path` (none when the file or its member is
    // missing) and takes it only when all of it holds; false with `error` and the store unchanged
    // otherwise. `take` false checks only.
    bool LoadDriveState(const std::string& path, bool take, std::string& error);

private:
    using FileKey = std::tuple<std::uint32_t, std::string, std::uint32_t>;  // drive, name, type
    using AreaKey = std::pair<std::uint32_t, std::string>;                  // drive, name
    struct Unit {
        std::vector<std::uint16_t> buffer;
    };
    bool IsFileRegister(std::uint32_t drive, const std::string& name, std::uint32_t type) const;
    std::uint32_t FileRegisterBytes() const;
    std::uint32_t FilePartsRead(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t FilePartsWrite(protocol::Reader& in);
    std::uint32_t AreaRead(std::map<AreaKey, std::vector<std::uint8_t>>& areas, protocol::Reader& in,
                           protocol::Writer& out);
    std::uint32_t AreaWrite(std::map<AreaKey, std::vector<std::uint8_t>>& areas, protocol::Reader& in);
    std::uint32_t Motion(protocol::Reader& in, protocol::Writer& out);
    std::vector<std::uint8_t> MotionAnswer(const std::vector<std::uint8_t>& request);
    Unit* FindUnit(std::uint32_t startIo);
    // The file operations (plc_file_store.cpp): a file's attribute, time and date of its last change
    // and its common header.
    struct FileInfo {
        std::uint8_t attribute = 0;
        std::uint16_t time = 0, day = 0;
        std::vector<std::uint8_t> header;  // 64 bytes once written
    };
    // A file was written: its time and date become the PLC's calendar's.
    void Touch(const FileKey& key);
    std::uint32_t FileList(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t FileWrite(protocol::Reader& in);
    std::uint32_t FileCopy(protocol::Reader& in);
    std::uint32_t FileDelete(protocol::Reader& in);
    std::uint32_t FileAttribute(protocol::Reader& in);
    std::uint32_t HeaderRead(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t HeaderWrite(protocol::Reader& in);
    std::uint32_t DriveErase(protocol::Reader& in);
    std::uint32_t DriveInformation(protocol::Reader& in, protocol::Writer& out);
    // The bytes of a drive's files (the current file register included).
    std::uint32_t DriveUsed(std::uint32_t drive) const;
    std::uint32_t Job(protocol::Reader& in, protocol::Writer& out);
    struct CopyJob {
        std::uint32_t state = 0;  // 0 none, 1 running, 2 done, 3 cancelled
        std::uint32_t toDrive = 0;
        std::vector<FileKey> files;  // the files to copy, in order
        std::uint32_t copied = 0;
    };
    bool StartJob(CopyJob& job, std::uint32_t toDrive);
    std::uint32_t Folder(protocol::Reader& in);
    std::uint32_t Binary(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t FooterRead(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t DriveCapacityRead(protocol::Reader& in, protocol::Writer& out);
    // The drive's capacity in bytes.
    std::uint32_t Capacity(std::uint32_t drive) const;
    // Whether the folder of a file name ("FOLDER\\NAME": FOLDER; none for a name without one) is there.
    bool FolderOf(std::uint32_t drive, const std::string& name) const;
    // The traces and the data logging (plc_trace_store.cpp).
    struct SampledBlock {
        DeviceCode code = DeviceCode::D;
        std::uint32_t number = 0, words = 0;
    };
    struct TraceCondition {
        std::uint32_t kind = 0, pattern = 0;
        std::vector<std::uint8_t> header;  // as written: the result carries it
        std::uint32_t samples = 0, afterTrigger = 0;
        std::vector<SampledBlock> blocks;
        std::size_t width = 0;  // bytes of one sample
    };
    struct TraceFileEntry {
        std::vector<std::uint8_t> condition, result;  // the result empty until a trace of it finished
    };
    struct TracePlace {
        std::uint32_t state = kTraceFree;
        std::uint32_t kind = 0, drive = 0;
        std::string name;
        TraceCondition condition;
        std::deque<std::vector<std::uint8_t>> samples;
        bool triggerSeen = false;
        std::uint32_t afterTrigger = 0, scans = 0;
        std::size_t held = 0;  // samples of the finished result
    };
    enum LoggingState : std::uint32_t {
        kLoggingNone = 0,
        kLoggingWritten = 1,
        kLoggingRegistered = 2,
        kLoggingWaiting = 3,  // running, waiting for the trigger
        kLoggingRunning = 4
    };
    struct LoggingSetting {
        std::uint32_t state = kLoggingNone;
        std::uint32_t drive = 0;
        std::string name;
        std::vector<std::uint8_t> data;
        std::uint32_t mode = 0, afterTrigger = 0, taken = 0;
        std::vector<SampledBlock> blocks;
    };
    std::uint32_t HandleTrace(std::uint16_t command, protocol::Reader& in, protocol::Writer& out);
    bool ReadBlocks(const std::uint8_t* bytes, std::size_t count, std::vector<SampledBlock>& blocks,
                    std::size_t& words) const;
    std::vector<std::uint8_t> Sample(const std::vector<SampledBlock>& blocks) const;
    std::uint32_t ReadCondition(std::uint32_t kind, const std::vector<std::uint8_t>& bytes,
                                TraceCondition& condition) const;
    std::uint32_t TraceConditionRead(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t TraceConditionWrite(protocol::Reader& in);
    std::uint32_t TraceResultRead(protocol::Reader& in, protocol::Writer& out);
    TracePlace* Place(std::uint32_t place);
    std::uint32_t TraceRegist(protocol::Reader& in);
    void StartTrace(TracePlace& place);
    void FinishTrace(TracePlace& place);
    std::uint32_t TraceRun(protocol::Reader& in);
    std::uint32_t TraceStatus(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t TraceTrigger(protocol::Reader& in);
    // At the end of every scan in RUN: the running traces and data logging sample.
    void TraceScan();
    std::uint32_t ReadSetting(const std::vector<std::uint8_t>& data, LoggingSetting& setting) const;
    std::uint32_t LoggingWrite(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t LoggingRegist(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t LoggingRun(protocol::Reader& in);
    std::uint32_t LoggingTrigger(protocol::Reader& in);
    std::uint32_t LoggingDelete(protocol::Reader& in, protocol::Writer& out);
    void LoggingScan();
    // The CPU system (plc_cpu_store.cpp).
    struct ErrorEntry {
        BreakdownEntry entry;
        std::string text;
    };
    // The PLC's calendar now (local time of the host's zone).
    std::int64_t CalendarSeconds();
    void CpuScan();
    void WriteHistory();
    // Device access control (plc_access_store.cpp).
    std::uint32_t OfflineTest(protocol::Reader& in);
    std::uint32_t OfflineStatus(protocol::Writer& out);
    std::uint32_t DeviceOperation(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t HandleAccess(std::uint16_t command, protocol::Reader& in, protocol::Writer& out);
    // After every scan the forced devices take their values again.
    void ApplyForced();
    // The construction (plc_access_store.cpp).
    struct ConstructionUnit {
        std::uint32_t startIo = 0;
        std::uint16_t properCode = 0;
        bool removed = false, faulty = false;
        std::uint32_t errors = 0;         // faults the unit had
        std::vector<BreakdownEntry> log;  // its error log, the last kUnitLogEntries
    };
    std::uint32_t SystemInformation(protocol::Reader& in, protocol::Writer& out);
    std::vector<ConstructionUnit> ConstructionUnits() const;
    struct ConditionWatch {
        bool on = false;
        std::uint32_t step = 0xFFFFFFFFu;
        bool word = false, bit = false;
        DeviceCode wordCode = DeviceCode::D, bitCode = DeviceCode::M;
        std::uint32_t wordNumber = 0, bitNumber = 0, mask = 0, data = 0, bitFlag = 0;
        std::uint32_t result = 0;
    };
    std::uint32_t Registration(protocol::Reader& in);
    void EvaluateCondition();
    std::uint16_t UnitStatusWord(const ConstructionUnit& u) const { return (u.removed ? 1 : 0) | (u.faulty ? 2 : 0); }
    std::uint32_t Construction(std::uint16_t command, protocol::Reader& in, protocol::Writer& out);
    // The program and parameter transfer (plc_program_store.cpp).
    std::uint32_t ProgramRead(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t ProgramWrite(protocol::Reader& in, bool withStatus);
    std::uint32_t ProgramRunWrite(protocol::Reader& in);
    std::uint32_t ProgramSize(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t SetValues(bool write, protocol::Reader& in, protocol::Writer& out);
    // The random set-value write: per entry the step of a timer's or counter's coil and the first
    // M-code bytes of its pre-change and changed code (4 bytes; the KD form 10).
    std::uint32_t RandomSetValueWrite(protocol::Reader& in, bool kd);
    std::uint32_t ParameterRead(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t ParameterWrite(protocol::Reader& in);
    std::uint32_t MiconRead(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t MiconWrite(protocol::Reader& in);
    std::uint32_t StepAddress(std::uint32_t drive, std::uint32_t step, protocol::Writer& out);
    std::uint32_t ParameterInfo(protocol::Writer& out);
    // A stored sequence program (false when the file is missing or does not decode).
    bool StoredProgram(std::uint32_t drive, const std::string& name, Program& program) const;
    // Stores a program file; the running program follows at once when `now` and the file is
    // "MAIN" of drive 0.
    void StoreProgram(std::uint32_t drive, const std::string& name, const Program& program, bool now);

    StoreConfig config_;
    PlcMachine& machine_;
    std::map<FileKey, std::vector<std::uint8_t>> files_;
    std::map<AreaKey, std::vector<std::uint8_t>> initialValues_;
    std::map<AreaKey, std::vector<std::uint8_t>> comments_;
    std::vector<std::uint8_t> rawMemory_;
    std::vector<std::vector<std::uint16_t>> workDevices_;
    std::vector<std::uint8_t> motionArea_;
    std::vector<std::uint8_t> motionAnswer_;  // the answer to the last request, until a receive takes it
    std::map<std::uint32_t, Unit> units_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> boardParameters_;  // by parameter type
    std::uint32_t parameterAddress_ = 0;  // the raw memory address of the parameters in effect
    std::map<FileKey, FileInfo> fileInfo_;
    std::int64_t calendarBase_ = 0;  // the PLC's calendar at clock 0 (seconds since 1970)
    CopyJob backup_, driveCopy_;
    std::map<std::pair<std::uint32_t, std::string>, std::uint8_t> folders_;  // by drive and name: the attribute
    std::map<std::uint32_t, std::vector<std::uint8_t>> binary_;              // by drive: its binary area
    std::uint32_t jobMs_ = 0;                                                // PLC time not yet scanned by the jobs
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::string>, TraceFileEntry> traceFiles_;  // kind, drive, name
    std::array<TracePlace, kTracePlaces> tracePlaces_;
    std::array<LoggingSetting, kLoggingSettings> logging_;
    std::vector<ErrorEntry> errorLog_;
    std::uint32_t keySwitch_ = 0;
    std::uint32_t scanMin_ = 0, scanMax_ = 0, scanLast_ = 0;  // since the last change to RUN
    std::array<std::uint32_t, kPowerUnitSlots> powerFailures_{};
    std::map<std::pair<DeviceCode, std::uint32_t>, std::uint16_t> forced_;  // the offline test's
    std::uint32_t remoteOffline_ = 0;                                       // bit per device kind
    std::map<std::string, std::vector<std::uint8_t>> deviceOperations_;     // 66-byte records by first text
    std::string programMonitor_;                                            // empty: none
    ConditionWatch readCondition_;
    std::map<std::uint32_t, ConstructionUnit> constructionUnits_;  // by start I/O
};

}  // namespace twr::plc
