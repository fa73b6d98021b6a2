// Fixed-width records: fields at byte positions of the code-page form of a text, as the data
// and project files lay them out (a Japanese character takes 2 bytes in cp932). Cuts never split
// a double-byte character: a character that does not fit whole is left out.
#pragma once
#include <string>
#include <string_view>

#include "platform/text/code_page.h"

namespace twr::text {

// Bytes the text takes in the code page.
int ByteLength(std::string_view utf8);
int ByteLength(std::string_view utf8, CodePage codePage);

// The leading characters of the text that fit whole into n bytes.
std::string LeftBytes(std::string_view utf8, int n);
std::string LeftBytes(std::string_view utf8, int n, CodePage codePage);
// The characters lying whole within bytes start .. start + n - 1 (start from 1) of the code-page
// form; n < 0 means to the end.
std::string MidBytes(std::string_view utf8, int start, int n = -1);
std::string MidBytes(std::string_view utf8, int start, int n, CodePage codePage);

// The text cut to whole characters within width bytes and padded with blanks to exactly width
// bytes, in UTF-8 (its code-page form is width bytes long).
std::string PadBytes(std::string_view utf8, int width);
std::string PadBytes(std::string_view utf8, int width, CodePage codePage);

// A field of a record held as code-page bytes: bytes start .. start + width - 1 (start from 1)
// as UTF-8, untrimmed. The part beyond the record's end is absent (a short record gives a short
// field).
std::string RecordField(std::string_view recordBytes, int start, int width);
std::string RecordField(std::string_view recordBytes, int start, int width, CodePage codePage);

// Writes the text into the field's bytes: cut to whole characters, padded with blanks. The
// record grows with blanks when it is shorter than the field's end.
void SetRecordField(std::string& recordBytes, int start, int width, std::string_view utf8);
void SetRecordField(std::string& recordBytes, int start, int width, std::string_view utf8, CodePage codePage);

}  // namespace twr::text
