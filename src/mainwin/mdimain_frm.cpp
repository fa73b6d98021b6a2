/*
 * Builds the main window in code and carries the program from load to exit. Load prepares menus,
 * texts, toolbar and two COM event objects, activation starts the connection timer, and closing
 * asks first, unloads the other windows, then drops the links and leaves the event loop. Menu
 * clicks and most toolbar buttons meet in MenuClick, which passes an item index to its menu's
 * handler or turns it into a table row. Positions, item arrays and table columns are numbered
 * separately, so indexes must be converted through the helpers. The window registers itself in
 * globals such as the shell and the tree view, and takes itself out when it goes.
 */
#include "mainwin/mdimain_frm.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/help_topics.h"
#include "app/host_link.h"
#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/variant_sets.h"
#include "comm/comm_objects.h"
#include "comm/identity_checks.h"
#include "comm/result_checker.h"
#include "comm/route_opening.h"
#include "comm/station_selection.h"
#include "mainwin/connection_timer.h"
#include "mainwin/main_state.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/project_tree_pane.h"
#include "params/gui/paramet_frm.h"
#include "params/gui/paramlt_frm.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "params/series_tables.h"
#include "platform/com/connection_point.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/winmsg/winmsg.h"
#include "project/gui/close_child_windows.h"
#include "project/host_caption.h"
#include "project/project_state.h"
#include "project/project_tree.h"
#include "tuning/tuning_state.h"

namespace twr::mainwin {

namespace {

constexpr int kPictureSize = 16;
constexpr int kPictureCount = 21;

// Toolbar positions: key, enabled and disabled picture (0: none), tool tip text number.
struct ButtonDef {
    const char* key;
    int enabledImage;
    int disabledImage;
    int toolTipText;
};
// The index in this table is the toolbar position, which other code uses as a bare number (5 for
// Print, 8 for OffLine), so inserting a row shifts those meanings. An enabled picture of 0, as for
// ParaConverter, makes the load show the tool tip as the button's text.
constexpr ButtonDef kButtons[kToolbarPositions + 1] = {
    {"", 0, 0, 0},  // unused
    {"", 0, 0, 0},  // 1: gap
    {"keyProjectNew", 1, 14, 13},
    {"keyProjectOpen", 2, 2, 14},
    {"KeyProjectSave", 3, 3, 15},
    {"Print", 4, 15, 16},
    {"", 0, 0, 0},  // 6: gap
    {"ProjectDisp", 5, 5, 17},
    {"OffLine", 6, 6, 18},
    {"", 0, 0, 0},  // 9: gap
    {"ParaConverter", 0, 0, 19},
    {"Monitor", 8, 16, 20},
    {"DIDO", 9, 17, 21},
    {"", 0, 0, 0},  // 13: gap
    {"TestOperate", 10, 18, 22},
    {"", 0, 0, 0},  // 15: gap
    {"Graph", 11, 19, 23},
    {"Tuning", 12, 21, 24},
    {"Analyzer", 13, 20, 25},
};

bool IsGap(int position) { return kButtons[position].key[0] == '\0'; }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The pictures of the toolbar: one strip of 16 x 16 pictures, numbered from 1.
const std::vector<QIcon>& ToolbarPictures() {
    static std::vector<QIcon> pictures;
    static std::string loadedFrom;
    // The strip is read again only when the data folder changes. A missing file leaves null icons,
    // and it is not tried again for the same folder; SetButtonImage then falls back to text.
    if (loadedFrom != app::DataFolder) {
        loadedFrom = app::DataFolder;
        // One entry more than there are pictures, so a picture number is used as the index
        // directly and entry 0 stays a null icon.
        pictures.assign(kPictureCount + 1, QIcon());
        QImage strip(Q(app::DataFolder + "toolbar.png"));
        if (!strip.isNull()) {
            for (int i = 1; i <= kPictureCount; ++i) {
                // Picture i starts at x = (i - 1) * 16, so picture 14 is cut from x = 208.
                pictures[static_cast<std::size_t>(i)] =
                    QIcon(QPixmap::fromImage(strip.copy((i - 1) * kPictureSize, 0, kPictureSize, kPictureSize)));
            }
        }
    }
    return pictures;
}

// A run-time error of a file operation is reported with its description ("0012").
bool MdimainIsFileError(int number) {
    // Numbers in the gap, such as 72 to 74, do not count, and MDIForm_Unload reports them under
    // "0039" with the number alone.
    return number == 52 || (number >= 61 && number <= 71) || number == 75 || number == 76;
}

}  // namespace

// Receives the device changes of one event object and passes them to the window.
class EventObjectSink final : public _IDispTsSvCommunicationEvents {
public:
    // The window is held by reference, so the subscription has to end before the window does; the
    // window's destructor calls ReleaseEventObjects first.
    explicit EventObjectSink(mdimain_frm& window) : window_(window) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // IDispatch is granted although Invoke answers E_NOTIMPL: an event reaches the window
        // through a direct ChangeDevice call on the event interface.
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != _IDispTsSvCommunicationEvents::kIid) {
            return E_NOINTERFACE;
        }
        // COM rule: a pointer handed out by QueryInterface carries its own reference, which the
        // caller releases.
        AddRef();
        *ppv = static_cast<_IDispTsSvCommunicationEvents*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is copied first because refs_ no longer exists once the object has deleted
        // itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT ChangeDevice(LONG lEvent) override {
        window_.ChangeDevice(lEvent);
        return S_OK;
    }

private:
    // The private destructor leaves Release as the way to end the object, so it must be created
    // with new and not on the stack.
    ~EventObjectSink() = default;
    mdimain_frm& window_;
    ULONG refs_ = 0;
};

// The cookie from Advise is what Unadvise needs to end the subscription, so it is stored beside
// the connection point that issued it.
struct mdimain_frm::Connection {
    com::ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
};

namespace {
// Watches the window-message endpoint: the host's messages are served from the event loop.
// Not a child of the window, which a host command may unload while the notifier reports.
std::unique_ptr<QSocketNotifier> hostNotifier;
}  // namespace

