#include "monitor/maintenance.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/text/code_page.h"
#include "platform/text/vb_string.h"

namespace twr::monitor {

namespace {

std::string PadLeft(const std::string& text, std::size_t width, char fill) {
    return text.size() >= width ? text : std::string(width - text.size(), fill) + text;
}

std::string Hex(std::uint64_t value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
    return buf;
}

std::optional<std::uint64_t> HexValue(const std::string& text) {
    const std::string t = TrimBlanks(text);
    if (t.empty() || t.size() > 16 || !IsHexText(t)) return std::nullopt;
    return std::stoull(t, nullptr, 16);
}

// The byte length of one UTF-8 sequence that starts with this byte.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsHexText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool IsBinText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; });
}

std::optional<std::string> CheckedAddressText(const std::string& text) {
    const std::string t = TrimBlanks(text);
    if (t.size() > 8 || !IsHexText(t)) return std::nullopt;
    return Datamod(t);
}

std::string Datamod(const std::string& text) { return PadLeft(text, 8, '0'); }

std::string HexZeroPlus(const std::string& text, int dataSize) {
    return PadLeft(text, static_cast<std::size_t>(2 * dataSize), '0');
}

std::string BinZeroPlus(const std::string& text, int dataSize) {
    return PadLeft(text, static_cast<std::size_t>(8 * dataSize), '0');
}

std::optional<std::uint32_t> AddressValue(const std::string& text) {
    const std::string t = TrimBlanks(text);
    if (t.empty() || t.size() > 8 || !IsHexText(t)) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(t, nullptr, 16));
}

std::string AddressText(std::uint32_t address) { return Datamod(Hex(address)); }

std::optional<std::string> BasePuls(const std::string& address, const std::string& base) {
    const auto a = AddressValue(address), b = AddressValue(base);
    if (!a || !b) return std::nullopt;
    return Hex(static_cast<std::uint32_t>(*a + *b));
}

std::uint32_t RowAddress(std::uint32_t start, int row, int dataSize) {
    return start + static_cast<std::uint32_t>(row) * static_cast<std::uint32_t>(dataSize);
}

std::string hexstr(const std::string& binary) {
    std::uint64_t value = 0;
    const std::size_t n = binary.size();
    for (std::size_t p = 0; p < n && p < 64; ++p)
        if (binary[n - 1 - p] == '1') value |= std::uint64_t{1} << p;
    return Hex(value);
}

std::string BinStr(std::uint64_t value) {
    std::string out;
    for (; value; value >>= 1) out.insert(out.begin(), (value & 1) ? '1' : '0');
    return out;
}

std::int16_t CastInt(std::int32_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

std::int16_t ChangeEndianInt(std::int16_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    return CastInt(((v & 0xFF) << 8) | (v >> 8));
}

std::int32_t ChangeEndianLong(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

std::string BinOfHexCaption(const std::string& caption, int dataSize) {
    const auto v = HexValue(caption);
    if (!v) return caption;
    return BinZeroPlus(BinStr(*v), dataSize);
}

std::string HexOfBinCaption(const std::string& caption, int dataSize) {
    return HexZeroPlus(hexstr(TrimBlanks(caption)), dataSize);
}

std::string SwappedHexCaption(const std::string& caption, int dataSize) {
    const auto v = HexValue(caption);
    if (!v) return caption;
    if (dataSize == 4)
        return HexZeroPlus(Hex(static_cast<std::uint32_t>(ChangeEndianLong(static_cast<std::int32_t>(*v)))), dataSize);
    return HexZeroPlus(Hex(static_cast<std::uint16_t>(ChangeEndianInt(CastInt(static_cast<std::int32_t>(*v))))),
                       dataSize);
}

std::string MemoryValueText(std::int32_t value, int dataSize, int endianMode, int dispMode, std::uint32_t address) {
    std::string text;
    if (dataSize == 4) {
        const std::int32_t v = endianMode == 1 ? ChangeEndianLong(value) : value;
        text = PadLeft(Hex(static_cast<std::uint32_t>(v)), 8, '0');
    } else {
        std::int16_t v = CastInt(value);
        if (dataSize == 2 && endianMode == 1) v = ChangeEndianInt(v);
        text = PadLeft(Hex(static_cast<std::uint16_t>(v)), 4, '0');
        if (dataSize == 1) text = (address & 1u) ? text.substr(0, 2) : text.substr(2, 2);
    }
    return dispMode == 2 ? BinOfHexCaption(text, dataSize) : text;
}

std::string RawByteText(const std::string& answer, int dispMode) {
    const std::string text = answer.size() >= 4 ? answer.substr(2, 2) : std::string();
    return dispMode == 2 ? BinOfHexCaption(text, 1) : text;
}

std::string NameCrLf(const std::string& name) {
    if (text::Len(name) <= 35) return name;
    const text::CodePage page = text::CurrentCodePage();
    const std::string bytes = text::ToCodePage(name, page);
    if (bytes.size() <= 35) return name;
    const std::string head = text::Left(name, 35);
    if (head.find("\xE3\x80\x80") != std::string::npos && head.find(' ') != std::string::npos) return name;
    // Half of the byte length, rounded with halves to the even number.
    std::size_t half = bytes.size() / 2;
    if (bytes.size() % 2 == 1 && half % 2 == 1) ++half;
    // The characters whose bytes start before that point make the first line (a character cut
    // in two stays on the first line).
    std::size_t used = 0, split = 0;
    while (split < name.size() && used < half) {
        const std::size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(name[split])), name.size() - split);
        used += text::ToCodePage(std::string_view(name).substr(split, length), page).size();
        split += length;
    }
    return name.substr(0, split) + "\r\n" + name.substr(split);
}

}  // namespace twr::monitor
