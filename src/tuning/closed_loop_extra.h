// The raw command frames of the fully closed loop's extra settings dialog, built from checked
// values only: no text the user typed reaches a frame unchecked.
#pragma once
#include <optional>
#include <string>

namespace twr::tuning {

// The group command's data: "000" and the list's group field (one hexadecimal digit); nullopt for
// a field that is not one.
std::optional<std::string> ExtraGroupFrame(const std::string& groupField);
// The value command's data number: the parameter number in hexadecimal without leading zeros
// (12 gives "C", 31 "1F"); nullopt for a number that is none or beyond 255.
std::optional<std::string> ExtraNumberText(const std::string& numberField);
// The value command's data: "E0" and characters 3 to 8 of the value padded to eight ("12AB"
// gives "E00012AB"); nullopt unless the value is four hexadecimal digits.
std::optional<std::string> ExtraValueFrame(const std::string& value);

// The range check of an extra value: at most four characters, none of ":" to "@", each position
// neither below the minimum's character there nor above the maximum's (a position past the
// minimum's end refuses nothing, one past the maximum's end everything).
bool ExtraValueInRange(const std::string& value, const std::string& minimum, const std::string& maximum);

}  // namespace twr::tuning
