/*
 * Converts parameter blocks, comment areas, traces, breakdown lists and error information between
 * structs and packed bytes. The encoders append field by field through Put16 and Put32, and the
 * decoders walk the same order with a bounded Reader. A decoder fills local values first and hands
 * them to the caller's references after its last check, so a false return leaves the outputs as
 * they were. Lengths must fit the buffer exactly: surplus bytes are refused as well as missing
 * ones.
 */
#include "outside/plc/model/layouts.h"

#include <cstring>

#include "outside/plc/model/le_bytes.h"

namespace twr::plc {
namespace {

// Reads little-endian values from a bounded buffer; every read first checks what is left.
struct Reader {
    const std::uint8_t* bytes;
    std::size_t size, at = 0;
    // Compares by subtraction because at + n could wrap for a huge n. This relies on at never
    // passing size, so advance it only over bytes a Has call has covered.
    bool Has(std::size_t n) const { return size - at >= n; }
    // Does no check itself: the caller first calls Has for the whole group of fields it is about
    // to read.
    std::uint16_t U16() {
        const std::uint16_t v = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return v;
    }
    std::uint32_t U32() {
        // The low half needs its own statement: the operands of | have no fixed evaluation order,
        // and both calls move at. Bytes 78 56 34 12 give 0x5678, then 0x12345678.
        const std::uint32_t low = U16();
        return low | static_cast<std::uint32_t>(U16()) << 16;
    }
};

// Tests digits only, not calendar ranges: 0x59 passes, 0x5A does not.
bool Bcd(std::uint8_t b) { return (b >> 4) < 10 && (b & 0x0F) < 10; }

void PutEntry(std::vector<std::uint8_t>& b, const BreakdownEntry& e) {
    Put16(b, e.code);
    Put16(b, e.detail);
    Put32(b, e.step);
    b.insert(b.end(), e.time, e.time + 6);
}

// On a bad time byte e is already overwritten, so callers pass a local entry and copy it out after
// success.
bool ReadEntry(Reader& r, BreakdownEntry& e) {
    if (!r.Has(kBreakdownEntry)) return false;
    e.code = r.U16();
    e.detail = r.U16();
    e.step = r.U32();
    std::memcpy(e.time, r.bytes + r.at, 6);
    r.at += 6;
    for (std::uint8_t t : e.time)
        if (!Bcd(t)) return false;
    return true;
}

}  // namespace

int ParameterLength(std::uint16_t kind) {
    switch (kind) {
    case kParamPlcName: return 16;
    case kParamLatchRange: return 4;
    case kParamWatchdogMs: return 2;
    case kParamRunAtPowerOn: return 1;
    // With -1 DecodeParameters skips the length comparison and keeps the item's data unread.
    default: return -1;
    }
}

std::vector<std::uint8_t> EncodeParameters(std::uint16_t type, const std::vector<ParameterItem>& items) {
    std::vector<std::uint8_t> data;
    for (const auto& i : items) {
        Put16(data, i.kind);
        // The stored length leaves out the pad byte. Three data bytes are written as length 3 but
        // take 4 + 3 + 1 = 8 bytes.
        Put16(data, static_cast<std::uint32_t>(i.data.size()));
        data.insert(data.end(), i.data.begin(), i.data.end());
        if (i.data.size() % 2) data.push_back(0);
    }
    std::vector<std::uint8_t> bytes;
    Put16(bytes, type);
    Put16(bytes, static_cast<std::uint32_t>(items.size()));
    // Counts item headers and pad bytes too, which is why the items are built in their own list
    // before the block header is written.
    Put32(bytes, static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

bool DecodeParameters(const std::uint8_t* bytes, std::size_t size, std::uint16_t& type,
                      std::vector<ParameterItem>& items) {
    Reader r{bytes, size};
    if (!bytes || !r.Has(8)) return false;
    const std::uint16_t t = r.U16(), count = r.U16();
    // Has(8) above keeps size - 8 from wrapping.
    if (r.U32() != size - 8) return false;
    std::vector<ParameterItem> read;
    for (std::size_t n = 0; n < count; ++n) {
        if (!r.Has(4)) return false;
        ParameterItem i;
        i.kind = r.U16();
        const std::size_t length = r.U16();
        const int known = ParameterLength(i.kind);
        // The pad byte must be present, but its value is not looked at.
        if (!r.Has(length + length % 2) || (known >= 0 && static_cast<std::size_t>(known) != length)) return false;
        i.data.assign(bytes + r.at, bytes + r.at + length);
        r.at += length + length % 2;
        read.push_back(std::move(i));
    }
    // A count smaller than the items really present ends the loop early and is caught here.
    if (r.at != size) return false;
    type = t;
    items = std::move(read);
    return true;
}

bool EncodeComments(std::uint16_t drive, const std::vector<DeviceComment>& comments, std::vector<std::uint8_t>& bytes) {
    if (comments.size() > 0xFFFF) return false;
    std::vector<std::uint8_t> b;
    Put16(b, drive);
    Put16(b, static_cast<std::uint32_t>(comments.size()));
    for (const auto& c : comments) {
        if (c.text.size() > kCommentText) return false;
        b.push_back(c.code);
        b.push_back(0);
        Put32(b, c.number);
        b.insert(b.end(), c.text.begin(), c.text.end());
        // A text of exactly 32 bytes gets no zero after it, so readers cannot count on a
        // terminator.
        b.insert(b.end(), kCommentText - c.text.size(), 0);
    }
    bytes = std::move(b);
    return true;
}

bool DecodeComments(const std::uint8_t* bytes, std::size_t size, std::uint16_t& drive,
                    std::vector<DeviceComment>& comments) {
    Reader r{bytes, size};
    if (!bytes || !r.Has(4)) return false;
    const std::uint16_t d = r.U16(), count = r.U16();
    // Checked before the vector is sized, so the count cannot ask for more comments than the
    // buffer holds, and the loop needs no further checks. Two comments take 4 + 2 * 38 = 80 bytes.
    if (size - 4 != static_cast<std::size_t>(count) * (6 + kCommentText)) return false;
    std::vector<DeviceComment> read(count);
    for (auto& c : read) {
        c.code = bytes[r.at];
        r.at += 2;
        c.number = r.U32();
        const auto* text = reinterpret_cast<const char*>(bytes + r.at);
        // strnlen stops at the first zero or after 32 bytes, which covers a text that fills its
        // field.
        c.text.assign(text, strnlen(text, kCommentText));
        r.at += kCommentText;
    }
    drive = d;
    comments = std::move(read);
    return true;
}

std::vector<std::uint8_t> EncodeTrace(const TraceBlock& block) {
    std::vector<std::uint8_t> b = {block.blockKind, block.traceKind};
    Put16(b, block.pattern);
    Put16(b, static_cast<std::uint32_t>(block.header.size()));
    Put16(b, 0);
    Put32(b, static_cast<std::uint32_t>(block.body.size()));
    b.insert(b.end(), block.header.begin(), block.header.end());
    b.insert(b.end(), block.body.begin(), block.body.end());
    return b;
}

bool DecodeTrace(const std::uint8_t* bytes, std::size_t size, TraceBlock& block) {
    Reader r{bytes, size};
    if (!bytes || !r.Has(12)) return false;
    TraceBlock t;
    t.blockKind = bytes[0];
    t.traceKind = bytes[1];
    r.at = 2;
    t.pattern = r.U16();
    const std::size_t header = r.U16();
    r.U16();
    const std::size_t body = r.U32();
    // Has(header) must stand before the subtraction, which would otherwise wrap when the header
    // length exceeds what is left.
    if ((t.blockKind != kTraceCondition && t.blockKind != kTraceResult) || t.traceKind < kSamplingTrace ||
        t.traceKind > kProgramTrace || !r.Has(header) || size - r.at - header != body)
        return false;
    t.header.assign(bytes + r.at, bytes + r.at + header);
    t.body.assign(bytes + r.at + header, bytes + size);
    if (t.blockKind == kTraceResult) {
        Reader s{t.body.data(), t.body.size()};
        if (!s.Has(8)) return false;
        // 64-bit factors keep a 16-bit width times a 32-bit count from overflowing. Width 2 and
        // count 5 need a body of 8 + 10 = 18 bytes; count 0 is accepted with a body of just 8.
        const std::uint64_t width = s.U16();
        s.U16();
        const std::uint64_t count = s.U32();
        if (width == 0 || width * count != t.body.size() - 8) return false;
    }
    block = std::move(t);
    return true;
}

std::vector<std::uint8_t> EncodeBreakdowns(const std::vector<BreakdownEntry>& entries) {
    std::vector<std::uint8_t> b;
    Put16(b, static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) PutEntry(b, e);
    return b;
}

bool DecodeBreakdowns(const std::uint8_t* bytes, std::size_t size, std::vector<BreakdownEntry>& entries) {
    Reader r{bytes, size};
    if (!bytes || !r.Has(2)) return false;
    const std::size_t count = r.U16();
    // Fixes the size before the entries are allocated: two entries need 2 + 2 * 14 = 30 bytes.
    if (size - 2 != count * kBreakdownEntry) return false;
    std::vector<BreakdownEntry> read(count);
    for (auto& e : read)
        if (!ReadEntry(r, e)) return false;
    entries = std::move(read);
    return true;
}

std::vector<std::uint8_t> EncodeErrorInformation(const BreakdownEntry& entry, const std::string& text) {
    std::vector<std::uint8_t> b;
    PutEntry(b, entry);
    Put16(b, static_cast<std::uint32_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

bool DecodeErrorInformation(const std::uint8_t* bytes, std::size_t size, BreakdownEntry& entry, std::string& text) {
    Reader r{bytes, size};
    BreakdownEntry e;
    // The null test comes first because ReadEntry looks only at the size, not at the pointer.
    if (!bytes || !ReadEntry(r, e) || !r.Has(2)) return false;
    const std::size_t length = r.U16();
    if (size - r.at != length) return false;
    text.assign(reinterpret_cast<const char*>(bytes + r.at), length);
    entry = e;
    return true;
}

}  // namespace twr::plc
