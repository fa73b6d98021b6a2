// The PLC's file list as it transfers it: 54 bytes per file, packed, little-endian. A name of up
// to eight characters and an extension of up to three, both padded with spaces; the attribute's
// bit 0x04 marks a system file the PLC keeps for itself.
#pragma once
#include <cstddef>
#include <cstdint>

namespace twr::plc {

#pragma pack(push, 1)
struct PlcFileEntry {
    char name[8];
    char extension[3];
    std::uint8_t attribute;
    std::uint16_t time, day;  // the last change, in the PLC's packed time and date
    std::uint32_t size;       // bytes
    char title[32];           // padded with spaces or zeros
    std::uint16_t fileType;
};
#pragma pack(pop)
static_assert(sizeof(PlcFileEntry) == 54, "PlcFileEntry size");
static_assert(offsetof(PlcFileEntry, attribute) == 11 && offsetof(PlcFileEntry, size) == 16 &&
                  offsetof(PlcFileEntry, fileType) == 52,
              "PlcFileEntry offsets");

constexpr std::uint8_t kPlcFileSystem = 0x04;

}  // namespace twr::plc
