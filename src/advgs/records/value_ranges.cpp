/*
 * Checks, clamps and formats value texts against range texts and writes accepted values into the
 * parameter rows. ParseRange is the base that the range checks, the clamping and the formatting
 * share. CheckValueRange adds the decimal count and the final test in app::ParseValueText.
 * SetHeaParamChecked and ApplyTextBoxParam fetch a row, run that check and store the row only
 * after it passes.
 */
#include "advgs/records/value_ranges.h"

#include <exception>

#include "app/message_service.h"
#include "app/value_text.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

bool EndsInHexMark(const std::string& text) { return !text.empty() && text.back() == 'h'; }

// A part such as "FFFFh" does not read as a number and is returned exactly as it stood.
std::string Localised(const std::string& part) {
    std::string local = text::ToLocaleDecimalText(part);
    return IsNumberText(local) ? local : part;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// 2 gives "0.00"; 0 gives "0", without a decimal symbol.
std::string ZeroPattern(int decimals) {
    return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : std::string("0");
}

}  // namespace

bool IsNumberText(const std::string& text) { return vb::IsNumeric(text); }

void ShowFailure(const std::string& description) { app::ShowMessage("0039", description, app::kStyleExclamation, 0); }

void ShowRunTimeError(int number) { ShowFailure(vb::VbError(number).description); }

bool ParseRange(std::string& upper, std::string& lower, std::string& alternative, const std::string& range) {
    // Starting at index 1 keeps a leading minus sign from being taken as the separator: "-10-10"
    // splits at index 3 into "-10" and "10". In "0/10-100" the slash is at 1 and the separator at
    // 4, which gives "0", "10" and "100".
    const std::size_t dash = range.find('-', (!range.empty() && range[0] == '-') ? 1 : 0);
    const std::size_t slash = range.find('/');
    if (dash == std::string::npos || (slash != std::string::npos && slash > dash)) {
        ShowRunTimeError(vb::VbErrInvalidCall);
        return false;
    }
    if (slash != std::string::npos) {
        alternative = Localised(range.substr(0, slash));
        lower = Localised(range.substr(slash + 1, dash - slash - 1));
    } else {
        alternative.clear();
        lower = Localised(range.substr(0, dash));
    }
    upper = Localised(range.substr(dash + 1));
    return true;
}

bool ClampToRange(std::string& value, const std::string& range) {
    if (!IsNumberText(value)) return false;
    std::string upper, lower, alternative;
    if (!ParseRange(upper, lower, alternative, range)) return false;
    if (!IsNumberText(lower) || !IsNumberText(upper)) return false;
    const double v = vb::CDbl(value);
    // The comparisons are strict, so a value equal to an end keeps its own spelling, for example
    // "100.0" against an upper end of "100".
    if (v < vb::CDbl(lower)) {
        value = lower;
    } else if (v > vb::CDbl(upper)) {
        value = upper;
    }
    return true;
}

std::int16_t DecimalPlaces(const std::string& text) {
    if (!IsNumberText(text)) return -1;
    const std::size_t at = text.find(text::LocaleDecimalSymbol());
    if (at == std::string::npos) return 0;
    // With "." as the symbol, "12.50" gives 5 - 2 - 1 = 2.
    return static_cast<std::int16_t>(text.size() - at - text::LocaleDecimalSymbol().size());
}

