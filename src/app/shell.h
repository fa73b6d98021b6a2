// The one channel from any folder to the main window: the File-menu state of the active window,
// the main menu's locks and commands, the toolbar and its online picture, the caption, the status
// bar, the View menu's parts and the name of the active child window.
// The main window implements the interface and installs itself while it is loaded; with no shell
// installed every call does nothing (tests of lower folders, start-up before the window exists).
// Every member has a do-nothing default, so a test's shell overrides only what it records.
#pragma once
#include <cstdint>
#include <string>

namespace twr::app {

class MainShell {
public:
    // Window state code of the active window (0 none, 1 to 13 what it allows), flag for the
    // single-item codes; -1 true, 0 false.
    virtual void SetMenuState(std::int16_t /*code*/, std::int16_t /*flag*/) {}
    // Enables (-1) or disables one toolbar position (1 to 18) with its picture.
    virtual void SetToolbarButton(std::int16_t /*position*/, std::int16_t /*enabled*/) {}
    virtual std::string Caption() const { return {}; }
    virtual void SetCaption(const std::string& /*caption*/) {}
    virtual void SetStatusText(const std::string& /*text*/) {}
    // Name of the active child window, "" when none.
    virtual std::string ActiveChildName() const { return {}; }
    // Enables (-1) or disables (0) the main-menu items of a feature code; the lock codes report
    // in `previous` whether they switched an enabled item off (-1). A shell without main menu
    // does nothing.
    virtual void SetMainMenuEnabled(std::int16_t /*code*/, std::int16_t /*flag*/, std::int16_t& /*previous*/) {}
    // Runs the main-menu command at a column (0 File ... ) and a row of that column, as a click
    // on the item would.
    virtual void RunMenuCommand(int /*column*/, int /*row*/) {}
    // Whether the main-menu item at a column and a row of that column is enabled.
    virtual bool MenuItemEnabled(int /*column*/, int /*row*/) const { return true; }
    // The hourglass pointer over the program while a blocking call runs (true), or the normal one.
    virtual void SetBusyPointer(bool /*busy*/) {}
    // Composes the caption again from the settings (the station number shown in it included).
    virtual void RefreshCaption() {}
    // Menus and caption for the selected model (after a project or a model was chosen).
    virtual void ApplySystem() {}
    // The main menu of the amplifier type (after a station change).
    virtual void BuildMainMenu() {}
    // The caption of a host start from the window's title texts (empty without a window).
    virtual std::string HostCaption() { return {}; }
    // Toolbar position 8: the online or the offline picture.
    virtual void SetOnlineButton(bool /*online*/) {}
    // The window's parts the View menu shows and hides, and the check marks of its entries
    // (0 toolbar, 1 status bar, 2 project pane).
    virtual void SetToolbarVisible(bool /*visible*/) {}
    virtual void SetStatusBarVisible(bool /*visible*/) {}
    virtual void SetSidePictureVisible(bool /*visible*/) {}
    virtual void SetViewMenuChecked(int /*entry*/, bool /*checked*/) {}
    // What a child window's minimum-size rule needs of the main window (twips): whether it is
    // minimised, the width of its side panel and the heights of its toolbar and status bar (each
    // 0 while hidden), and raising its outer size to at least the given one.
    virtual bool MainWindowMinimized() const { return false; }
    virtual int SidePanelWidth() const { return 0; }
    virtual int ToolbarHeight() const { return 0; }
    virtual int StatusBarHeight() const { return 0; }
    virtual void EnlargeMainWindow(int /*minimumWidth*/, int /*minimumHeight*/) {}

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
void ShellRunMenuCommand(int column, int row);
// True without a shell.
bool ShellMenuItemEnabled(int column, int row);

}  // namespace twr::app
