// The code converter's transfer layouts of the PLC's data besides its programs: parameters,
// comments, device memory, trace conditions and results, the breakdown history and the error information,
// between the PLC's layouts (model/layouts.h) and the common layouts (outside/plc/README.md).
#include <cstdlib>
#include <cstring>

#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/model/cpu_types.h"
#include "outside/plc/model/devices.h"
#include "outside/plc/model/layouts.h"
#include "outside/plc/model/le_bytes.h"
#include "outside/plc/plcconv/converter.h"

// Each entry of the .def list becomes a prototype with C linkage and default visibility; the macro
// drops `words`. The definitions below must repeat these signatures exactly, because two C-linkage
// declarations of one name with different parameters do not compile.
#define PLC_CONV_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

namespace twr::plc::conv {
namespace {

// Bytes of source data that a conversion accepts, 4194304. The bound also keeps byte offsets into
// the source within the 32-bit `errorOffset`.
constexpr std::int32_t kMaxData = 1 << 22;

// The common arguments of a conversion: an opened instance, a source of a bounded size, a size
// variable.
std::int32_t Begin(PLC_H h, std::shared_ptr<Instance>& in, const void* source, PLC_I size, const void* sizeVariable) {
    // The handle is checked first, so a call on an instance that is not open gets that code even
    // when its pointers are null too. `in` is filled here and the lock is not taken: callers take
    // `in->lock` after this returns 0.
    if (const std::int32_t code = Opened(h, in)) return code;
    // A size of 0 passes, so each reader has to handle an empty source itself. Only the address of
    // the size variable is tested here, not its value.
    if (!source || !sizeVariable || size < 0 || size > kMaxData) return PLC_CONV_ARGUMENT;
    return 0;
}

// An input that does not hold, with the byte offset where it stopped.
std::int32_t Inconsistent(Instance& in, std::size_t offset) {
    // `errorOffset` belongs to the instance and is shared between calls, so the callers hold the
    // instance's lock at this point.
    in.errorOffset = static_cast<std::int32_t>(offset);
    return PLC_CONV_INPUT;
}

// Common time {u16 year, u8 month, day, hour, minute, second} from the PLC's six BCD bytes.
void CommonTime(const std::uint8_t* bcd, std::vector<std::uint8_t>& out) {
    // One BCD byte holds two decimal digits: 0x59 gives 5 * 10 + 9 = 59.
    const auto value = [](std::uint8_t b) { return static_cast<std::uint8_t>((b >> 4) * 10 + (b & 0x0F)); };
    // The PLC keeps two digits of the year, so 0x24 becomes 2024. The year grows from one byte to
    // two, which turns the six source bytes into seven.
    Put16(out, 2000u + value(bcd[0]));
    for (int k = 1; k < 6; ++k) out.push_back(value(bcd[k]));
}

// A breakdown entry in the common layout: 20 bytes {u32 error code, u32 detail, u32 step, time,
// u8 0}.
void CommonEntry(const BreakdownEntry& e, std::vector<std::uint8_t>& out) {
    // Three 32-bit fields, seven bytes of time and the closing zero make the 12 + 7 + 1 = 20
    // bytes. Both the breakdown history and the error information use this form, so a change here
    // changes both layouts.
    Put32(out, e.code);
    Put32(out, e.detail);
    Put32(out, e.step);
    CommonTime(e.time, out);
    out.push_back(0);
}

// A trace in the common, self-describing form: {u16 e, header up to e, u16 L at e, L body bytes},
// nothing after it.
std::int32_t TraceToPlc(Instance& in, std::uint8_t traceKind, std::uint16_t pattern, const void* source, PLC_I size,
                        void* target, std::int32_t* targetSize) {
    const auto* b = static_cast<const std::uint8_t*>(source);
    const auto total = static_cast<std::size_t>(size);
    // The smallest trace is the two 16-bit fields alone. This test also keeps `total - 2` below
    // from wrapping around.
    if (total < 4) return Inconsistent(in, 0);
    // `e` is counted from the start of the source, so it includes its own two bytes and is at
    // least 2; at most `total - 2` leaves room to read the length there. With 10 bytes and e = 5,
    // the header is bytes 2 to 4, the length sits at 5 and must be 10 - 5 - 2 = 3, and the body is
    // bytes 7 to 9.
    const std::size_t e = Get16(b);
    if (e < 2 || e > total - 2) return Inconsistent(in, 0);
    const std::size_t length = Get16(b + e);
    // The length must match exactly, so both a cut-off body and trailing bytes are refused. The
    // error offset then points at the length field.
    if (length != total - e - 2) return Inconsistent(in, e);
    TraceBlock block;
    block.blockKind = kTraceCondition;
    block.traceKind = traceKind;
    block.pattern = pattern;
    block.header.assign(b + 2, b + e);
    block.body.assign(b + e + 2, b + total);
    return HandOut(EncodeTrace(block), target, targetSize);
}

std::int32_t TraceToCommon(Instance& in, std::uint8_t traceKind, std::uint16_t pattern, const void* source, PLC_I size,
                           void* target, std::int32_t* targetSize) {
    TraceBlock block;
    // The block must carry the trace kind and pattern of the entry that was called, so one kind of
    // trace cannot be read through another's entry. The header limit is two bytes below 65535
    // because the offset written in front of it counts those two bytes as well.
    if (!DecodeTrace(static_cast<const std::uint8_t*>(source), static_cast<std::size_t>(size), block) ||
        block.traceKind != traceKind || block.pattern != pattern || block.header.size() > 0xFFFF - 2 ||
        block.body.size() > 0xFFFF)
        return Inconsistent(in, 0);
    std::vector<std::uint8_t> common;
    // This is the `e` that TraceToPlc reads back: a 3-byte header gives 5, the position of the
    // body length.
    Put16(common, static_cast<std::uint32_t>(2 + block.header.size()));
    common.insert(common.end(), block.header.begin(), block.header.end());
    Put16(common, static_cast<std::uint32_t>(block.body.size()));
    common.insert(common.end(), block.body.begin(), block.body.end());
    return HandOut(common, target, targetSize);
}

// The trace pattern the caller passes must be the opened CPU type's.
bool PatternOf(const Instance& in, PLC_I pattern) {
    // An exception from the CPU type table must not leave through the C entries, so it counts as
    // "no match", as does a CPU type that is not in the table. The callers then answer with an
    // argument error.
    try {
        const CpuType* type = FindCpuType(DefaultCpuTypes(), in.cpuType);
        return type && type->tracePattern == pattern;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Reads a common comment block for both the PLC comments and the CAD container. `comments` is
// replaced only when the whole block holds; `offsets`, when given, is appended to along the way
// and may be partly filled after a failure. The caller must hold the instance's lock, since errors
// write `errorOffset`.
std::int32_t ReadCommonComments(Instance& in, const std::uint8_t* b, std::size_t total,
                                std::vector<DeviceComment>& comments, std::vector<std::size_t>* offsets) {
    if (total < 4) return Inconsistent(in, 0);
    const std::size_t count = Get32(b);
    // The count comes from the input and sizes the vector below, so it is bounded before the
    // allocation. A 20-byte block can hold at most (20 - 4) / 8 = 2 comments.
    if (count > (total - 4) / 8) return Inconsistent(in, 0);  // each comment takes 8 bytes at least
    std::vector<DeviceComment> read(count);
    std::size_t at = 4;
    for (auto& c : read) {
        // `at` never passes `total`, so the subtraction cannot wrap; this test in turn makes
        // `total - at - 8` valid further down. The texts take space as well, so the bound on the
        // count alone is not enough.
        if (total - at < 8) return Inconsistent(in, at);
        c.code = b[at];
        c.number = Get32(b + at + 2);
        const std::size_t length = Get16(b + at + 6);
        if (total - at - 8 < length) return Inconsistent(in, at);
        // An unknown device code gets its own error instead of the general one, with the offset of
        // the comment that holds it.
        if (!FindDeviceKind(c.code)) {
            in.errorOffset = static_cast<std::int32_t>(at);
            return PLC_CONV_DEVICE_KIND;
        }
        // One offset per comment, in the same order, so an index into `comments` also finds its
        // place in the source.
        if (offsets) offsets->push_back(at);
        c.text.assign(reinterpret_cast<const char*>(b + at + 8), length);
        at += 8 + length;
    }
    // Bytes left over after the last comment mean that the count and the data disagree.
    if (at != total) return Inconsistent(in, at);
    comments = std::move(read);
    return 0;
}

// The inverse of ReadCommonComments: 8 bytes and the text per comment, without a terminator. A
// text must not exceed 65535 bytes, because its length is written in 16 bits.
std::vector<std::uint8_t> CommonComments(const std::vector<DeviceComment>& comments) {
    std::vector<std::uint8_t> common;
    Put32(common, static_cast<std::uint32_t>(comments.size()));
    for (const auto& c : comments) {
        common.push_back(c.code);
        common.push_back(0);
        Put32(common, c.number);
        Put16(common, static_cast<std::uint32_t>(c.text.size()));
        common.insert(common.end(), c.text.begin(), c.text.end());
    }
    return common;
}

}  // namespace twr::plc::conv

using namespace twr::plc;
using namespace twr::plc::conv;

// Parameters in the common layout: items {u16 kind, u16 length, data} back to back.
constexpr PLC_I kPlcParametersAlias = 5;

// Splits the common item list and encodes it as one parameter block. Nothing is handed out until
// the whole list has been read, so a bad item late in the list leaves the target untouched.
extern "C" int32_t ChangeCommonParamToCPU(PLC_H h, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize,
                                          PLC_I type) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;
    // The type is stored in 16 bits; without this test 0x10000 would be stored as 0.
    if (type < 0 || type > 0xFFFF) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    const auto* b = static_cast<const std::uint8_t*>(data);
    const auto total = static_cast<std::size_t>(size);
    std::vector<ParameterItem> items;
    for (std::size_t at = 0; at < total;) {
        if (total - at < 4) return Inconsistent(*in, at);
        ParameterItem item;
        item.kind = static_cast<std::uint16_t>(Get16(b + at));
        const std::size_t length = Get16(b + at + 2);
        // A negative length means that the kind is unknown. Such an item is accepted with the
        // length it states, while an item of a known kind must have exactly the length of that
        // kind.
        const int known = ParameterLength(item.kind);
        if (total - at - 4 < length || (known >= 0 && static_cast<std::size_t>(known) != length))
            return Inconsistent(*in, at);
        item.data.assign(b + at + 4, b + at + 4 + length);
        items.push_back(std::move(item));
        at += 4 + length;
    }
    if (items.size() > 0xFFFF) return PLC_CONV_CAPACITY;
    // Type 5 is the communication object's name of the PLC's own parameters, type 0.
    const auto blockType = static_cast<std::uint16_t>(type == kPlcParametersAlias ? 0 : type);
    return HandOut(EncodeParameters(blockType, items), target, targetSize);
}

// Back; an item of a kind the model does not know is kept and reported with the warning.
extern "C" int32_t ChangeCPUParamToCommon(PLC_H h, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize,
                                          PLC_I type) {
    // No range test on `type` is needed here: it is compared as a full integer with the stored
    // 16-bit value, so a negative or larger type simply does not match.
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    std::uint16_t stored = 0;
    std::vector<ParameterItem> items;
    if (!DecodeParameters(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size), stored, items) ||
        stored != type)
        return Inconsistent(*in, 0);
    std::vector<std::uint8_t> common;
    bool unknown = false;
    for (const auto& i : items) {
        Put16(common, i.kind);
        Put16(common, static_cast<std::uint32_t>(i.data.size()));
        common.insert(common.end(), i.data.begin(), i.data.end());
        // An unknown item is copied like the others and only sets this flag, so the order and the
        // data of the list are preserved.
        unknown = unknown || ParameterLength(i.kind) < 0;
    }
    // A failure to hand out the result takes precedence over the warning. The warning is not 0
    // although the result has been handed out, so a caller that treats every nonzero code as a
    // failure would discard a complete conversion.
    if (const std::int32_t code = HandOut(common, target, targetSize)) return code;
    return unknown ? PLC_CONV_UNKNOWN_PARAMETER : 0;
}

// Comments in the common layout: {u32 count}, per comment {u8 device code, u8 0, u32 device number,
// u16 length, text}.
extern "C" int32_t ChangeCommonComtToCPU(PLC_H h, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize,
                                         PLC_I drive) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;
    // The drive is narrowed to 16 bits for the encoder, so larger values are refused instead of
    // being cut.
    if (drive < 0 || drive > 0xFFFF) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<DeviceComment> comments;
    std::vector<std::size_t> offsets;
    if (const std::int32_t code = ReadCommonComments(*in, static_cast<const std::uint8_t*>(data),
                                                     static_cast<std::size_t>(size), comments, &offsets))
        return code;
    // The lengths are tested before encoding so that the error can name the first comment that is
    // too long by its offset in the source.
    for (std::size_t c = 0; c < comments.size(); ++c)
        if (comments[c].text.size() > kCommentText) {
            in->errorOffset = static_cast<std::int32_t>(offsets[c]);
            return PLC_CONV_CAPACITY;  // longer than the PLC's comment
        }
    std::vector<std::uint8_t> area;
    if (!EncodeComments(static_cast<std::uint16_t>(drive), comments, area)) return PLC_CONV_CAPACITY;
    return HandOut(area, target, targetSize);
}

