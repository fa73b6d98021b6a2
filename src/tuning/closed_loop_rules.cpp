/*
 * Pure decisions on texts, with no state kept between calls: a typed value is tested against its
 * bounds, a list is cut into runs of equal groups, and option words are judged by their fourth
 * character. Texts that cannot be read give a refusal, -1 or the text unchanged.
 */
#include "tuning/closed_loop_rules.h"

#include <cctype>

#include "app/value_text.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::tuning {

bool ClosedLoopValueInRange(const std::string& value, const std::string& minimum, const std::string& maximum,
                            std::int16_t kind) {
    // The positions are independent, so this is no numeric comparison: with maximum "0101" the
    // value "0010" is refused, because its third character "1" is above "0".
    if (kind == kRangeHex) {
        // Position by position; a missing character is the empty text, below every character.
        auto at = [](const std::string& t, std::size_t i) {
            return i < t.size() ? static_cast<int>(static_cast<unsigned char>(t[i])) : -1;
        };
        for (std::size_t i = 0; i < 4; ++i) {
            const int c = at(value, i);
            if (c > at(maximum, i) || c < at(minimum, i)) return false;
        }
        return true;
    }
    if (value.size() == 4 && value[0] == '0') return false;
    if (value.empty()) return false;
    // Tested before parsing, so that "1E3" or "1e3" is refused even if the parser would take an
    // exponent.
    if (text::UCase(value).find('E') != std::string::npos) return false;
    double v = 0;
    if (!vb::TryParseNumber(value, v)) return false;
    return vb::Val(minimum) <= v && v <= vb::Val(maximum);
}

// Only neighbours join: groups "1", "1", "2", "1" give the runs (0, 2), (2, 1) and (3, 1). The
// runs cover the list in order without gaps, and an empty list gives none.
std::vector<GroupRun> EqualGroupRuns(const std::vector<std::string>& groups) {
    std::vector<GroupRun> runs;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        if (!runs.empty() && groups[runs.back().first] == groups[k])
            ++runs.back().count;
        else
            runs.push_back({k, 1});
    }
    return runs;
}

int FourthDigit(const std::string& text) {
    if (text.size() < 4 || !std::isxdigit(static_cast<unsigned char>(text[3]))) return -1;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[3])));
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

std::string PolarityCaption(const std::string& polarityWord, const std::string& current) {
    if (polarityWord.size() >= 4 && polarityWord[3] == '0') return "+";
    if (polarityWord.size() >= 4 && polarityWord[3] == '1') return "-";
    return current;
}

// FourthDigit gives -1 for a short or unreadable word, so such a word counts as not selected, like
// digit 0.
bool SelectsFullyClosed(const std::string& selectionWord) { return FourthDigit(selectionWord) > 0; }

std::string PadSelectionWord(const std::string& text) {
    double v = 0;
    if (text.empty() || !vb::TryParseNumber(text, v)) return text;
    // Formatted "0000": a whole number padded with zeros (a number with decimals is shown whole).
    const std::string whole = std::to_string(static_cast<long long>(vb::Fix(v + (v < 0 ? -0.5 : 0.5))));
    if (whole.size() >= 4 || whole[0] == '-') return whole;
    return std::string(4 - whole.size(), '0') + whole;
}

std::string LocaleValueText(std::string value) {
    app::ToLocaleDecimal(value);
    return value;
}

}  // namespace twr::tuning
