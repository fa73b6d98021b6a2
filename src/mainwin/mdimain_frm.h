// The main window mdimain_frm: the MDI frame of every feature window, with the menu bar read
// from menuinf.dat, the toolbar, the status bar, the project pane with its tree, the connection
// timer and the two event objects of the automation server that receive device changes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/shell.h"
#include "platform/com/com_ptr.h"
#include "platform/forms/form.h"
#include "servo_server/tssvaut.h"

class QAction;
class QMdiArea;
class QPixmap;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QWidget;

namespace twr::forms {
class CommandButton;
class Label;
class MenuItem;
class Timer;
}  // namespace twr::forms

namespace twr::mainwin {

class ProjectTreePane;

constexpr int kToolbarPositions = 18;

class EventObjectSink;

class mdimain_frm final : public forms::Form, public app::MainShell {
public:
    mdimain_frm();
    ~mdimain_frm() override;

    // Window events (the start-up calls the load and the activation directly on a re-run).
    void MDIForm_Load();
    void MDIForm_Activate();
    void MDIForm_QueryUnload(int& cancel, int unloadMode);
    void MDIForm_Unload(int& cancel);
    void Picture2_Resize();
    void Command1_Click();
    void ProNewMake();

    // Menu commands: the handler of item array N with the item's index. submenu1 is the File
    // menu (file_menu.cpp); its open and save operations are also reached directly:
    // submenu012_Click (0 open a project, 1 open the active window's file) and submenu014_Click
    // (0 the project dialog for saving, 1 save the active window's file, 2 save it as JPEG).
    void submenu1_Click(int index);
    void submenu012_Click(int index);
    void submenu014_Click(int index);
    void submenu2_Click(int index);
    void submenu3_Click(int index);
    void submenu4_Click(int index);
    void submenu5_Click(int index);
    void submenu6_Click(int index);
    void submenu7_Click(int index);
    void submenu8_Click(int index);
    void submenu9_Click(int index);
    void submenu10_Click(int index);
    void submenu11_Click(int index);
    // The help topic of the active window (help_menu.cpp).
    void ShowHelp();
    // The handler of item array `arrayNumber` (1 to 11).
    void MenuClick(int arrayNumber, int index);
    // The item `index` of item array "submenuN" (nullptr when the array has no such item).
    forms::MenuItem* SubMenu(int arrayNumber, int index) const;
    forms::MenuItem* MainMenu(int index) const;

    // Toolbar.
    void Toolbar1_ButtonClick(int position);
    void ToolBarSelect(const std::string& key);
    void SetToolbarButton(std::int16_t position, std::int16_t enabled) override;
    // The button at a position (1 to 18): its key, picture number (0 none), tool tip and state.
    std::string ButtonKey(int position) const;
    int ButtonImage(int position) const;
    std::string ButtonToolTip(int position) const;
    bool ButtonEnabled(int position) const;

    // File-menu state of the active window (window state code and flag).
    void SetMenuState(std::int16_t code, std::int16_t flag) override;

    // What the communication layer shows here.
    void ShowToolbarPart(bool visible);
    void ShowStatusBarPart(bool visible);
    void ShowSidePicturePart(bool visible);
    bool ToolbarVisible() const;
    bool StatusBarVisible() const;
    bool SidePictureVisible() const;
    void SetOnlinePicture(bool online);

    // The shell interface of the lower folders.
    std::string Caption() const override { return Form::Caption(); }
    // The caption is also the title the host tool finds the window by.
    void SetCaption(const std::string& caption) override;
    void SetStatusText(const std::string& text) override;
    std::string StatusText() const;
    std::string ActiveChildName() const override;
    void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous) override;
    void SetBusyPointer(bool busy) override;
    void RefreshCaption() override;
    void RunMenuCommand(int column, int row) override;
    bool MenuItemEnabled(int column, int row) const override;
    void ApplySystem() override;
    void BuildMainMenu() override;
    std::string HostCaption() override;
    void SetOnlineButton(bool online) override { SetOnlinePicture(online); }
    void SetToolbarVisible(bool visible) override { ShowToolbarPart(visible); }
    void SetStatusBarVisible(bool visible) override { ShowStatusBarPart(visible); }
    void SetSidePictureVisible(bool visible) override { ShowSidePicturePart(visible); }
    void SetViewMenuChecked(int entry, bool checked) override;
    bool MainWindowMinimized() const override;
    int SidePanelWidth() const override;
    int ToolbarHeight() const override;
    int StatusBarHeight() const override;
    void EnlargeMainWindow(int minimumWidth, int minimumHeight) override;

