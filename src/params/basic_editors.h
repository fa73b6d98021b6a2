// What the basic-settings page's editors do to a value without a widget: the checks and formats of
// the numeric entries, and the encoding of a selection into the characters of its parameter.
#pragma once
#include <cstdint>
#include <string>

namespace twr::params {

// The width of a stored value text (the Value field).
constexpr std::size_t kValueFieldWidth = 10;

// ---- numeric entries

// A whole-number entry (ENR, INP) against the parameter's range text: true when every character is
// a digit, the entry fits the value field and the range accepts it (ParseValueText, which honours
// RangeCheckOff). An empty entry is never accepted; the caller tells it apart.
bool AcceptsWholeEntry(const std::string& entry, const std::string& range);

// The format of a torque limit on the amplifier type: "0" on type 25, "##0.0" on the others.
std::string TorqueLimitPattern(int amplifierType);

// A stored value text (blanks allowed) formatted with a number pattern; a text that is no number
// comes back trimmed.
std::string FormatStoredValue(const std::string& value, const std::string& pattern);

// Adjusts a torque-limit entry to the decimals of the stored value `olddata` (formatted as the
// field shows it): upper case; more decimals than olddata has are cut (not rounded); then the
// entry formatted with as many decimals as olddata. False, with the entry only upper-cased, when
// the entry has decimals and olddata has none: such an entry is refused.
bool conmachk(std::string& indata, const std::string& olddata);

// A torque-limit entry (after conmachk) against the range text: true when every character is a
// digit or the locale decimal symbol, it fits the value field and the range accepts it.
bool AcceptsDecimalEntry(const std::string& entry, const std::string& range);

// ---- selection editors

enum class SelectionEditor {
    Check5,
    Combo5,
    Combo14,
    Combo9,
    Combo2,
    Combo8,
    Combo3,
    Combo4,
    Combo1,
    Combo6,
    Combo7,
    Combo11
};

// The choice an editor's element shows: the position of its line (-1 none), the code of that line
// (lists with codes), the check box's mark, and for Combo1 and Combo7 the position of the pair's
// other element.
struct SelectionChoice {
    int element = 0;
    int position = -1;
    long code = 0;
    int mark = 0;
    int otherPosition = -1;
};

// What a choice writes: the new text of the parameter (the value text without its blanks), the
// host-store parameter (0: none) and whether it is stored only while the element is enabled.
struct SelectionWrite {
    int parameter = 0;
    std::string text;
    int hostParameter = 0;
    bool enabledOnly = false;
};

// The new value text of the editor's parameter from the choice and the current text `value` (the
// 10-character field; characters past the text read as blanks). Combo7's element 1 writes PA09
// (the position + 1); its element 0 PA08. Combo1 with no line chosen in its second element writes
// nothing (parameter 0).
SelectionWrite EncodeSelection(SelectionEditor editor, int amplifierType, const SelectionChoice& choice,
                               const std::string& value);

}  // namespace twr::params
