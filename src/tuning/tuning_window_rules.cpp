/*
 * Turns amplifier type, control-mode digit, mode codes and typed texts into the decisions the
 * tuning windows carry out. Results come from the arguments alone, except that the decimal cut
 * also depends on the locale's decimal symbol. The mode rules compare against the code set handed
 * in, so that set must be filled for the amplifier type first. The interval check builds on the
 * decimal cut, and the mode switch on the digit reader.
 */
#include "tuning/tuning_window_rules.h"

#include <cctype>
#include <cstdio>

#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_number.h"

namespace twr::tuning {

ManualRowsDisabled ManualWindowDisabledRows(std::int16_t controlModeDigit) {
    ManualRowsDisabled d;
    d.pg2 = controlModeDigit == 2 || controlModeDigit == 3;
    d.all = controlModeDigit == 4;
    return d;
}

bool AutoWindowSectionsDisabled(std::int16_t amplifierType, std::int16_t controlModeDigit) {
    const bool type = amplifierType == 10 || amplifierType == 12 || amplifierType == 20 || amplifierType == 25;
    return type && controlModeDigit == 4;
}

std::int16_t ModeDigitAt(const std::string& text, std::int16_t position) {
    // The test for less than 1 comes first, so the cast to an unsigned size never sees a negative
    // position.
    if (position < 1 || static_cast<std::size_t>(position) > text.size()) return -1;
    const char c = text[static_cast<std::size_t>(position - 1)];
    return c >= '0' && c <= '9' ? static_cast<std::int16_t>(c - '0') : -1;
}

ModeAction ManualWindowModeAction(std::int16_t mode, const TuningModeCodeSet& codes) {
    if (mode == codes.Auto1 || mode == codes.Auto2) return ModeAction::Reopen;
    // Off counts only when its code differs from both manual codes; if they share a number, the
    // manual window stays. A mode that matches no code also stays.
    if (mode != codes.Manual && mode != codes.Manual2 && mode == codes.Off) return ModeAction::NoWindow;
    return ModeAction::Stay;
}

ModeAction AutoWindowModeAction(std::int16_t mode, const TuningModeCodeSet& codes) {
    if (mode == codes.Auto1 || mode == codes.Auto2) return ModeAction::Stay;
    if (mode == codes.Manual || mode == codes.Manual2) return ModeAction::Reopen;
    if (mode == codes.Off) return ModeAction::NoWindow;
    return ModeAction::Stay;
}

// Makes the spinner move in steps of `minimum` below 1 and leaves its own steps above. With
// minimum 0.1: last 0.3 and shown 1 give 0.4, last 1 and shown 0 give 0.9, last 5 and shown 4 stay
// 4.
double VicStepValue(double shown, double last, double minimum) {
    double v = shown;
    if (last > 1 || last == minimum || shown > 0) {
        // At the bottom already: with last and minimum both 0.1, a step down to 0 shows 0.1 again.
        if (shown == 0 && minimum == last)
            v = last;
        else if (last < 1)
            v = minimum + last;
    } else {
        v = last - minimum;
    }
    if (v < minimum) v = minimum;
    return v;
}

std::string NextAutoModeText(const std::string& text, std::int16_t position, const TuningModeCodeSet& codes,
                             std::int16_t& newCode) {
    const std::size_t p = position < 1 ? 1 : static_cast<std::size_t>(position);
    const std::string head = text.substr(0, std::min(p - 1, text.size()));
    // The tail reaches at most the fourth character: position 2 takes two characters, position 1
    // three, later positions none. With codes 1 and 2, "0110" at position 2 becomes "0210".
    const std::string tail = (p == 1 || p == 2) && text.size() > p ? text.substr(p, 4 - p) : std::string();
    const bool auto1 = ModeDigitAt(text, position) == 1;
    newCode = auto1 ? codes.Auto2 : codes.Auto1;
    return head + std::to_string(newCode) + tail;
}

std::string LevelPictureName(std::int16_t amplifierType, std::int16_t level) {
    char name[16];
    // A negative level gives picture 00, and the remainder by 100 keeps the number at two digits,
    // so the name fits the buffer.
    std::snprintf(name, sizeof name, "%sm%02d.bmp", amplifierType == 25 ? "13" : "12",
                  level < 0 ? 0 : static_cast<int>(level % 100));
    return name;
}

std::int16_t MaxResponseLevel(std::int16_t amplifierType) {
    if (amplifierType < 20) return 15;
    return amplifierType == 25 ? 16 : 32;
}

std::string CutToOneDecimal(const std::string& text) {
    const std::string symbol = text::LocaleDecimalSymbol();
    const std::size_t at = text.find(symbol);
    if (symbol.empty() || at == std::string::npos) return text;
    const std::size_t keep = at + symbol.size() + 1;
    return keep < text.size() ? text.substr(0, keep) : text;
}

bool CheckInertiaReadInterval(const std::string& text, float& interval) {
    if (!vb::IsNumeric(text)) return false;
    // Only plain decimals: the run-time layer's exponent ("E", "D") and "&H"/"&O" forms are refused.
    for (char c : text) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u == 'E' || u == 'D' || u == '&') return false;
    }
    double value = 0;
    // The cut comes before the range test: with a point as decimal symbol, "0.05" becomes "0.0"
    // and is refused, while "64.99" passes as 64.9. `interval` is untouched on every refusal.
    if (!vb::TryParseNumber(CutToOneDecimal(text), value)) return false;
    if (!(value > 0 && value < 65)) return false;
    interval = vb::CSng(value);
    return true;
}

}  // namespace twr::tuning
