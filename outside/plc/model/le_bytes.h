// Little-endian 16- and 32-bit values in the PLC's byte layouts: appended to a byte list, or read
// from a byte position.
#pragma once
#include <cstdint>
#include <vector>

namespace twr::plc {

inline void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline std::uint32_t Get16(const std::uint8_t* b) { return b[0] | static_cast<std::uint32_t>(b[1]) << 8; }
inline std::uint32_t Get32(const std::uint8_t* b) { return Get16(b) | Get16(b + 2) << 16; }

}  // namespace twr::plc
