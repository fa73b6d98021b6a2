/*
 * Reads number texts into doubles, rounds doubles to whole numbers and writes numbers back as
 * text. Val and TryParseNumber each check a text and bring it to a form that ParseChecked can
 * take; the text forms of CInt, CLng, CSng and CDbl rest on TryParseNumber. CInt and CLng then
 * pass through ToWhole. On the way out, Str, CStr and ExactNumberText share GeneralForm, and CStr
 * puts in the locale's symbol as its last step. ReadPlainWhole works on integers alone.
 */
#include "platform/vbrt/vb_number.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/decimal_symbol.h"
#include "platform/text/hex_digit.h"
#include "platform/text/vb_error.h"

namespace twr::vb {

namespace {

bool VbNumberIsDigit(char c) { return c >= '0' && c <= '9'; }

using text::HexDigitValue;

// Reads "&H..." / "&O..." at the start of text (which begins with '&'). Returns the number of
// characters used (0 when it is not such a literal) and the value; a literal of more than 32
// bits raises 6.
std::size_t ReadRadixLiteral(std::string_view text, double& value) {
    if (text.size() < 2 || text[0] != '&') return 0;
    const char kind = static_cast<char>(text[1] | 0x20);
    if (kind != 'h' && kind != 'o') return 0;
    const int radix = kind == 'h' ? 16 : 8;
    std::size_t i = 2;
    std::uint64_t v = 0;
    while (i < text.size()) {
        const int d = HexDigitValue(text[i]);
        if (d < 0 || d >= radix) break;
        v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        // Tested after each digit, so v is at most 32 bits wide before the next multiplication and
        // the 64-bit sum cannot wrap.
        if (v > 0xFFFFFFFFull) RaiseVbError(VbErrOverflow);
        ++i;
    }
    bool forceLong = false;
    if (i < text.size() && text[i] == '&') {
        forceLong = true;
        ++i;
    }
    // Up to 0xFFFF the bits are taken as a signed 16-bit value: "&HFFFF" is -1, "&H8000" is
    // -32768. A closing "&" picks the 32-bit reading, so "&HFFFF&" is 65535.
    if (!forceLong && v <= 0xFFFF)
        value = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    else
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return i;
}

// Parses a plain decimal number text ("-12.5e3") that has already been checked; "." point.
double ParseChecked(std::string_view text) {
    double v = 0;
    const char* first = text.data();
    // from_chars takes a leading "-" but not a "+".
    if (!text.empty() && text[0] == '+') ++first;
    const auto res = std::from_chars(first, text.data() + text.size(), v);
    // Too large and too small come back with the same code and v unchanged, so the sign of the
    // exponent decides: "1e-400" gives 0, "1e400" raises 6.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow gives a tiny number, not an error; overflow is error 6.
        bool bigExponent = true;
        const std::size_t e = text.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-') bigExponent = false;
        if (bigExponent) RaiseVbError(VbErrOverflow);
        return 0.0;
    }
    if (!std::isfinite(v)) RaiseVbError(VbErrOverflow);
    return v;
}

double BankersRound(double value) {
    const double f = std::floor(value);
    const double diff = value - f;
    if (diff > 0.5) return f + 1;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// The range is tested on the rounded value: for 16 bits 32767.5 becomes 32768 and raises 6, while
// -32768.5 becomes -32768 and fits. NaN needs its own test because it compares false with both
// limits.
template <typename T>
T ToWhole(double value) {
    if (std::isnan(value)) RaiseVbError(VbErrOverflow);
    const double r = BankersRound(value);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        RaiseVbError(VbErrOverflow);
    return static_cast<T>(r);
}

std::string HexDigits(std::uint32_t v) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    return out;
}

// The shortest general form with the given significant digits: "0.5", "1E+20", "1E-05".
std::string GeneralForm(double value, int precision) {
    if (value == 0) value = 0;  // no "-0"
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    std::string s(buffer, res.ptr);
    for (auto& c : s)
        if (c == 'e') c = 'E';
    return s;
}

// Takes GeneralForm's text and drops the zero before the point: "0.5" becomes " .5", "-0.5"
// becomes "-.5". A plain "0" has no point after it and stays " 0".
std::string StrFromGeneral(std::string s) {
    const bool negative = !s.empty() && s[0] == '-';
    const std::size_t digitsAt = negative ? 1 : 0;
    if (s.compare(digitsAt, 2, "0.") == 0) s.erase(digitsAt, 1);
    return negative ? s : " " + s;
}

// Whether a text is a plain number as Val reads it, without blanks, exponent or radix: a sign,
// digits, at most one "." and at least one digit. Val reads such a text as it stands.
bool IsPlainNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool anyDigit = false, point = false;
    for (; i < text.size(); ++i) {
        if (VbNumberIsDigit(text[i])) {
            anyDigit = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return anyDigit;
}

}  // namespace

double Val(std::string_view text) {
    // The usual text (a value or a range bound) is read without building the number's text.
    if (IsPlainNumber(text)) {
        if (text.back() == '.') text.remove_suffix(1);
        return ParseChecked(text);
    }
    std::string s;
    s.reserve(text.size());
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    if (!s.empty() && s[0] == '&') {
        double v = 0;
        ReadRadixLiteral(s, v);
        return v;
    }
    std::string number;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
    bool anyDigit = false;
    while (i < s.size() && VbNumberIsDigit(s[i])) {
        number += s[i++];
        anyDigit = true;
    }
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (i < s.size() && VbNumberIsDigit(s[i])) {
            number += s[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // The exponent is gathered apart and joined only once it has a digit, so "12e+" reads as
        // 12. It begins with "e" because from_chars does not know the "D" form.
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) exponent += s[j++];
        bool expDigit = false;
        while (j < s.size() && VbNumberIsDigit(s[j])) {
            exponent += s[j++];
            expDigit = true;
        }
        if (expDigit) number += exponent;
    }
    if (number.back() == '.') number.pop_back();
    return ParseChecked(number);
}

bool ReadPlainWhole(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Below 10^9 and with six decimals at most, the nearest double of the text lies on the same
    // side of every whole and half number as the text itself: rounding the digits gives CLng's
    // answer.
    std::uint32_t whole = 0;
    bool anyDigit = false;
    for (; i < text.size() && VbNumberIsDigit(text[i]); ++i) {
        // whole has at most nine digits after this test, so rounding up reaches 1000000000 at
        // most, which fits a std::int32_t. Leading zeros leave whole at 0 and are not counted.
        if (whole >= 100000000) return false;
        whole = whole * 10 + static_cast<std::uint32_t>(text[i] - '0');
        anyDigit = true;
    }
    std::uint32_t fraction = 0, scale = 1;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && VbNumberIsDigit(text[i]); ++i) {
            if (scale == 1000000) return false;
            fraction = fraction * 10 + static_cast<std::uint32_t>(text[i] - '0');
            scale *= 10;
            anyDigit = true;
        }
    }
    if (i != text.size() || !anyDigit) return false;
    // Compares the fraction with one half without dividing: "12.5" gives fraction 5 and scale 10,
    // so twice equals scale and the even 12 stays, while "13.5" goes up to 14. The sign can wait
    // because this rounding is symmetric around zero.
    const std::uint32_t twice = fraction * 2;
    if (twice > scale || (twice == scale && whole % 2 == 1)) ++whole;
    value = negative ? -static_cast<std::int32_t>(whole) : static_cast<std::int32_t>(whole);
    return true;
}

