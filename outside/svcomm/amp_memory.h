// The amplifier's memory as the maintenance reads and writes reach it: the model's memory map
// (RAM areas whose bytes can be written and read back, constant tables that refuse writes, and
// live variables in RAM that the machine refreshes when they are read), one image per model type
// and station.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

namespace twr::svcomm {

struct MachineState;

// One area of a model's memory map ("memory" of a description).
struct MemoryArea {
    bool readOnly = false;           // a constant table: writes are refused
    std::uint32_t start = 0;         // first address
    std::uint32_t size = 0;          // bytes; the area may wrap past FFFFFFFF to 0
    std::vector<std::uint8_t> init;  // the bytes at power-on (zeros beyond)
};

// A machine value kept at an address of a RAM area as a 32-bit whole number in the model's
// byte order, refreshed from the machine each time a read touches it.
struct LiveVariable {
    std::uint32_t address = 0;
    std::string source;  // a MachineState field name: "motorSpeed", "droop", "torque", ...
    double scale = 1.0;
};

struct MemoryMap {
    bool bigEndian = false;  // the byte order of the multi-byte values the model keeps
    std::vector<MemoryArea> areas;
    std::vector<LiveVariable> live;
    // The area holding an address; null for an unmapped one.
    const MemoryArea* Find(std::uint32_t address) const;
};

// The machine value of a live variable's source; nullopt for a name the machine has no value of.
std::optional<double> MachineValue(const MachineState& state, const std::string& source);

class AmplifierMemory {
public:
    // Debug_DataRead: width 1 answers the 16-bit word holding the address (rounded down to even),
    // width 2 the two words from there, both assembled little-endian from the bytes.
    // `state` refreshes the live variables the read touches.
    LONG Read(int type, LONG station, const MemoryMap& map, LONG width, std::uint32_t address, LONG& value,
              const MachineState* state);
    // Debug_DataWrite: width 0 the low byte at the address, width 1 the word, width 2 the two words,
    // little-endian at the address rounded down to even.
    LONG Write(int type, LONG station, const MemoryMap& map, LONG width, std::uint32_t address, LONG data);
    // Control: one byte, written behind the program's back (constant tables too); nullopt / false
    // for an unmapped address.
    std::optional<std::uint8_t> Byte(int type, LONG station, const MemoryMap& map, std::uint32_t address);
    bool SetByte(int type, LONG station, const MemoryMap& map, std::uint32_t address, std::uint8_t value);
    // Every image back as at power-on.
    void Reset();

private:
    using Image = std::vector<std::vector<std::uint8_t>>;  // the bytes of each area
    Image& ImageOf(int type, LONG station, const MemoryMap& map);
    static std::uint8_t* At(Image& image, const MemoryMap& map, std::uint32_t address, const MemoryArea** area);
    void Refresh(Image& image, const MemoryMap& map, std::uint32_t first, std::uint32_t count,
                 const MachineState& state);

    std::mutex mutex_;
    std::map<std::pair<int, LONG>, Image> images_;
};

}  // namespace twr::svcomm
