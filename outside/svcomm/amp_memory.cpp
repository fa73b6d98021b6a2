/*
 * Simulates amplifier memory as byte arrays, one set per model type and station, built from the
 * memory map on first access. Each public access takes the mutex, finds the image and resolves
 * addresses byte by byte, so a transfer may cross from one area into an adjoining one. Reads first
 * copy current machine values into the live variables they touch. The private helpers take no lock
 * and rely on the caller holding it.
 */
#include "outside/svcomm/amp_memory.h"

#include <cmath>

#include "outside/svcomm/result_codes.h"
#include "outside/svcomm/servo_machine.h"

namespace twr::svcomm {

namespace {

// Offset of an address inside an area (addresses wrap at 32 bits); nullopt outside it.
std::optional<std::uint32_t> OffsetIn(const MemoryArea& area, std::uint32_t address) {
    // Start FFFFFFF0, size 20 hex and address 00000004 give offset 14 hex, inside. An address
    // below the start wraps to a huge offset, so the one comparison rejects both sides.
    const std::uint32_t offset = address - area.start;  // unsigned: wraps as the amplifier's bus does
    if (offset < area.size) return offset;
    return std::nullopt;
}

}  // namespace

const MemoryArea* MemoryMap::Find(std::uint32_t address) const {
    for (const MemoryArea& a : areas)
        if (OffsetIn(a, address)) return &a;
    return nullptr;
}

std::optional<double> MachineValue(const MachineState& s, const std::string& source) {
    static const std::map<std::string, double MachineState::*> fields = {
        {"motorSpeed", &MachineState::motorSpeed},
        {"loadSpeed", &MachineState::loadSpeed},
        {"torque", &MachineState::torque},
        {"currentCommand", &MachineState::currentCommand},
        {"droop", &MachineState::droop},
        {"speedCommand", &MachineState::speedCommand},
        {"feedbackPosition", &MachineState::feedbackPosition},
        {"commandPosition", &MachineState::commandPosition},
        {"busVoltage", &MachineState::busVoltage},
    };
    auto it = fields.find(source);
    if (it == fields.end()) return std::nullopt;
    return s.*(it->second);
}

// The map is used only when the image is first made; later calls return the stored bytes whatever
// map they pass. Initial bytes beyond an area's size are cut off.
AmplifierMemory::Image& AmplifierMemory::ImageOf(int type, LONG station, const MemoryMap& map) {
    auto [it, added] = images_.try_emplace({type, station});
    if (added) {
        for (const MemoryArea& a : map.areas) {
            std::vector<std::uint8_t> bytes(a.size, 0);
            std::copy_n(a.init.begin(), std::min<std::size_t>(a.init.size(), a.size), bytes.begin());
            it->second.push_back(std::move(bytes));
        }
    }
    return it->second;
}

// Image and map run in parallel by index, so the order of areas must not change once an image
// exists. Where areas overlap, the first one wins.
std::uint8_t* AmplifierMemory::At(Image& image, const MemoryMap& map, std::uint32_t address, const MemoryArea** area) {
    for (std::size_t k = 0; k < map.areas.size() && k < image.size(); ++k) {
        if (auto offset = OffsetIn(map.areas[k], address)) {
            if (area) *area = &map.areas[k];
            return &image[k][*offset];
        }
    }
    return nullptr;
}

void AmplifierMemory::Refresh(Image& image, const MemoryMap& map, std::uint32_t first, std::uint32_t count,
                              const MachineState& state) {
    for (const LiveVariable& v : map.live) {
        // Touched when the variable's four bytes and the read's bytes overlap.
        const std::uint32_t fromVar = first - v.address, fromRead = v.address - first;
        // Either difference being small means overlap. A variable at 1002 and a read from 1004
        // give fromVar 2, so it is refreshed; a variable at 1000 gives 4 and a wrapped fromRead,
        // so it is skipped.
        if (fromVar >= 4 && fromRead >= count) continue;
        const std::optional<double> value = MachineValue(state, v.source);
        if (!value) continue;
        // With scale 100, 12.34 becomes 1234, or 000004D2, stored big-endian as 00 00 04 D2.
        // Negative values become two's complement.
        const auto word = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(*value * v.scale)));
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t shift = map.bigEndian ? 8 * (3 - i) : 8 * i;
            if (std::uint8_t* b = At(image, map, v.address + i, nullptr)) *b = static_cast<std::uint8_t>(word >> shift);
        }
    }
}

LONG AmplifierMemory::Read(int type, LONG station, const MemoryMap& map, LONG width, std::uint32_t address, LONG& value,
                           const MachineState* state) {
    if (width != 1 && width != 2) return SV_MEMORY_WIDTH;
    if (map.areas.empty()) return SV_NOT_SUPPORTED;
    std::lock_guard<std::mutex> lock(mutex_);
    Image& image = ImageOf(type, station, map);
    const std::uint32_t first = address & ~1u;
    const std::uint32_t count = width == 1 ? 2 : 4;
    // The whole range is checked before the refresh, so a refused read changes no byte and the
    // later lookups cannot return null.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!At(image, map, first + i, nullptr)) return SV_MEMORY_UNMAPPED;
    if (state) Refresh(image, map, first, count, *state);
    std::uint32_t word = 0;
    // Little-endian even for a big-endian model: stored bytes 00 00 04 D2 read with width 2 give
    // D2040000.
    for (std::uint32_t i = 0; i < count; ++i)
        word |= static_cast<std::uint32_t>(*At(image, map, first + i, nullptr)) << (8 * i);
    value = static_cast<LONG>(word);
    return SV_OK;
}

LONG AmplifierMemory::Write(int type, LONG station, const MemoryMap& map, LONG width, std::uint32_t address,
                            LONG data) {
    if (width < 0 || width > 2) return SV_MEMORY_WIDTH;
    if (map.areas.empty()) return SV_NOT_SUPPORTED;
    std::lock_guard<std::mutex> lock(mutex_);
    Image& image = ImageOf(type, station, map);
    // Only a single byte may go to an odd address. Width 1 at 1003 with ABCD puts CD at 1002 and
    // AB at 1003.
    const std::uint32_t first = width == 0 ? address : address & ~1u;
    const std::uint32_t count = width == 0 ? 1 : width == 1 ? 2 : 4;
    // Checked whole before any byte changes: a refused write leaves the memory as it was.
    for (std::uint32_t i = 0; i < count; ++i) {
        const MemoryArea* area = nullptr;
        if (!At(image, map, first + i, &area)) return SV_MEMORY_UNMAPPED;
        if (area->readOnly) return SV_MEMORY_READ_ONLY;
    }
    const auto bits = static_cast<std::uint32_t>(data);
    for (std::uint32_t i = 0; i < count; ++i)
        *At(image, map, first + i, nullptr) = static_cast<std::uint8_t>(bits >> (8 * i));
    return SV_OK;
}

// Does no refresh, so a live variable shows the bytes last stored there, not the machine's present
// value.
std::optional<std::uint8_t> AmplifierMemory::Byte(int type, LONG station, const MemoryMap& map, std::uint32_t address) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::uint8_t* b = At(ImageOf(type, station, map), map, address, nullptr)) return *b;
    return std::nullopt;
}

bool AmplifierMemory::SetByte(int type, LONG station, const MemoryMap& map, std::uint32_t address, std::uint8_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint8_t* b = At(ImageOf(type, station, map), map, address, nullptr);
    if (!b) return false;
    *b = value;
    return true;
}

void AmplifierMemory::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Images are rebuilt from their initial bytes at the next access.
    images_.clear();
}

}  // namespace twr::svcomm
