// The code converter's ladder-software data: a data file in the common layout to the ladder
// software's list of data entries and back, for an instance opened with OpenTransLDR. The list
// starts with a 16-byte header entry {"LDRD", u16 file type, u8 attribute, u8 project type, u32
// data bytes, u16 data entry count, u16 0}; data entries of at most 4,096 bytes follow.
#include <algorithm>
#include <cstring>

#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/plcconv/converter.h"

#define PLC_CONV_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

namespace twr::plc::conv {
namespace {

constexpr std::size_t kLdrHeader = 16;
constexpr std::size_t kLdrEntry = 4096;
constexpr std::int32_t kMaxLdrData = 1 << 24;
constexpr char kLdrMagic[4] = {'L', 'D', 'R', 'D'};

std::vector<std::uint8_t> LdrHeader(std::uint16_t fileType, std::uint8_t attribute, std::uint8_t projectType,
                                    std::uint32_t bytes, std::uint16_t entries) {
    std::vector<std::uint8_t> h(kLdrHeader, 0);
    std::memcpy(h.data(), kLdrMagic, 4);
    std::memcpy(h.data() + 4, &fileType, 2);
    h[6] = attribute;
    h[7] = projectType;
    std::memcpy(h.data() + 8, &bytes, 4);
    std::memcpy(h.data() + 12, &entries, 2);
    return h;
}

// An instance opened for ladder-software data, with a file type and attribute of their sizes.
std::int32_t LdrOpened(PLC_H h, std::shared_ptr<Instance>& in, PLC_I fileType, PLC_I attribute) {
    if (const std::int32_t code = Opened(h, in)) return code;
    if (in->projectType == 0) return PLC_CONV_NOT_OPENED;  // opened with Open, not OpenTransLDR
    if (fileType < 0 || fileType > 0xFFFF || attribute < 0 || attribute > 0xFF) return PLC_CONV_ARGUMENT;
    return 0;
}

}  // namespace
}  // namespace twr::plc::conv

using namespace twr::plc;
using namespace twr::plc::conv;

// The list of `count` entries {size, buffer} to the common data; the header must name this file
// type, attribute and the instance's project type, and the entries must hold the bytes it names.
extern "C" int32_t ChangeLDRToTesselData(PLC_H h, PLC_I fileType, PLC_I attribute, PLC_I count, PLC_P list, PLC_IP size,
                                         PLC_P target) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = LdrOpened(h, in, fileType, attribute)) return code;
    if (!list || !size || count < 1 || count > 1 + kMaxLdrData / static_cast<std::int32_t>(kLdrEntry))
        return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<PlcSizedBuffer> entries(static_cast<std::size_t>(count));
    std::memcpy(entries.data(), list, entries.size() * sizeof(PlcSizedBuffer));
    std::vector<const std::uint8_t*> buffers;
    for (const auto& e : entries) {
        const auto* b = static_cast<const std::uint8_t*>(PlcTwinRefGet(e.buffer));
        if (!b) return PLC_CONV_ARGUMENT;
        buffers.push_back(b);
    }
    in->errorOffset = 0;
    if (entries[0].size != kLdrHeader || std::memcmp(buffers[0], kLdrMagic, 4) != 0) return PLC_CONV_INPUT;
    const auto header = LdrHeader(static_cast<std::uint16_t>(fileType), static_cast<std::uint8_t>(attribute),
                                  static_cast<std::uint8_t>(in->projectType), 0, 0);
    std::uint32_t bytes;
    std::uint16_t dataEntries;
    std::memcpy(&bytes, buffers[0] + 8, 4);
    std::memcpy(&dataEntries, buffers[0] + 12, 2);
    if (std::memcmp(buffers[0], header.data(), 8) != 0 || dataEntries != entries.size() - 1 ||
        bytes > static_cast<std::uint32_t>(kMaxLdrData))
        return PLC_CONV_INPUT;
    std::vector<std::uint8_t> data;
    for (std::size_t e = 1; e < entries.size(); ++e) {
        if (entries[e].size == 0 || entries[e].size > kLdrEntry || bytes - data.size() < entries[e].size) {
            in->errorOffset = static_cast<std::int32_t>(data.size());
            return PLC_CONV_INPUT;
        }
        data.insert(data.end(), buffers[e], buffers[e] + entries[e].size);
    }
    if (data.size() != bytes) return PLC_CONV_INPUT;
    return HandOut(data, target, size);
}

// The common data to the entries, in three passes: with no list the entry count; with a list of
// that count and no buffers the sizes; with the buffers (of those sizes) the data.
extern "C" int32_t ChangeTesselToLDRData(PLC_H h, PLC_I fileType, PLC_I attribute, PLC_I size, PLC_P data, PLC_IP count,
                                         PLC_P list) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = LdrOpened(h, in, fileType, attribute)) return code;
    if (!count || size < 0 || size > kMaxLdrData || (size > 0 && !data)) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    const auto total = static_cast<std::size_t>(size);
    const std::size_t n = 1 + (total + kLdrEntry - 1) / kLdrEntry;
    if (!list) {
        *count = static_cast<std::int32_t>(n);
        return 0;
    }
    if (*count < 0 || static_cast<std::size_t>(*count) != n) return PLC_CONV_ARGUMENT;
    std::vector<PlcSizedBuffer> entries(n);
    std::memcpy(entries.data(), list, n * sizeof(PlcSizedBuffer));
    const auto sizeOf = [&](std::size_t e) {
        return e == 0 ? kLdrHeader : std::min(kLdrEntry, total - (e - 1) * kLdrEntry);
    };
    std::size_t allocated = 0;
    for (const auto& e : entries) allocated += e.buffer != 0;
    if (allocated == 0) {
        for (std::size_t e = 0; e < n; ++e) entries[e].size = static_cast<std::uint32_t>(sizeOf(e));
        std::memcpy(list, entries.data(), n * sizeof(PlcSizedBuffer));
        return 0;
    }
    std::vector<std::uint8_t*> buffers;
    for (std::size_t e = 0; e < n; ++e) {
        auto* b = static_cast<std::uint8_t*>(PlcTwinRefGet(entries[e].buffer));
        if (!b || entries[e].size != sizeOf(e)) return PLC_CONV_ARGUMENT;
        buffers.push_back(b);
    }
    const auto header = LdrHeader(static_cast<std::uint16_t>(fileType), static_cast<std::uint8_t>(attribute),
                                  static_cast<std::uint8_t>(in->projectType), static_cast<std::uint32_t>(total),
                                  static_cast<std::uint16_t>(n - 1));
    std::memcpy(buffers[0], header.data(), kLdrHeader);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t e = 1; e < n; ++e) std::memcpy(buffers[e], bytes + (e - 1) * kLdrEntry, sizeOf(e));
    return 0;
}
