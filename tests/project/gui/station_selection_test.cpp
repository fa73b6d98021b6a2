// The station change of a host start over a recording tree and the fixture's data folder: what
// the current station, another station, another kind, a tree rebuild, no station and a running
// write-all change, the host's own request, and a station whose tables cannot be loaded.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/variant_sets.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "params/param_tables.h"
#include "platform/forms/form.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/vb_string.h"
#include "project/gui/station_selection.h"
#include "project/host_caption.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "project/project_tree.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"

namespace twr::project {
namespace {

class ColourTree final : public ProjectTreeView {
public:
    struct Node {
        std::string key, text;
        std::int32_t color = -1;
    };
    std::vector<Node> nodes = {{"P1", "Host project"}, {"P20", "Ax 1 :L1"}, {"P200", "G"},
                               {"P21", "Ax 2 :L2"},    {"P210", "G"},       {"P22", "Ax 3 :L3"}};
    void Clear() override {}
    void AddRoot(const std::string&, const std::string&, int) override {}
    void AddChild(const std::string&, const std::string&, const std::string&, int) override {}
    void SetExpanded(const std::string&, bool) override {}
    int NodeCount() const override { return static_cast<int>(nodes.size()); }
    std::string NodeKey(int i) const override { return nodes[static_cast<std::size_t>(i)].key; }
    std::string NodeText(int i) const override { return nodes[static_cast<std::size_t>(i)].text; }
    void SetNodeBackColor(int i, std::int32_t color) override { nodes[static_cast<std::size_t>(i)].color = color; }
    void SetLabelCaption(const std::string&) override {}
    int LoadedWindowCount() const override { return 1; }
    std::vector<std::string> Yellow() const {
        std::vector<std::string> keys;
        for (const Node& n : nodes) {
            if (n.color == kCurrentStationColor) keys.push_back(n.key);
        }
        return keys;
    }
};

class CaptionShell final : public app::MainShell {
public:
    std::string caption;
    int menus = 0;
    void BuildMainMenu() override { ++menus; }
    std::string HostCaption() override { return BuildHostCaption({"T1", "T2", "Unit", "Head"}); }
    void SetMenuState(std::int16_t, std::int16_t) override {}
    void SetToolbarButton(std::int16_t, std::int16_t) override {}
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& c) override { caption = c; }
    void SetStatusText(const std::string&) override {}
    std::string ActiveChildName() const override { return {}; }
};

class StandIn final : public forms::Form {
public:
    explicit StandIn(const std::string& name) : Form(name, forms::FormKind::TopLevel) {}
};

// Through the real communication layer: the station change points the main program's objects
// at the station (the simulated amplifier answers the address).
class StationSelectionTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        test::EnsureQtApplication();
        ui.Clear();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetSelectionState();
        app::ResetSharedParamFile();
        app::ResetModelTables();
        app::ResetMessageService();
        params::ResetParamTables();
        ResetProjectState();
        ResetProjectFolderState();
        comm::CurrentStationKey.clear();
        comm::CurrentKindTypeText.clear();
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        // A motion-board start with three axes: two of type 21, one of type 22.
        app::HostStartMode = 2;
        app::BoardAxisList = {
            {"1", "2", "3"}, {"M21", "M21", "M22"}, {"21", "21", "22"}, {"0", "0", "0"}, {"L1", "L2", "L3"}};
        app::KindTypeText[1] = "M21";
        app::KindTypeText[2] = "M22";
        app::AmplifierType = 21;
        app::ExtUnitNumber = 0;
        // The point-table and program routines the table loader calls (the test-run folder's).
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        app::Hooks().ClearProgramTable = [] {};
        std::int16_t error = 0;
        std::string why;
        ASSERT_EQ(app::LoadModelTables(error, 0, &why), -1) << error << " " << why;
        comm::CurrentStationKey = "1";
        StationChars = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
        SetTreeView(&tree);
        app::SetShell(&shell);
        feature = std::make_unique<StandIn>("feature_frm");
        feature->Load();
        dialogHost = std::make_unique<StandIn>("cmddialo_frm");
        dialogHost->Load();
    }
    void TearDown() override {
        feature.reset();
        dialogHost.reset();
        SetTreeView(nullptr);
        app::SetShell(nullptr);
        ResetProjectFolderState();
        ResetProjectTreeState();
        app::ResetSharedParamFile();
        app::ResetSelectionState();
        app::ResetStartState();
        params::ResetParamTables();
        ResetProjectState();
        CommFixture::TearDown();
    }
    // The station address the main program's current object is given.
    static LONG CurrentAddress() {
        LONG address = -1;
        EXPECT_EQ(comm::device::GetAccess(comm::CurrentComm.Get(), address), -1);
        return address;
    }

    ColourTree tree;
    CaptionShell shell;
    std::unique_ptr<StandIn> feature, dialogHost;
};