mdimain_frm::mdimain_frm() : Form("mdimain_frm", forms::FormKind::TopLevel) { BuildWindow(); }

// Repeats part of MDIForm_Unload for a window that is destroyed without having been unloaded. The
// test of hostWindow_ and the comparisons with this window's own pointers let it run after an
// unload without effect, and keep it from clearing a global that another instance has registered
// meanwhile.
mdimain_frm::~mdimain_frm() {
    ReleaseEventObjects();
    if (forms::MdiArea() == mdiArea_) forms::SetMdiArea(nullptr);
    if (hostWindow_ != 0) {
        hostNotifier.reset();
        winmsg::DestroyWindow(hostWindow_);
        hostWindow_ = 0;
    }
    if (app::Shell() == this) app::SetShell(nullptr);
    if (project::TreeView() == treePane_.get()) project::SetTreeView(nullptr);
}

// ---- layout

void mdimain_frm::BuildWindow() {
    QWidget* client = Widget();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MenuBar());

    toolbar_ = new QToolBar(client);
    toolbar_->setObjectName("Toolbar1");
    toolbar_->setIconSize(QSize(kPictureSize, kPictureSize));
    // Gaps are stored too, as separator actions, so every position from 1 up has an action. The
    // loops in MDIForm_Load that enable or disable the whole bar rely on this and do not test for
    // gaps.
    for (int position = 1; position <= kToolbarPositions; ++position) {
        QAction* button = nullptr;
        if (IsGap(position)) {
            button = toolbar_->addSeparator();
        } else {
            button = toolbar_->addAction(QString());
            button->setObjectName(kButtons[position].key);
            QObject::connect(button, &QAction::triggered, [this, position] { Toolbar1_ButtonClick(position); });
        }
        buttons_[static_cast<std::size_t>(position)] = button;
    }
    layout->addWidget(toolbar_);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    picture2_ = new QWidget(client);
    picture2_->setObjectName("Picture2");
    picture2_->setFixedWidth(220);
    tv_ = new QTreeWidget(picture2_);
    tv_->setObjectName("tv");
    tv_->setHeaderHidden(true);
    label1_ = std::make_unique<forms::Label>(*this, "Label1", -1, picture2_);
    label1_->Move(45, 30, 2700, 240);
    treePane_ = std::make_unique<ProjectTreePane>(*tv_, *label1_);
    ConnectTreeEvents();
    command1_ = std::make_unique<forms::CommandButton>(*this, "Command1", -1, picture2_);
    command1_->SetCaption("X");
    // Move takes twips, 15 to the pixel here: 220 * 15 - 330 = 2970, or 198 pixels.
    // Picture2_Resize computes the same place as (220 - 22) * 15, so the button does not jump at
    // the first resize.
    command1_->Move(220 * 15 - 330, 15, 300, 255);
    command1_->Click = [this] { Command1_Click(); };
    middle->addWidget(picture2_);
    mdiArea_ = new QMdiArea(client);
    mdiArea_->setObjectName("MDIClient");
    middle->addWidget(mdiArea_, 1);
    layout->addLayout(middle, 1);

    statusBar_ = new QStatusBar(client);
    statusBar_->setObjectName("StatusBar1");
    layout->addWidget(statusBar_);

    // The pane lays out its tree whenever its size changes.
    struct ResizeFilter : QObject {
        explicit ResizeFilter(mdimain_frm& w, QObject* parent) : QObject(parent), window(w) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show) window.Picture2_Resize();
            // Returning false lets the event go on to the pane itself; the filter merely listens.
            return false;
        }
        mdimain_frm& window;
    };
    // The pane is the filter's parent and deletes it, so no pointer to it has to be kept.
    picture2_->installEventFilter(new ResizeFilter(*this, picture2_));

    timer1_ = std::make_unique<forms::Timer>(*this, "Timer1");
    // The timer stays off until MDIForm_Activate, so ConnectionTick cannot run while the window is
    // still loading.
    timer1_->SetEnabled(false);
    timer1_->TimerEvent = [] { ConnectionTick(); };

    // Top menus and their item arrays; every caption comes from menuinf.dat at load.
    for (int k = 0; k < kTopMenuCount; ++k) {
        mainmenu_.push_back(std::make_unique<forms::MenuItem>(*this, "mainmenu", k));
        auto& items = submenus_[static_cast<std::size_t>(k)];
        // Top menus count from 0 and item arrays from 1: menu 0 owns "submenu1", whose clicks
        // arrive in MenuClick as array 1.
        const int arrayNumber = k + 1;
        for (int j = 0; j < kMenuArraySizes[static_cast<std::size_t>(k)]; ++j) {
            items.push_back(std::make_unique<forms::MenuItem>(*this, "submenu" + std::to_string(arrayNumber), j,
                                                              mainmenu_.back().get()));
            items.back()->Click = [this, arrayNumber, j] { MenuClick(arrayNumber, j); };
        }
    }
    // These two items of the File array are separators from the start; LoadMenus sets the property
    // again for the items it finds in the menu file.
    for (int separator : {5, 11}) SubMenu(1, separator)->Action()->setSeparator(true);

    forms::SetMdiArea(mdiArea_);
}

void mdimain_frm::Picture2_Resize() {
    // A minimized window or a pane without height has no usable size, and laying out from it would
    // shrink the tree to nothing.
    if (WindowState() == forms::vbMinimized || picture2_->height() == 0) return;
    // The pane's width and the window's inner height in pixels.
    const int paneWidth = picture2_->width();
    const int innerHeight = picture2_->height();
    // With the tree at its usual place (3, 20), a pane narrower than 6 or lower than 20 pixels is
    // left alone. A pane of 220 by 500 gives a tree of 214 by 480.
    if (2 * tv_->x() > paneWidth || tv_->y() > innerHeight) return;
    constexpr int top = 20, left = 3;
    tv_->setGeometry(left, top, std::max(0, paneWidth - 2 * left), std::max(0, innerHeight - top));
    command1_->Move((paneWidth - 22) * 15, 15, 300, 255);
}

