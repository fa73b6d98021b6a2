// The installation's ANSI code page: windows-1252 for a "US" installation, cp932 for "JP".
// Every data and project file is read and written in it; the program's texts are UTF-8.
// A character the code page cannot hold becomes "?" (as the Windows conversion does), so a
// conversion never fails and never cuts a text short.
#pragma once
#include <string>
#include <string_view>

namespace twr::text {

enum class CodePage : int { Windows1252 = 1252, Cp932 = 932 };

// "JP" gives cp932; every other language code gives windows-1252.
CodePage CodePageForLanguage(std::string_view languageCode);

// The process-wide code page used by the overloads without an explicit one. Windows-1252 until
// set; the start-up sets it from the installation's language.
CodePage CurrentCodePage();
void SetCurrentCodePage(CodePage codePage);
void SetCurrentCodePageFromLanguage(std::string_view languageCode);
void ResetCodePageState();  // back to windows-1252 (tests)

// UTF-8 -> code-page bytes.
std::string ToCodePage(std::string_view utf8);
std::string ToCodePage(std::string_view utf8, CodePage codePage);
// Code-page bytes -> UTF-8. Bytes that are not a valid character become "?" (a windows-1252
// byte without a character keeps its Latin-1 value, as Windows does).
std::string FromCodePage(std::string_view bytes);
std::string FromCodePage(std::string_view bytes, CodePage codePage);

// True when every character of the text has a form in the code page, so that the text written
// in it reads back unchanged.
bool CodePageHolds(std::string_view utf8);
bool CodePageHolds(std::string_view utf8, CodePage codePage);

// True when the byte starts a double-byte character of the code page (only cp932 has them).
bool IsLeadByte(unsigned char byte, CodePage codePage);

}  // namespace twr::text