bool CheckDecimalCount(const std::string& value, std::int16_t allowed) {
    const std::int16_t d = DecimalPlaces(value);
    if (d < 0 || d > allowed) return false;
    if (allowed > 0) return true;
    // "-5" also counts as having 0 decimals, so this loop is what refuses it.
    for (char c : value) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool CheckRangeDecimals(const std::string& value, const std::string& range) {
    if (!IsNumberText(value)) return false;
    std::string upper, lower, alternative;
    if (!ParseRange(upper, lower, alternative, range)) return false;
    const std::int16_t d = DecimalPlaces(upper);
    return d >= 0 && CheckDecimalCount(value, d);
}

bool FormatToRangeDecimals(std::string& value, const std::string& range) {
    if (!IsNumberText(value)) return false;
    if (EndsInHexMark(range)) return true;
    std::string upper, lower, alternative;
    if (!ParseRange(upper, lower, alternative, range)) return false;
    const std::int16_t d = DecimalPlaces(upper);
    if (d < 0) return false;
    // Surplus decimals are rounded here, not refused: "7.25" becomes "7.3" for a range with one
    // decimal.
    value = vb::Format(vb::CDbl(value), ZeroPattern(d));
    return true;
}

bool CheckValueRange(const std::string& range, std::string& value) {
    try {
        std::string v = value;
        if (!EndsInHexMark(range)) {
            // Has to come before the normalising, which drops trailing zeros: "7.50" is refused
            // for a range with one decimal although 7.5 would fit.
            if (!CheckRangeDecimals(v, range)) return false;
            v = vb::CStr(vb::CDbl(v));
        }
        std::string local = text::ToLocaleDecimalText(v);
        if (IsNumberText(local)) v = local;
        std::string upper, lower, alternative;
        if (!ParseRange(upper, lower, alternative, range)) return false;
        // The range is put together again from the localised parts so that its ends use the same
        // decimal symbol as v. When neither the alternative nor the lower end is a number, the
        // stored text is used as it is.
        std::string rebuilt = range;
        if (IsNumberText(alternative)) {
            rebuilt = alternative + "/" + lower + "-" + upper;
        } else if (IsNumberText(lower)) {
            rebuilt = lower + "-" + upper;
        }
        // Written before the verdict, so the caller's text is normalised even when the value turns
        // out to lie outside the range. Callers that need the typed text pass a copy.
        value = v;
        return app::ParseValueText(rebuilt, v) == 1;
    } catch (const vb::VbError& e) {
        // Other exceptions than VbError pass through to the caller.
        ShowFailure(e.description);
        return false;
    }
}

bool IsCleanValueText(const std::string& text) {
    // The final "h" of a range text is not a hexadecimal digit, so a value that carries it fails.
    for (char c : text) {
        if (!IsHexDigit(c)) return false;
    }
    return true;
}

bool ScaledValueInRange(const std::string& value, std::string& target, const std::string& range) {
    if (!IsNumberText(value)) return false;
    try {
        std::string t = vb::CStr(vb::Round(0.7 * vb::CDbl(value)));
        // "50" scales to "35" and becomes "40" in "40-100". The clamping works on t, so a range
        // that cannot be used leaves the target alone.
        if (ClampToRange(t, range)) target = t;
    } catch (const vb::VbError&) {
        // A value too large to scale leaves the target as it was.
    }
    // True says that the value was a number, not that the target changed.
    return true;
}

bool SetHeaParamChecked(std::string& value, const std::string& abbrev, HeaData& record) {
    try {
        HeaParamRow row;
        GetHeaParam(row, record, abbrev);
        std::string v = value;
        // Padding comes before the check, so "1F" is checked and stored as "001F"; longer texts
        // stay as they are.
        if (EndsInHexMark(row.Range) && v.size() < 4) v.insert(0, 4 - v.size(), '0');
        if (!CheckValueRange(row.Range, v)) return false;
        // Restores the decimals that CheckValueRange dropped ("7" to "7.0"). Hexadecimal values go
        // round this step because "00FF" is not a number and would be refused.
        if (!EndsInHexMark(row.Range) && !FormatToRangeDecimals(v, row.Range)) return false;
        // The caller's text and the record change only after both checks have passed.
        value = v;
        row.Value = v;
        SetHeaParam(row, record, abbrev);
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool ApplyTextBoxParam(HeaData& record, const std::string& abbrev, TextBoxView& box) {
    try {
        HeaParamRow row;
        bool found = false;
        // The abbreviation is looked up first, so an unknown one gives false with the box
        // untouched. The in-position row lies outside the four tables and is tested separately.
        for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows}) {
            for (const HeaParamRow& r : *table) found = found || r.Abbrev == abbrev;
        }
        found = found || record.Target.InPosition.Abbrev == abbrev;
        if (!found) return false;
        GetHeaParam(row, record, abbrev);
        const std::string typed = box.Text();
        std::string copy = typed;
        // The check may rewrite its argument, so it gets the copy, and the typed text itself is
        // formatted: "7" over an old value of "12.50" becomes "7.00".
        if (IsNumberText(typed) && CheckValueRange(row.Range, copy)) {
            row.Value = FormatLikeValue(typed, row.Value);
            SetHeaParam(row, record, abbrev);
            box.SetText(row.Value);
            return true;
        }
        box.SetText(row.Value);
        return false;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

std::string FormatLikeValue(const std::string& text, const std::string& reference) {
    const std::string symbol = text::LocaleDecimalSymbol();
    const std::size_t at = reference.find(symbol);
    const int d = at == std::string::npos ? 0 : static_cast<int>(reference.size() - at - symbol.size());
    std::string local = text::ToLocaleDecimalText(text);
    // When the localised form is not a number, the text goes to CDbl as it came, which then raises
    // the error.
    const std::string number = IsNumberText(local) ? local : text;
    return vb::Format(vb::CDbl(number), ZeroPattern(d));
}

// Val knows "." alone as decimal symbol, hence the conversion before it.
double NumberOfSetting(const std::string& text) { return vb::Val(text::ToPointDecimalText(text::Trim(text))); }

std::string LastCharOf(const std::string& text) { return text.empty() ? std::string() : text.substr(text.size() - 1); }

}  // namespace twr::advgs