// Goes through the show service and not straight to the widget, so that the View menu's check mark
// follows.
void mdimain_frm::Command1_Click() { comm::ShowSidePicture(0); }

void mdimain_frm::ShowToolbarPart(bool visible) { toolbar_->setVisible(visible); }

bool mdimain_frm::MainWindowMinimized() const { return WindowState() == forms::vbMinimized; }
int mdimain_frm::SidePanelWidth() const {
    // isVisible also needs the main window itself to be shown, so the three size methods give 0
    // before that. The three Visible methods further down use isHidden, which is the part's own
    // setting and holds even while the main window is not on screen.
    return picture2_ && picture2_->isVisible() ? forms::PixelsToTwips(picture2_->width()) : 0;
}
int mdimain_frm::ToolbarHeight() const {
    return toolbar_ && toolbar_->isVisible() ? forms::PixelsToTwips(toolbar_->height()) : 0;
}
int mdimain_frm::StatusBarHeight() const {
    return statusBar_ && statusBar_->isVisible() ? forms::PixelsToTwips(statusBar_->height()) : 0;
}
void mdimain_frm::EnlargeMainWindow(int minimumWidth, int minimumHeight) {
    QWidget* window = Widget();
    const int w = forms::TwipsToPixels(minimumWidth), h = forms::TwipsToPixels(minimumHeight);
    // The window only grows, and each side on its own: for a minimum of 1024 by 768 pixels, a
    // window of 1200 by 600 becomes 1200 by 768.
    if (window->width() < w || window->height() < h)
        window->resize(std::max(window->width(), w), std::max(window->height(), h));
}
void mdimain_frm::ShowStatusBarPart(bool visible) { statusBar_->setVisible(visible); }
void mdimain_frm::ShowSidePicturePart(bool visible) { picture2_->setVisible(visible); }
bool mdimain_frm::ToolbarVisible() const { return !toolbar_->isHidden(); }
bool mdimain_frm::StatusBarVisible() const { return !statusBar_->isHidden(); }
bool mdimain_frm::SidePictureVisible() const { return !picture2_->isHidden(); }

void mdimain_frm::SetStatusText(const std::string& text) { statusBar_->showMessage(Q(text)); }
std::string mdimain_frm::StatusText() const { return statusBar_->currentMessage().toStdString(); }

std::string mdimain_frm::ActiveChildName() const {
    // The current child: the active one, or the last active one while the program itself is not
    // the active application (a menu or a dialog of the desktop in front of it).
    QMdiSubWindow* sub = mdiArea_->currentSubWindow();
    if (!sub || !sub->widget()) return {};
    return sub->widget()->objectName().toStdString();
}

void mdimain_frm::SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous) {
    mainwin::SetMainMenuEnabled(*this, code, flag, previous);
}

void mdimain_frm::SetViewMenuChecked(int entry, bool checked) {
    if (entry < 0 || entry >= kMenuRows) return;
    // The entry is a row of the View column, and the table turns it into an item index; SubMenu
    // returns null for an index without an item, which is then ignored.
    if (forms::MenuItem* item = SubMenu(2, MenuIndexTable[1][static_cast<std::size_t>(entry)]))
        item->SetChecked(checked);
}

void mdimain_frm::RunMenuCommand(int column, int row) {
    // The checked way in for a command given by column and row; a pair outside the tables is
    // ignored. The item's enabled state is not looked at here, a caller who cares asks
    // MenuItemEnabled.
    if (column < 0 || column >= kMenuColumns || row < 0 || row >= kMenuRows) return;
    MenuClick(ArrayNumberOfColumn(column),
              MenuIndexTable[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)]);
}

bool mdimain_frm::MenuItemEnabled(int column, int row) const {
    // A false answer means that the item exists and is disabled; a pair outside the tables or
    // without an item counts as enabled.
    if (column < 0 || column >= kMenuColumns || row < 0 || row >= kMenuRows) return true;
    const forms::MenuItem* item = SubMenu(
        ArrayNumberOfColumn(column), MenuIndexTable[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)]);
    return !item || item->Enabled();
}

void mdimain_frm::ApplySystem() { ApplySystemToMainWindow(*this); }

void mdimain_frm::BuildMainMenu() { mainwin::BuildMainMenu(*this); }

std::string mdimain_frm::HostCaption() {
    return project::BuildHostCaption({TitleText[1], TitleText[2], BoardUnitLabel, BoardHeadLabel});
}

void mdimain_frm::SetBusyPointer(bool busy) { forms::SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault); }

// ---- load and activation

void mdimain_frm::RegisterWithHost() {
    if (hostWindow_ == 0) {
        hostWindow_ = winmsg::CreateWindow(
            Caption(),
            [this](winmsg::HWND window, UINT message, winmsg::WPARAM wParam, winmsg::LPARAM lParam) -> winmsg::LRESULT {
                // The window's own procedure: a close asked by another window is the user's close.
                if (message == winmsg::WM_CLOSE) {
                    // The unload is put off until this message has been answered, because
                    // unloading destroys the very endpoint window whose procedure is running.
                    // Widget() as context drops the call if the widget is gone by then.
                    QTimer::singleShot(0, Widget(), [this] { Unload(); });
                    return 0;
                }
                return winmsg::DefWindowProc(window, message, wParam, lParam);
            });
        // HostHookInstalled stays false here, so a later load tries the registration again.
        if (hostWindow_ == 0) return;
    }
    // The notifier is bound to one descriptor and is replaced when the endpoint listens on a
    // different one.
    if (!hostNotifier || hostNotifier->socket() != winmsg::ListenFd()) {
        hostNotifier = std::make_unique<QSocketNotifier>(winmsg::ListenFd(), QSocketNotifier::Read);
        QObject::connect(hostNotifier.get(), &QSocketNotifier::activated, [] { winmsg::ServePending(); });
    }
    app::HookMainWindow(hostWindow_);
    app::HostHookInstalled = true;
}

