// Setting values of the advanced gain search checked, clamped, scaled and formatted against their
// range texts. A range text is an optional alternative value and "/", then the lower end, "-" and
// the upper end ("0/10-100", "-10-10"); a final "h" marks hexadecimal values ("0000-FFFFh").
// Range texts are stored with "."; value texts use the locale's decimal symbol. Calculated
// values round a half to the even neighbour; values formatted with a digit pattern round a half
// away from zero. Unless said otherwise a routine that fails for a run-time reason shows message
// "0039" with the reason and returns false. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

// Splits a range text: the separator is the first "-" (the first after the first character
// when the text starts with "-"); text before a first "/" standing before the separator is the
// alternative. Each part that reads as a number gets the locale's decimal symbol; a final "h"
// stays on the upper end. A text without a separator, or with the "/" after it, fails ("0039"),
// the outputs unchanged.
bool ParseRange(std::string& upper, std::string& lower, std::string& alternative, const std::string& range);

// Clamps a number text into lower..upper of the range (the alternative is not considered): the
// text becomes the end's text. False, the text kept, when it is not a number or the range does
// not split into numeric ends.
bool ClampToRange(std::string& value, const std::string& range);

// Characters after the locale decimal symbol; 0 without one; -1 when the text is not a number.
std::int16_t DecimalPlaces(const std::string& text);

// A number with at most `allowed` decimals; with 0 allowed, digits 0-9 only (no sign).
bool CheckDecimalCount(const std::string& value, std::int16_t allowed);
// The value has no more decimals than the range's upper end (a hexadecimal range: false).
bool CheckRangeDecimals(const std::string& value, const std::string& range);
// Rewrites a decimal value with exactly the range's decimals ("7" -> "7.0" for "0.1-100.0");
// true also for a hexadecimal range, the value unchanged.
bool FormatToRangeDecimals(std::string& value, const std::string& range);
// True when the value is well formed and inside the range (or equal to its alternative). A
// decimal value is first normalised ("007.50" -> "7.5").
bool CheckValueRange(const std::string& range, std::string& value);
// Every character a hexadecimal digit (upper or lower case); an empty text passes. No message.
bool IsCleanValueText(const std::string& text);
// target := 0.7 x value, rounded half to even and clamped into the range. False without a message
// when the value is not a number; the target keeps its text when the range is not numeric.
bool ScaledValueInRange(const std::string& value, std::string& target, const std::string& range);
// Checks the value against the range of the row of `abbrev` and stores it there: a hexadecimal
// value padded to four digits, a decimal one written with the range's decimals. False, the record
// unchanged, when the value does not fit.
bool SetHeaParamChecked(std::string& value, const std::string& abbrev, HeaData& record);

// The text box ApplyTextBoxParam works on.
class TextBoxView {
public:
    virtual ~TextBoxView() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};
// Takes the box's number into the row of `abbrev`, formatted like the row's old value, and shows
// it; a text that is not a number in the row's range puts the old value back into the box and
// gives false.
bool ApplyTextBoxParam(HeaData& record, const std::string& abbrev, TextBoxView& box);

// The text with as many decimals as the reference has (pattern "0" or "0.0..", a half away from
// zero), with the locale's symbol. A text that is not a number raises run-time error 13.
std::string FormatLikeValue(const std::string& text, const std::string& reference);

// Shared by the records: whether a text reads as a number as the user types it.
bool IsNumberText(const std::string& text);
// Shows "0039" with the description of run-time error `number`.
void ShowRunTimeError(int number);
void ShowFailure(const std::string& description);

// The number a setting text stands for: blanks trimmed, the locale's decimal symbol read as ".",
// the leading number of the text (0 for a text that starts with none).
double NumberOfSetting(const std::string& text);
// The last character of a text, empty for an empty text (a parameter's last digit).
std::string LastCharOf(const std::string& text);

}  // namespace twr::advgs
