// Value texts: the small routines that check typed or read values against their range texts,
// convert between decimal, hexadecimal and localised forms, and cut or pad texts.
//
// A range text is a minimum and a maximum joined by "-" ('100-2000', '-500-500'); a trailing "h"
// marks a hexadecimal range compared character by character ('0000-1111h'); an extra allowed value
// may stand in front, joined by "/" ('0/100-2000', read by ParseValueText) or by "," ('5,10-20',
// read by IsOutOfRangeText). Files and the amplifier write numbers with "."; screens use the
// locale decimal symbol.
//
// The character and range tests return the 16-bit number 1 when the sought character is present
// or the value is out of range, and 0 otherwise. Positions and lengths count UTF-16 code units.
// Conversions that cannot be done (a range bound that is not a number, a table row that does not
// exist) raise twr::vb::VbError for the caller's error handler.
#pragma once
#include <cstdint>
#include <string>

#include "app/app_state.h"

namespace twr::app {

// ---- Range texts ----

// A range text cut into its extra value, minimum and maximum. The minimum may carry a leading
// "-"; the separator is the next "-" after it ("-100-100" gives -100 and 100). Text before the
// first extraSeparator is the extra allowed value. A text without a separator is a range of one
// value. Every reader that splits range texts uses this one routine.
struct RangeParts {
    bool hasExtra = false;
    std::string extra;
    std::string min;
    std::string max;
};
RangeParts SplitRangeText(const std::string& range, char extraSeparator);

// ---- Character and range checks ----

// 1 when one of the first n characters lies outside "0" to "9".
std::int16_t HasNonDigit(const std::string& text, std::int16_t n);
// 1 when one of the first n characters is neither a digit nor the locale decimal symbol.
std::int16_t HasNonDecimalChar(const std::string& text, std::int16_t n);
// 1 when some character is none of "0"-"9", "A"-"F", "a"-"f", "-" and space.
std::int16_t HasNonHexChar(const std::string& text);
// 1 when one of the first n characters is not a hexadecimal digit "0"-"9" or "A"-"F" (lower case
// and "-" are refused).
std::int16_t HasBadHexChar(const std::string& text, std::int16_t n);

// 1 when the text has a character other than a digit or its number lies outside min..max.
// An empty text counts as 0.
std::int16_t IsOutOfRange(const std::string& text, std::int32_t min, std::int32_t max);
// 1 when the text is not a number in the user's format (sign and locale decimal symbol allowed)
// or its value lies outside min..max.
std::int16_t IsOutOfRangeReal(const std::string& text, std::int32_t min, std::int32_t max);
// Character-wise hexadecimal range test: 1 when the value is out of range. With a non-empty
// extra value, a value equal to it is in range.
std::int16_t IsOutOfHexRange(const std::string& extra, const std::string& min, const std::string& max,
                             const std::string& value);
// Range test of a value read from the amplifier against a range text with an optional
// "extra," in front; kind 3 compares as hexadecimal. 1 when out of range.
std::int16_t IsOutOfRangeText(std::int32_t kind, const std::string& value, const std::string& range);
// A range text read once for IsOutOfRangeText, for a caller that checks many values against the
// same ranges: its parts and, where they are numbers that fit, its decimal bounds. The results
// are those of IsOutOfRangeText on the text, including the run-time errors it raises.
struct PreparedRange {
    // What a decimal check reads comes first, together.
    bool bounds = false;  // lo, hi and extra (when there is one) were read as numbers
    bool hasExtra = false;
    bool asciiBounds = false;  // min and max are plain ASCII
    std::int32_t lo = 0, hi = 0, extraValue = 0;
    std::string text;             // as given
    std::string extra, min, max;  // without the trailing "h"
};
PreparedRange PrepareRange(const std::string& range);
std::int16_t IsOutOfRangeText(std::int32_t kind, const std::string& value, const PreparedRange& range);
// Whether that check answers without raising a run-time error: a hexadecimal check, or a plain
// decimal value (or none) against bounds that were read. A caller may put such a check off.
bool RangeCheckCannotRaise(std::int32_t kind, const std::string& value, const PreparedRange& range);
// Entry check of a parameter value against a range text with an optional "extra/" in front.
// 1 when the value is acceptable, 0 when not. Honours RangeCheckOff.
std::int16_t ParseValueText(const std::string& range, const std::string& value);

// Tuning entry check against row `index` of TuningParamTable. On refusal shows message "9300"
// with the row's symbol and range and returns false.
bool RangeText(std::int16_t index, const std::string& text);
// Before a test operation: false (after the model's message) when the signal that must be off
// is on for amplifier types 2, 6, 11, 13, 21, 22 and 24.
bool CheckSignalOff(const std::string& state);

// ---- Conversions ----

// Inserts the locale decimal symbol so that n - 1 digits follow it, after filling the digit text
// on the left with "0" to n digits. `text` is replaced by its filled form (without the symbol).
std::string InsertDecimalPoint(std::string& text, std::int16_t n);
// Every "," becomes "."; changed in place and returned.
std::string ToPointDecimal(std::string& text);
// Every "." becomes the locale decimal symbol; changed in place.
void ToLocaleDecimal(std::string& text);
// Upper-case hexadecimal digits of a decimal number text, at least two ('5' -> '05', '300' -> '12C').
std::string TwoDigitHex(const std::string& text);
// TwoDigitHex of the parameter number (column 1) of a row of GainParamTable / TuningParamTable.
std::string GainTableHex(std::int16_t index);
std::string TuningTableHex(std::int16_t index);
// Decimal text of a hexadecimal text of 1 to 8 digits. With signExtend, a text starting with
// "8" or above that has neither 4 nor 8 digits is read as a signed number filled with "F".
std::string HexToDecimalText(const std::string& text, bool signExtend);
// "-1" for "", the text itself when it is a number, else 10 + (first character - "A").
std::string HexLetterValue(const std::string& text);

// ---- Text routines ----

// Trims spaces at both ends, then appends spaces up to `width`; a longer text is not cut.
void PadRight(std::int16_t width, std::string& text);
// Cuts before the first NUL; without one, before the first space. Changed in place and returned.
std::string CutAtNul(std::string& text);
// Cuts before the first space, then before the first carriage return. In place and returned.
std::string CutAtSpace(std::string& text);
// 1-based position of find in text at or after start (exact comparison); 0 when absent.
std::int16_t JpnInStr(std::int16_t start, const std::string& text, const std::string& find);
std::string JpnLeft(const std::string& text, std::int32_t n);
std::int16_t JpnLen(const std::string& text);
// `length` characters from `start` (from 1); length 0 means to the end.
std::string JpnMid(const std::string& text, std::int16_t start, std::int16_t length);

// ---- Shared-state routines ----

// Empties the tuning windows' value texts (TuningValue) of the rows they reload.
void ClearTuningValueTexts();
// Empties the gain-search window's five result texts.
void ClearGainSearchTexts();

// Empties ScratchText and the caption of a label (any control with SetCaption).
template <class Label>
void ClearLabelText(Label& label) {
    ScratchText.clear();
    label.SetCaption(std::string());
}

// What SelectParamGridRow needs of the parameter window's grid; the parameter window registers
// its grid in ParamGridSelection while it is loaded.
class ParamGridColumns {
public:
    virtual ~ParamGridColumns() = default;
    virtual std::int32_t Cols() const = 0;
    virtual void SetCol(std::int32_t col) = 0;
    virtual void SetColSel(std::int32_t col) = 0;
};
extern ParamGridColumns* ParamGridSelection;
// Selects the whole current row of the parameter window's grid (nothing when it is not loaded).
void SelectParamGridRow();

}  // namespace twr::app