void mdimain_frm::SetCaption(const std::string& caption) {
    Form::SetCaption(caption);
    // The endpoint window got its title when it was created and does not follow the form, so each
    // later change is copied to it.
    if (hostWindow_ != 0) winmsg::SetWindowText(hostWindow_, caption);
}

void mdimain_frm::MDIForm_Load() {
    app::SetShell(this);
    project::SetTreeView(treePane_.get());

    // Load has two stages, split by HostDataBlockCount: without host data it stops after the look,
    // the registration and a disabled toolbar. A VbError from either stage ends in the catch
    // below, which sets LoadFailed, and MDIForm_Activate then closes the window.
    try {
        app::ApplyFormLook(*this, -1);
        // The start size is 1024 by 768 pixels in twips. A reload or a window already on screen
        // keeps its place.
        if (!app::ReloadMainWindow && !Visible()) Move(0, 0, 1024 * 15, 768 * 15);
        // The robust compensation window opens with its start values again.
        tuning::ResetRobustSavedState();
        if (app::LanguageCode != "JP") {
            QFont font = tv_->font();
            font.setPointSizeF(8);
            tv_->setFont(font);
        }
        // The host tool reaches the program through this window: registered and hooked once,
        // before the host's data blocks can arrive.
        if (app::HostStartMode == 1 && !app::HostHookInstalled) RegisterWithHost();
        if (app::HostDataBlockCount == 0) {
            // Before the host tool has delivered its data only the look and a disabled toolbar.
            for (int position = 1; position <= kToolbarPositions; ++position)
                buttons_[static_cast<std::size_t>(position)]->setEnabled(false);
            // Menus, texts and event objects do not exist yet at this point; MDIForm_Activate
            // tests the same count and leaves the timer off.
            return;
        }
        // Besides enabling the button, this puts the online and offline picture numbers back to 6
        // and 7.
        SetToolbarButton(8, -1);
        // Lifts the disabling of the first stage. Print is disabled again further down by
        // SetMenuState(0, 0), so the order matters.
        if (app::HostToolKind != 0) {
            for (int position = 1; position <= kToolbarPositions; ++position)
                buttons_[static_cast<std::size_t>(position)]->setEnabled(true);
        }
        comm::UseMakerErrorTexts = false;
        CreateEventObjects();
        CallMathLibrary();
        // Cleared after the two calls that can fail on a missing component; an error in them jumps
        // to the catch, which sets the flag.
        LoadFailed = false;
        LoadMenus();

        // The texts go into a local list first, so a failed read leaves the earlier WindowTexts
        // for the label lines below, which read entries up to 34.
        std::vector<std::string> texts(kWindowTextCount);
        if (app::LoadFormTexts(texts, "0001") == 0) {
            // The texts could not be read: the window closes itself once the load is done.
            QTimer::singleShot(0, Widget(), [this] { Unload(); });
        } else {
            WindowTexts = texts;
        }
        if (app::HostStartMode == 2) {
            BoardUnitLabel = WindowTexts[26];
            BoardHeadLabel = WindowTexts[27];
        }
        ExtUnitLabel = WindowTexts[34];
        for (std::size_t i = 0; i < comm::MonitorCodeTexts.size(); ++i) comm::MonitorCodeTexts[i] = WindowTexts[28 + i];

        // On a reload the pane keeps the visibility the user gave it; LoadMenus treats the toolbar
        // and status bar the same way.
        if (!app::ReloadMainWindow) comm::ShowSidePicture(-1);
        ApplySystemToMainWindow(*this);
        project::RefreshProjectTree(params::CurrentBlockValue, 0, "");
        SetMenuState(0, 0);
        if (forms::Form* dialogHost = forms::FormInstance("cmddialo_frm")) dialogHost->Load();
        // The parameter lists of the tuning-related windows; their results are not examined.
        params::LoadSeriesParamTables();
        // Chooses the digit position by amplifier type: 12 gives 2, 21 gives 4, 25 gives 3. A type
        // not listed leaves the earlier value as it is.
        switch (app::AmplifierType) {
        case 10:
        case 12:
        case 14:
        case 15: tuning::TuningModeDigitPos = 2; break;
        case 11:
        case 13:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24: tuning::TuningModeDigitPos = 4; break;
        case 25: tuning::TuningModeDigitPos = 3; break;
        default: break;
        }
        ToolbarPictures();
        for (int position = 1; position <= kToolbarPositions; ++position) {
            if (IsGap(position)) continue;
            // A button nothing has set yet shows its enabled picture.
            if (buttonImages_[static_cast<std::size_t>(position)] == 0 && kButtons[position].enabledImage != 0) {
                // Buttons that already have a picture are skipped, or their state would be painted
                // over: SetMenuState(0, 0) has just given Print its disabled picture 15, and
                // setting 4 here would make a disabled button look enabled.
                SetButtonImage(position, kButtons[position].enabledImage);
            }
            const std::string& tip = WindowTexts[static_cast<std::size_t>(kButtons[position].toolTipText)];
            QAction* button = buttons_[static_cast<std::size_t>(position)];
            button->setToolTip(Q(tip));
            if (kButtons[position].enabledImage == 0) button->setText(Q(tip.empty() ? kButtons[position].key : tip));
        }
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        LoadFailed = true;
    }
}

