// What the folders below the main window may ask of it: the File-menu state of the active window,
// the menu locks of feature windows, one toolbar button, the caption, the status bar text and the name of the active child window.
// The main window implements the interface and installs itself while it is loaded; with no shell
// installed every call does nothing (tests of lower folders, start-up before the window exists).
#pragma once
#include <cstdint>
#include <string>

namespace twr::app {

class MainShell {
public:
    // Window state code of the active window (0 none, 1 to 13 what it allows), flag for the
    // single-item codes; -1 true, 0 false.
    virtual void SetMenuState(std::int16_t code, std::int16_t flag) = 0;
    // Enables (-1) or disables one toolbar position (1 to 18) with its picture.
    virtual void SetToolbarButton(std::int16_t position, std::int16_t enabled) = 0;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Name of the active child window, "" when none.
    virtual std::string ActiveChildName() const = 0;
    // Enables (-1) or disables (0) the main-menu items of a feature code; the lock codes report
    // in `previous` whether they switched an enabled item off (-1). A shell without main menu
    // does nothing.
    virtual void SetMainMenuEnabled(std::int16_t /*code*/, std::int16_t /*flag*/, std::int16_t& /*previous*/) {}
    // The hourglass pointer over the program while a blocking call runs (true), or the normal one.
    virtual void SetBusyPointer(bool /*busy*/) {}

protected:
    ~MainShell() = default;
};

// The installed shell, or nullptr.
MainShell* Shell();
void SetShell(MainShell* shell);

// The calls lower folders make; each does nothing without a shell.
void ShellSetMenuState(std::int16_t code, std::int16_t flag);
void ShellSetToolbarButton(std::int16_t position, std::int16_t enabled);
void ShellSetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous);
void ShellSetBusyPointer(bool busy);

}  // namespace twr::app
