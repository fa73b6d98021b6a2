// The connection timer against the simulated amplifier: the USB device plugged and unplugged,
// the link opened and closed tick by tick, failed opens retried, the result codes that count as
// "already open" and "not open", and the toolbar's online button.
#include <gtest/gtest.h>

#include "app/hooks.h"
#include "app/host_system.h"
#include "app/kinemath_test_seam.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "comm/device_calls.h"
#include "comm/link_opening.h"
#include "comm/result_checker.h"
#include "comm/route_opening.h"
#include "comm/station_selection.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/gui/graph2_frm.h"
#include "mainwin/connection_timer.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

constexpr LONG kNoDevice = static_cast<LONG>(0x80010002);
constexpr LONG kAlreadyOpen = static_cast<LONG>(0x80A00104);
constexpr LONG kNotOpen = static_cast<LONG>(0x80A00101);
constexpr LONG kOtherError = static_cast<LONG>(0x80A00105);

// Flags as W U O N.
struct Flags {
    bool w, u, o, n;
    bool operator==(const Flags&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << "W" << f.w << " U" << f.u << " O" << f.o << " N" << f.n;
}

class ConnectionTimerTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        forms::ResetForms();
        ResetMainState();
        ResetMenuModel();
        ResetMenuSets();
        kinemath::test::Reset();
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
        app::AmplifierType = 20;
        app::ConnectDevice = {1, 0};
        app::MonitorExMode = 1;
        comm::SystemCode = 13;
        // Offline with the device unplugged.
        control->UnplugDevice();
        app::IsOnline = false;
        w = &MainWindow();
        w->Show();
        ASSERT_FALSE(LoadFailed);
        ASSERT_EQ(control->ResetCounts(), S_OK);
        ui.Clear();
        for (int i = 0; i < 20; ++i) ui.PushButton(1);
    }
    void TearDown() override {
        control->RefuseCommand(u"SetSimpleUsb", 0);
        control->RefuseCommand(u"Open", 0);
        control->RefuseCommand(u"Close", 0);
        control->PlugDevice();
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        forms::ResetForms();
        ResetMainState();
        kinemath::test::Reset();
        unsetenv("TWR_SVCOMM_SYSTEM");
        CommFixture::TearDown();
    }
    Flags State() const { return {comm::DeviceLinkWasUp, comm::DeviceLinkUp, comm::DeviceLinkOpened, app::IsOnline}; }
    void Tick() { w->Timer1().Fire(); }
    bool OnOnline() const { return comm::CurrentComm.Get() == comm::OnlineComm.Peek(); }
    // Brings the link to the Open state.
    void GoOnline() {
        control->PlugDevice();
        Tick();
        ASSERT_EQ(State(), (Flags{1, 1, 1, 1}));
    }

    // A host project behind a controller of CPU kind 16 (host-start mode 1): the simulated
    // amplifier plays these stations (a description's "stations" list), the communication layer is
    // wired, and the route of the host's values leads to the controller.
    void UseHostSystem(const std::string& stations) {
        const std::filesystem::path system = tempDir / "system.json";
        std::ofstream(system) << R"({"controller": "ZM48D", "cpuKind": 16, "stations": [)" << stations << "]}";
        setenv("TWR_SVCOMM_SYSTEM", system.c_str(), 1);
        // No USB device in a host start: the reset's attach event is not the program's.
        app::ConnectDevice = {0, 0};
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        ASSERT_EQ(control->PumpEvents(), S_OK);
        ASSERT_EQ(State(), (Flags{0, 0, 0, 0}));
        comm::Wire();
        app::HostStartMode = 1;
        app::AmplifierType = 21;
        app::AmplifierSubKind = 0;
        app::ControllerRouteKind = 4;
        app::HostCpuKind = 16;
        app::HostCpuCode = "A";
        app::HostRouteValues.pcLinkKind = "1";
        app::HostRouteValues.routeCode = "14";
        app::HostToolFolder = tempDir.string() + "/";
        app::MonitorExMode = 4;
    }
    // A newer host tool's route block that leads to that controller (unit type 55, protocol 13).
    static std::string RouteBlock() {
        std::string block(176, '\0');
        auto put = [&block](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) block[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
        };
        put(4, 255);    // station
        put(20, 1569);  // CPU type
        put(24, 55);    // unit type
        put(32, 13);    // protocol (not the fixed route's 12)
        return block;
    }
    // The open links of the simulated amplifier, each cut before its route.
    std::string OpenLinks() {
        com::Bstr text;
        EXPECT_EQ(control->GetOpenLinks(text.Out()), S_OK);
        std::string links = text.Utf8();
        for (std::size_t at; (at = links.find(" route=")) != std::string::npos;) {
            links.erase(at, links.find('\n', at) - at);
        }
        return links;
    }

    test::QtApp qt;
    mdimain_frm* w = nullptr;
};

