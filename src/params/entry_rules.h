// The entry rules of the parameter editors: how a typed value is brought to the shape of the
// stored one and whether it fits the row's range text, shared by the parameter window's list and
// the multi-axis grid; and what finishing an edit in the multi-axis grid does with an entry. No
// widgets here. GUI thread only (they read RangeCheckOff and the locale's decimal symbol).
#pragma once
#include <cstdint>
#include <string>

namespace twr::params {

// True for a hexadecimal range text ("0000-1FFFh").
bool IsHexRangeText(const std::string& range);

// The entry check of one row: 1 when `text` fits `range`, else 0. Decimal rows: digits, or
// digits around one locale decimal symbol, or a number with a leading "-", within minimum and
// maximum or equal to the extra value before "/". Hexadecimal rows: upper-case hex digits, each
// within the digits of minimum and maximum at its position. A range without "-" is a range of
// one value; an empty range accepts nothing. While RangeCheckOff is set only the character checks
// apply. A range bound that is not a number raises VbError 13.
std::int16_t InputChk(const std::string& range, const std::string& text);

// What the editor makes of an entry before the check, given the row's stored value and range.
enum class EntryShape {
    Ready,              // `entry` holds the normalised text, to be checked with InputChk
    DecimalNotAllowed,  // a decimal symbol where the stored value has none
};
// How surplus decimals of an entry are dropped: cut (the parameter window) or rounded (the
// multi-axis grid).
enum class SurplusDecimals { Cut, Round };
// Upper-cases the entry; formats it with as many decimals as the stored value (surplus ones cut
// or rounded); pads or cuts a hexadecimal entry to the stored value's length.
EntryShape NormaliseEntry(const std::string& stored, const std::string& range, std::string& entry,
                          SurplusDecimals surplus = SurplusDecimals::Cut);

// ---- finishing an edit in the multi-axis grid

// What the grid knows of the edited cell.
struct MltEditCell {
    std::string cellText;      // the cell's text before the edit
    std::string entry;         // the editor's text
    std::string stored;        // the table's value text, with its blanks
    std::string range;         // the row's range text
    bool groupOpen = false;    // AxisGroupEnabled of the tab's group and the axis
    std::string blockSetting;  // the axis's AxisBlockSetting
    int tab = 1;               // the selected tab, from 1
    int row = 1;               // the grid row (the parameter number)
};

enum class MltEditVerdict {
    Accepted,  // the editor's text becomes `entry`; `tableValue` is written when `changed`
    Rejected,  // "0014": the cell shows `entry`, then the stored value comes back
};

struct MltEditOutcome {
    MltEditVerdict verdict = MltEditVerdict::Accepted;
    std::string entry;       // the editor's text as it ends (or as the cell shows it when refused)
    bool changed = false;    // the table takes `tableValue`
    std::string tableValue;  // the entry as the table stores it: 10 characters
};

// The value field of MultiAxisParamTable is this wide.
constexpr int kMltValueWidth = 10;

// The verdict on one finished edit: an empty cell takes nothing, a closed group takes only an
// empty entry, an axis on block "000A" takes values on the first tab at row 19 alone, an open
// value cannot be deleted; otherwise the normalised entry (decimals rounded) must pass InputChk
// and fit the 10-character field.
MltEditOutcome FinishMltEdit(const MltEditCell& cell);

// Help topic of grid row `row` on tab `tab` for the kind shown (type and sub-kind); `name` is the
// row's name, `generalNames` the two names that open the general topic 400.
std::int32_t MltHelpTopic(std::int16_t type, std::int16_t subKind, int tab, int row, const std::string& name,
                          const std::string& generalName1, const std::string& generalName2);

}  // namespace twr::params
