// The choice texts of two digits of a notch filter's form value, from the data folder: the notch
// depth ("tunNHDb.dat") and the notch width ("tunNHa.dat"). Row r is record r + 1 of its file;
// column 0 the code (the digit), column 1 the text. The notch windows fill their lists in table
// order, so a list index is the row index. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::tuning {

using NotchChoiceTable = std::vector<std::array<std::string, 2>>;
extern NotchChoiceTable NotchDbTable;
extern NotchChoiceTable NotchATable;

// The depth a notch shape (item 26 or 27, as the amplifier answers it) holds, as the depth table
// gives it (the table the notch filter dialog lists), with a trailing `unit` left off for a window
// that shows the unit beside it; "" when no row holds the code. Every window that shows a notch
// depth shows it so.
std::string NotchDepthText(const std::string& shapeText, std::int16_t amplifierType, const std::string& unit);

// Loads both tables anew. false after message "0039" (a missing, empty or unreadable file); a
// table loaded before the error keeps what was read, the other its previous content.
bool LoadNotchTables();

// The choices of the notch-filter detail dialog: the notch depth ("tunNHFdB.dat", 20-byte
// records: a one-digit decimal code in byte 1, the text in bytes 3-18) and the notch frequency
// ("tunNHFf.dat", "tunNHFf_KD.dat" on type 25; 21-byte records: a two-digit hexadecimal code in
// bytes 1-2, the text in bytes 4-13, a further field in bytes 16-19). Row r is record r + 1;
// columns code, text (through the installation's code page, trimmed) and the further field.
using FilterChoiceTable = std::vector<std::array<std::string, 3>>;
enum class FilterChoiceKind { Depth, Frequency };
// The file name of the kind for the amplifier type.
std::string FilterChoiceFileName(FilterChoiceKind kind, std::int16_t amplifierType);
// Reads the data folder's file of the kind into `table`. The dialog writes a list position as
// the code, so a record whose code is not its position (a code of the wrong form, a repeated,
// missing or out-of-order code) makes the file unusable: VbError 321 (invalid file format). A
// missing or empty file raises the file's error; `table` is then left as it was.
void LoadFilterChoiceTable(FilterChoiceKind kind, std::int16_t amplifierType, FilterChoiceTable& table);

void ResetNotchTables();

}  // namespace twr::tuning