extern "C" int32_t ChangeCPUComtToCommon(PLC_H h, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize, PLC_I, PLC_I,
                                         PLC_I drive) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    std::uint16_t stored = 0;
    std::vector<DeviceComment> comments;
    // The drive stored in the comment area must be the one the caller asked for. It is compared as
    // a full integer, so a drive outside 16 bits cannot match.
    if (!DecodeComments(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size), stored, comments) ||
        stored != drive)
        return Inconsistent(*in, 0);
    return HandOut(CommonComments(comments), target, targetSize);
}

namespace twr::plc::conv {
namespace {

// One device of a device-memory transfer: the device and its words.
struct DeviceWords {
    DeviceRef device;
    // Raw 16-bit words for every width of device. The list is not empty, and for a 32-bit device
    // it has an even length; the reading loop below refuses or skips anything else.
    std::vector<std::uint16_t> words;
};

}  // namespace
}  // namespace twr::plc::conv

// Device memory in the common layout: {u32 count}, per device {u8 device code, u8 0, u32 number,
// u16 word count W, W x u16 values} (a read request's values are not used). In the PLC's form: the
// device-name entries {text, W} and a buffer of the words, device after device. A device outside
// the opened CPU type's range is left out with the warning.
extern "C" int32_t ChangeCommonDevmemToCPU(PLC_H h, PLC_P request, PLC_I size, PLC_P entries, PLC_P buffer,
                                           PLC_IP count, PLC_IP scratch, PLC_IP bufferSize) {
    // Works in two passes over the same request. With `entries` and `buffer` both null it only
    // reports the number of devices and the buffer size; with both given it fills them. The
    // request is read and checked in full each time before anything is written.
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, request, size, count)) return code;
    if (!scratch || !bufferSize) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    const CpuType* type = nullptr;
    // A failure to load the CPU type table leaves `type` null and is answered like an unknown CPU
    // type, so no exception crosses the C boundary.
    try {
        type = FindCpuType(DefaultCpuTypes(), in->cpuType);
    } catch (const std::exception&) {
    }
    if (!type) return PLC_CONV_CPU_TYPE;
    const auto* b = static_cast<const std::uint8_t*>(request);
    const auto total = static_cast<std::size_t>(size);
    if (total < 4) return Inconsistent(*in, 0);
    const std::size_t n = Get32(b);
    // Each device takes at least its 8-byte head, so a larger count cannot be true and is refused
    // before the loop.
    if (n > (total - 4) / 8) return Inconsistent(*in, 0);
    std::vector<DeviceWords> kept;
    bool skipped = false;
    std::size_t at = 4;
    for (std::size_t e = 0; e < n; ++e) {
        if (total - at < 8) return Inconsistent(*in, at);
        const DeviceKind* kind = FindDeviceKind(b[at]);
        const std::uint32_t number = Get32(b + at + 2);
        const std::size_t words = Get16(b + at + 6);
        // The values must be present even for a device that is skipped later, because the step to
        // the next entry depends on them.
        if (total - at - 8 < 2 * words) return Inconsistent(*in, at);
        // An unknown kind is reported ahead of a word count of 0 when an entry has both.
        if (!kind || words == 0) {
            in->errorOffset = static_cast<std::int32_t>(at);
            return kind ? PLC_CONV_ARGUMENT : PLC_CONV_DEVICE_KIND;
        }
        // The words a device takes: bit devices 16 to a word, 32-bit devices two words each.
        const int width = WidthClass(kind->code);
        // Converts words to a number of devices: 2 words cover 32 bit devices, 2 word devices or 1
        // device of 32 bits.
        const std::uint64_t units = width == 1 ? 16 * std::uint64_t{words} : width == 3 ? words / 2 : words;
        // The sum is formed in 64 bits so that a number near the top of 32 bits cannot wrap into
        // the range. Ending exactly at the count is allowed: with 8192 bit devices, one word at
        // 8176 reaches 8192 and is kept, while one at 8177 is left out. Half of a 32-bit device is
        // left out too.
        if (std::uint64_t{number} + units > type->Count(kind->code) || (width == 3 && words % 2)) {
            skipped = true;
        } else {
            DeviceWords d{{kind->code, number}, std::vector<std::uint16_t>(words)};
            for (std::size_t w = 0; w < words; ++w) d.words[w] = static_cast<std::uint16_t>(Get16(b + at + 8 + 2 * w));
            kept.push_back(std::move(d));
        }
        at += 8 + 2 * words;
    }
    if (at != total) return Inconsistent(*in, at);
    std::size_t bytes = 0;
    for (const auto& d : kept) bytes += 2 * d.words.size();
    // Giving either pointer selects the filling pass, which needs both. The first word of
    // `entries` must hold the number of kept devices, as the first pass reported it, and not the
    // count in the request. The buffer may be larger than needed.
    if (entries || buffer) {
        if (!entries || !buffer || *bufferSize < 0 || static_cast<std::size_t>(*bufferSize) < bytes ||
            Word(entries, 0) != kept.size())
            return PLC_CONV_ARGUMENT;
        auto* list = static_cast<std::uint8_t*>(entries);
        // After the count, each entry is two words, the name reference and the word count, so
        // entry e starts at word 2e. All references are tested before the first is set, because
        // overwriting one would lose the name it refers to.
        for (std::size_t e = 0; e < kept.size(); ++e)
            if (Word(list + 4, 2 * e) != 0) return PLC_CONV_ARGUMENT;  // entries already filled
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t e = 0; e < kept.size(); ++e) {
            const std::string text = DeviceText(kept[e].device);
            // Each name is a separate heap copy with its terminator. It has to outlive this call,
            // since the entry keeps only a reference to it, and it is not freed here.
            auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
            if (!copy) return PLC_CONV_CAPACITY;
            std::memcpy(copy, text.c_str(), text.size() + 1);
            // The entry's word holds a reference instead of the pointer itself;
            // ChangeCPUDevmemToCommon gets the text back through PlcTwinRefGet.
            SetWord(list + 4, 2 * e, PlcTwinRefPut(copy));
            SetWord(list + 4, 2 * e + 1, static_cast<std::uint32_t>(kept[e].words.size()));
            for (std::uint16_t w : kept[e].words) {
                *out++ = static_cast<std::uint8_t>(w);
                *out++ = static_cast<std::uint8_t>(w >> 8);
            }
        }
    }
    *count = static_cast<std::int32_t>(kept.size());
    *scratch = 0;
    *bufferSize = static_cast<std::int32_t>(bytes);
    // Count and buffer size are already set when the warning is returned, and they cover the kept
    // devices only.
    return skipped ? PLC_CONV_DEVICE_SKIPPED : 0;
}

