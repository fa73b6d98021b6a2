// Format with the VB run time's user-defined patterns.
//
// Numbers: "0" shows a digit or 0, "#" a digit or nothing, "." the locale decimal symbol, ","
// between digit placeholders groups thousands (",", or "." where the decimal symbol is ","),
// "%" multiplies by 100, "E+00" / "E-00" an exponent, quoted text and "\x" literals; up to three
// sections separated by ";" (positive; negative; zero). Halves round away from zero, as Format
// does (Format(2.5, "0") is "3"). More integer digits than placeholders are all shown. A
// negative number keeps its "-" even when it rounds to zero (Format(-0.01, "0.0") is "-0.0").
// Named formats: "General Number" and "" (CStr), "Fixed", "Standard", "Percent", "Scientific".
//
// Texts: "@" shows a character or a blank, "&" a character or nothing, filled from the right
// ("@@@" right-aligns in three characters) unless the pattern begins with "!"; "<" and ">" make
// the text lower or upper case (alone, they change the case of the whole text). A number text formatted with a number pattern is read with the
// locale's decimal symbol first; any other text is returned as it is.
//
// Dates: "yyyy", "yy", "mm"/"m" (month, or minutes right after an hour), "dd"/"d", "hh"/"h",
// "nn"/"n", "ss"/"s", "/" and ":" as they are; "General Date" is "yyyy/mm/dd hh:nn:ss" (the date
// alone at midnight), "Short Date" "yyyy/mm/dd", "Long Time" "hh:nn:ss".
#pragma once
#include <concepts>
#include <ctime>
#include <string>
#include <string_view>

namespace twr::vb {

std::string Format(double value, std::string_view pattern = "");
template <std::integral T>
std::string Format(T value, std::string_view pattern = "") {
    return Format(static_cast<double>(value), pattern);
}
std::string Format(std::string_view value, std::string_view pattern);
inline std::string Format(const char* value, std::string_view pattern) {
    return Format(std::string_view(value), pattern);
}
inline std::string Format(const std::string& value, std::string_view pattern) {
    return Format(std::string_view(value), pattern);
}

std::string FormatDateTime(const std::tm& time, std::string_view pattern);
// The current local date and time (VB's Now).
std::tm LocalNow();

}  // namespace twr::vb