TEST_F(ConnectionTimerTest, PlugAndUnplugTakeTheProgramOnlineAndOffline) {
    control->PlugDevice();
    EXPECT_EQ(State(), (Flags{0, 1, 0, 1}));  // the event only records
    EXPECT_EQ(Calls(u"Open"), 0);
    Tick();
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_EQ(Calls(u"SetSimpleUsb"), 1);
    EXPECT_EQ(Calls(u"Open"), 1);
    EXPECT_TRUE(OnOnline());
    EXPECT_EQ(w->ButtonImage(8), OnlineImageIndex);
    Tick();  // nothing more to do
    EXPECT_EQ(Calls(u"Open"), 1);

    control->UnplugDevice();
    EXPECT_EQ(State(), (Flags{1, 0, 1, 0}));
    Tick();
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
    EXPECT_EQ(Calls(u"Close"), 1);
    EXPECT_FALSE(OnOnline());
    EXPECT_EQ(w->ButtonImage(8), OfflineImageIndex);
    EXPECT_TRUE(ui.Requests().empty());

    // Unplugged and plugged again between two ticks: close on the next tick, reopen on the one after.
    GoOnline();
    control->UnplugDevice();
    control->PlugDevice();
    EXPECT_EQ(State(), (Flags{0, 1, 1, 1}));
    Tick();
    EXPECT_EQ(State(), (Flags{1, 0, 1, 1}));
    Tick();
    EXPECT_EQ(Calls(u"Close"), 2);
    EXPECT_EQ(State(), (Flags{0, 0, 0, 1}));
    Tick();
    EXPECT_EQ(Calls(u"Open"), 3);
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_TRUE(OnOnline());

    // A second attach event while open changes nothing.
    ChangeDeviceEvent(1);
    Tick();
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_EQ(Calls(u"Open"), 3);
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(ConnectionTimerTest, FailedSetSimpleUsbOrOpenIsRetriedOnTheNextTick) {
    for (const char16_t* member : {u"SetSimpleUsb", u"Open"}) {
        SCOPED_TRACE(std::u16string(member).size());
        ASSERT_EQ(control->ResetCounts(), S_OK);
        control->RefuseCommand(member, kNoDevice);
        control->PlugDevice();
        Tick();
        // The device is still reported attached: the wish to be online stays and the next
        // tick tries again.
        EXPECT_EQ(State(), (Flags{0, 0, 0, 1}));
        EXPECT_FALSE(OnOnline());
        control->RefuseCommand(member, 0);
        Tick();
        EXPECT_EQ(Calls(member), 2);
        EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
        EXPECT_TRUE(OnOnline());
        control->UnplugDevice();
        Tick();
        EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
    }
    // A retry that fails too finds no attach left: the program stays offline and stops trying.
    control->RefuseCommand(u"Open", kNoDevice);
    control->PlugDevice();
    Tick();
    Tick();
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
    const LONG opens = Calls(u"Open");
    Tick();
    EXPECT_EQ(Calls(u"Open"), opens);
}

TEST_F(ConnectionTimerTest, OpenAndCloseResultCodes) {
    // "Already open" counts as online without the set-up; another error is a failed open.
    control->RefuseCommand(u"Open", kAlreadyOpen);
    control->PlugDevice();
    Tick();
    EXPECT_EQ(State(), (Flags{1, 1, 0, 1}));
    EXPECT_TRUE(OnOnline());
    control->RefuseCommand(u"Open", 0);
    control->UnplugDevice();
    Tick();
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));

    control->RefuseCommand(u"Open", kOtherError);
    control->PlugDevice();
    Tick();
    EXPECT_EQ(State().u, 0);
    EXPECT_EQ(State().o, 0);
    EXPECT_FALSE(OnOnline());
    control->RefuseCommand(u"Open", 0);
    control->UnplugDevice();
    Tick();

    // "Not open" on close counts as closed; another error takes the reset path. Either way the
    // link no longer counts as opened, so the next attach opens it again.
    for (LONG code : {kNotOpen, kOtherError}) {
        SCOPED_TRACE(code);
        GoOnline();
        control->RefuseCommand(u"Close", code);
        control->UnplugDevice();
        Tick();
        EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
        EXPECT_FALSE(OnOnline());
        control->RefuseCommand(u"Close", 0);
        const LONG opens = Calls(u"Open");
        control->PlugDevice();
        Tick();
        EXPECT_EQ(Calls(u"Open"), opens + 1);
        // The refused close left the server's link open: it answers "already open", which
        // counts as online.
        EXPECT_EQ(State(), (Flags{1, 1, 0, 1}));
        EXPECT_TRUE(OnOnline());
        control->UnplugDevice();
        Tick();
    }
}