void mdimain_frm::LoadMenus() {
    const MenuFile file = ReadMenuFile(app::DataFolder + "menuinf.dat");
    TitleText[1] = file.title1;
    TitleText[2] = file.title2;
    if (!app::ReloadMainWindow) {
        comm::ShowToolbar(-1);
        comm::ShowStatusBar(-1);
    }
    // title1 is in TitleText[1] only while the bars are shown. HostCaption reads the same entry,
    // so from here it gets an empty first title until something sets it again.
    TitleText[1].clear();
    MenuItemCounts.assign(kTopMenuCount, 0);
    // Block k names top menu k, but its items go to the array given by the block's own
    // arrayNumber, so the order of the menus and of the arrays may differ. The block and its items
    // must fit the menus built in BuildWindow, as the indexes are used as they come.
    for (std::size_t k = 0; k < file.blocks.size(); ++k) {
        const MenuBlock& block = file.blocks[k];
        mainmenu_[k]->SetCaption(block.caption);
        MenuItemCounts[k] = block.itemCount;
        for (std::size_t j = 0; j < block.items.size(); ++j) {
            forms::MenuItem* item = SubMenu(block.arrayNumber, static_cast<int>(j));
            // "-" makes the item a separator line (without the dash as its text).
            const bool separator = block.items[j] == "-";
            item->SetCaption(separator ? std::string() : block.items[j]);
            item->Action()->setSeparator(separator);
        }
    }
}

void mdimain_frm::CreateEventObjects() {
    // Dropping the old objects first lets a repeated load run this again without a second
    // subscription delivering each change twice.
    ReleaseEventObjects();
    auto create = [this](com::ComPtr<IDispTsSvCommunication>& object) {
        const HRESULT hr = CoCreateInstance(comm::kDispTsSvCommunicationClsid, nullptr, CLSCTX_INPROC_SERVER,
                                            IDispTsSvCommunication::kIid, object.OutVoid());
        // Reported as a VB error so that MDIForm_Load's catch handles it like its other failures.
        if (FAILED(hr) || !object) throw vb::VbError(429, "ActiveX component can't create object");
        // The object's device changes come to this window.
        com::ComPtr<IConnectionPointContainer> container;
        Connection connection;
        // A failed subscription is not an error: the object is kept and merely sends no events.
        // Only a connection whose Advise succeeded is stored, so ReleaseEventObjects has a valid
        // cookie for each entry.
        if (SUCCEEDED(object->QueryInterface(IID_IConnectionPointContainer, container.OutVoid())) &&
            SUCCEEDED(container->FindConnectionPoint(_IDispTsSvCommunicationEvents::kIid, connection.point.Out()))) {
            com::ComPtr<EventObjectSink> sink(new EventObjectSink(*this));
            if (SUCCEEDED(connection.point->Advise(sink.Get(), &connection.cookie)))
                connections_.push_back(std::move(connection));
        }
    };
    create(tsSvCom_);
    create(tsSvonlineCom3_);
    LONG result = 0;
    // The start mode decides which object registers: mode 0 the first with id 1000, mode 2 the
    // second with id 2000, mode 1 neither. MDIForm_Unload must unregister with the same object and
    // id.
    if (app::HostStartMode == 0) comm::CheckStatus(tsSvCom_->RegistEvent2(1000, 3, &result));
    if (app::HostStartMode == 2) comm::CheckStatus(tsSvonlineCom3_->RegistEvent2(2000, 3, &result));
}

void mdimain_frm::ReleaseEventObjects() {
    // The subscriptions end before the objects are released, so no event can reach the window
    // through them afterwards. A second call finds an empty list and null pointers and does
    // nothing.
    for (Connection& c : connections_) c.point->Unadvise(c.cookie);
    connections_.clear();
    tsSvCom_.Reset();
    tsSvonlineCom3_.Reset();
}

void mdimain_frm::CallMathLibrary() {
    // Only that the library and its entry load matters here; the status is not looked at.
    double out[4] = {1, 1, 1.0, 0.0};
    const double in[4] = {1, 1, 1.0, 0.0};
    (void)kinemath::eig(out, in);
}

void mdimain_frm::ChangeDevice(LONG lEvent) { ChangeDeviceEvent(lEvent); }

void mdimain_frm::MDIForm_Activate() {
    if (app::HostDataBlockCount == 0) return;
    // A failed load is acted on here, once the window is active, and not in the middle of
    // MDIForm_Load.
    if (LoadFailed) {
        Unload();
        return;
    }
    timer1_->SetInterval(1000);
    timer1_->SetEnabled(true);
}

// ---- closing

void mdimain_frm::MDIForm_QueryUnload(int& cancel, int /*unloadMode*/) {
    // The checks that can refuse run first, while nothing has been closed; -1 in cancel keeps the
    // program running.
    if (params::CheckPendingEdit() == -1) {
        cancel = -1;
        return;
    }
    // A window in the middle of a transfer (write-all lets events run between parameters) keeps
    // the program and its links open until it has ended.
    for (bool busy : params::WindowBusyFlags) {
        if (busy) {
            app::ShowMessage("9602", "", app::kStyleExclamation, 0);
            cancel = -1;
            return;
        }
    }
    // The same command as the KeyProjectSave button. It runs before the question below, so it has
    // taken place even when the user then cancels.
    if (project::ProjectOpen) RunMenuFunction(0, 3);
    // Both conditions are needed to skip the question: a close by the user in start mode 1 is
    // still asked about.
    const bool closedByHost = app::HostStartMode == 1 && app::ClosedByHost;
    if (!closedByHost) {
        if (app::ShowMessage("9600", "", 33, 0) == app::kButtonCancel) cancel = -1;
    } else if (app::HostToolKind == 0 && app::ParamsEdited) {
        // The host asked to close: pending edits of the first parameter window are committed (the
        // multi-axis window's OK saves every station).
        for (forms::Form* form : forms::LoadedForms()) {
            // The loop stops at the first window of either kind, so one window's edits are
            // committed, not those of several.
            if (auto* multiAxis = dynamic_cast<params::ParaMlt_frm*>(form)) {
                multiAxis->Command2_Click(0);
                break;
            }
            if (auto* parameters = dynamic_cast<params::paramet_frm*>(form)) {
                parameters->Command1_Click(6);
                break;
            }
        }
    }
    if (cancel == -1) return;
    // Only a close that goes ahead removes the host's work folder.
    RemoveHostWorkFolder();

    // Set before the first window unloads, so that code running during those unloads can see that
    // the program is closing.
    project::ClosingWindows = true;
    std::vector<forms::Form*> others;
    // The windows are collected in a list of their own because unloading them changes which forms
    // are loaded. The main window is left out by name; it is the one being asked here.
    for (forms::Form* form : forms::LoadedForms()) {
        if (form->Name() != Name()) others.push_back(form);
    }
    ExitUnloading = true;
    bool allClosed = true;
    // Windows close in the reverse of the listed order. Unload stands on the left of && on
    // purpose: the other way round, the first refusal would keep the remaining windows from being
    // asked at all.
    for (auto it = others.rbegin(); it != others.rend(); ++it) allClosed = (*it)->Unload() && allClosed;
    if (!allClosed) {
        // A window refused to close: the program stays, with its links.
        cancel = -1;
        // The program goes on running, so both closing flags must be taken back, or other code
        // would still believe in an exit.
        project::ClosingWindows = false;
        ExitUnloading = false;
    }
}

