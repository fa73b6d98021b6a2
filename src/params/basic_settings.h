// What the parameter window's basic-settings page needs without a widget: the list file that
// gives its selection lists, and the reads that turn a stored value text into a list position.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace twr::params {

// The list file: 14 columns of 20 rows (row 20 stays empty), one line a row, column after column.
constexpr int kBasicColumns = 14;
constexpr int kBasicRows = 21;
constexpr int kBasicFileRows = 20;
using BasicItemTable = std::array<std::array<std::string, kBasicRows>, kBasicColumns>;

// Reads the list file at `path` into the item texts and the two-character item codes. A line of
// blanks is an empty row; any other line holds the code in characters 1-2, a separator, and the
// text from character 4 on (kept as it is). Raises run-time error 53 for a missing file and 62 for
// a file of fewer than 280 lines.
void ReadBasicSettingsList(const std::string& path, BasicItemTable& itemText, BasicItemTable& itemCode);

// One selection-list item of a column: its text and its code read as a hexadecimal number.
struct BasicListItem {
    std::string text;
    long code = 0;
};

// The items of one column in row order, empty rows skipped. For a coded column the items must fill
// the first rows without a gap (the list position is the row): a gap raises run-time error 381.
std::vector<BasicListItem> BasicColumnItems(const BasicItemTable& itemText, const BasicItemTable& itemCode,
                                            int column, bool coded);

// ---- reads of a stored value text (the 10-character Value field, positions counted from 1)

// True when the trimmed text is "---" (no value to show).
bool IsBlankValue(const std::string& value);
// The character at position k as a hexadecimal digit; a blank or any other character reads 0.
int HexDigitAt(const std::string& value, int k);
// The characters at k and k + 1 as one hexadecimal number (each read as HexDigitAt).
int HexPairAt(const std::string& value, int k);
// The last character of the trimmed text as a hexadecimal digit.
int LastHexDigit(const std::string& value);
// The leading number of the text as a whole number (0 when there is none; kept within +-1e9).
long DecimalValue(const std::string& value);
// The number of response levels offered for a range maximum text ("40" gives 40; 0 when there
// is no number or it is below 1; at most 999).
int ResponseLevelCount(const std::string& maximum);

}  // namespace twr::params