TEST_F(StationSelectionTest, TheCurrentStationOnlyColoursLabelsAndCaptions) {
    SelectTreeStation(0);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(Calls(u"SetAccess"), 0);
    EXPECT_TRUE(feature->IsLoaded());
    EXPECT_EQ(tree.Yellow(), (std::vector<std::string>{"P20", "P200"}));
    EXPECT_EQ(tree.nodes[3].color, kTreeBackColor);
    EXPECT_EQ(ProjectLabel, "Ax 1");
    EXPECT_EQ(comm::CurrentKindTypeText, "M21");
    EXPECT_NE(shell.caption.find("Ax 1:M21"), std::string::npos) << shell.caption;

    // While a parameter window rebuilds the tree another station only gets the colours.
    params::TreeRefreshing = true;
    SelectTreeStation(1);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(comm::CurrentStationKey, "2");
    EXPECT_EQ(tree.Yellow(), (std::vector<std::string>{"P21", "P210"}));
    EXPECT_EQ(ProjectLabel, "Ax 2");
    EXPECT_TRUE(feature->IsLoaded());
    params::TreeRefreshing = false;

    // No station: the caption only, without a model.
    SelectTreeStation(-1);
    EXPECT_EQ(comm::CurrentKindTypeText, "");
    EXPECT_EQ(comm::CurrentStationKey, "2");
}

