// The project tree's events on the loaded main window: clicks on nodes with the keys the tree's
// build gives (stand-in windows record being opened, windows this build lacks give the notice),
// the drag between stations' parameter nodes, and the parameter copy it ends in over a shared
// parameter file of three stations and over the host tool's image.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/host_link.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/project_tree_pane.h"
#include "mainwin/wiring.h"
#include "outside/kinemath/kinemath_client.h"
#include "params/gui/paramet_frm.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/winmsg/winmsg.h"
#include "project/project_state.h"
#include "project/project_tree.h"
#include "project/wiring.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

using Log = std::vector<std::string>;
std::vector<std::string> eventLog;

class StandIn final : public forms::Form {
public:
    explicit StandIn(const std::string& name) : Form(name, forms::FormKind::MdiChild) {}

protected:
    void Form_Load() override { eventLog.push_back("load " + Name()); }
    void Form_Activate() override { eventLog.push_back("focus " + Name()); }
};

void RegisterStandIn(const std::string& name) {
    forms::RegisterFormType(name, [name] { return std::make_unique<StandIn>(name); });
}

class ProjectTreeTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        ui.Clear();
        forms::ResetForms();
        forms::ClearFormTypes();
        eventLog.clear();
        ResetMainState();
        ResetMenuModel();
        ResetMenuSets();
        app::ResetModelTables();
        app::ResetSharedTables();
        params::ResetParamTables();
        params::ResetParamDefinitions();
        tuning::ResetTuningState();
        project::ResetProjectState();
        kinemath::ResetKinemath();
        app::HostDataBlockCount = 1;
        app::LanguageCode = "US";
        app::WorkFolder = logDir.string() + "/";
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        project::Wire();
        tuning::Wire();
        Wire();
        BuildMenuIndex();
        Hooks().connectionTick = [] {};
        Hooks().notAvailable = [](int, int, const std::string& caption) { eventLog.push_back("notice " + caption); };
        app::AmplifierType = 20;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = 0;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        window = &MainWindow();
        window->Show();
        ASSERT_TRUE(ui.Requests().empty());
        for (const char* name : {"sysset_frm", "ParaMlt_frm", "TunAuto_frm", "TunMnul_frm", "ParaCopy_frm", "PointDt_frm",
                                 "prgope2_frm", "sysMklist_frm", "moniMlt_frm"})
            RegisterStandIn(name);
        BuildTree();
        eventLog.clear();
    }
    void TearDown() override {
        ui.Clear();
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        forms::ResetForms();
        forms::ClearFormTypes();
        ResetMainState();
        ResetMenuSets();
        app::ResetModelTables();
        app::ResetSharedTables();
        params::ResetParamTables();
        params::ResetParamDefinitions();
        tuning::ResetTuningState();
        project::ResetProjectState();
        kinemath::ResetKinemath();
        CommFixture::TearDown();
    }

    // The tree of a project with stations "1", "2", "3" on the characters "0", "1", "2": station
    // items 1 to 5, the parameter item's group leaves (".10" the basic page, ".11" to ".13" the
    // block's groups, ".110" the block page) and the system-settings leaf (".00").
    void BuildTree() {
        ProjectTreePane& pane = window->TreePane();
        pane.Clear();
        project::StationChars = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
        pane.AddRoot("P1", "Project", 1);
        for (const char* item : {"P10", "P11", "P12", "P13"}) pane.AddChild("P1", item, item, 2);
        for (char s : std::string("012")) {
            const std::string station = std::string("P2") + s;
            pane.AddChild("P1", station, std::string("(Axis ") + static_cast<char>(s + 1) + ")", 3);
            for (char d : std::string("12345")) pane.AddChild(station, station + d, station + d, 4);
            pane.AddChild(station + "1", station + "5100", "System", 5);
            for (const char* g : {"10", "11", "12", "13", "110"}) pane.AddChild(station + "1", station + "51" + g, g, 5);
        }
        app::HostStationList = {"1", "2", "3"};
        app::HostStationModels = {"MODEL-A", "MODEL-A", "MODEL-A"};
        comm::CurrentStationKey = "1";
    }
    void Click(const std::string& key) { window->tv_NodeClick(key); }
    Log Events() const {
        std::vector<std::string> log = eventLog;
        for (const std::string& n : Shown()) log.push_back("message " + n);
        return log;
    }
    params::paramet_frm* ParamWindow() const {
        return dynamic_cast<params::paramet_frm*>(forms::FindLoadedForm("paramet_frm"));
    }
    QPoint CenterOf(const std::string& key) const {
        return window->tv()->visualItemRect(window->TreePane().Node(key)).center();
    }

    test::QtApp qt;
    mdimain_frm* window = nullptr;
};