    forms::Timer& Timer1() { return *timer1_; }
    QTreeWidget* tv() const { return tv_; }
    // The tree pane as the project tree's build fills it.
    ProjectTreePane& TreePane() const { return *treePane_; }
    QMdiArea* MdiClient() const { return mdiArea_; }
    // The event objects (empty before a full load and after the unload).
    IDispTsSvCommunication* TsSvCom() const { return tsSvCom_.Get(); }
    IDispTsSvCommunication* TsSvonlineCom3() const { return tsSvonlineCom3_.Get(); }

    // Project tree events (project_tree_events.cpp); a node is named by its key.
    void tv_NodeClick(const std::string& key);
    void tv_KeyDown(int keyCode, int shift);
    void tv_MouseDown(int button, int shift, int x, int y);
    void tv_MouseMove(int button, int shift, int x, int y);
    void tv_DragOver(int x, int y);
    void tv_DragDrop(int x, int y);
    // -1 while the last press in the tree (host-start mode 1) hit a station's parameter node.
    bool DragArmed = false;
    // Keys of the node pressed for the drag and of the node it was dropped on (empty for none).
    std::string DragSourceNode;
    std::string DropTargetNode;
    // Starts the tree's drag with its icon (a null picture: the tree's default); the default runs
    // the drag of the tree control. Tests replace it.
    std::function<void(const QPixmap& icon)> StartTreeDrag;
    // Parameter copy between two stations of the shared data (parameter_copy.cpp): true when it
    // ended; false after its failure was shown.
    bool TvPrCpy(std::int16_t source, std::int16_t destination);

    // A device change reported by either event object.
    void ChangeDevice(LONG lEvent);

    // -1 while the connection timer asks the Setup menu for the reconnect (no question then).
    bool TimerReconnect = false;

protected:
    void Form_Load() override { MDIForm_Load(); }
    void Form_Activate() override { MDIForm_Activate(); }
    void Form_QueryUnload(int& cancel, int unloadMode) override { MDIForm_QueryUnload(cancel, unloadMode); }
    void Form_Unload(int& cancel) override { MDIForm_Unload(cancel); }

private:
    void BuildWindow();
    void LoadMenus();
    void CreateEventObjects();
    void ReleaseEventObjects();
    void CallMathLibrary();
    void SetButtonImage(int position, int image);
    void ToggleOnline();
    // The "not available in this build" notice of a menu command, naming the window it asked for
    // when there is one.
    void NotAvailable(int column, int row, const std::string& windowName = "");
    // The window menus (window_menus.cpp): opens a feature window by name (created when not
    // loaded, shown modeless and focused; an open one is brought forward); a window this build
    // does not have gives the notice. False then.
    bool OpenFeatureWindow(int column, int row, const std::string& windowName);
    void GraphItem(bool multiAxis);
    void AmplifierDiagnosisItem();
    void ParameterSettingItem();
    void DeviceSettingItem();
    void ParameterListItem();
    void ParameterHelpItem();
    void TuningItem();
    void GainSearchItem();
    void RobustWizardItem();
    void RemoveHostWorkFolder();
    void ConnectTreeEvents();
    bool TreeWindowGuard(std::initializer_list<const char*> names);
    void OpenParameterPage(int page);
    void RunMenuFunction(int column, int row);
    // Host-start mode 1: the window registered for the host's messages and hooked.
    void RegisterWithHost();
    std::uint32_t hostWindow_ = 0;
    void ViewMenu(int row);
    void SetupMenu(int row);
    void Reconnect();
    // File menu (file_menu.cpp).
    bool PreparePrinter();
    void PrintWindowFile();
    void ShowProjectDialog(int row);
    void SaveProject();
    void CloseProject();

    QWidget* picture2_ = nullptr;
    QTreeWidget* tv_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::array<QAction*, kToolbarPositions + 1> buttons_{};  // element 0 unused
    std::array<int, kToolbarPositions + 1> buttonImages_{};
    std::unique_ptr<forms::CommandButton> command1_;
    std::unique_ptr<forms::Label> label1_;
    std::unique_ptr<ProjectTreePane> treePane_;
    std::unique_ptr<forms::Timer> timer1_;
    std::vector<std::unique_ptr<forms::MenuItem>> mainmenu_;
    std::array<std::vector<std::unique_ptr<forms::MenuItem>>, 11> submenus_;
    com::ComPtr<IDispTsSvCommunication> tsSvCom_;
    com::ComPtr<IDispTsSvCommunication> tsSvonlineCom3_;
    struct Connection;
    std::vector<Connection> connections_;
};

// The main window's instance: the window factory's "mdimain_frm" (registered on first use).
mdimain_frm& MainWindow();
// The instance when it is loaded, else nullptr.
mdimain_frm* LoadedMainWindow();

// The window state code table of the File menu (also reachable without the window: nothing then).
void SetMenuState(std::int16_t code, std::int16_t flag);
void SetToolbarButton(std::int16_t position, std::int16_t enabled);

}  // namespace twr::mainwin