TEST_F(ConnectionTimerTest, SerialLinkIgnoresDeviceEvents) {
    app::ConnectDevice = {0, 0};
    app::MonitorExMode = 0;
    control->PlugDevice();
    control->UnplugDevice();
    control->PlugDevice();
    Tick();
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
    EXPECT_EQ(Calls(u"Open"), 0);
}

TEST_F(ConnectionTimerTest, OnlineButtonClosesAndReopensAtOnce) {
    GoOnline();
    w->ToolBarSelect("OffLine");
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
    EXPECT_EQ(Calls(u"Close"), 1);
    EXPECT_FALSE(OnOnline());
    w->ToolBarSelect("OffLine");
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_TRUE(OnOnline());
    // Online while no device is attached: the open fails and the program stays offline.
    w->ToolBarSelect("OffLine");
    control->UnplugDevice();
    ui.Clear();
    ui.PushButton(1);
    w->ToolBarSelect("OffLine");
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(w->ButtonImage(8), OfflineImageIndex);
}

TEST_F(ConnectionTimerTest, HostToolRouteOpensAndClosesTheUsedObjects) {
    // A newer host tool's project with one station of kind K2 (the unit instance of type 22).
    UseHostSystem(R"({"number": 2, "type": 22})");
    app::HostToolKind = 1;
    app::HostKindPresent = {0, 0, -1, 0, 0, 0, 0};
    app::HostStationList = {"2"};
    app::KindTypeText[2] = "MODEL-K2";
    app::HostStationModels = {"MODEL-K2"};
    app::AmplifierType = 22;
    // Online asked (the toolbar button in this mode sets W 0, U 1): without the route block
    // nothing opens.
    comm::DeviceLinkUp = true;
    app::IsOnline = true;
    Tick();
    EXPECT_EQ(Calls(u"Open"), 0);
    app::HostRouteBlock = RouteBlock();
    Tick();
    EXPECT_EQ(OpenLinks(), "15 4\n");
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    // Offline by the user (the toolbar button): the link counts as down at once, so the close
    // step finds no instance in use and leaves the opened one as it is.
    ASSERT_EQ(control->ResetCounts(), S_OK);
    w->ToolBarSelect("OffLine");
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
    EXPECT_EQ(Calls(u"Close"), 0);
    // Online again: that instance is opened afresh on the route, and only that one.
    w->ToolBarSelect("OffLine");
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_EQ(Calls(u"Close"), 1);
    EXPECT_EQ(OpenLinks(), "15 4\n");
    EXPECT_EQ(comm::CurrentComm.Get(), comm::UnitComm[comm::kUnit22][comm::kOnlineSide].Peek());
    // The button makes the current station current again: the object addresses station 2.
    EXPECT_EQ(comm::CurrentStationKey, "2");
    LONG address = -1;
    EXPECT_EQ(comm::device::GetAccess(comm::CurrentComm.Get(), address), -1);
    EXPECT_EQ(address, 1);
}

