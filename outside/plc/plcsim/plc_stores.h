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
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "outside/plc/model/protocol.h"

namespace twr::plc {

class PlcMachine;

inline constexpr std::uint32_t kRawMemoryBytes = 0x4000;
inline constexpr std::uint32_t kWorkDeviceBlocks = 8;
inline constexpr std::uint32_t kWorkDeviceWords = 4096;
// The file type of file-register files.
inline constexpr std::uint32_t kFileRegisterType = 10;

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
};

// Reads the store keys of one PLC entry of a simulator configuration: "fileRegister" {"drive",
// "file"}, "motion" {"bytes"}, "specialUnits" [{"startIo", "words"}]. Throws std::runtime_error.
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
};

}  // namespace twr::plc
