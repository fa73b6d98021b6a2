/*
 * Parses dialog text and writes frame data afresh from the checked result, refusing bad input with
 * nullopt, and checks extra values against their limits character by character. No state is kept
 * between calls.
 */
#include "tuning/closed_loop_extra.h"

#include <cstdio>
#include <cstdlib>

#include "tuning/closed_loop_selection.h"

namespace twr::tuning {

std::optional<std::string> ExtraGroupFrame(const std::string& groupField) {
    if (groupField.size() != 1 || !HexDigitValue(groupField[0])) return std::nullopt;
    return "000" + std::string(1, HexDigitOf(*HexDigitValue(groupField[0])));
}

std::optional<std::string> ExtraNumberText(const std::string& numberField) {
    std::string t;
    for (char c : numberField)
        if (c != ' ') t += c;
    // Three digits at most keep atoi in range, and the limit of 255 ("FF") keeps the text within
    // buf. Spaces were dropped wherever they stood, so "1 2" counts as 12.
    if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int n = std::atoi(t.c_str());
    if (n < 1 || n > 255) return std::nullopt;
    char buf[4];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(n));
    return std::string(buf);
}

std::optional<std::string> ExtraValueFrame(const std::string& value) {
    if (!IsHexWord(value)) return std::nullopt;
    const std::string padded = "0000" + value;
    return "E0" + padded.substr(2, 6);
}

bool ExtraValueInRange(const std::string& value, const std::string& minimum, const std::string& maximum) {
    if (value.size() > 4) return false;
    for (std::size_t p = 0; p < 4; ++p) {
        // A value shorter than four characters is compared only as far as it goes, so an empty one
        // passes.
        if (p >= value.size()) break;
        const unsigned char c = static_cast<unsigned char>(value[p]);
        if (c >= 58 && c <= 64) return false;
        if (p < minimum.size() && c < static_cast<unsigned char>(minimum[p])) return false;
        if (p >= maximum.size() || c > static_cast<unsigned char>(maximum[p])) return false;
    }
    return true;
}

}  // namespace twr::tuning