TEST_F(ConnectionTimerTest, MotionBoardAttachRunsTheReconnectWithoutItsQuestion) {
    int runs = 0;
    app::Hooks().resetWindowState.Add([&](bool) { ++runs; });
    app::HostStartMode = 2;
    // Refused while parameters are written: nothing changes, the next tick asks again.
    params::WindowBusyFlags[0] = true;
    ChangeDeviceEvent(1);
    Tick();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(State(), (Flags{0, 1, 0, 1}));
    EXPECT_FALSE(w->TimerReconnect);
    params::WindowBusyFlags[0] = false;
    ui.Clear();
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    Tick();
    EXPECT_EQ(runs, 1);
    for (const std::string& n : Shown()) EXPECT_NE(n, "0165");
}

// The parameter window's transfer buttons follow the link while the window stays open: the USB
// device unplugged and plugged back.
TEST_F(ConnectionTimerTest, ParameterWindowButtonsFollowTheLink) {
    GoOnline();
    // The parameter window reads the model's tables when it loads, as after a start-up.
    app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
    std::int16_t error = 0;
    ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
    params::RegisterWindows();
    auto* parameters = dynamic_cast<params::paramet_frm*>(forms::ShowForm("paramet_frm"));
    ASSERT_NE(parameters, nullptr);
    auto buttons = [parameters] {
        std::vector<bool> enabled;
        for (int i = 0; i <= 3; ++i) enabled.push_back(parameters->Command1[static_cast<std::size_t>(i)]->Enabled());
        return enabled;
    };
    const std::vector<bool> readOnly{false, false, false, true}, none{false, false, false, false},
        all{true, true, true, true};
    ASSERT_EQ(buttons(), readOnly);  // online, nothing read yet

    control->UnplugDevice();
    Tick();
    ASSERT_FALSE(app::IsOnline);
    EXPECT_EQ(buttons(), none);

    control->PlugDevice();
    Tick();
    ASSERT_TRUE(app::IsOnline);
    EXPECT_EQ(buttons(), readOnly);

    // With parameters read, writing and verifying come back as well.
    app::ParamDataLoaded = true;
    control->UnplugDevice();
    Tick();
    EXPECT_EQ(buttons(), none);
    control->PlugDevice();
    Tick();
    EXPECT_EQ(buttons(), all);

    // Unplugged, and a command clicked before the next tick: it finds the program offline and
    // turns the buttons off; they come back with the link.
    control->UnplugDevice();
    ui.Clear();
    ui.PushButton(1);
    parameters->Command1[3]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(buttons(), none);
    Tick();
    control->PlugDevice();
    Tick();
    EXPECT_EQ(buttons(), all);
    app::ParamDataLoaded = false;
}

}  // namespace

