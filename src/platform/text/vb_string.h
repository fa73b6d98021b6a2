// String routines with the semantics of the VB run time, over UTF-8 texts. Positions and
// lengths count UTF-16 code units (a Japanese character counts 1, a character outside the
// basic plane counts 2), positions start at 1. An argument the VB routine refuses (a start
// below 1, a negative length) raises VbError 5.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace twr::text {

int Len(std::string_view s);
std::string Left(std::string_view s, long long length);
std::string Right(std::string_view s, long long length);
// length < 0 means "to the end". A start beyond the end gives "".
std::string Mid(std::string_view s, long long start, long long length = -1);

// Binary (case-sensitive) search; 0 when not found. An empty find gives start (or 0 when start
// is beyond the end of s).
int InStr(std::string_view s, std::string_view find);
int InStr(long long start, std::string_view s, std::string_view find);
// Searches backwards from start (-1 = the end); 0 when not found.
int InStrRev(std::string_view s, std::string_view find, long long start = -1);

// Blanks (character 32) only, like VB; tabs and line ends stay.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// ASCII and Latin-1 letters.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);

// Replaces occurrences of find (binary compare) from position start on; the result begins at
// start, as VB's Replace does. count < 0 replaces all. An empty find returns the text unchanged.
std::string Replace(std::string_view s, std::string_view find, std::string_view with, long long start = 1,
                    long long count = -1);

// VB's Split: "" gives an empty array; an empty delimiter gives the whole text as one element.
// limit < 0 means no limit.
std::vector<std::string> Split(std::string_view s, std::string_view delimiter = " ", long long limit = -1);
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter = " ");

std::string Space(long long n);
// n copies of the first character of ch (VB's String function); an empty ch raises 5.
std::string String(long long n, std::string_view ch);

// Character codes. AscW/ChrW use the UTF-16 code unit; Asc/Chr the installation's code page
// (a double-byte character's code is lead * 256 + trail, negative from &H8000 on, as VB gives
// it). An empty text or a code outside -32768..65535 raises 5.
int AscW(std::string_view s);
std::string ChrW(int code);
int Asc(std::string_view s);
std::string Chr(int code);

// -1, 0 or 1. binaryCompare false compares case-insensitively (ASCII and Latin-1).
int StrComp(std::string_view a, std::string_view b, bool binaryCompare = true);

}  // namespace twr::text
