// The main window against the simulated amplifier: the load from the data folder, event
// registration by host-start mode, the failed load, closing with its confirmation, the File-menu
// state codes, the toolbar's dispatch and button pictures, and the host work folder at exit.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "app/help_topics.h"
#include "app/hooks.h"
#include "app/host_link.h"
#include "app/kinemath_test_seam.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "comm/comm_objects.h"
#include "comm/identity_checks.h"
#include "comm/route_opening.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/winmsg/winmsg.h"
#include "project/project_state.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "support/host_image.h"
#include "support/window_fixture.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

// A child window that notes when it is unloaded.
class LoggingForm final : public forms::Form {
public:
    LoggingForm(const std::string& name, std::vector<std::string>& log)
        : Form(name, forms::FormKind::MdiChild), log_(log) {}

protected:
    void Form_Unload(int&) override { log_.push_back(Name()); }

private:
    std::vector<std::string>& log_;
};

class MainWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::HostDataBlockCount = 1;
        app::LanguageCode = "US";
        app::WorkFolder = logDir.string() + "/";
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        // The folders the main window needs wired, in layer order.
        project::Wire();
        tuning::Wire();
        simulation::Wire();
        Wire();
        BuildMenuIndex();
    }
    void TearDown() override {
        unsetenv("TWR_KINEMATH");
        WindowFixture::TearDown();
    }

    // Opens the main window; the start-up loads the tables of a current model before it (the
    // window's load completes its parameter lists from them).
    mdimain_frm& Open() {
        if (app::AmplifierType >= 20 && app::AmplifierType <= 25) {
            app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
            std::int16_t error = 0;
            app::LoadModelTables(error, 1);
        }
        if (app::HostStartMode == 1) test::PutHostImage();
        mdimain_frm& w = MainWindow();
        w.Show();
        return w;
    }
    // Closes the main window answering the "9600" question with `button`.
    bool Close(mdimain_frm& w, int button) {
        ui.PushButton(button);
        return w.Unload(forms::vbFormControlMenu);
    }
    std::string DetailOf9900() const {
        const auto shown = Shown();
        if (shown.empty() || shown.back() != "9900") return "(no 9900)";
        return Detail(shown.size() - 1, "9900");
    }

    // Link flags that one tick of the connection timer turns over without opening or closing
    // anything (a routed link removed and attached again between two ticks), so that a test sees
    // whether a tick ran.
    static void ArmTick() {
        app::MonitorExMode = 1;
        comm::DeviceLinkWasUp = false;
        comm::DeviceLinkUp = true;
        comm::DeviceLinkOpened = true;
    }
    static bool TickRan() { return !comm::DeviceLinkUp && comm::DeviceLinkWasUp; }
};

TEST_F(MainWindowTest, LoadBuildsTheMenusToolbarAndTextsOfTheDataFolder) {
    mdimain_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_FALSE(LoadFailed);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(w.MainMenu(0)->Caption(), "&File");
    EXPECT_EQ(w.MainMenu(10)->Caption(), "&Help");
    EXPECT_EQ(MenuItemCounts, (std::vector<std::int16_t>{13, 3, 3, 7, 3, 9, 8, 6, 5, 2, 2}));
    EXPECT_TRUE(TitleText[1].empty());
    EXPECT_EQ(w.Caption().rfind(" " + TitleText[2] + " - ", 0), 0u);
    EXPECT_EQ(w.SubMenu(1, 12)->Caption(), "E&xit");
    EXPECT_TRUE(w.SubMenu(1, 9)->Action()->isSeparator());
    // Screen texts: tool tips 13 to 25, the monitor state texts, the unit label.
    EXPECT_EQ(w.ButtonToolTip(2), WindowTexts[13]);
    EXPECT_EQ(w.ButtonToolTip(18), WindowTexts[25]);
    EXPECT_FALSE(WindowTexts[25].empty());
    EXPECT_EQ(comm::MonitorCodeTexts[0], WindowTexts[28]);
    EXPECT_EQ(comm::MonitorCodeText("165"), WindowTexts[29]);
    EXPECT_EQ(ExtUnitLabel, WindowTexts[34]);
    // The bare window's menu state, the online button, the visible parts, the running timer.
    EXPECT_FALSE(w.SubMenu(1, 10)->Enabled());
    EXPECT_FALSE(w.ButtonEnabled(5));
    EXPECT_EQ(w.ButtonImage(8), 6);
    EXPECT_TRUE(w.ToolbarVisible() && w.StatusBarVisible() && w.SidePictureVisible());
    EXPECT_EQ(app::Shell(), static_cast<app::MainShell*>(&w));
    EXPECT_TRUE(w.Timer1().Enabled());
    EXPECT_EQ(w.Timer1().Interval(), 1000);
    ArmTick();
    w.Timer1().Fire();
    EXPECT_TRUE(TickRan());
}

