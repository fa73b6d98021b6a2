// The rules of the parameter window's list editor: how a typed value is brought to the shape of
// the stored one, whether it fits the row's range text, which help topic a row opens, and which
// screen texts become the tab captions. No widgets here: the window calls these with its cell
// texts. GUI thread only (they read the model and RangeCheckOff).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::params {

// True for a hexadecimal range text ("0000-1FFFh").
bool IsHexRangeText(const std::string& range);

// The entry check of one list row: 1 when `text` fits `range`, else 0. Decimal rows: digits, or
// digits around one locale decimal symbol, or a number with a leading "-", within minimum and
// maximum or equal to the extra value before "/". Hexadecimal rows: upper-case hex digits, each
// within the digits of minimum and maximum at its position. While RangeCheckOff is set only the
// character checks apply. A range bound that is not a number raises VbError 13.
std::int16_t InputChk(const std::string& range, const std::string& text);

// What the editor makes of an entry before the check, given the row's stored value and range.
enum class EntryShape {
    Ready,              // `entry` holds the normalised text, to be checked with InputChk
    DecimalNotAllowed,  // a decimal symbol where the stored value has none
};
// Upper-cases the entry; cuts surplus decimals (no rounding) and formats it with as many
// decimals as the stored value; pads or cuts a hexadecimal entry to the stored value's length.
EntryShape NormaliseEntry(const std::string& stored, const std::string& range, std::string& entry);

// Help topic of list row `row` on the tab of 0-based group index `groupIndex` for the selected
// amplifier type and sub-kind; `name` is the row's name column. 400 is the general topic.
std::int32_t ListHelpTopic(std::int32_t groupIndex, std::int32_t row, const std::string& name,
                           const std::array<std::string, 2>& generalNames);

// TabCaptions 0 to 12 from the window's screen texts (element i = text i): the group titles,
// then the block page's title where the group count leaves room for it.
std::array<std::string, 13> TabCaptionTexts(const std::vector<std::string>& formTexts, int groupCount);

// The group titles a block opens, four to a line: the trimmed titles of the groups whose
// hexadecimal indexes are the first `count` entries of `groups`.
std::string BlockGroupTitles(const std::array<std::string, 11>& groups, int count);

// The title of a group row of ParamGroupTable as a display string.
std::string GroupTitle(int groupIndex);

}  // namespace twr::params