bool TryParseNumber(std::string_view text, double& value) {
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    const std::string_view t = text.substr(a, b - a);
    if (t.empty()) return false;
    if (t[0] == '&') {
        double v = 0;
        // A bare "&H" is used up in full with value 0, so the length test is what refuses it.
        if (ReadRadixLiteral(t, v) != t.size() || t.size() < 3) return false;
        value = v;
        return true;
    }
    const std::string symbol = text::LocaleDecimalSymbol();
    std::string number;
    std::size_t i = 0;
    if (t[i] == '-' || t[i] == '+') number += t[i++];
    bool anyDigit = false;
    bool point = false;
    while (i < t.size()) {
        if (VbNumberIsDigit(t[i])) {
            number += t[i++];
            anyDigit = true;
        } else if (!point && !symbol.empty() && t.substr(i, symbol.size()) == symbol) {
            // The symbol may be longer than one character, hence the step by its size. Where it is
            // ",", the "." in "1.5" ends the loop and the text is refused further down.
            number += '.';
            i += symbol.size();
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        number += 'e';
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) number += t[i++];
        bool expDigit = false;
        while (i < t.size() && VbNumberIsDigit(t[i])) {
            number += t[i++];
            expDigit = true;
        }
        // Stricter than Val, which drops an exponent without digits: "12e" is no number here.
        if (!expDigit) return false;
    }
    if (i != t.size()) return false;
    if (number.back() == '.') number.pop_back();
    // A decimal number too large for a double counts as not a number here; CDbl tells the two
    // cases apart.
    try {
        value = ParseChecked(number);
    } catch (const VbError&) {
        return false;
    }
    return true;
}