TEST_F(MainWindowTest, LowerFoldersRunMenuCommandsByColumnAndRowThroughTheShell) {
    mdimain_frm& w = Open();
    // View menu (column 1): row 0 the toolbar, row 1 the status bar, each a toggle with its check.
    app::ShellRunMenuCommand(1, 0);
    EXPECT_FALSE(w.ToolbarVisible());
    EXPECT_FALSE(w.SubMenu(2, MenuIndexTable[1][0])->Checked());
    app::ShellRunMenuCommand(1, 1);
    EXPECT_FALSE(w.StatusBarVisible());
    app::ShellRunMenuCommand(1, 0);
    EXPECT_TRUE(w.ToolbarVisible());
    // Outside the table nothing runs.
    app::ShellRunMenuCommand(-1, 0);
    app::ShellRunMenuCommand(1, kMenuRows);
    app::ShellRunMenuCommand(kMenuColumns, 0);
    EXPECT_TRUE(w.ToolbarVisible() && !w.StatusBarVisible());
}

TEST_F(MainWindowTest, EventRegistrationFollowsTheHostStartMode) {
    struct Case {
        std::int16_t mode;
        LONG registrations;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(control->ResetCounts(), S_OK);
        app::HostStartMode = c.mode;
        mdimain_frm& w = Open();
        ASSERT_TRUE(w.TsSvCom() && w.TsSvonlineCom3());
        EXPECT_EQ(Calls(u"RegistEvent2"), c.registrations);
        // The USB connection device follows the events: removed, then attached again.
        app::ConnectDevice.device = 1;
        comm::DeviceLinkUp = true;
        comm::DeviceLinkWasUp = true;
        control->UnplugDevice();
        EXPECT_EQ(comm::DeviceLinkUp, c.registrations == 0);
        control->PlugDevice();
        EXPECT_TRUE(comm::DeviceLinkUp);
        EXPECT_EQ(comm::DeviceLinkWasUp, c.registrations == 0);
        ASSERT_TRUE(Close(w, 1));
        EXPECT_EQ(Calls(u"UnregistEvent2"), c.registrations);
        EXPECT_EQ(w.TsSvCom(), nullptr);
        forms::ResetForms();
    }
}

TEST_F(MainWindowTest, ReloadKeepsHiddenPartsAndRegistersFreshObjects) {
    ASSERT_EQ(control->ResetCounts(), S_OK);  // earlier tests of this program registered too
    mdimain_frm& w = Open();
    comm::ShowToolbar(0);
    comm::ShowSidePicture(0);
    // Held, so that the new object cannot be made at the address of the old one.
    const com::ComPtr<IDispTsSvCommunication> first(w.TsSvCom());
    ASSERT_TRUE(first);
    app::ReloadMainWindow = true;
    app::Hooks().mainWindowLoad();
    EXPECT_FALSE(w.ToolbarVisible());
    EXPECT_FALSE(w.SidePictureVisible());
    EXPECT_TRUE(w.StatusBarVisible());
    EXPECT_NE(w.TsSvCom(), nullptr);
    EXPECT_NE(w.TsSvCom(), first.Get());
    first->AddRef();
    EXPECT_EQ(first->Release(), 1u) << "the window still holds the old object";
    EXPECT_EQ(Calls(u"RegistEvent2"), 2);
    app::ReloadMainWindow = false;
}