namespace {

// A host project behind a controller (host-start mode 1) against the simulated system: a dropped
// link takes the program offline, the timer closes the route, and the online button opens it again.
TEST_F(ConnectionTimerTest, HostRouteClosesAfterADroppedLinkAndOpensAgain) {
    UseHostSystem(R"({"number": 1, "type": 21})");
    app::HostStationList = {"1"};
    app::KindTypeText[1] = "MODEL-K1";
    app::HostStationModels = {"MODEL-K1"};
    app::HostKindPresent = {0, -1, 0, 0, 0, 0, 0};
    auto openLinks = [this] { return OpenLinks().substr(0, 4); };
    // Online asked: the timer opens the route.
    w->ToolBarSelect("OffLine");
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_EQ(openLinks(), "14 4");
    EXPECT_TRUE(OnOnline());
    // The link drops; the next operation fails and the program goes offline.
    control->DropLink();
    LONG info = 0, ret = 0;
    ASSERT_EQ(comm::CurrentComm->System_GetAmplifierInfo(&info, &ret), S_OK);
    comm::CheckComResult(ret);
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(State(), (Flags{1, 0, 1, 0}));
    // The next tick closes the link (the instances of a link already down are left as they are).
    Tick();
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
    // Online again: the route is given and the instance opened anew.
    w->ToolBarSelect("OffLine");
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_EQ(openLinks(), "14 4");
    EXPECT_TRUE(OnOnline());
    // A newer host tool: its route block is decoded again before the route is reopened; a block
    // too short for the route opens nothing.
    app::HostToolKind = 1;
    const std::string block = RouteBlock();
    for (const std::size_t length : {std::size_t{175}, std::size_t{176}}) {
        SCOPED_TRACE(length);
        w->ToolBarSelect("OffLine");
        ASSERT_FALSE(app::IsOnline);
        Tick();
        ASSERT_EQ(State(), (Flags{0, 0, 0, 0}));
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        app::HostRouteBlock = block.substr(0, length);
        w->ToolBarSelect("OffLine");
        EXPECT_EQ(comm::DeviceLinkOpened, length == 176);
    }
    com::Bstr text;
    ASSERT_EQ(control->GetOpenLinks(text.Out()), S_OK);
    EXPECT_NE(text.Utf8().find("route=0,255,0,0,0,1569,55,0,13,"), std::string::npos) << text.Utf8();
}

// A graph window open on the host project's axes keeps objects of its own: the timer opens them
// with the route (onto the project's current station) and closes them when the route goes away.
TEST_F(ConnectionTimerTest, HostRouteReopensAndClosesTheGraphWindowsObjects) {
    UseHostSystem(R"({"number": 2, "type": 21}, {"number": 5, "type": 22})");
    app::HostStationList = {"2", "5"};
    app::KindTypeText[1] = "MODEL-K1";
    app::KindTypeText[2] = "MODEL-K2";
    app::HostStationModels = {"MODEL-K1", "MODEL-K2"};
    app::HostStationTypes = {"21", "22"};
    app::HostStationSubKinds = {"0", "0"};
    app::HostKindPresent = {0, -1, -1, 0, 0, 0, 0};
    comm::CurrentStationKey = "5";
    ASSERT_EQ(control->PokeStationParameter(4, 0, 2, u"0055"), S_OK);
    app::ModelCommonFile = "CommTbl21.dat";
    ASSERT_EQ(app::LoadMessageFileIndex(), -1);
    app::LoadCommonTexts();
    graph::InitRememberedGraphSettings();
    auto graph = std::make_unique<graph::graph2_frm>();
    graph->Show();
    ASSERT_TRUE(graph->SetupComplete());
    ASSERT_EQ(graph::GraphMltMode, 1);
    auto linkCount = [this] {
        const std::string links = OpenLinks();
        return std::count(links.begin(), links.end(), '\n');
    };
    auto address = [](IDispTsSvCommunication* object) {
        LONG a = -1;
        EXPECT_EQ(comm::device::GetAccess(object, a), -1);
        return a;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Online: the program's two objects and the window's two.
        w->ToolBarSelect("OffLine");
        ASSERT_EQ(State(), (Flags{1, 1, 1, 1}));
        EXPECT_EQ(linkCount(), 4);
        ASSERT_TRUE(graph->m_CurComm);
        EXPECT_EQ(graph->m_CurComm.Get(), graph->m_StationSet.Kind(2).Peek());
        EXPECT_NE(graph->m_CurComm.Get(), comm::CurrentComm.Get());
        EXPECT_EQ(address(graph->m_CurComm.Get()), 4);
        // Offline: the window lets go of its axis and its objects are closed.
        w->ToolBarSelect("OffLine");
        EXPECT_FALSE(app::IsOnline);
        EXPECT_FALSE(graph->m_CurComm);
        EXPECT_EQ(linkCount(), 2);
    }
    // Only the window's first activation, made offline, says so ("0221").
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    graph->Unload();
    graph.reset();
    graph::ResetGraphState();
}

}  // namespace
