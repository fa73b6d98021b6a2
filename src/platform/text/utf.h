// UTF-8 <-> UTF-16 conversion. Program texts are UTF-8; VB counts positions and lengths in
// UTF-16 code units, so the string helpers work on the UTF-16 form.
// Malformed UTF-8 becomes U+FFFD; an unpaired surrogate becomes U+FFFD on the way back.
#pragma once
#include <string>
#include <string_view>

namespace twr::text {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Decodes the code point starting at utf8[pos]; advances pos past it. Malformed input gives
// U+FFFD and advances by one byte.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace twr::text