TEST_F(MainWindowTest, FailedLoadsReport0039AndTheActivationUnloads) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::string detail;
    };
    const Case cases[] = {
        {"menu file missing", [this] { std::filesystem::remove(dataDir / "menuinf.dat"); }, "53"},
        {"math library missing", [] { setenv("TWR_KINEMATH", "/nonexistent/libKinemath.so", 1); }, "53"},
        {"math library not loadable",
         [this] {
             std::ofstream(tempDir / "libKinemath.so") << "text\n";
             setenv("TWR_KINEMATH", (tempDir / "libKinemath.so").c_str(), 1);
         },
         "48"},
        {"menu file with a twelfth menu",
         [this] {
             std::ofstream f(dataDir / "menuinf.dat", std::ios::app);
             f << "More 2,0\r\n";
         },
         "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        ui.Clear();
        ui.PushButton(1);  // "0039"
        ui.PushButton(1);  // the close request of the unload: "9600"
        mdimain_frm& w = Open();
        EXPECT_TRUE(LoadFailed);
        EXPECT_FALSE(w.IsLoaded());
        ASSERT_EQ(Shown(), (std::vector<std::string>{"0039", "9600"}));
        EXPECT_EQ(Detail(0, "0039"), c.detail);
        EXPECT_FALSE(w.Timer1().Enabled());
        forms::ResetForms();
        unsetenv("TWR_KINEMATH");
        kinemath::test::Reset();
        std::filesystem::copy_file(test::BuildDir() / "data" / "menuinf.dat", dataDir / "menuinf.dat",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_F(MainWindowTest, UnreadableScreenTextsCloseTheWindowAfterItsLoad) {
    std::filesystem::remove(dataDir / "dispchr.dat");
    ui.PushButton(1);  // "0039" of the screen texts
    ui.PushButton(1);  // "9600" of the close that follows
    mdimain_frm& w = Open();
    EXPECT_FALSE(LoadFailed);
    EXPECT_TRUE(w.IsLoaded()) << "the rest of the load runs first";
    EXPECT_EQ(w.MainMenu(0)->Caption(), "&File");
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "9600"}));
}

