// The decisions of the fully closed loop windows, without windows: the range check of a typed
// value, the runs of consecutive entries of one group that read and write in one call, the
// digit rules of the option words and the states of the diagnosis lamps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::tuning {

// Range kinds as ReadParameterDefinition gives them.
inline constexpr std::int16_t kRangeDecimal = 1;
inline constexpr std::int16_t kRangeHex = 2;

// Whether a value text lies in a parameter's range. Hexadecimal (kind 2): each of the four
// character positions lies between the minimum's and the maximum's character there, by
// character code (a missing character counts below every character). Decimal: a four-character
// text starting with "0" is refused; otherwise the text is a number in the locale's form without
// "E", not empty, and minimum <= value <= maximum (the bounds in the file form with ".").
bool ClosedLoopValueInRange(const std::string& value, const std::string& minimum, const std::string& maximum,
                            std::int16_t kind);

// One run of consecutive list entries with the same group: its first entry and its length.
struct GroupRun {
    std::size_t first = 0;
    std::size_t count = 0;
    bool operator==(const GroupRun&) const = default;
};
std::vector<GroupRun> EqualGroupRuns(const std::vector<std::string>& groups);

// The fourth character of a text as a hexadecimal digit's value, -1 when there is none or it is
// not a hexadecimal digit.
int FourthDigit(const std::string& text);

// The polarity button's caption for the polarity word: "+" for a fourth digit "0", "-" for "1",
// `current` otherwise.
std::string PolarityCaption(const std::string& polarityWord, const std::string& current);

// Whether the selection word's fourth digit selects the fully closed loop (a digit other than 0).
bool SelectsFullyClosed(const std::string& selectionWord);

// A numeric text of box 7 padded with leading zeros to four characters; other text unchanged.
std::string PadSelectionWord(const std::string& text);

// The lamps and lines of the diagnosis flags 1 to 3 (true: on / red).
struct FullClosedLamps {
    bool selected = false;   // lamp 1: the fully closed loop is selected
    bool inEffect = false;   // lamp 2 and the second line set (the first set hidden)
    bool encoderOk = false;  // lamp 3; lamp 4 is its opposite
};

// A polled value text for a label: the locale's decimal form.
std::string LocaleValueText(std::string value);

}  // namespace twr::tuning
