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

// The text in its full width with `digits` put at `position` (from 1 at the left) and the other
// characters kept; characters that would fall beyond the width are dropped.
std::string WithDigitsAt(const std::string& text, int position, const std::string& digits, std::int16_t amplifierType);

// The new tuning mode (item 2): the amplifier's own text with the code of the mode at the
// tuning-mode digit's position (TuningModeDigitPos).
std::string WithTuningModeDigit(const std::string& amplifierText, int position, int code, std::int16_t amplifierType);

// The filter switches (item 28): the switch of the low-pass filter (item 11) is the middle digit,
// the switch of the coded notch (item 31) the last one; position 0 off, 1 on.
std::string WithFilterSwitch(const std::string& text, bool notch, int position, std::int16_t amplifierType);
// The coded notch (item 31): the depth code one decimal digit (the second of four, the first of
// three on type 25), the frequency code the last two digits, upper-case hexadecimal.
std::string WithNotchDepth(const std::string& text, int position, std::int16_t amplifierType);
std::string WithNotchFrequency(const std::string& text, int position, std::int16_t amplifierType);
// The codes of a coded notch text ("" when the text is not of the type's width).
std::string NotchDepthCode(const std::string& text, std::int16_t amplifierType);
std::string NotchFrequencyCode(const std::string& text, std::int16_t amplifierType);

// The notch shapes (items 26 and 27) and the filter tuning mode (item 29) as the notch filter
// dialog rebuilds them: the width code, the depth code and notch 2's switch are the second, third
// and fourth of four characters (one place less on type 25), the mode digit the last character;
// the other characters are kept. A code is a list position, one decimal digit: another raises
// VbError 5.
enum class NotchShapePart { Width, Depth, Switch };
std::string WithNotchShape(const std::string& text, NotchShapePart part, int position, std::int16_t amplifierType);
// The code at the part's place ("" when the text is not of the type's width).
std::string NotchShapeCode(const std::string& text, NotchShapePart part, std::int16_t amplifierType);
// The amplifier's item-29 text with the mode digit (0 off, 1 adaptive tuning, 2 manual) last.
std::string WithFilterTuningMode(const std::string& amplifierText, int mode, std::int16_t amplifierType);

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