TEST_F(MainWindowTest, PendingHostEditsRefuseTheClose) {
    mdimain_frm& w = Open();
    app::HostToolKind = 1;
    app::ParamsEdited = true;
    ui.PushButton(1);  // "0367"
    EXPECT_FALSE(w.Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0367"});
    app::ParamsEdited = false;
    app::HostToolKind = 0;
}

// Records which help files the program asks to close.
struct ClosingHelpViewer final : app::HelpViewer {
    bool ShowTopic(const std::string&, std::int32_t) override { return true; }
    void CloseAll(const std::string& path) override { closed.push_back(path); }
    std::vector<std::string> closed;
};

TEST_F(MainWindowTest, ClosingAsksAndUnloadsTheOtherWindowsLastToFirst) {
    std::vector<std::string> unloaded;
    ClosingHelpViewer help;
    app::SetHelpViewer(&help);
    app::AmplifierType = 20;
    app::AmplifierSubKind = 0;
    mdimain_frm& w = Open();
    LoggingForm a("first_frm", unloaded), b("second_frm", unloaded), c("third_frm", unloaded);
    a.Show();
    b.Show();
    c.Show();
    ASSERT_EQ(control->ResetCounts(), S_OK);

    EXPECT_FALSE(Close(w, 2));  // Cancel changes nothing
    EXPECT_TRUE(w.IsLoaded() && a.IsLoaded() && b.IsLoaded() && c.IsLoaded());
    EXPECT_TRUE(help.closed.empty());
    EXPECT_FALSE(project::ClosingWindows);
    EXPECT_EQ(Calls(u"Close"), 0);

    EXPECT_TRUE(Close(w, 1));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9600", "9600"}));
    EXPECT_EQ(unloaded, (std::vector<std::string>{"third_frm", "second_frm", "first_frm"}));
    EXPECT_TRUE(project::ClosingWindows);
    EXPECT_TRUE(ExitUnloading);
    EXPECT_FALSE(w.Timer1().Enabled());
    EXPECT_GE(Calls(u"Close"), 2);  // the online and the offline link
    EXPECT_EQ(app::Shell(), nullptr);
    // The model's help windows close with the program.
    ASSERT_EQ(help.closed.size(), 1u);
    EXPECT_EQ(help.closed[0], app::DataFolder + "help20.htm");
    app::SetHelpViewer(nullptr);
}

TEST_F(MainWindowTest, ExitItemRunsTheCloseRequest) {
    mdimain_frm& w = Open();
    ui.PushButton(2);
    w.submenu1_Click(MenuIndexTable[0][9]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9600"});
    EXPECT_TRUE(w.IsLoaded());
    w.submenu1_Click(5);  // a separator: nothing
    EXPECT_EQ(ui.Requests().size(), 1u);
}

TEST_F(MainWindowTest, HostWorkFolderGoesOnlyWithAnAcceptedCloseAndOnlyInsideMltSpWork) {
    // The work folder is <temp>/log/; the host's folders live in <temp>/MltSpWork/.
    const auto work = tempDir / "MltSpWork";
    std::filesystem::create_directories(work / "42" / "sub");
    std::filesystem::create_directories(tempDir / "outside");
    app::HostToolKind = 1;
    app::HostIdText = "42";

    mdimain_frm& w = Open();
    EXPECT_FALSE(Close(w, 2));
    EXPECT_TRUE(std::filesystem::exists(work / "42")) << "removed although the close was cancelled";
    EXPECT_TRUE(Close(w, 1));
    EXPECT_FALSE(std::filesystem::exists(work / "42"));

    for (const char* refused : {"../outside", "..", "", "a/b"}) {
        SCOPED_TRACE(refused);
        app::HostIdText = refused;
        mdimain_frm& again = Open();
        EXPECT_TRUE(Close(again, 1));
        EXPECT_TRUE(std::filesystem::exists(tempDir / "outside"));
        EXPECT_TRUE(std::filesystem::exists(work));
    }
    app::HostToolKind = 0;
}

TEST_F(MainWindowTest, MenuStateCodes) {
    mdimain_frm& w = Open();
    // Open file, Save file, Save as JPEG, Print, toolbar Print; 1 on, 0 off; path emptied.
    struct Case {
        std::int16_t code, flag;
        std::array<int, 5> state;
        bool emptied;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0, 0}, true},   {1, 0, {1, 1, 1, 1, 1}, false}, {2, 0, {1, 0, 0, 0, 0}, false},
        {3, 0, {1, 1, 0, 1, 1}, false},  {4, 0, {0, 1, 1, 1, 1}, false}, {5, 0, {0, 0, 1, 1, 1}, false},
        {6, 0, {1, 1, 1, 0, 0}, false},  {7, 0, {1, 0, 1, 1, 1}, false}, {8, 0, {0, 1, 1, 1, 1}, false},
        {10, 0, {1, 1, 0, 1, 1}, false}, {11, 0, {1, 1, 1, 0, 0}, true}, {12, 0, {0, 0, 1, 1, 1}, true},
        {13, 0, {1, 1, 0, 0, 0}, false}, {9, 0, {1, 1, 1, 1, 1}, false}, {-1, 0, {1, 1, 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        w.SetMenuState(1, 0);  // everything on first, so that untouched items show
        app::SelectedFilePath = "x.prm";
        w.SetMenuState(c.code, c.flag);
        const std::array<int, 5> state = {w.SubMenu(1, 6)->Enabled(), w.SubMenu(1, 7)->Enabled(),
                                          w.SubMenu(1, 8)->Enabled(), w.SubMenu(1, 10)->Enabled(), w.ButtonEnabled(5)};
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(app::SelectedFilePath.empty(), c.emptied);
    }
    // The single-item codes with flag true, from everything off.
    w.SetMenuState(0, 0);
    w.SetMenuState(7, -1);
    EXPECT_TRUE(w.SubMenu(1, 7)->Enabled());
    EXPECT_FALSE(w.ButtonEnabled(5));
    w.SetMenuState(6, -1);
    EXPECT_TRUE(w.SubMenu(1, 10)->Enabled() && w.ButtonEnabled(5));
    EXPECT_EQ(w.ButtonImage(5), 4);
    // Close project follows the open project after every call.
    EXPECT_FALSE(w.SubMenu(1, 2)->Enabled());
    project::ProjectOpen = true;
    w.SetMenuState(9, 0);
    EXPECT_TRUE(w.SubMenu(1, 2)->Enabled());
    project::ProjectOpen = false;  // the close at the end closes no project
}

TEST_F(MainWindowTest, ParametersMenuOpensTheParameterWindow) {
    params::RegisterWindows();
    mdimain_frm& w = Open();
    ui.PushButton(1);  // the window's first activation offline notice, if it shows one
    w.submenu7_Click(MenuIndexTable[6][0]);
    forms::Form* window = forms::FindLoadedForm("paramet_frm");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    // A second click shows the same single window.
    w.submenu7_Click(MenuIndexTable[6][0]);
    int count = 0;
    for (forms::Form* f : forms::LoadedForms()) count += f->Name() == "paramet_frm";
    EXPECT_EQ(count, 1);
    for (const std::string& n : Shown()) EXPECT_NE(n, "9900");
}

// Write-all lets events run between parameters, so the main window can be asked to close in the
// middle of it: the close is refused and every link stays open under the running write.
TEST_F(MainWindowTest, CloseIsRefusedWhileParametersAreWritten) {
    params::RegisterWindows();
    mdimain_frm& w = Open();
    ui.PushButton(1);  // the parameter window's first activation offline notice, if it shows one
    w.submenu7_Click(MenuIndexTable[6][0]);
    forms::Form* parameters = forms::FindLoadedForm("paramet_frm");
    ASSERT_NE(parameters, nullptr);
    ASSERT_EQ(control->ResetCounts(), S_OK);
    ui.Clear();

    params::WindowBusyFlags[0] = true;
    EXPECT_FALSE(Close(w, 1));
    params::WindowBusyFlags[0] = false;
    EXPECT_EQ(Shown(), std::vector<std::string>{"9602"});
    EXPECT_TRUE(w.IsLoaded() && parameters->IsLoaded());
    EXPECT_TRUE(w.Timer1().Enabled());
    EXPECT_EQ(Calls(u"Close"), 0);
    EXPECT_FALSE(project::ClosingWindows);

    // A window that refuses its own close keeps the program open as well.
    class RefusingForm final : public forms::Form {
    public:
        RefusingForm() : Form("refusing_frm", forms::FormKind::MdiChild) {}

    protected:
        void Form_QueryUnload(int& cancel, int) override { cancel = 1; }
    } refusing;
    refusing.Show();
    ui.Clear();
    EXPECT_FALSE(Close(w, 1));
    EXPECT_TRUE(w.IsLoaded() && refusing.IsLoaded());
    EXPECT_EQ(Calls(u"Close"), 0);
    EXPECT_FALSE(project::ClosingWindows);
    EXPECT_FALSE(ExitUnloading);
    refusing.Hide();
}

TEST_F(MainWindowTest, ToolbarKeysRouteThroughTheMenuTable) {
    mdimain_frm& w = Open();
    struct Case {
        const char* key;
        // of the item the key runs (menuinf.dat, access keys removed), with the window it asks for
        const char* caption;
    };
    // (The print key prints the active window's document: the File menu's tests.)
    // The new-project key opens the new-project window.
    ui.PushButton(1);
    w.ToolBarSelect("keyProjectNew");
    forms::Form* newProject = forms::FindLoadedForm("ProNewMake_frm");
    ASSERT_NE(newProject, nullptr);
    EXPECT_EQ(DetailOf9900(), "(no 9900)");
    newProject->Unload();
    const Case cases[] = {
        {"ParaConverter", "Parameter conversion (PrCnv_frm)"}, {"Monitor", "Status display monitor (monidsp_frm)"},
        {"DIDO", "I/O function display (DidoFunc_frm)"},       {"TestOperate", "Test"},
        {"Analyzer", "Machine analyzer (macana_frm)"},         {"Graph", "Multi-axis graph (graph2_frm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ui.PushButton(1);
        w.ToolBarSelect(c.key);
        EXPECT_EQ(DetailOf9900(), c.caption);
    }
    // Open and Save of a project without a folder show the project dialog.
    for (const auto& [key, mode] : {std::pair<const char*, int>{"keyProjectOpen", 2}, {" KeyProjectSave ", 4}}) {
        SCOPED_TRACE(key);
        ui.Clear();
        w.ToolBarSelect(key);
        forms::Form* dialog = forms::FindLoadedForm("MakePro_frm");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(project::ProjectDialogMode, mode);
        EXPECT_TRUE(ui.Requests().empty());
        dialog->Unload();
    }
    // Tuning on a type without a tuning list: its row 1 is missing, the handler's trap reports it.
    ui.PushButton(1);
    w.ToolBarSelect("Tuning");
    EXPECT_EQ(Shown().back(), "0039");
    EXPECT_EQ(Detail(Shown().size() - 1, "0039"), "9");
    // Graph follows the second graph item's state at the moment of the press.
    w.SubMenu(4, MenuIndexTable[3][5])->SetEnabled(false);
    ui.PushButton(1);
    w.ToolBarSelect("Graph");
    EXPECT_EQ(DetailOf9900(), "Graph (graph2_frm)");
    // The analyzer refuses while the graph window is loaded.
    std::vector<std::string> log;
    LoggingForm graph("graph2_frm", log);
    graph.Load();
    ui.PushButton(1);
    w.ToolBarSelect("Analyzer");
    EXPECT_EQ(Shown().back(), "9705");
    graph.Unload();
    const std::size_t before = ui.Requests().size();
    w.ToolBarSelect("NoSuchKey");
    w.ToolBarSelect("");
    EXPECT_EQ(ui.Requests().size(), before);
    // The project pane button hides and shows the pane.
    w.ToolBarSelect("ProjectDisp");
    EXPECT_FALSE(w.SidePictureVisible());
    w.Toolbar1_ButtonClick(7);
    EXPECT_TRUE(w.SidePictureVisible());
}

TEST_F(MainWindowTest, OnlineButtonTogglesAndRunsOneTick) {
    mdimain_frm& w = Open();
    app::IsOnline = true;
    ArmTick();
    w.ToolBarSelect("OffLine");
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(w.ButtonImage(8), 7);
    EXPECT_TRUE(TickRan());
    EXPECT_TRUE(w.Timer1().Enabled());
    EXPECT_EQ(comm::CurrentComm.Get(), comm::OfflineComm.Peek());
    ArmTick();
    w.Toolbar1_ButtonClick(8);
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(w.ButtonImage(8), 6);
    EXPECT_TRUE(TickRan());
    EXPECT_EQ(comm::CurrentComm.Get(), comm::OnlineComm.Peek());
}

TEST_F(MainWindowTest, ToolbarButtonPictures) {
    mdimain_frm& w = Open();
    struct Case {
        std::int16_t position, enabled;
        int image;
        bool isEnabled;
    };
    const Case cases[] = {
        {2, 0, 14, false}, {2, -1, 1, true}, {17, 0, 21, false}, {18, 0, 20, false}, {3, 0, 2, false},
        {8, 0, 6, false},  {8, -1, 6, true}, {11, 1, 16, true},  // 1 is not -1: the disabled picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position * 10 + c.enabled);
        w.SetToolbarButton(c.position, c.enabled);
        EXPECT_EQ(w.ButtonImage(c.position), c.image);
        EXPECT_EQ(w.ButtonEnabled(c.position), c.isEnabled);
    }
    OnlineImageIndex = 9;
    w.SetToolbarButton(10, 0);
    EXPECT_FALSE(w.ButtonEnabled(10));
    EXPECT_EQ(w.ButtonImage(10), 0);
    EXPECT_EQ(OnlineImageIndex, 6);
}

TEST_F(MainWindowTest, HostStartBeforeTheHostDataOnlyDisablesTheToolbar) {
    app::HostStartMode = 1;
    app::HostDataBlockCount = 0;
    mdimain_frm& w = Open();
    for (int position = 1; position <= kToolbarPositions; ++position) EXPECT_FALSE(w.ButtonEnabled(position));
    EXPECT_EQ(w.TsSvCom(), nullptr);
    EXPECT_FALSE(w.Timer1().Enabled());
    EXPECT_TRUE(ui.Requests().empty());
}

}  // namespace

namespace {

// The host-link object of a host start lives until the main window unloads.
TEST_F(MainWindowTest, UnloadReleasesTheHostLinkObjectOfAHostStart) {
    for (const std::int16_t mode : {std::int16_t{1}, std::int16_t{2}}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Register("HostLinkServer"), S_OK);
        app::HostStartMode = mode;
        comm::SetupHostLinkObject();
        mdimain_frm& w = Open();
        ASSERT_TRUE(Close(w, 1));
        EXPECT_EQ(static_cast<bool>(comm::HostLinkObject), mode != 1);
        comm::ReleaseHostLinkObject();
        forms::ResetForms();
    }
}

}  // namespace
namespace twr::mainwin {
namespace {

TEST_F(MainWindowTest, HostStartRegistersTheWindowAndTheHostClosesItWithoutTheQuestion) {
    app::HostStartMode = 1;
    app::HostToolKind = 0;
    app::HostToolCode = "KT1P";
    int notices = 0;
    winmsg::WPARAM from = 0;
    const winmsg::HWND launcher = winmsg::CreateWindow(
        "LNCH - KT1P launcher", [&](winmsg::HWND, UINT message, winmsg::WPARAM w, winmsg::LPARAM l) -> winmsg::LRESULT {
            const auto* r = reinterpret_cast<const winmsg::COPYDATASTRUCT*>(l);
            if (message == winmsg::WM_COPYDATA && r->dwData == 1 && r->cbData == 0) ++notices;
            from = w;
            return 0;
        });
    ASSERT_NE(launcher, 0u);

    mdimain_frm& w = Open();
    ASSERT_TRUE(app::HostHookInstalled);
    const winmsg::HWND main = app::MainWindowHandle;
    ASSERT_NE(main, 0u);
    EXPECT_EQ(winmsg::GetWindowText(main), w.Caption());
    // The host's WM_CLOSE: no "9600", the launcher hears of the end, the hook is gone.
    ui.Clear();
    winmsg::SendMessage(main, winmsg::WM_CLOSE, 0, 0);
    EXPECT_TRUE(app::ClosedByHost);
    for (int i = 0; i < 20 && LoadedMainWindow(); ++i) forms::DoEvents();
    EXPECT_EQ(LoadedMainWindow(), nullptr);
    EXPECT_TRUE(ui.Requests().empty()) << ui.Requests().front().text;
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(from, main);
    EXPECT_FALSE(app::HostHookInstalled);
    EXPECT_FALSE(winmsg::IsWindow(main));
    app::HostStartMode = 0;
}

}  // namespace
}  // namespace twr::mainwin
