// Number conversions with the VB run time's rules.
//
// Two kinds of number text meet here: Val reads the file form (always "."; it never fails and
// stops at the first character that cannot belong to the number), while CInt, CLng, CDbl and
// IsNumeric read a text as the user typed it, with the locale decimal symbol, and raise
// VbError 13 when it is not a number. Conversions to whole numbers round halves to the even
// neighbour (2.5 -> 2, 3.5 -> 4) and raise VbError 6 when the result does not fit.
#pragma once
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace twr::vb {

// Leading number of a text: blanks, tabs and line feeds are ignored anywhere ("1 2" is 12);
// sign, digits, one ".", an exponent (E or D: "1e3" is 1000); "&H1F" / "&O17" read hexadecimal
// and octal (up to 4 hex digits as a 16-bit value: "&HFFFF" is -1; "&HFFFF&" or longer texts as
// 32-bit). No number gives 0. A value too large for a double raises 6.
double Val(std::string_view text);

// CLng(Val(text)) of a plain decimal text, read without the floating-point path: a sign, at
// most nine digits before the point (leading zeros aside), at most six after it, nothing else
// ("-12.5", "0064", "+7", "5.", ".5"). Halves go to the even neighbour, as CLng rounds. False,
// with value unchanged, for any other text: the caller reads it with Val.
bool ReadPlainWhole(std::string_view text, std::int32_t& value);

// A user-typed number text: blanks around it, a sign, digits with at most one locale decimal
// symbol, an optional exponent, or "&H"/"&O". Thousands separators are not accepted. False
// when the text is not such a number.
bool TryParseNumber(std::string_view text, double& value);
bool IsNumeric(std::string_view text);

std::int16_t CInt(double value);
std::int16_t CInt(std::string_view text);
std::int32_t CLng(double value);
std::int32_t CLng(std::string_view text);
double CDbl(std::string_view text);
// Single precision: a value beyond its range raises 6.
float CSng(double value);
float CSng(std::string_view text);

double Fix(double value);  // towards zero
double Int(double value);  // towards minus infinity
// Rounds to the given number of decimals, halves to the even neighbour; digits < 0 raises 5.
double Round(double value, int digits = 0);

// Upper-case hexadecimal digits; a negative number is shown in the two's complement of its
// type's width: Hex(std::int16_t(-1)) is "FFFF", Hex(-1) (a 32-bit int) is "FFFFFFFF".
std::string Hex(std::uint8_t value);
std::string Hex(std::int16_t value);
std::string Hex(std::int32_t value);
std::string Hex(std::uint16_t value);
std::string Hex(std::uint32_t value);
// A 64-bit value must fit a 32-bit one (else 6); a double is rounded like CLng first.
std::string Hex(std::int64_t value);
std::string Hex(double value);

// Str: a leading blank for a number that is not negative, "-" for a negative one; "." as the
// decimal point and no zero before it (Str(0.5) is " .5"); 15 significant digits for a double
// and 7 for a single; an exponent from 1E+15 up and below 1E-04 (Str(1e20) is " 1E+20").
std::string Str(double value);
std::string StrSingle(float value);
template <std::integral T>
std::string Str(T value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

// CStr: like Str without the leading blank, with a zero before the point and the locale's
// decimal symbol (CStr(0.5) is "0.5", or "0,5" where the symbol is ",").
std::string CStr(double value);
std::string CStrSingle(float value);
template <std::integral T>
std::string CStr(T value) {
    return std::to_string(value);
}

// The number's text for a file, with "." whatever the locale, that reads back as the same
// Double: CStr's 15 significant digits where they read back to the value, else the shortest
// text that does (up to 17 digits: 1.7976931348623157E+308, which 15 digits round past the
// largest Double). A value that is not finite has no text (error 6).
std::string ExactNumberText(double value);

}  // namespace twr::vb
