// The common Open and Save dialogs of every window file: the dialog through the Ui seam, then the
// checks of the chosen path (its length, its extension against DialogExtensionList). GUI thread
// only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::project {

// The extensions (without the dot) the next Open or Save dialog accepts, tried in order; the
// first empty entry ends the list. Both dialogs empty them when they end.
extern std::array<std::string, 2> DialogExtensionList;

// Paths of this many bytes or more (in the system code page) are refused.
constexpr int kMaxPathBytes = 260;

// The Open dialog (existing files only) with the filter ("description|patterns|..."), default
// extension and start folder. 1 when a file of an accepted extension was chosen: its path is in
// SelectedFilePath and startFolder becomes its folder. 2 when cancelled or refused: a path too
// long ("0373"), or another extension (no message; SelectedFilePath emptied).
std::int16_t ShowOpenDialog(const std::string& filter, const std::string& defaultExt, std::string& startFolder);

// The Save dialog, which asks before an existing file is replaced. Results as ShowOpenDialog; a
// path too long gives "0374", another extension "0362".
std::int16_t ShowSaveDialog(const std::string& filter, const std::string& defaultExt, std::string& startFolder);

void ResetFileDialogs();

}  // namespace twr::project
