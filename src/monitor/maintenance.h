// What the maintenance window and the version window compute, without Qt: the address and value
// texts of the memory reads and writes (hexadecimal or binary, 1, 2 or 4 bytes, big or little
// byte order) and the two-line form of a long installation name.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace twr::monitor {

// The text without surrounding blanks.
std::string TrimBlanks(const std::string& text);
// True when every character is a hexadecimal digit (the empty text too).
bool IsHexText(const std::string& text);
// True when every character is "0" or "1" (the empty text too).
bool IsBinText(const std::string& text);

// The address-box check: the text trimmed; refused (nullopt) when it holds anything but
// hexadecimal digits or more than 8 of them; otherwise padded with "0" on the left to 8.
std::optional<std::string> CheckedAddressText(const std::string& text);

// Padded with "0" on the left to 8 characters (8 or more stay as they are).
std::string Datamod(const std::string& text);
// Padded with "0" on the left to 2 x dataSize / 8 x dataSize characters (longer stay).
std::string HexZeroPlus(const std::string& text, int dataSize);
std::string BinZeroPlus(const std::string& text, int dataSize);

// An address text's 32-bit value (hexadecimal; nullopt when it is not one to eight digits).
std::optional<std::uint32_t> AddressValue(const std::string& text);
// Eight hexadecimal digits of an address.
std::string AddressText(std::uint32_t address);
// Address + base as the amplifier's bus adds them (unsigned 32 bits, wrapping), as hexadecimal
// digits without leading zeros; nullopt when either text is not an address.
std::optional<std::string> BasePuls(const std::string& address, const std::string& base);
// The address of row i of a dump from `start`: start + i x dataSize, wrapping at 32 bits.
std::uint32_t RowAddress(std::uint32_t start, int row, int dataSize);

// A binary text to its value (each "1" at position p from the right adds 2^p, any other
// character counts 0), in hexadecimal without leading zeros ("0" for none).
std::string hexstr(const std::string& binary);
// A value's binary digits, most significant first, without leading zeros (0 gives "").
std::string BinStr(std::uint64_t value);

// 0..65535 taken as a signed 16-bit value.
std::int16_t CastInt(std::int32_t value);
// The two bytes of a 16-bit value swapped; the four bytes of a 32-bit value reversed.
std::int16_t ChangeEndianInt(std::int16_t value);
std::int32_t ChangeEndianLong(std::int32_t value);

// The conversions of one shown value (the window applies them to every value label that is not
// blank): hexadecimal caption to binary (BinChg), binary to hexadecimal (HexChg), bytes swapped
// in hexadecimal (EndianChg: four bytes for dataSize 4, else two).
std::string BinOfHexCaption(const std::string& caption, int dataSize);
std::string HexOfBinCaption(const std::string& caption, int dataSize);
std::string SwappedHexCaption(const std::string& caption, int dataSize);

// The shown text of one datum read from memory: `value` as Debug_DataRead answered it (16 bits
// for dataSize 1 and 2, 32 bits for 4); the byte order applies to 2 and 4 bytes (endianMode 1
// big: swapped); one byte is the word's high byte at an odd address, its low byte at an even
// one; binary display (dispMode 2) gives 8 x dataSize binary digits.
std::string MemoryValueText(std::int32_t value, int dataSize, int endianMode, int dispMode, std::uint32_t address);
// The shown text of one byte read by the raw command (characters 3-4 of its answer).
std::string RawByteText(const std::string& answer, int dispMode);

// A name as one or two display lines: unchanged up to 35 characters, or up to 35 bytes in the
// installation's code page, or when a full-width and a half-width blank both occur in its first
// 35 characters; else split near the middle of its byte length with CR LF.
std::string NameCrLf(const std::string& name);

}  // namespace twr::monitor
