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

// The extension of a path as the dialogs take it: the text after its last "." (a dot in a folder
// name counts), the whole path when it has none.
std::string PathExtension(const std::string& path);

// The Open dialog with the filter ("description|patterns|..."), default extension and start
// folder (used when not empty); the chosen file's folder must exist, the file need not (the File
// menu reports a missing one). 1 when a file of an accepted extension was chosen: its path is in
// SelectedFilePath and startFolder becomes its folder. 2 when cancelled or refused (a path of 260
// bytes or more with "0373", a blank path or another extension without a message):
// SelectedFilePath is emptied and startFolder kept.
std::int16_t ShowOpenDialog(const std::string& filter, const std::string& defaultExt, std::string& startFolder);

// The Save dialog, which asks before an existing file is replaced. 1 as ShowOpenDialog. 2 when
// cancelled (SelectedFilePath emptied; the extension list stays) or refused: a path too long
// ("0374"), a blank path, another extension ("0362"); a refused path stays in SelectedFilePath.
std::int16_t ShowSaveDialog(const std::string& filter, const std::string& defaultExt, std::string& startFolder);

// A path that came without a dialog (a file dropped onto a window), in SelectedFilePath, for a
// window that takes files of `extension` (lower case, no dot); busy is -1 while the window cannot
// take a file. -1 when it may be used. 0 after "0373" (too long), "0386" (blank while busy, or
// busy), "0362" (another extension) or "0387" (a folder), with SelectedFilePath emptied; 0 after
// "0039" (the path cannot be examined, for example it does not exist), SelectedFilePath kept.
std::int16_t CheckFilePath(const std::string& extension, std::int16_t busy);

void ResetFileDialogs();

}  // namespace twr::project
