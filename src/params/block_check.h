// The groups of a parameter block with where each lies among the parameter words: the read-all
// of the parameter windows and the parameter copy between host stations use the same lists.
#pragma once
#include <string>
#include <vector>

namespace twr::params {

// The block check of block code `code`: the ParamBlockTable record (0 to 16) with that code,
// record 0 when none has it, gives one entry per group in the block's order: its group number
// (hexadecimal, trimmed), and from the ParamGroupTable record of that number its start index and
// parameter count (trimmed; both empty when no group record has the number). A group count that
// is not a number, or one past the eleven group places, shows "0039" with the run-time error
// number; the lists then keep the entries filled so far and the result is false.
bool MTPrBlkChk(const std::string& code, std::vector<std::string>& groupNumbers, std::vector<std::string>& starts,
                std::vector<std::string>& counts);

}  // namespace twr::params