TEST_F(ProjectTreeTest, NodeClicksOpenTheWindowsOfTheirMenuFunctions) {
    struct Case {
        const char* name;
        std::int16_t mode;
        std::int16_t type;
        std::vector<const char*> loaded;  // stand-ins loaded before the click
        const char* key;
        Log expected;
    };
    const Case cases[] = {
        {"station node in a normal start", 0, 20, {}, "P20", {}},
        {"project item in a normal start", 0, 20, {}, "P12", {}},
        {"project item 0", 1, 20, {}, "P10", {"load sysMklist_frm", "focus sysMklist_frm"}},
        {"project item 1", 1, 20, {}, "P11", {"load moniMlt_frm", "focus moniMlt_frm"}},
        {"project item 2, mode 1", 1, 20, {}, "P12", {"load ParaMlt_frm", "focus ParaMlt_frm"}},
        {"project item 2, tuning loaded (guard A)", 1, 20, {"TunAuto_frm"}, "P12", {"message 0320"}},
        {"project item 2, mode 2", 2, 20, {}, "P12", {"load sysset_frm", "focus sysset_frm"}},
        {"project item 3", 2, 20, {}, "P13", {"load sysset_frm", "focus sysset_frm"}},
        {"tuning item, multi-axis window loaded (guard B)", 1, 20, {"ParaMlt_frm"}, "P202", {"message 0320"}},
        {"item 3 of type 25", 0, 25, {}, "P203", {"load PointDt_frm", "focus PointDt_frm"}},
        {"item 4 of type 25", 0, 25, {}, "P204", {"load prgope2_frm", "focus prgope2_frm"}},
        {"item 4 of type 20", 0, 20, {}, "P204", {"load ParaCopy_frm", "focus ParaCopy_frm"}},
        {"item 5", 0, 20, {}, "P205", {"load PointDt_frm", "focus PointDt_frm"}},
        {"system-settings leaf", 1, 20, {}, "P205100", {"load sysset_frm", "focus sysset_frm"}},
        {"item of a station that is not current", 1, 20, {}, "P214", {"message 0301"}},
        {"group leaf of a station that is not current", 2, 20, {}, "P225110", {"message 0301"}},
        {"group leaf, multi-axis window loaded (guard C)", 1, 20, {"ParaMlt_frm"}, "P205110", {"message 0320"}},
        {"the parameter item itself", 1, 20, {}, "P201", {}},
        {"the parameter item itself, normal start", 0, 20, {}, "P211", {}},
        {"a station character outside the table", 1, 20, {}, "P2a4", {}},
        {"a leaf of no page", 0, 20, {}, "P20511B", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::HostStartMode = c.mode;
        app::AmplifierType = c.type;
        for (const char* name : c.loaded) forms::ShowForm(name);
        eventLog.clear();
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        Click(c.key);
        EXPECT_EQ(Events(), c.expected);
        for (forms::Form* form : forms::LoadedForms()) {
            if (form->Name() != "mdimain_frm") form->Unload();
        }
    }
}

TEST_F(ProjectTreeTest, ItemTwoOfTheCurrentStationRunsTuningWithOnlyATuningWindowLoaded) {
    app::HostStartMode = 1;
    app::IsOnline = 0;
    forms::ShowForm("TunAuto_frm");
    tuning::TuningModeCodes = {};
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    Click("P202");
    // Guard B does not list the tuning windows: the tuning item ran (it set the mode codes of the
    // current types).
    for (const std::string& n : Shown()) EXPECT_NE(n, "0320");
    EXPECT_EQ(tuning::TuningModeCodes.Manual, 3);
    EXPECT_EQ(tuning::TuningModeCodes.Auto2, 2);
}

TEST_F(ProjectTreeTest, TheProjectNodeSavesAnOpenProjectOrOffersANewOne) {
    Click("P1");
    EXPECT_EQ(Events(), (Log{"notice New project..."}));
    eventLog.clear();
    project::ProjectOpen = 1;
    Click("P1");
    EXPECT_NE(forms::FindLoadedForm("MakePro_frm"), nullptr);
    EXPECT_EQ(project::ProjectDialogMode, 3);
    // In a host start the project node does nothing.
    forms::FindLoadedForm("MakePro_frm")->Unload();
    project::ProjectDialogMode = 0;
    app::HostStartMode = 1;
    eventLog.clear();
    Click("P1");
    EXPECT_EQ(Events(), Log{});
    EXPECT_EQ(forms::FindLoadedForm("MakePro_frm"), nullptr);
}

TEST_F(ProjectTreeTest, GroupLeavesOpenTheParameterWindowOnTheirPage) {
    params::RegisterWindows();
    project::CurrentParamBlock.BlockGroups[3] = "3";
    struct Case {
        const char* key;
        int tab;  // counted from 1
    };
    const Case cases[] = {{"P205110", 1}, {"P2051110", app::ParamGroupCount + 2}, {"P205113", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        Click(c.key);
        params::paramet_frm* w = ParamWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->SelectedTab(), c.tab);
    }
    // A page past the window's tabs does nothing.
    ParamWindow()->TabStrip1->SetTab(1);
    project::CurrentParamBlock.BlockGroups[2] = "7F";
    Click("P205112");
    EXPECT_EQ(ParamWindow()->SelectedTab(), 2);
}

TEST_F(ProjectTreeTest, AStationChangeWaitsForAPendingEdit) {
    app::HostStartMode = 1;
    app::HostToolKind = 1;
    app::ParamsEdited = true;
    ui.PushButton(1);
    Click("P21");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0367"});
    EXPECT_EQ(comm::CurrentStationKey, "1");
    app::ParamsEdited = false;
    app::HostToolKind = 0;
}

TEST_F(ProjectTreeTest, TheHiddenChordEnablesTheParameterItemsInHostModeTwoOnly) {
    forms::MenuItem* setting = window->SubMenu(7, MenuIndexTable[6][0]);
    for (std::int16_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        app::HostStartMode = mode;
        setting->SetEnabled(false);
        window->tv()->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        QCoreApplication::sendEvent(window->tv(), &press);
        EXPECT_EQ(setting->Enabled(), mode == 2);
    }
    // Without the Windows key nothing happens.
    setting->SetEnabled(false);
    window->tv_KeyDown('K', 2);
    EXPECT_FALSE(setting->Enabled());
}

TEST_F(ProjectTreeTest, APressArmsTheDragOnlyOnAStationsParameterNode) {
    app::HostStartMode = 1;
    window->tv()->expandAll();
    std::vector<bool> drags;  // whether the icon was the data folder's picture
    window->StartTreeDrag = [&drags](const QPixmap& icon) { drags.push_back(!icon.isNull()); };
    QPoint p = CenterOf("P201");
    window->tv_MouseDown(1, 0, p.x(), p.y());
    EXPECT_EQ(window->DragArmed, -1);
    EXPECT_EQ(window->DragSourceNode, "P201");
    EXPECT_EQ(window->TreePane().DropHighlight(), "P201");
    window->tv_MouseMove(2, 0, p.x(), p.y() + 5);  // not the left button alone
    window->tv_MouseMove(1, 0, p.x(), p.y() + 5);
    EXPECT_EQ(drags, std::vector<bool>{true});
    // A press on another node disarms: no drag.
    p = CenterOf("P202");
    window->tv_MouseDown(1, 0, p.x(), p.y());
    EXPECT_EQ(window->DragArmed, 0);
    EXPECT_EQ(window->TreePane().DropHighlight(), "P202");
    window->tv_MouseMove(1, 0, p.x(), p.y() + 5);
    EXPECT_EQ(drags.size(), 1u);
    // Without para.ico the drag starts with the default icon.
    std::filesystem::remove(dataDir / "para.ico");
    p = CenterOf("P211");
    window->tv_MouseDown(1, 0, p.x(), p.y());
    window->tv_MouseMove(1, 0, p.x(), p.y() + 5);
    EXPECT_EQ(drags, (std::vector<bool>{true, false}));
    // In a normal start a press arms nothing.
    app::HostStartMode = 0;
    window->DragArmed = 0;
    window->tv_MouseDown(1, 0, p.x(), p.y());
    EXPECT_EQ(window->DragArmed, 0);
}

}  // namespace
