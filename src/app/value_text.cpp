#include "app/value_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/message_service.h"
#include "app/shared_tables.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/hex_digit.h"
#include "platform/text/utf.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

ParamGridColumns* ParamGridSelection = nullptr;

namespace {

using twr::vb::CDbl;
using twr::vb::CLng;
using twr::vb::IsNumeric;
using twr::vb::RaiseVbError;
using twr::vb::Val;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsUpperHexDigit(char16_t c) { return IsDigit(c) || (c >= u'A' && c <= u'F'); }

// The first n characters of a text (the whole text when it is shorter).
std::u16string FirstUnits(const std::string& text, std::int16_t n) {
    std::u16string u = twr::text::Utf8ToUtf16(text);
    u.resize(std::min<std::size_t>(n > 0 ? static_cast<std::size_t>(n) : 0, u.size()));
    return u;
}

bool AnyNonDigit(std::u16string_view u) {
    return std::any_of(u.begin(), u.end(), [](char16_t c) { return !IsDigit(c); });
}

bool AnyNonUpperHex(std::u16string_view u) {
    return std::any_of(u.begin(), u.end(), [](char16_t c) { return !IsUpperHexDigit(c); });
}

// The locale decimal symbol as one UTF-16 unit (it is a single character in practice).
char16_t DecimalSymbolUnit() {
    const std::string text = twr::text::LocaleDecimalSymbol();
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) return static_cast<char16_t>(text[0]);
    const std::u16string symbol = twr::text::Utf8ToUtf16(text);
    return symbol.empty() ? u'.' : symbol[0];
}

bool EndsWithHexMark(const std::string& range) { return !range.empty() && range.back() == 'h'; }

const ParamListRow& TableRow(const ParamListTable& table, std::int16_t index) {
    if (index < 1 || static_cast<std::size_t>(index) >= table.size()) RaiseVbError(twr::vb::VbErrSubscript);
    return table[static_cast<std::size_t>(index)];
}

// Replaces `from` by `to`, scanning as the screens always have: the search resumes two characters
// after each replacement and stops once its start passes the last-but-one character.
void ReplaceSeparator(std::string& text, char16_t from, char16_t to) {
    std::u16string u = twr::text::Utf8ToUtf16(text);
    std::size_t start = 0;
    while (start + 1 < u.size()) {
        const std::size_t found = u.find(from, start);
        if (found == std::u16string::npos) break;
        u[found] = to;
        start = found + 2;
    }
    text = twr::text::Utf16ToUtf8(u);
}

}  // namespace

namespace {

// The pieces of a range text, as views into it.
struct RangeViews {
    bool hasExtra = false;
    std::string_view extra, min, max;
};

RangeViews SplitRangeViews(std::string_view range, char extraSeparator) {
    RangeViews parts;
    std::string_view rest = range;
    const std::size_t sep = range.find(extraSeparator);
    if (sep != std::string_view::npos) {
        parts.hasExtra = true;
        parts.extra = range.substr(0, sep);
        rest = range.substr(sep + 1);
    }
    const std::size_t dash = rest.find('-', !rest.empty() && rest[0] == '-' ? 1 : 0);
    if (dash == std::string_view::npos) {
        parts.min = rest;
        parts.max = rest;
    } else {
        parts.min = rest.substr(0, dash);
        parts.max = rest.substr(dash + 1);
    }
    return parts;
}

}  // namespace

RangeParts SplitRangeText(const std::string& range, char extraSeparator) {
    const RangeViews v = SplitRangeViews(range, extraSeparator);
    return {v.hasExtra, std::string(v.extra), std::string(v.min), std::string(v.max)};
}

// ---- Character and range checks ----

std::int16_t HasNonDigit(const std::string& text, std::int16_t n) { return AnyNonDigit(FirstUnits(text, n)) ? 1 : 0; }

std::int16_t HasNonDecimalChar(const std::string& text, std::int16_t n) {
    const char16_t point = DecimalSymbolUnit();
    for (const char16_t c : FirstUnits(text, n)) {
        if (!IsDigit(c) && c != point) return 1;
    }
    return 0;
}

