#include "plc_middleware/entry_list_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace twr::plcmw {

namespace entry_list_file {

void PutU16(std::vector<char>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

std::uint16_t GetU16(const std::vector<char>& in, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) |
                                      (static_cast<unsigned char>(in[at + 1]) << 8));
}

// The stored count and the file's bytes: 0 or a read code.
std::int32_t ReadWhole(const std::string& path, std::vector<char>& bytes, std::int32_t& count) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return kEntryListMissing;
    std::ifstream in(path, std::ios::binary);
    if (!in) return kEntryListUnreadable;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() < kEntryListHeaderSize) return kEntryListUnreadable;
    std::uint32_t raw = 0;
    for (int k = 3; k >= 0; --k) raw = (raw << 8) | static_cast<unsigned char>(bytes[k]);
    count = static_cast<std::int32_t>(raw);
    return 0;
}

}  // namespace entry_list_file

using namespace entry_list_file;

bool PlainEntryListName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::int32_t WriteEntryListFile(const std::string& path, const std::vector<EntryListEntry>& entries) {
    std::vector<char> bytes(kEntryListHeaderSize + kEntryListEntrySize * entries.size(), 0);
    const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<char>((count >> (8 * k)) & 0xFF);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = kEntryListHeaderSize + kEntryListEntrySize * i;
        PutU16(bytes, at, entries[i].first);
        PutU16(bytes, at + 2, entries[i].second);
        std::memcpy(&bytes[at + 4], entries[i].firstText, strnlen(entries[i].firstText, kEntryFirstTextSize - 1));
        std::memcpy(&bytes[at + 25], entries[i].secondText, strnlen(entries[i].secondText, kEntrySecondTextSize - 1));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return kEntryListCannotCreate;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 0 : kEntryListWriteFailed;
}

std::int32_t ReadEntryListFile(const std::string& path, std::vector<EntryListEntry>& entries) {
    entries.clear();
    std::vector<char> bytes;
    std::int32_t stored = 0;
    if (const std::int32_t r = ReadWhole(path, bytes, stored); r != 0) return r;
    const std::size_t whole = (bytes.size() - kEntryListHeaderSize) / kEntryListEntrySize;
    const std::size_t count = stored <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(stored), whole);
    entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kEntryListHeaderSize + kEntryListEntrySize * i;
        entries[i].first = GetU16(bytes, at);
        entries[i].second = GetU16(bytes, at + 2);
        std::memcpy(entries[i].firstText, &bytes[at + 4], kEntryFirstTextSize - 1);
        std::memcpy(entries[i].secondText, &bytes[at + 25], kEntrySecondTextSize - 1);
    }
    return 0;
}

std::int32_t FindEntryInFile(const std::string& path, const char* firstText, const char* secondText) {
    std::vector<char> bytes;
    std::int32_t stored = 0;
    if (const std::int32_t r = ReadWhole(path, bytes, stored); r != 0) return r;
    if (stored <= 0) return kEntryListNoSearchedEntry;
    std::vector<EntryListEntry> entries;
    if (const std::int32_t r = ReadEntryListFile(path, entries); r != 0) return r;
    bool searched = false, firstFound = false;
    for (const EntryListEntry& e : entries) {
        if (e.first != 1) continue;
        searched = true;
        if (std::strncmp(e.firstText, firstText, kEntryFirstTextSize) != 0) continue;
        firstFound = true;
        if (std::strncmp(e.secondText, secondText, kEntrySecondTextSize) == 0) return 0;
    }
    if (!searched) return kEntryListNoSearchedEntry;
    return firstFound ? kEntryListSecondTextDiffers : kEntryListNoFirstText;
}

std::int32_t DeleteEntryListFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return kEntryListMissing;
    return std::filesystem::remove(path, ec) && !ec ? 0 : kEntryListNotRemoved;
}

}  // namespace twr::plcmw
