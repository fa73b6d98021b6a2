// The entry-list files the system object keeps for its clients in the install folder: a signed
// 32-bit entry count N, then N entries of 40 bytes {u16 first value, u16 second value, first text
// (21 bytes), second text (15 bytes)}, texts zero-terminated and zero-filled, all little-endian.
// What the entries stand for is the clients' business; entries of first value 1 are the ones a
// search looks at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::plcmw {

inline constexpr std::int32_t kEntryListCannotCreate = 0x1000F001;
inline constexpr std::int32_t kEntryListWriteFailed = 0x1000F002;
inline constexpr std::int32_t kEntryListUnreadable = 0x1000F003;
inline constexpr std::int32_t kEntryListSecondTextDiffers = 0x1000F004;
inline constexpr std::int32_t kEntryListMissing = 0x1000F005;
inline constexpr std::int32_t kEntryListNoFirstText = 0x1000F006;
inline constexpr std::int32_t kEntryListNoSearchedEntry = 0x1000F007;
inline constexpr std::int32_t kEntryListNotRemoved = 0x10000009;

inline constexpr std::size_t kEntryListHeaderSize = 4;
inline constexpr std::size_t kEntryListEntrySize = 40;
inline constexpr std::size_t kEntryFirstTextSize = 21;   // 20 bytes and the terminator
inline constexpr std::size_t kEntrySecondTextSize = 15;  // 14 bytes and the terminator

struct EntryListEntry {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    char firstText[kEntryFirstTextSize] = {};
    char secondText[kEntrySecondTextSize] = {};
};

// Whether a client's file name is one plain name of the install folder (no separator, not "."
// or "..", not empty), so that it cannot reach outside that folder.
bool PlainEntryListName(const std::string& name);

// Creates or replaces the file: 0, kEntryListCannotCreate or kEntryListWriteFailed.
std::int32_t WriteEntryListFile(const std::string& path, const std::vector<EntryListEntry>& entries);
// 0, kEntryListMissing or kEntryListUnreadable (also for an empty file). The stored count is
// bounded by the whole entries the file holds; a count of 0 or less reads no entry.
std::int32_t ReadEntryListFile(const std::string& path, std::vector<EntryListEntry>& entries);
// Searches the entries of first value 1 for both texts (byte comparison): 0,
// kEntryListSecondTextDiffers, kEntryListNoFirstText, kEntryListNoSearchedEntry or the read codes.
std::int32_t FindEntryInFile(const std::string& path, const char* firstText, const char* secondText);
// 0, kEntryListMissing or kEntryListNotRemoved.
std::int32_t DeleteEntryListFile(const std::string& path);

}  // namespace twr::plcmw
