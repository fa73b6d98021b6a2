// The ".reg" text format ("Windows Registry Editor Version 5.00") for export and import, and
// the data texts of a registry query listing.
#pragma once
#include <string>

#include "platform/registry/registry.h"

namespace twr::reg {

// The whole subtree of the key as .reg text (the key given as rooted name, e.g.
// "HKEY_LOCAL_MACHINE\Software\KORVANE"). ERROR_FILE_NOT_FOUND when the key is missing.
LONG ExportRegText(Hive hive, const std::string& key, std::string& text);

// Applies .reg text: [KEY] sections create keys, [-KEY] deletes a subtree, "name"=- deletes a
// value; lines starting with ";" or "#" and text after a ";" outside quotes are comments. A
// version-5 file is UTF-8 (with or without a byte-order mark) or UTF-16LE with its byte-order
// mark, its hex(1)/hex(2)/hex(7) data UTF-16; a "REGEDIT4" file and its string data are in the
// machine's code page. A malformed line is skipped (a key line together with its values) and the
// rest of the file applied; then the result is ERROR_INVALID_DATA with one "line N: ..." per
// skipped line in message. A file whose first line is not the header applies nothing. Hex data
// continues on the next line where a backslash ends the line after a comma (or right after the
// "hex...:"), across blank and ";" comment lines; any other backslash is malformed data. `hex(n):`
// without bytes is a zero-length value of type n.
LONG ImportRegText(const std::string& text, std::string& message);

// The bytes of a .reg file as the system's editor writes them: the text (UTF-8, lines ended by
// "\n") as UTF-16LE with its byte-order mark, lines ended by CR LF.
std::string RegFileBytes(const std::string& text);

// A value's data as a query listing shows it: text as is, dwords and qwords as 0x..., binary as
// upper-case hex digits, multi-strings joined with "\0".
std::string QueryDataText(const Value& value);

// The value of a text of hexadecimal digits (either case); false for an empty text, another
// character, or more digits than 16.
bool ParseHexDigits(const std::string& digits, unsigned long long& value);

// Converts between UTF-8 and UTF-16LE bytes (invalid sequences become U+FFFD).
std::string Utf8ToUtf16Le(const std::string& utf8);
std::string Utf16LeToUtf8(const std::string& utf16le);

}  // namespace twr::reg
