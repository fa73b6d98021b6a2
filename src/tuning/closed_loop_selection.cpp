/*
 * Composes the option words by replacing single digits in copies of the current texts, then checks
 * each whole word before any is handed back, so a caller gets a full set or nothing. The composers
 * work on the selection passed to them and do not touch the shared dialog variables, which are
 * changed here only by the reset. WordDigit and ReOptionPair go the other way, from a word to its
 * digits and choices.
 */
#include "tuning/closed_loop_selection.h"

#include "platform/text/vb_string.h"

namespace twr::tuning {

void ResetClosedLoopSelection() {
    fcSelection = FcSelection{};
    reSelection = ReSelection{};
}

namespace {

// Leading blanks stay, because removing them would shift the digit positions; a word that keeps
// one fails IsHexWord later.
std::string Trailing(const std::string& word) {
    std::string t = word;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    return t;
}

// The word with digit d replaced; nullopt when it has no such digit.
bool SetDigit(std::string& word, int d, char c) {
    // A word is never lengthened: digit 4 of "012" gives false and leaves the word as it was.
    if (d < 1 || static_cast<std::size_t>(d) > word.size()) return false;
    word[static_cast<std::size_t>(d - 1)] = c;
    return true;
}

}  // namespace

std::optional<char> WordDigit(const std::string& word, int d) {
    const std::string t = Trailing(word);
    if (d < 1 || static_cast<std::size_t>(d) > t.size()) return std::nullopt;
    return t[static_cast<std::size_t>(d - 1)];
}

std::optional<int> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

// The mask keeps the index inside the table but wraps: 16 gives "0" and -1 gives "F". The
// composers therefore check detectMode, scaleIndex and detectIndex before they call this.
char HexDigitOf(int value) { return "0123456789ABCDEF"[value & 0xF]; }

// Lower-case digits pass, so "00af" is valid and its untouched digits go back as they stand.
bool IsHexWord(const std::string& word) {
    if (word.size() != 4) return false;
    for (char c : word)
        if (!HexDigitValue(c)) return false;
    return true;
}

std::optional<FcComposed> ComposeFcWords(const std::string& selection, const std::string& detection,
                                         const std::string& polarity, const FcSelection& s) {
    FcComposed out{Trailing(selection), Trailing(detection), Trailing(polarity)};
    // An empty scaleHex, the state after a reset, ends here: without a chosen scale no fc words
    // are composed.
    if (s.scaleHex.size() != 1 || s.opt5.size() != 1) return std::nullopt;
    // With scaleHex "A" and opt1 1, the selection "0100" becomes "0A01".
    if (!SetDigit(out.selection, 2, s.scaleHex[0]) || !SetDigit(out.selection, 4, HexDigitOf(s.opt1)))
        return std::nullopt;
    if (s.detectMode < 0 || s.detectMode > 15 || !SetDigit(out.detection, 3, s.opt5[0]) ||
        !SetDigit(out.detection, 4, HexDigitOf(s.detectMode)))
        return std::nullopt;
    if (!SetDigit(out.polarity, 4, HexDigitOf(s.opt2))) return std::nullopt;
    // SetDigit takes any character, so this check covers scaleHex and opt5 as well as the digits
    // kept from the window's texts.
    if (!IsHexWord(out.selection) || !IsHexWord(out.detection) || !IsHexWord(out.polarity)) return std::nullopt;
    return out;
}

std::optional<ReComposed> ComposeReWords(const std::string& selection, const std::string& detection,
                                         const std::string& option, const std::string& polarity, int scaleIndex,
                                         int detectIndex, bool optionInDigit4, const ReSelection& s) {
    ReComposed out{Trailing(selection), Trailing(detection), Trailing(option), Trailing(polarity)};
    if (scaleIndex > 15) return std::nullopt;
    if (scaleIndex >= 0 && !SetDigit(out.selection, 2, HexDigitOf(scaleIndex))) return std::nullopt;
    if (s.opt1 != 2 && !SetDigit(out.selection, 4, HexDigitOf(s.opt1))) return std::nullopt;
    if (detectIndex > 15) return std::nullopt;
    if (detectIndex >= 0 && !SetDigit(out.detection, 4, HexDigitOf(detectIndex))) return std::nullopt;
    // The pair is coded as bits in one digit, the rest of the word kept. With opt3 and opt4 both
    // 1, digit 4 becomes 1 + 2 = 3, or digit 2 becomes 4 + 8 = 12, written "C".
    if (optionInDigit4) {
        if (!SetDigit(out.option, 4, HexDigitOf(s.opt3 + 2 * s.opt4))) return std::nullopt;
    } else if (!SetDigit(out.option, 2, HexDigitOf(4 * s.opt3 + 8 * s.opt4))) {
        return std::nullopt;
    }
    if (!SetDigit(out.polarity, 4, HexDigitOf(s.opt2))) return std::nullopt;
    if (!IsHexWord(out.selection) || !IsHexWord(out.detection) || !IsHexWord(out.option) || !IsHexWord(out.polarity))
        return std::nullopt;
    return out;
}

// Reads back what ComposeReWords writes: in digit 2, "4" gives (1, 0) and "8" gives (0, 1). "C", a
// missing digit and any other character except "0" fall through to (1, 1).
std::pair<int, int> ReOptionPair(const std::string& option, bool optionInDigit4) {
    const auto d = WordDigit(option, optionInDigit4 ? 4 : 2);
    const char c = d.value_or(' ');
    const char none = '0', first = optionInDigit4 ? '1' : '4', second = optionInDigit4 ? '2' : '8';
    if (c == none) return {0, 0};
    if (c == first) return {1, 0};
    if (c == second) return {0, 1};
    return {1, 1};
}

std::optional<std::pair<bool, bool>> FcThresholdRows(int detectMode) {
    switch (detectMode) {
    case 0: return std::pair{false, false};
    case 1: return std::pair{true, false};
    case 2: return std::pair{false, true};
    case 3: return std::pair{true, true};
    default: return std::nullopt;
    }
}

}  // namespace twr::tuning