// Back: the device-name entries and the buffer the PLC filled, to the common layout.
extern "C" int32_t ChangeCPUDevmemToCommon(PLC_H h, PLC_P entries, PLC_P buffer, PLC_I, PLC_I bufferSize, PLC_I count,
                                           PLC_P target, PLC_IP targetSize, PLC_I, PLC_I) {
    // The size checked here is that of the buffer. The entry list has no size of its own, so the
    // caller must provide room for `count` entries after the leading word.
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, entries, bufferSize, targetSize)) return code;
    // The count is passed twice, as an argument and in the list's first word, and the two must
    // agree before the entries are walked.
    if (!buffer || count < 0 || Word(entries, 0) != static_cast<std::uint32_t>(count)) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    const auto* list = static_cast<const std::uint8_t*>(entries) + 4;
    const auto* words = static_cast<const std::uint8_t*>(buffer);
    std::vector<std::uint8_t> common;
    Put32(common, static_cast<std::uint32_t>(count));
    std::size_t at = 0;
    for (std::size_t e = 0; e < static_cast<std::size_t>(count); ++e) {
        const auto* text = static_cast<const char*>(PlcTwinRefGet(Word(list, 2 * e)));
        const std::uint32_t n = Word(list, 2 * e + 1);
        if (!text) return PLC_CONV_ARGUMENT;
        const auto device = ParseDevice(text);
        // The remaining bytes are divided by 2 instead of doubling `n`, so an odd byte at the end
        // does not count: 5 bytes left hold 2 words. The upper limit on `n` is what the 16-bit
        // count in the common layout can hold. The error offset is a position in the buffer, not
        // in the entry list.
        if (!device || n == 0 || n > 0xFFFF || (static_cast<std::size_t>(bufferSize) - at) / 2 < n)
            return Inconsistent(*in, at);
        common.push_back(static_cast<std::uint8_t>(device->code));
        common.push_back(0);
        Put32(common, device->number);
        Put16(common, n);
        common.insert(common.end(), words + at, words + at + 2 * n);
        at += 2 * n;
    }
    // The entries must use up the buffer exactly; leftover bytes mean that the list and the buffer
    // do not belong together.
    if (at != static_cast<std::size_t>(bufferSize)) return Inconsistent(*in, at);
    return HandOut(common, target, targetSize);
}