bool IsNumeric(std::string_view text) {
    double v = 0;
    return TryParseNumber(text, v);
}

double CDbl(std::string_view text) {
    double v = 0;
    // False covers both failures, so the text is read again through Val just for the error it may
    // raise; "abc" reads as 0 there and goes on to 13.
    if (!TryParseNumber(text, v)) {
        // A number too large for a double is an overflow, anything else a type mismatch.
        (void)Val(text::ToPointDecimalText(text));
        RaiseVbError(VbErrTypeMismatch);
    }
    return v;
}

float CSng(double value) {
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        RaiseVbError(VbErrOverflow);
    return static_cast<float>(value);
}
float CSng(std::string_view text) { return CSng(CDbl(text)); }

std::int16_t CInt(double value) { return ToWhole<std::int16_t>(value); }
std::int16_t CInt(std::string_view text) { return CInt(CDbl(text)); }
std::int32_t CLng(double value) { return ToWhole<std::int32_t>(value); }
std::int32_t CLng(std::string_view text) { return CLng(CDbl(text)); }

double Fix(double value) { return std::trunc(value); }
double Int(double value) { return std::floor(value); }

// Scales, rounds to a whole number and scales back: Round(0.125, 2) goes through 12.5 and 12 to
// 0.12. Where the product overflows, as for 1e300 with 10 decimals, value is returned as it is.
double Round(double value, int digits) {
    if (digits < 0) RaiseVbError(VbErrInvalidCall);
    if (!std::isfinite(value) || digits > 22) return value;
    const double scale = std::pow(10.0, digits);
    const double scaled = value * scale;
    if (!std::isfinite(scaled)) return value;
    return BankersRound(scaled) / scale;
}

std::string Hex(std::uint8_t value) { return HexDigits(value); }
// The step through the 16-bit unsigned type keeps the sign from spreading: a direct widening of -1
// to 32 bits would give "FFFFFFFF".
std::string Hex(std::int16_t value) { return HexDigits(static_cast<std::uint16_t>(value)); }
std::string Hex(std::int32_t value) { return HexDigits(static_cast<std::uint32_t>(value)); }
std::string Hex(std::uint16_t value) { return HexDigits(value); }
std::string Hex(std::uint32_t value) { return HexDigits(value); }
std::string Hex(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        RaiseVbError(VbErrOverflow);
    return Hex(static_cast<std::int32_t>(value));
}
std::string Hex(double value) { return Hex(CLng(value)); }

std::string Str(double value) { return StrFromGeneral(GeneralForm(value, 15)); }
// Widening a float brings out digits beyond its precision (0.1f shows as 0.100000001490116 with 15
// digits); seven digits hide them again, giving " .1".
std::string StrSingle(float value) { return StrFromGeneral(GeneralForm(static_cast<double>(value), 7)); }

std::string CStr(double value) { return text::ToLocaleDecimalText(GeneralForm(value, 15)); }

std::string ExactNumberText(double value) {
    if (!std::isfinite(value)) RaiseVbError(VbErrOverflow);
    std::string text = GeneralForm(value, 15);
    double back = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
    if (read.ec == std::errc() && back == value) return text;
    char buffer[64];
    // Without a precision to_chars writes the shortest text that reads back to the same double:
    // the sum 0.1 + 0.2 fails the test above as "0.3" and comes out as "0.30000000000000004".
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value);
    text.assign(buffer, res.ptr);
    for (auto& c : text)
        if (c == 'e') c = 'E';
    return text;
}
std::string CStrSingle(float value) { return text::ToLocaleDecimalText(GeneralForm(static_cast<double>(value), 7)); }

}  // namespace twr::vb