std::int16_t HasNonHexChar(const std::string& text) {
    for (const char16_t c : twr::text::Utf8ToUtf16(text)) {
        const bool allowed = IsUpperHexDigit(c) || (c >= u'a' && c <= u'f') || c == u'-' || c == u' ';
        if (!allowed) return 1;
    }
    return 0;
}

std::int16_t HasBadHexChar(const std::string& text, std::int16_t n) {
    return AnyNonUpperHex(FirstUnits(text, n)) ? 1 : 0;
}

std::int16_t IsOutOfRange(const std::string& text, std::int32_t min, std::int32_t max) {
    if (AnyNonDigit(twr::text::Utf8ToUtf16(text))) return 1;
    const double value = Val(text);
    return (value < min || value > max) ? 1 : 0;
}

std::int16_t IsOutOfRangeReal(const std::string& text, std::int32_t min, std::int32_t max) {
    double value = 0;
    if (!twr::vb::TryParseNumber(text, value)) return 1;
    return (value < min || value > max) ? 1 : 0;
}

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Digit by digit, in characters (UTF-16 units).
template <class View>
bool HexDigitsOutside(View v, View lo, View hi) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i >= lo.size() || i >= hi.size()) return true;
        if (!IsUpperHexDigit(static_cast<char16_t>(v[i]))) return true;
        if (v[i] < lo[i] || v[i] > hi[i]) return true;
    }
    return false;
}

bool OutOfHexRange(std::string_view extra, std::string_view min, std::string_view max, std::string_view value,
                   bool asciiBounds = false) {
    if (!extra.empty() && value == extra) return false;
    // Plain ASCII texts (the usual case) have one unit per byte.
    if (IsAscii(value) && (asciiBounds || (IsAscii(min) && IsAscii(max)))) return HexDigitsOutside(value, min, max);
    const std::u16string v = twr::text::Utf8ToUtf16(value);
    const std::u16string lo = twr::text::Utf8ToUtf16(min);
    const std::u16string hi = twr::text::Utf8ToUtf16(max);
    return HexDigitsOutside<std::u16string_view>(v, lo, hi);
}

// CLng(Val(text)), the plain decimal texts read directly.
std::int32_t WholeOf(std::string_view text) {
    if (text.empty()) return 0;
    std::int32_t value = 0;
    return twr::vb::ReadPlainWhole(text, value) ? value : CLng(Val(text));
}

}  // namespace

std::int16_t IsOutOfHexRange(const std::string& extra, const std::string& min, const std::string& max,
                             const std::string& value) {
    return OutOfHexRange(extra, min, max, value) ? 1 : 0;
}

std::int16_t IsOutOfRangeText(std::int32_t kind, const std::string& value, const std::string& range) {
    std::string_view r = range;
    if (!r.empty() && r.back() == 'h') r.remove_suffix(1);
    const RangeViews parts = SplitRangeViews(r, ',');
    if (kind == 3) return OutOfHexRange(parts.extra, parts.min, parts.max, value) ? 1 : 0;

    const std::int32_t v = WholeOf(value);
    const std::int32_t hi = WholeOf(parts.max);
    const std::int32_t lo = WholeOf(parts.min);
    if (parts.hasExtra && !parts.extra.empty() && v == WholeOf(parts.extra)) return 0;
    return (v < lo || v > hi) ? 1 : 0;
}

PreparedRange PrepareRange(const std::string& range) {
    PreparedRange prepared;
    prepared.text = range;
    std::string_view r = range;
    if (!r.empty() && r.back() == 'h') r.remove_suffix(1);
    const RangeViews parts = SplitRangeViews(r, ',');
    prepared.hasExtra = parts.hasExtra;
    prepared.extra = parts.extra;
    prepared.min = parts.min;
    prepared.max = parts.max;
    prepared.asciiBounds = IsAscii(parts.min) && IsAscii(parts.max);
    // A bound that raises is left to the check itself, which raises it in its place.
    try {
        prepared.hi = CLng(Val(parts.max));
        prepared.lo = CLng(Val(parts.min));
        if (parts.hasExtra && !parts.extra.empty()) prepared.extraValue = CLng(Val(parts.extra));
        prepared.bounds = true;
    } catch (const twr::vb::VbError&) {
        prepared.bounds = false;
    }
    return prepared;
}