// Defines both directions for one kind of trace. The pattern is compared with the CPU type's as a
// full integer before it is narrowed to 16 bits, so an oversized value cannot pass by being cut.
#define TWR_TRACE_ENTRIES(toPlc, toCommon, kind)                                                                   \
    extern "C" int32_t toPlc(PLC_H h, PLC_I pattern, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize) {    \
        std::shared_ptr<Instance> in;                                                                              \
        if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;                           \
        if (!PatternOf(*in, pattern)) return PLC_CONV_ARGUMENT;                                                    \
        std::lock_guard<std::mutex> hold(in->lock);                                                                \
        return TraceToPlc(*in, kind, static_cast<std::uint16_t>(pattern), data, size, target, targetSize);         \
    }                                                                                                              \
    extern "C" int32_t toCommon(PLC_H h, PLC_I pattern, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize) { \
        std::shared_ptr<Instance> in;                                                                              \
        if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;                           \
        if (!PatternOf(*in, pattern)) return PLC_CONV_ARGUMENT;                                                    \
        std::lock_guard<std::mutex> hold(in->lock);                                                                \
        return TraceToCommon(*in, kind, static_cast<std::uint16_t>(pattern), data, size, target, targetSize);      \
    }
// The two pairs differ only in the trace kind written into the block and demanded back from it, so
// a sampling trace given to the status latch entry is refused as inconsistent. The names must
// match those in the .def list.
TWR_TRACE_ENTRIES(ChangeCommonStraToCPU, ChangeCPUStraToCommon, kSamplingTrace)
TWR_TRACE_ENTRIES(ChangeCommonSltToCPU, ChangeCPUSltToCommon, kStatusLatch)
#undef TWR_TRACE_ENTRIES

