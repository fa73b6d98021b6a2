#include "params/basic_editors.h"

#include "app/value_text.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"

namespace twr::params {

namespace {

// Character k (from 1) of the value field; a blank past its end.
std::string Ch(const std::string& value, int k) {
    return k >= 1 && static_cast<std::size_t>(k) <= value.size() ? value.substr(static_cast<std::size_t>(k - 1), 1)
                                                                 : std::string(" ");
}

// Characters a to b (from 1) of the value field, blanks past its end.
std::string Chars(const std::string& value, int a, int b) {
    std::string out;
    for (int k = a; k <= b; ++k) out += Ch(value, k);
    return out;
}

std::string Digit(long n) {
    static const char* const kHex = "0123456789ABCDEF";
    return std::string(1, kHex[static_cast<std::size_t>(n & 0xF)]);
}

// The last two hexadecimal digits of a code, with a leading "0" below 16.
std::string TwoHex(long code) { return Digit(code >> 4) + Digit(code); }

bool RangeAccepts(const std::string& entry, const std::string& range) {
    try {
        return app::ParseValueText(text::Trim(range), entry) == 1;
    } catch (const vb::VbError&) {
        return false;  // a number too large to convert
    }
}

}  // namespace

bool AcceptsWholeEntry(const std::string& entry, const std::string& range) {
    if (entry.empty() || entry.size() > kValueFieldWidth) return false;
    if (app::HasNonDigit(entry, static_cast<std::int16_t>(entry.size())) != 0) return false;
    return RangeAccepts(entry, range);
}

std::string TorqueLimitPattern(int amplifierType) { return amplifierType == 25 ? "0" : "##0.0"; }

std::string FormatStoredValue(const std::string& value, const std::string& pattern) {
    return vb::Format(text::Trim(value), pattern);
}

bool conmachk(std::string& indata, const std::string& olddata) {
    const std::string d = text::LocaleDecimalSymbol();
    indata = text::UCase(indata);
    const std::size_t p = olddata.find(d);
    const std::size_t q = indata.find(d);
    if (p == std::string::npos) return q == std::string::npos;
    const std::size_t oldDecimals = olddata.size() - p - d.size();
    if (q != std::string::npos && indata.size() - q - d.size() > oldDecimals) {
        indata = indata.substr(0, q + d.size() + oldDecimals);
    }
    std::string pattern(p >= 1 ? p - 1 : 0, '#');
    pattern += "0.";
    pattern += std::string(oldDecimals, '0');
    indata = vb::Format(indata, pattern);
    return true;
}

bool AcceptsDecimalEntry(const std::string& entry, const std::string& range) {
    if (entry.empty() || entry.size() > kValueFieldWidth) return false;
    if (app::HasNonDecimalChar(entry, static_cast<std::int16_t>(entry.size())) != 0) return false;
    return RangeAccepts(entry, range);
}

SelectionWrite EncodeSelection(SelectionEditor editor, int type, const SelectionChoice& c, const std::string& v) {
    const std::string pos = std::to_string(c.position < 0 ? 0 : c.position);
    SelectionWrite w;
    switch (editor) {
    case SelectionEditor::Check5: w = {4, Chars(v, 1, 3) + std::to_string(c.mark), 4, false}; break;
    case SelectionEditor::Combo5: w = {4, Chars(v, 1, 3) + pos, 0, false}; break;
    case SelectionEditor::Combo14: w = {4, Ch(v, 1) + pos + Chars(v, 3, 4), 4, false}; break;
    case SelectionEditor::Combo9:
        if (c.element == 0)
            w = {4, Chars(v, 1, 2) + pos, 0, true};
        else if (c.element == 1)
            w = {4, Ch(v, 1) + pos + Ch(v, 3), 0, true};
        else
            w = {4, pos + Chars(v, 2, 4), 0, true};
        break;
    case SelectionEditor::Combo2:
        if (c.element == 0)
            w = {1, Chars(v, 1, 3) + pos, 1, true};
        else if (c.element == 1 && type == 23)
            w = {1, pos + Chars(v, 2, 4), 1, true};
        else if (c.element == 1)
            w = {1, Chars(v, 1, 2) + Digit(c.code) + Ch(v, 4), 1, true};
        else
            w = {1, Ch(v, 1) + Digit(c.code) + Chars(v, 3, 4), 1, true};
        break;
    case SelectionEditor::Combo8:
        if (c.element == 0)
            w = {1, Chars(v, 1, 2) + pos, 0, true};
        else if (c.element == 1)
            w = {1, Ch(v, 1) + pos + Ch(v, 3), 0, true};
        else
            w = {1, pos + Chars(v, 2, 4), 0, true};
        break;
    case SelectionEditor::Combo3:
        w = {2, type == 25 ? Ch(v, 1) + TwoHex(c.code) : Chars(v, 1, 2) + TwoHex(c.code), 2, true};
        break;
    case SelectionEditor::Combo4: w = {3, type == 25 ? Chars(v, 1, 2) + pos : Chars(v, 1, 3) + pos, 3, false}; break;
    case SelectionEditor::Combo1: {
        // Nothing while the second list has no line chosen.
        const int second = c.element == 1 ? c.position : c.otherPosition;
        const int first = c.element == 0 ? c.position : c.otherPosition;
        if (second < 0) return {};
        if (c.element == 0)
            w = {5, Chars(v, 1, 2) + std::to_string(first < 0 ? 0 : first) + Ch(v, 4), 0, false};
        else
            w = {5, Chars(v, 1, 3) + std::to_string(second), 0, false};
        break;
    }
    case SelectionEditor::Combo6: w = {13, Digit(c.code) + Chars(v, 2, 3), 0, true}; break;
    case SelectionEditor::Combo7:
        if (c.element == 1)
            w = {9, std::to_string(c.position + 1), 9, false};
        else
            w = {8, type == 25 ? Chars(v, 1, 2) + Digit(c.code) : Chars(v, 1, 3) + Digit(c.code), 8, true};
        break;
    case SelectionEditor::Combo11: w = {14, pos, 14, false}; break;
    }
    // A three-character text taking "characters 2-4" gains a blank at its end: not part of it.
    w.text = text::RTrim(w.text);
    return w;
}

}  // namespace twr::params