std::int16_t IsOutOfRangeText(std::int32_t kind, const std::string& value, const PreparedRange& range) {
    if (kind == 3) return OutOfHexRange(range.extra, range.min, range.max, value, range.asciiBounds) ? 1 : 0;
    if (!range.bounds) return IsOutOfRangeText(kind, value, range.text);
    const std::int32_t v = WholeOf(value);
    if (range.hasExtra && !range.extra.empty() && v == range.extraValue) return 0;
    return (v < range.lo || v > range.hi) ? 1 : 0;
}

bool RangeCheckCannotRaise(std::int32_t kind, const std::string& value, const PreparedRange& range) {
    if (kind == 3) return true;
    std::int32_t whole = 0;
    return range.bounds && (value.empty() || twr::vb::ReadPlainWhole(value, whole));
}

std::int16_t ParseValueText(const std::string& range, const std::string& value) {
    // An empty entry is never a value.
    if (value.empty()) return 0;
    std::string r = range;
    const bool hex = EndsWithHexMark(r);
    if (hex) r.pop_back();
    const RangeParts parts = SplitRangeText(r, '/');

    const std::u16string u = twr::text::Utf8ToUtf16(value);
    if (hex) {
        if (AnyNonUpperHex(u)) return 0;
        const bool inRange = IsOutOfHexRange(parts.extra, parts.min, parts.max, value) == 0;
        return (inRange || RangeCheckOff) ? 1 : 0;
    }

    if (u[0] == u'-') {
        if (!IsNumeric(value)) return 0;
    } else {
        // Digits with at most one decimal symbol, and at least one digit.
        std::u16string digits = u;
        const std::size_t at = digits.find(DecimalSymbolUnit());
        if (at != std::u16string::npos) digits.erase(at, 1);
        if (digits.empty() || AnyNonDigit(digits)) return 0;
    }

    const double v = CDbl(value);
    const double lo = CDbl(parts.min);
    const double hi = CDbl(parts.max);
    const std::optional<double> extra = parts.hasExtra ? std::optional<double>(CDbl(parts.extra)) : std::nullopt;
    if (RangeCheckOff) return 1;
    const bool outside = v < lo || v > hi;
    if (extra) return (outside && v != *extra) ? 0 : 1;
    return outside ? 0 : 1;
}

bool RangeText(std::int16_t index, const std::string& text) {
    const ParamListRow& row = TableRow(TuningParamTable, index);
    if (IsNumeric(text)) {
        const bool decimalsAllowed =
            index == 7 || index == 8 || index == 12 || index == 15 || (index >= 32 && index <= 39);
        const bool formOk = decimalsAllowed || !AnyNonDigit(twr::text::Utf8ToUtf16(text));
        const double value = CDbl(text);
        const double lo = CDbl(row[2]);
        const double hi = CDbl(row[3]);
        if (formOk && lo <= value && value <= hi) return true;
    }
    ShowMessage("9300", row[5] + " : ( " + row[2] + " - " + row[3] + " )", kStyleOk, 0);
    return false;
}

bool CheckSignalOff(const std::string& state) {
    const char* number = nullptr;
    switch (AmplifierType) {
    case 21: number = "0299"; break;
    case 22: number = "0325"; break;
    case 24: number = "9746"; break;
    case 2:
    case 6:
    case 11:
    case 13: number = "0124"; break;
    default: return true;
    }
    if (CLng(state) == 0) return true;
    ShowMessage(number, std::string(), kStyleExclamation, 0);
    return false;
}

// ---- Conversions ----

std::string InsertDecimalPoint(std::string& text, std::int16_t n) {
    // Without decimal places there is nothing to insert.
    if (n < 1) return text;
    std::u16string u = twr::text::Utf8ToUtf16(text);
    const std::size_t digits = static_cast<std::size_t>(n);
    if (u == u"0") {
        u.assign(digits, u'0');
    } else if (digits >= u.size()) {
        if (u.empty() || u[0] != u'-') {
            u.insert(0, digits - u.size(), u'0');
        } else {
            u = u"-" + std::u16string(digits - u.size() + 1, u'0') + u.substr(1);
        }
    }
    text = twr::text::Utf16ToUtf8(u);
    const std::size_t pointAfter = u.size() - digits + 1;  // characters before the symbol
    return twr::text::Utf16ToUtf8(u.substr(0, pointAfter)) + twr::text::LocaleDecimalSymbol() +
           twr::text::Utf16ToUtf8(u.substr(pointAfter));
}

