// The simulated PLC's own layouts of what it stores and transfers besides its program: the file
// list, the parameter block, the comment area, trace conditions and results, the breakdown history
// and the error information. Packed, little-endian; every reader checks each count and length
// against the bytes it was given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::plc {

// The file list: 54 bytes per file. A name of up to eight characters and an extension of up to
// three, both padded with spaces; the attribute's bit 0x04 marks a system file the PLC keeps for
// itself.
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

// Parameters: {u16 type, u16 item count, u32 item bytes}, then per item {u16 kind, u16 length,
// data, a zero byte after data of odd length}. The model knows the kinds below with their lengths;
// an item of another kind is kept as it is.
struct ParameterItem {
    std::uint16_t kind = 0;
    std::vector<std::uint8_t> data;
};
enum ParameterKind : std::uint16_t {
    kParamPlcName = 1,      // 16 characters, padded with zeros
    kParamLatchRange = 2,   // u16 first and last latch relay L
    kParamWatchdogMs = 3,   // u16 scan time limit
    kParamRunAtPowerOn = 4  // u8 0 or 1
};
// The length of a known kind, -1 for a kind the model does not know.
int ParameterLength(std::uint16_t kind);
std::vector<std::uint8_t> EncodeParameters(std::uint16_t type, const std::vector<ParameterItem>& items);
// False when the block does not hold, or an item of a known kind has another length.
bool DecodeParameters(const std::uint8_t* bytes, std::size_t size, std::uint16_t& type,
                      std::vector<ParameterItem>& items);

// The comment area of a drive: {u16 drive, u16 count}, then per comment {u8 device code, u8 0, u32
// device number, 32 characters padded with zeros}.
struct DeviceComment {
    std::uint8_t code = 0;
    std::uint32_t number = 0;
    std::string text;  // at most 32 bytes
};
constexpr std::size_t kCommentText = 32;
// False when a text is longer than the area's 32 characters or there are more than 65,535.
bool EncodeComments(std::uint16_t drive, const std::vector<DeviceComment>& comments, std::vector<std::uint8_t>& bytes);
bool DecodeComments(const std::uint8_t* bytes, std::size_t size, std::uint16_t& drive,
                    std::vector<DeviceComment>& comments);

// A trace block: {u8 block kind (1 condition, 2 result), u8 trace kind (1 sampling trace, 2 status
// latch, 3 SFC trace, 4 program trace), u16 trace pattern, u16 header length H, u16 0, u32 body
// length B}, H header bytes, B body bytes. A result's body is a sample block {u16 sample width W,
// u16 0, u32 sample count N, N x W bytes}.
enum TraceBlockKind : std::uint8_t { kTraceCondition = 1, kTraceResult = 2 };
enum TraceKind : std::uint8_t { kSamplingTrace = 1, kStatusLatch = 2, kSfcTrace = 3, kProgramTrace = 4 };
struct TraceBlock {
    std::uint8_t blockKind = kTraceCondition, traceKind = kSamplingTrace;
    std::uint16_t pattern = 0;
    std::vector<std::uint8_t> header, body;
};
std::vector<std::uint8_t> EncodeTrace(const TraceBlock& block);
// False when the lengths do not hold, or a result's body is not a whole sample block.
bool DecodeTrace(const std::uint8_t* bytes, std::size_t size, TraceBlock& block);

// The breakdown history: {u16 count}, then per entry {u16 error code, u16 detail, u32 step, the
// time as six BCD bytes: year (two digits), month, day, hour, minute, second}. The error
// information: one such entry, then {u16 text length, text}.
struct BreakdownEntry {
    std::uint16_t code = 0, detail = 0;
    std::uint32_t step = 0;
    std::uint8_t time[6] = {};  // BCD
};
constexpr std::size_t kBreakdownEntry = 14;
std::vector<std::uint8_t> EncodeBreakdowns(const std::vector<BreakdownEntry>& entries);
// False when the count does not hold or a time byte is no BCD number.
bool DecodeBreakdowns(const std::uint8_t* bytes, std::size_t size, std::vector<BreakdownEntry>& entries);
std::vector<std::uint8_t> EncodeErrorInformation(const BreakdownEntry& entry, const std::string& text);
bool DecodeErrorInformation(const std::uint8_t* bytes, std::size_t size, BreakdownEntry& entry, std::string& text);

}  // namespace twr::plc