void mdimain_frm::RemoveHostWorkFolder() {
    if (app::HostToolKind == 0) return;
    try {
        app::RemoveHostSpecialFolder();
    } catch (const vb::VbError& e) {
        // A folder that cannot be removed is reported but does not hold up the close.
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

void mdimain_frm::MDIForm_Unload(int& /*cancel*/) {
    try {
        // Stopped first, so that no ConnectionTick falls into the closing of the links. An error
        // in this block skips the rest of it; the steps after the catch still run, and the
        // destructor releases event objects left over.
        timer1_->SetEnabled(false);
        comm::CloseAllConnections();
        if (app::HostStartMode == 1) {
            if (app::HostToolKind == 0) app::SendLauncherNotice();
            app::UnhookMainWindow();
            app::HostHookInstalled = false;
        }
        LONG result = 0;
        // The pointer is tested because a load that stopped before the host data arrived has
        // created no event objects.
        if (app::HostStartMode == 0 && tsSvCom_) comm::CheckStatus(tsSvCom_->UnregistEvent2(1000, &result));
        if (app::HostStartMode == 2 && tsSvonlineCom3_)
            comm::CheckStatus(tsSvonlineCom3_->UnregistEvent2(2000, &result));
        // Must follow the unregister calls above, which still need the object pointers that this
        // resets.
        ReleaseEventObjects();
        if (app::HostStartMode == 1) comm::ReleaseHostLinkObject();
        // The help windows of the model's help file close with the program.
        app::CloseHelpWindows();
    } catch (const vb::VbError& e) {
        if (MdimainIsFileError(e.number)) {
            app::ShowMessage("0012", std::to_string(e.number) + "\r\n" + e.description, app::kStyleExclamation, 0);
        } else {
            app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        }
    }
    if (hostWindow_ != 0) {
        hostNotifier.reset();
        winmsg::DestroyWindow(hostWindow_);
        hostWindow_ = 0;
    }
    if (app::Shell() == this) app::SetShell(nullptr);
    if (project::TreeView() == treePane_.get()) project::SetTreeView(nullptr);
    // The program ends with its main window: the event loop is left, or, when the start-up is
    // still running, the start-up stops and the program ends without entering it.
    app::MainWindowClosed = true;
    QCoreApplication::exit(0);
}

// ---- menus

forms::MenuItem* mdimain_frm::MainMenu(int index) const {
    if (index < 0 || index >= kTopMenuCount) return nullptr;
    return mainmenu_[static_cast<std::size_t>(index)].get();
}

forms::MenuItem* mdimain_frm::SubMenu(int arrayNumber, int index) const {
    // Array numbers start at 1 here, while MainMenu counts from 0: SubMenu(1, 0) is the first item
    // of the File menu. Both return null outside their range, which callers test.
    if (arrayNumber < 1 || arrayNumber > kTopMenuCount) return nullptr;
    const auto& items = submenus_[static_cast<std::size_t>(arrayNumber - 1)];
    if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
    return items[static_cast<std::size_t>(index)].get();
}

void mdimain_frm::submenu2_Click(int index) { MenuClick(2, index); }
void mdimain_frm::submenu3_Click(int index) { MenuClick(3, index); }

void mdimain_frm::MenuClick(int arrayNumber, int index) {
    // Column and array number agree only by the conversion: column 3 belongs to array 4. The
    // handlers called below get the raw item index and do their own conversion.
    const int column = ColumnOfArrayNumber(arrayNumber);
    // The window menus have handlers of their own (window_menus.cpp).
    switch (arrayNumber) {
    case 4: submenu4_Click(index); return;
    case 5: submenu5_Click(index); return;
    case 6: submenu6_Click(index); return;
    case 7: submenu7_Click(index); return;
    case 8: submenu8_Click(index); return;
    case 9: submenu9_Click(index); return;
    case 10: submenu10_Click(index); return;
    case 11: submenu11_Click(index); return;
    default: break;
    }
    const int row = RowOfItem(column, index);
    if (column == 0) {
        // The File handler also gets the item index and not the row, and it is called before the
        // test for separators below.
        submenu1_Click(index);
        return;
    }
    if (row < 0) return;  // a separator or an item without a command
    if (column == 1) {
        ViewMenu(row);
        return;
    }
    if (column == 2) {
        SetupMenu(row);
        return;
    }
    NotAvailable(column, row);
}

// View menu: each item shows its bar when hidden and hides it when shown; the show services
// keep the item's check mark equal to the bar's visibility.
void mdimain_frm::ViewMenu(int row) {
    switch (row) {
    case 0: comm::ShowToolbar(ToolbarVisible() ? 0 : -1); break;
    case 1: comm::ShowStatusBar(StatusBarVisible() ? 0 : -1); break;
    case 2: comm::ShowSidePicture(SidePictureVisible() ? 0 : -1); break;
    default: break;
    }
}

void mdimain_frm::SetupMenu(int row) {
    try {
        // Rows 0 and 1 show their window if the form factory knows it, and otherwise give the "not
        // available" message.
        if (row == 0 || row == 1) {
            // The settings and automatic-operation windows are modeless; a second choice brings
            // the open window to the front.
            if (forms::Form* window = forms::FormInstance(row == 0 ? "sysset_frm" : "autoope_frm")) {
                window->Show();
                return;
            }
            NotAvailable(2, row);
            return;
        }
        // In another start mode this row does nothing and shows no message.
        if (row == 2 && app::HostStartMode == 2) Reconnect();
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

// Reconnect to a motion board: the feature windows and every link close and the start-up runs
// again with the project kept. Asked by the connection timer it runs without a question.
void mdimain_frm::Reconnect() {
    const int askMode = TimerReconnect ? 0 : 1;
    // The request is used up at once, before the windows are asked to close, so a later choice
    // from the menu asks its question again even if this attempt stops on the next line.
    TimerReconnect = false;
    if (project::CloseChildWindows(askMode) != 0) return;
    comm::CloseAllConnections();
    // Both flags must be set before Main, which runs the start-up a second time inside this call.
    // The rescan flag is taken back afterwards; RestartFlag is not reset here.
    app::RestartFlag = true;
    app::RescanBoardFlag = true;
    app::Main();
    app::RescanBoardFlag = false;
    // The board's stations may have changed: the tree and caption follow them.
    project::RefreshProjectTree(params::CurrentBlockValue, 0, "");
}

void mdimain_frm::RunMenuFunction(int column, int row) {
    // The indexes are not checked, unlike in RunMenuCommand, so the caller must pass a pair inside
    // the tables; the calls in this file pass constants.
    MenuClick(ArrayNumberOfColumn(column),
              MenuIndexTable[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)]);
}

void mdimain_frm::NotAvailable(int column, int row, const std::string& windowName) {
    std::string caption;
    // A row of 0 or more names the item itself. A negative row, as in NotAvailable(7, -1) for the
    // TestOperate button, takes the caption of the top menu, which is the array number less 1.
    if (row >= 0) {
        if (forms::MenuItem* item =
                SubMenu(ArrayNumberOfColumn(column),
                        MenuIndexTable[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)])) {
            caption = item->Caption();
        }
    } else if (forms::MenuItem* top = MainMenu(ArrayNumberOfColumn(column) - 1)) {
        caption = top->Caption();
    }
    // Menu captions mark the access key with "&", which would show up as text in the message:
    // "&Print" becomes "Print".
    caption = text::Replace(caption, "&", "");
    if (!windowName.empty()) caption += " (" + windowName + ")";
    app::ShowMessage("9900", caption, app::kStyleExclamation, 0);
}

void mdimain_frm::ProNewMake() {
    if (forms::Form* dialog = forms::FormInstance("ProNewMake_frm")) {
        dialog->Show();  // shown modeless; Show gives it the focus
        return;
    }
    NotAvailable(0, 0);
}

// ---- toolbar

std::string mdimain_frm::ButtonKey(int position) const {
    // The four read methods answer a position outside the bar with an empty or zero value or
    // false; SetToolbarButton throws for the same position.
    return position >= 1 && position <= kToolbarPositions ? kButtons[position].key : "";
}
int mdimain_frm::ButtonImage(int position) const {
    return position >= 1 && position <= kToolbarPositions ? buttonImages_[static_cast<std::size_t>(position)] : 0;
}
std::string mdimain_frm::ButtonToolTip(int position) const {
    if (position < 1 || position > kToolbarPositions) return {};
    return buttons_[static_cast<std::size_t>(position)]->toolTip().toStdString();
}
bool mdimain_frm::ButtonEnabled(int position) const {
    return position >= 1 && position <= kToolbarPositions && buttons_[static_cast<std::size_t>(position)]->isEnabled();
}

void mdimain_frm::SetButtonImage(int position, int image) {
    // The number is recorded even when the picture itself is missing, so ButtonImage tells what
    // was asked for, not whether it could be drawn.
    buttonImages_[static_cast<std::size_t>(position)] = image;
    const auto& pictures = ToolbarPictures();
    QAction* button = buttons_[static_cast<std::size_t>(position)];
    button->setIcon(image >= 1 && image <= kPictureCount ? pictures[static_cast<std::size_t>(image)] : QIcon());
    // Without a picture and a text the button would be blank, so its key is shown.
    if (button->icon().isNull() && button->text().isEmpty()) button->setText(Q(kButtons[position].key));
}

void mdimain_frm::SetOnlinePicture(bool online) { SetButtonImage(8, online ? OnlineImageIndex : OfflineImageIndex); }

void mdimain_frm::SetToolbarButton(std::int16_t position, std::int16_t enabled) {
    // Both numbers go back to their start on each call, whichever position is meant;
    // SetOnlinePicture and ToggleOnline read them later.
    OnlineImageIndex = 6;
    OfflineImageIndex = 7;
    if (position < 1 || position > kToolbarPositions) throw vb::VbError(35600, "Index out of bounds");
    const ButtonDef& def = kButtons[position];
    // Pass -1 or 0: the picture is chosen by comparing with -1, but the button is enabled by any
    // value other than 0, so 1 would enable it under its disabled picture.
    if (def.enabledImage != 0) SetButtonImage(position, enabled == -1 ? def.enabledImage : def.disabledImage);
    buttons_[static_cast<std::size_t>(position)]->setEnabled(enabled != 0);
}

void mdimain_frm::Toolbar1_ButtonClick(int position) { ToolBarSelect(ButtonKey(position)); }

void mdimain_frm::ToolBarSelect(const std::string& key) {
    // The comparison is exact, and the keys differ in their first letter (keyProjectOpen,
    // KeyProjectSave), so they must match kButtons to the letter. An unknown key does nothing.
    const std::string k = text::Trim(key);
    auto run = [this](int column, int row) { RunMenuFunction(column, row); };
    if (k == "keyProjectNew")
        ProNewMake();
    else if (k == "keyProjectOpen")
        run(0, 1);
    else if (k == "KeyProjectSave")
        run(0, 3);
    else if (k == "Print")
        run(0, 8);
    else if (k == "ProjectDisp")
        comm::ShowSidePicture(SidePictureVisible() ? 0 : -1);
    else if (k == "OffLine")
        ToggleOnline();
    else if (k == "ParaConverter")
        run(6, 5);
    else if (k == "Monitor")
        run(3, 0);
    else if (k == "DIDO")
        run(3, 1);
    else if (k == "TestOperate") {
        if (forms::Form* selector = forms::FormInstance("TestSel_frm"))
            selector->Show();
        else
            NotAvailable(7, -1);
    } else if (k == "Graph") {
        forms::MenuItem* second = SubMenu(4, MenuIndexTable[3][5]);
        // Prefers row 5 of the column and falls back to row 3 while that item is disabled or
        // missing.
        run(3, second && second->Enabled() ? 5 : 3);
    } else if (k == "Tuning")
        run(6, 2);
    else if (k == "Analyzer") {
        // While graph2_frm is loaded the command is refused with a message instead of being run.
        if (forms::FindLoadedForm("graph2_frm"))
            app::ShowMessage("9705", "", app::kStyleExclamation, 0);
        else
            run(8, 0);
    }
}

void mdimain_frm::ToggleOnline() {
    if (app::IsOnline) {
        SetButtonImage(8, OfflineImageIndex);
        app::IsOnline = false;
        if (app::HostStartMode == 1) {
            // In both directions the two link flags leave with opposite values: going offline
            // gives was up and is down, going online the reverse.
            comm::DeviceLinkWasUp = true;
            comm::DeviceLinkUp = false;
        }
    } else {
        SetButtonImage(8, OnlineImageIndex);
        // MonitorExMode 1 and 3 leave the link flags untouched on the way online; going offline
        // has no such exception.
        if (app::MonitorExMode != 1 && app::MonitorExMode != 3 && app::HostStartMode == 1) {
            comm::DeviceLinkWasUp = false;
            comm::DeviceLinkUp = true;
        }
        app::IsOnline = true;
    }
    // The timer rests while the tick is run by hand, so a timed tick cannot fall into it, and the
    // next one comes a full interval later. The selection calls come after the tick, when the new
    // online state has been taken in.
    timer1_->SetEnabled(false);
    ConnectionTick();
    timer1_->SetEnabled(true);
    comm::SelectCurrentConnection();
    if (app::HostStartMode == 1) comm::SelectCurrentStation();
}

// ---- File-menu state

void mdimain_frm::SetMenuState(std::int16_t code, std::int16_t flag) {
    // The File-menu item of a row of column 0, found through the menu tables.
    auto item = [this](int row) {
        forms::Control* control = FindControl(MenuColumnNames[0], MenuIndexTable[0][static_cast<std::size_t>(row)]);
        // A missing item means that the menu tables and the built menu disagree; the error goes to
        // the caller, as nothing here catches it.
        if (!control) throw vb::VbError(340, "Control array element does not exist");
        return control;
    };
    auto set = [&](int openFile, int saveFile, int jpeg, int print) {
        // -1 leaves an item as it is.
        if (openFile >= 0) item(5)->SetEnabled(openFile != 0);
        if (saveFile >= 0) item(6)->SetEnabled(saveFile != 0);
        if (jpeg >= 0) item(7)->SetEnabled(jpeg != 0);
        if (print >= 0) {
            item(8)->SetEnabled(print != 0);
            // The Print button on the toolbar follows the Print item, so the two cannot show
            // different states after a call that sets print.
            SetToolbarButton(5, print != 0 ? -1 : 0);
        }
    };
    const int f = flag != 0 ? 1 : 0;
    // Codes 6, 7, 8 and 10 switch a single item by the flag; the other listed codes set a fixed
    // pattern and ignore it. Code 4, for example, disables opening and enables the other three. An
    // unlisted code such as 9 changes none of the four, but the two steps after the switch still
    // run.
    switch (code) {
    case 0: set(0, 0, 0, 0); break;
    case 1: set(1, 1, 1, 1); break;
    case 2: set(1, 0, 0, 0); break;
    case 3: set(1, 1, 0, 1); break;
    case 4: set(0, 1, 1, 1); break;
    case 5: set(0, 0, 1, 1); break;
    case 6: set(-1, -1, -1, f); break;
    case 7: set(-1, f, -1, -1); break;
    case 8: set(f, -1, -1, -1); break;
    case 10: set(-1, -1, f, -1); break;
    case 11: set(1, 1, 1, 0); break;
    case 12: set(0, 0, 1, 1); break;
    case 13: set(1, 1, 0, 0); break;
    default: break;
    }
    // Codes 5 and 12 give the same items; the difference is that 12 also forgets the selected
    // file.
    if (code == 0 || code == 11 || code == 12) app::SelectedFilePath.clear();
    item(2)->SetEnabled(project::ProjectOpen);
}

// ---- the instance

mdimain_frm& MainWindow() {
    // mainwin::Wire() registers the window with the factory, once.
    forms::Form* form = forms::FormInstance("mdimain_frm");
    // Throws where LoadedMainWindow returns null: use this one when the window must exist, the
    // other when it may be missing.
    if (!form) throw std::logic_error("mdimain_frm is not registered: mainwin::Wire() was not called");
    return dynamic_cast<mdimain_frm&>(*form);
}

mdimain_frm* LoadedMainWindow() { return dynamic_cast<mdimain_frm*>(forms::FindLoadedForm("mdimain_frm")); }

void SetMenuState(std::int16_t code, std::int16_t flag) {
    // Without a loaded main window the request is dropped without notice and is not made up for
    // later; SetToolbarButton below does the same.
    if (mdimain_frm* w = LoadedMainWindow()) w->SetMenuState(code, flag);
}

void SetToolbarButton(std::int16_t position, std::int16_t enabled) {
    if (mdimain_frm* w = LoadedMainWindow()) w->SetToolbarButton(position, enabled);
}

}  // namespace twr::mainwin