std::string ToPointDecimal(std::string& text) {
    ReplaceSeparator(text, u',', u'.');
    return text;
}

void ToLocaleDecimal(std::string& text) {
    const char16_t point = DecimalSymbolUnit();
    if (point != u'.') ReplaceSeparator(text, u'.', point);
}

std::string TwoDigitHex(const std::string& text) {
    std::string hex = twr::vb::Hex(CLng(text));
    if (hex.size() < 2) hex.insert(0, 2 - hex.size(), '0');
    return hex;
}

std::string GainTableHex(std::int16_t index) { return TwoDigitHex(TableRow(GainParamTable, index)[1]); }

std::string TuningTableHex(std::int16_t index) { return TwoDigitHex(TableRow(TuningParamTable, index)[1]); }

std::string HexToDecimalText(const std::string& text, bool signExtend) {
    if (text.empty()) RaiseVbError(twr::vb::VbErrTypeMismatch);
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = twr::text::HexDigitValue(c);
        if (digit < 0) RaiseVbError(twr::vb::VbErrTypeMismatch);
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull) RaiseVbError(twr::vb::VbErrOverflow);
    }
    const std::size_t length = text.size();
    if (signExtend && static_cast<unsigned char>(text[0]) >= '8' && length != 4 && length != 8) {
        // Filled on the left with "F" to eight digits and read as a signed 32-bit number.
        if (length > 8) RaiseVbError(twr::vb::VbErrOverflow);
        const std::uint64_t filled = value | (0xFFFFFFFFull << (4 * length) & 0xFFFFFFFFull);
        return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(filled)));
    }
    return std::to_string(value);
}

std::string HexLetterValue(const std::string& text) {
    if (text.empty()) return "-1";
    if (IsNumeric(text)) return text;
    const std::u16string u = twr::text::Utf8ToUtf16(text);
    return std::to_string(10 + (static_cast<int>(u[0]) - static_cast<int>(u'A')));
}

// ---- Text routines ----

void PadRight(std::int16_t width, std::string& text) {
    // Trimmed in place: the text keeps its room.
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    std::size_t begin = 0;
    while (begin < end && text[begin] == ' ') ++begin;
    text.resize(end);
    if (begin > 0) text.erase(0, begin);
    const int length = IsAscii(text) ? static_cast<int>(text.size()) : twr::text::Len(text);
    if (length < width) text.append(static_cast<std::size_t>(width - length), ' ');
}

std::string CutAtNul(std::string& text) {
    std::size_t cut = text.find('\0');
    if (cut == std::string::npos) cut = text.find(' ');
    if (cut != std::string::npos) text.erase(cut);
    return text;
}

std::string CutAtSpace(std::string& text) {
    std::size_t cut = text.find(' ');
    if (cut != std::string::npos) text.erase(cut);
    cut = text.find('\r');
    if (cut != std::string::npos) text.erase(cut);
    return text;
}

std::int16_t JpnInStr(std::int16_t start, const std::string& text, const std::string& find) {
    return static_cast<std::int16_t>(twr::text::InStr(start, text, find));
}

std::string JpnLeft(const std::string& text, std::int32_t n) { return twr::text::Left(text, n); }

std::int16_t JpnLen(const std::string& text) { return static_cast<std::int16_t>(twr::text::Len(text)); }

std::string JpnMid(const std::string& text, std::int16_t start, std::int16_t length) {
    if (length == 0) return twr::text::Mid(text, start);
    return twr::text::Mid(text, start, length);
}

// ---- Shared-state routines ----

void ClearTuningValueTexts() {
    // The items the tuning windows read afresh when they load.
    static constexpr int kRows[] = {2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25};
    for (const int row : kRows) TuningValue[static_cast<std::size_t>(row)].clear();
}

void ClearGainSearchTexts() { GainSearchTexts.fill(std::string()); }

void SelectParamGridRow() {
    if (ParamGridSelection == nullptr) return;
    ParamGridSelection->SetCol(0);
    ParamGridSelection->SetColSel(ParamGridSelection->Cols() - 1);
}

}  // namespace twr::app