// The SFC trace takes no trace pattern; its blocks carry 0.
extern "C" int32_t ChangeCommonSfcStraToCPU(PLC_H h, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    // With no pattern argument there is nothing to compare with the CPU type, so PatternOf is not
    // called.
    return TraceToPlc(*in, kSfcTrace, 0, data, size, target, targetSize);
}

extern "C" int32_t ChangeCPUSfcStraToCommon(PLC_H h, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    // The 0 is also a demand on the input: a block that stores another pattern is refused as
    // inconsistent.
    return TraceToCommon(*in, kSfcTrace, 0, data, size, target, targetSize);
}

// The breakdown history in the common layout: {u32 count}, 20 bytes per entry.
extern "C" int32_t ChangeCPUBreakToCommon(PLC_H h, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<BreakdownEntry> entries;
    // The decoder reports no position, so the error offset is 0 wherever the history stopped
    // making sense.
    if (!DecodeBreakdowns(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size), entries))
        return Inconsistent(*in, 0);
    std::vector<std::uint8_t> common;
    // An empty history is a valid result of 4 bytes, the count 0; three entries give 4 + 3 * 20 =
    // 64 bytes.
    Put32(common, static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) CommonEntry(e, common);
    return HandOut(common, target, targetSize);
}

// The error information in the common layout: the 20-byte entry, then {u16 length, text}.
extern "C" int32_t ChangeCPUErrorToCommon(PLC_H h, PLC_P data, PLC_I size, PLC_P target, PLC_IP targetSize) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Begin(h, in, data, size, targetSize)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    BreakdownEntry entry;
    std::string text;
    if (!DecodeErrorInformation(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size), entry, text))
        return Inconsistent(*in, 0);
    std::vector<std::uint8_t> common;
    CommonEntry(entry, common);
    // The text follows without a terminator, so readers must rely on the length: a text of 12
    // bytes makes a result of 20 + 2 + 12 = 34 bytes.
    Put16(common, static_cast<std::uint32_t>(text.size()));
    common.insert(common.end(), text.begin(), text.end());
    return HandOut(common, target, targetSize);
}
