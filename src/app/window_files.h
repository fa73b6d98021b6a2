// What the File menu does with the document of the active window, by the window's kind (the
// File menu's WindowKind: 2 the parameter window, 12 the machine simulator, 16 the I/O device
// windows, ...). Each window's folder registers the operations its window has; the File menu
// looks them up, so a window added later brings its own entry and a kind without one does
// nothing. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace twr::app {

// The menu state the File menu leaves after an open.
constexpr std::int16_t kMenuStateUnchanged = -2;

struct WindowFileOperations {
    // Reads SelectedFilePath into the window. The window state code for SetMenuState
    // afterwards, kMenuStateUnchanged to leave the menus, or -1 when the file was refused (the
    // reader has said why; nothing more happens).
    std::function<std::int16_t()> open;
    // Runs before the Save dialog; false stops the save (the window has said why). Empty: the
    // dialog follows.
    std::function<bool()> beforeSave;
    // Writes the window's document to SelectedFilePath.
    std::function<void()> save;
    // Saves a picture of the window as a JPEG file.
    std::function<void(const std::string& path)> saveJpeg;
    // Prints the window's document; failures are raised (VbError) for the menu to report.
    std::function<void()> print;
};

void RegisterWindowFileOperations(std::int16_t windowKind, WindowFileOperations operations);
// The operations of a kind, or nullptr when it has none.
const WindowFileOperations* FindWindowFileOperations(std::int16_t windowKind);
void ResetWindowFileOperations();

}  // namespace twr::app
