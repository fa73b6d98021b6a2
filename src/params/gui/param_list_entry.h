// The rules of the parameter window's list (the entry rules it shares with the multi-axis grid are
// in params/entry_rules.h): which help topic a row opens, and which
// screen texts become the tab captions. No widgets here: the window calls these with its cell
// texts. GUI thread only (they read the model and RangeCheckOff).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "params/entry_rules.h"

namespace twr::params {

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
