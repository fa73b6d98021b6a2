// What the command and I/O status window shows and reads, without Qt: the bit layout of the
// amplifier's type and sub-kind (found through "CmdStt.idx"), the window's status commands from
// the model's command table, and which bits of a status word are on.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::monitor {

inline constexpr int kStatusColumns = 4;  // columns of each half
inline constexpr int kStatusRows = 16;    // rows of a column: bits 0 to 15 of its word
inline constexpr int kStatusGroups = 8;

// One cell of the grid: the shown key (its "$" removed) and the name, as the table holds them.
struct StatusBitCell {
    std::string key, name;
};
// The grid: halves 0 (titles beginning "X", the left columns) and 1 ("R", the right ones), four
// columns of sixteen rows each; the group titles in file order (at most eight).
struct StatusBitLayout {
    std::array<std::array<std::array<StatusBitCell, kStatusRows>, kStatusColumns>, 2> halves{};
    std::vector<std::string> titles;
};

// The file name of the bit layout of this type and sub-kind: field 7 of the last record of
// "CmdStt.idx" (32-byte records) that names them, blanks trimmed. Raises VbError: 53 when the
// index is missing, 321 when no record applies or the name is not a plain file name.
std::string FindStatusLayoutName(const std::string& indexPath, int type, int subKind);

// The bit layout (24-byte records: key 6, text 16, CR LF). Raises VbError 321 for a "$" entry
// before the first group, a ninth group, a column outside 1 to 4 or a seventeenth entry of a
// group, and the file errors (53 when it is missing).
StatusBitLayout ReadStatusBitLayout(const std::string& path);

// The layout of the current amplifier type and sub-kind from the data folder.
StatusBitLayout ReadCurrentStatusLayout();

// The window's status commands: block "D5" of the model's command table (entries "cc dd"), at
// most 51. Entries 0 to 3 read the left columns, 6 to 9 the right ones: a block of fewer than ten
// entries, or without the key "D501", raises VbError 321 (the window could not read its grid),
// one of more than 51 VbError 9.
std::vector<std::string> ReadStatusCommands();

// Whether bit `row` (0 to 15) of a status word is on.
inline bool StatusBitOn(LONG word, int row) { return (static_cast<std::uint32_t>(word) >> row) & 1u; }

}  // namespace twr::monitor
