// The texts the gain switching and command filter dialogs compose and check: the digits packed
// into the gain switching selection (item 16) and the position command filter's control
// (item 20), the decimal form of the after-switching values, and which controls of the gain
// switching dialog a switching selection enables. Qt-free; the dialogs and the tests call them.
#pragma once
#include <cstdint>
#include <string>

namespace twr::tuning {

// Characters of a packed hexadecimal value text: four, three on amplifier type 25.
int PackedTextWidth(std::int16_t amplifierType);
// The text in its full width: a shorter text gets leading "0"s (a value not read yet is all
// zeros), a longer one keeps its last characters.
std::string PackedText(const std::string& text, std::int16_t amplifierType);

// The middle digit: the gain switching condition of item 16, the filter shape of item 20 (the
// third of four characters, the second of three on type 25).
std::string MiddleDigit(const std::string& text, std::int16_t amplifierType);
std::string WithMiddleDigit(const std::string& text, int digit, std::int16_t amplifierType);
// The last digit: the gain switching selection of item 16.
std::string LastDigit(const std::string& text);
std::string WithLastDigit(const std::string& text, int digit, std::int16_t amplifierType);

// The check of a value typed into a tuning dialog: an empty box is refused without a word, any
// other text goes to the range check of the item (which shows "9300" when it refuses).
bool CheckTuningEntry(std::int16_t item, const std::string& text);

// The option a digit stands for: 0 to `highest`, or -1 when the text is no such digit.
int OptionOfDigit(const std::string& digit, int highest);

// The number rounded to `decimals` places and shown with exactly that many, with the locale's
// decimal symbol ("0." and that many "0"; a whole number with none). The text must be numeric
// as the user types it (the locale's symbol).
std::string WithDecimals(const std::string& text, int decimals);

// What the gain switching dialog enables for a switching selection. `vibrationManual`: the
// vibration-suppression tuning mode (item 30) ends in "2".
struct GainSwitchEnables {
    bool conditionValue = false;  // Text1(0) and the condition options
    bool timeConstant = false;    // Text1(1)
    bool gains = false;           // Text3, Label5, Label6
    bool vibration = false;       // Text7, Label8, Label3
};
GainSwitchEnables GainSwitchEnablesFor(int selection, bool vibrationManual);
// The screen text (of block "7701") of the condition value's unit for a selection; 0 for none.
int ConditionUnitText(int selection);

}  // namespace twr::tuning