TEST_F(StationSelectionTest, AnotherStationIsConfirmedAndClosesTheWindows) {
    comm::AxisAlarmShown[0] = 1;
    comm::LastAlarmNo = "16";
    comm::CurrentKindTypeText = "M21";
    ui.PushButton(forms::IDCANCEL);
    SelectTreeStation(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0302"});
    EXPECT_EQ(comm::CurrentStationKey, "1");
    // The cancelled change keeps the station's model, so the link stays online.
    EXPECT_EQ(comm::CurrentKindTypeText, "M21");
    comm::SelectCurrentConnection();
    EXPECT_TRUE(app::IsOnline);
    EXPECT_TRUE(feature->IsLoaded());
    EXPECT_EQ(comm::LastAlarmNo, "16");
    EXPECT_EQ(Calls(u"SetAccess"), 0);

    ui.Clear();
    ui.PushButton(forms::IDOK);
    HighMonitorSelections[0][0][0] = "kept?";
    SelectTreeStation(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0302"});
    EXPECT_EQ(comm::CurrentStationKey, "2");
    EXPECT_FALSE(feature->IsLoaded());
    EXPECT_TRUE(dialogHost->IsLoaded());
    EXPECT_EQ(comm::AxisAlarmShown[0], 0);
    EXPECT_EQ(comm::LastAlarmNo, "");
    // The main program's object of the kind addresses station 2 and stays online.
    EXPECT_EQ(Calls(u"SetAccess"), 1);
    EXPECT_EQ(comm::CurrentComm.Get(), comm::OnlineComm.Peek());
    EXPECT_EQ(CurrentAddress(), 1);
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(shell.menus, 1);
    EXPECT_EQ(HighMonitorSelections[0][0][0], "");
    EXPECT_FALSE(ClosingWindows);
}

TEST_F(StationSelectionTest, AnotherKindChangesWithoutAQuestionAndAWriteAllRefuses) {
    // The same key now names a type-22 axis: the full change, no question.
    app::BoardAxisList.models[0] = "M22";
    app::BoardAxisList.types[0] = "22";
    SelectTreeStation(0);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(app::AmplifierType, 22);
    EXPECT_EQ(comm::CurrentComm.Get(), comm::UnitComm[comm::kUnit22][comm::kOnlineSide].Peek());
    EXPECT_EQ(CurrentAddress(), 0);
    EXPECT_FALSE(feature->IsLoaded());

    // A write-all running: "9737" and nothing else.
    params::WindowBusyFlags[0] = true;
    ui.PushButton(forms::IDOK);
    SelectTreeStation(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9737"});
    EXPECT_EQ(comm::CurrentStationKey, "1");
    params::WindowBusyFlags[0] = false;
}

// A station with its own special data set brings the set's name, code (11 characters) and version
// text; a change that fails puts the previous station's values back.
TEST_F(StationSelectionTest, AStationsSpecialSetValuesComeWithItAndGoBackOnFailure) {
    app::SpecialSetActive = true;
    app::SpecialStationTable = {
        {"1", app::DataFolder, 0}, {"2", app::DataFolder, 105, "SPECIAL NAME"}, {"3", app::DataFolder, 106, "OTHER"}};
    app::SpecialStationTable[1].modelCode = "CODE-1234567890";
    app::SpecialStationTable[1].versionText = "Version 2";
    app::SpecialStationTable[2].modelCode = "OTHER-CODE";
    app::SpecialStationTable[2].versionText = "Version 3";
    ui.PushButton(forms::IDOK);  // "0302"
    SelectTreeStation(1);
    EXPECT_EQ(comm::CurrentStationKey, "2");
    EXPECT_EQ(app::SpecialFlag, 105);
    EXPECT_EQ(app::SpecialModelName, "SPECIAL NAME");
    EXPECT_EQ(app::SpecialModelCode, "CODE-123456");
    EXPECT_EQ(app::SpecialVersionText, "Version 2");
    EXPECT_EQ(app::SpecialEntryIndex, 1);
    // The third axis's tables cannot be loaded: station 2's special values stay.
    std::filesystem::remove(dataDir / "PrmBlk22.dat");
    ui.Clear();
    ui.PushButton(forms::IDOK);  // "0302"
    ui.PushButton(forms::IDOK);  // "0315"
    SelectTreeStation(2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0302", "0315"}));
    EXPECT_EQ(comm::CurrentStationKey, "2");
    EXPECT_EQ(app::SpecialFlag, 105);
    EXPECT_EQ(app::SpecialModelCode, "CODE-123456");
    EXPECT_EQ(app::SpecialVersionText, "Version 2");
}

TEST_F(StationSelectionTest, AStationWhoseTablesCannotBeLoadedLeavesThePreviousOneCurrent) {
    // The third axis is of type 22, whose parameter-block file is missing.
    std::filesystem::remove(dataDir / "PrmBlk22.dat");
    ui.PushButton(forms::IDOK);  // "0302"
    ui.PushButton(forms::IDOK);  // "0315"
    SelectTreeStation(2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0302", "0315"}));
    EXPECT_EQ(app::AmplifierType, 21);
    EXPECT_EQ(comm::CurrentStationKey, "1");
    // The previous station's object and address again.
    EXPECT_EQ(Calls(u"SetAccess"), 2);
    EXPECT_EQ(comm::CurrentComm.Get(), comm::OnlineComm.Peek());
    EXPECT_EQ(CurrentAddress(), 0);
    EXPECT_EQ(shell.menus, 1);                              // the previous type's menus
    EXPECT_FALSE(text::Trim(app::ParamBlockFile).empty());  // its tables loaded again
    EXPECT_EQ(tree.Yellow(), std::vector<std::string>{});
}

TEST_F(StationSelectionTest, AChangeTheHostAskedForIsNotConfirmedOnce) {
    app::HostStartMode = 1;
    app::HostStationList = {"1", "2", "3"};
    app::HostStationModels = {"M21", "M21", "M21"};
    app::HostStationTypes = {"21", "21", "21"};
    app::HostStationSubKinds = {"0", "0", "0"};
    app::HostStationLabels = {"L1", "L2", "L3"};
    app::SkipStationConfirm = true;
    // (The fixture's data has no host word tables: the change then stops at the word table,
    // after the confirmation step.)
    SelectTreeStation(1);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_FALSE(app::SkipStationConfirm);
    ui.PushButton(forms::IDCANCEL);
    SelectTreeStation(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0302"});
    EXPECT_EQ(comm::CurrentStationKey, "1");
}

}  // namespace
}  // namespace twr::project
