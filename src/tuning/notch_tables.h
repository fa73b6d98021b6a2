// The choice texts of two digits of a notch filter's form value, from the data folder: the notch
// depth ("tunNHDb.dat") and the notch width ("tunNHa.dat"). Row r is record r + 1 of its file;
// column 0 the code (the digit), column 1 the text. The notch windows fill their lists in table
// order, so a list index is the row index. GUI thread only.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace twr::tuning {

using NotchChoiceTable = std::vector<std::array<std::string, 2>>;
extern NotchChoiceTable NotchDbTable;
extern NotchChoiceTable NotchATable;

// Loads both tables anew. false after message "0039" (a missing, empty or unreadable file); a
// table loaded before the error keeps what was read, the other its previous content.
bool LoadNotchTables();

void ResetNotchTables();

}  // namespace twr::tuning
