// The graph window on the axes of a host project (host-start mode 1) against the simulated
// system, through the real COM layer: stations 2 and 7 of kind K1 (type 21/0) and station 5 of
// kind K2 (type 22). Stop reaches exactly the axes the window armed, the window's own objects
// follow the project's current station and the host route, the power check asks which stations
// answer, and the unload closes the objects.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/app_state.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/device_calls.h"
#include "comm/hooks.h"
#include "comm/param_io.h"
#include "comm/station_selection.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/monitor_setup.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace twr::graph {
namespace {

constexpr LONG kLinkGone = static_cast<LONG>(0x80010001);
constexpr LONG kIdle = 0, kRecording = 2;

class Graph2StationsTest : public GraphWindowFixture {
protected:
    Graph2StationsTest() : GraphWindowFixture({.amplifierType = 21, .setUpChecked = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        // A host project behind a controller of CPU kind 16, reached by the host's own route.
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "", "", "", ""};
        UseHostControllerRoute();
        UseSystem(std::string(R"({"controller":"ZM48D","cpuType":1569,"stations":[)") +
                  R"({"number":2,"type":21,"subKind":0},{"number":5,"type":22,"subKind":0},)" +
                  R"({"number":7,"type":21,"subKind":0}]})");
        app::HostKindPresent.fill(0);
        app::HostKindPresent[1] = -1;
        app::HostKindPresent[2] = -1;
        app::HostStationList = {"2", "5", "7"};
        app::HostStationModels = {"MODEL-K1", "MODEL-K2", "MODEL-K1"};
        app::HostStationTypes = {"21", "22", "21"};
        app::HostStationSubKinds = {"0", "0", "0"};
        comm::CurrentStationKey = "5";
        // The test's own objects arm the stations' monitors and look at them.
        ASSERT_TRUE(comm::OpenStations(probe));
    }
    // Every station's monitor recording (it hangs there until stopped).
    void StartEveryMonitor() {
        ASSERT_EQ(control->HoldMonitor(2), S_OK);
        for (std::int16_t i = 0; i < 3; ++i) ASSERT_EQ(comm::device::Monitor_Start(Probe(i)), -1);
        for (std::int16_t i = 0; i < 3; ++i) ASSERT_EQ(MonitorState(i), kRecording);
    }
    // The stations' open links, without their routes (the probe's three and the window's).
    int OpenLinkCount() {
        com::Bstr text;
        EXPECT_EQ(control->GetOpenLinks(text.Out()), S_OK);
        std::istringstream in(text.Utf8());
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    static LONG Address(IDispTsSvCommunication* object) {
        LONG address = -1;
        EXPECT_EQ(comm::device::GetAccess(object, address), -1);
        return address;
    }
    // A parameter value through the window's object, as the host route reads it.
    static std::string ReadThrough(const comm::CommPtr& object) {
        comm::Hooks().wordToParamText = [](LONG, LONG, const std::string& word, std::string& text, LONG& type) {
            text = word;
            type = 1;
        };
        const comm::CommPtr saved = comm::CurrentComm;
        comm::CurrentComm = object;
        LONG type = 0;
        std::string text;
        const LONG ret = comm::ReadParameter("0", "2", type, text);
        comm::CurrentComm = saved;
        return ret == -1 ? text : "failed " + std::to_string(ret);
    }
    // A kept record of 10 samples and a newer one of 20 on display.
    static void KeepAndReplaceRecord(clsGraph2& g) {
        for (std::int32_t n : {10, 20}) {
            g.SetBuffSize(n);
            for (int i = 0; i < n; ++i) g.SetTimeSum(i, i);
            g.SetGraphDataOK(true);
            if (n == 10) g.BefDataStr();
        }
    }
};

// Stations 2 and 5 armed by the window, station 7 recording for someone else.
TEST_F(Graph2StationsTest, StopReachesEveryArmedAxisAndNoOther) {
    struct Case {
        const char* name;
        bool timedOut, setupStop, unloading;
        bool online;
        LONG refusedStop;          // Monitor_Stop's answer (0: as usual)
        std::vector<LONG> states;  // stations 2, 5, 7 after Stop
        std::vector<bool> flags;
        LONG stops;            // Monitor_Stop calls
        std::int32_t samples;  // held after Stop (20: the kept record did not come back)
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"user stop", false, false, false, 1, 0, {kIdle, kIdle, kRecording}, {false, false, false}, 2, 10, {}},
        {"timed out", true, false, false, 1, 0, {kIdle, kIdle, kRecording}, {false, false, false}, 2, 20, {}},
        {"set-up's stop", false, true, false, 1, 0, {kIdle, kIdle, kRecording}, {false, false, false}, 2, 20, {}},
        {"unloading", false, false, true, 1, 0, {kRecording, kRecording, kRecording}, {false, false, false}, 0, 10, {}},
        {"offline", false, false, false, 0, 0, {kRecording, kRecording, kRecording}, {true, true, false}, 0, 10, {}},
        // The first stop finds the link gone: the program goes offline, the second is not sent.
        {"link lost",
         false,
         false,
         false,
         1,
         kLinkGone,
         {kRecording, kRecording, kRecording},
         {false, true, false},
         1,
         10,
         {"0250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::IsOnline = true;
        graph2_frm& w = Open();
        ASSERT_EQ(GraphMltMode, 1);
        StartEveryMonitor();
        KeepAndReplaceRecord(*w.m_clsGraph2);
        w.m_bAxMoniOn = {true, true, false};
        w.m_bMonitor_start = true;
        w.m_bMeasuring = true;
        w.SamplingTimedOut = c.timedOut;
        w.m_bNoRestore = c.setupStop;
        w.m_bUnloading = c.unloading;
        app::IsOnline = c.online;
        ASSERT_EQ(control->ResetCounts(), S_OK);
        ASSERT_EQ(control->RefuseCommand(u"Monitor_Stop", c.refusedStop), S_OK);
        ui.Clear();
        ui.PushButton(1);
        ui.PushButton(1);
        w.BtnStop_Click();
        EXPECT_EQ(Calls(u"Monitor_Stop"), c.stops);
        EXPECT_EQ(Shown(), c.shown);
        ASSERT_EQ(control->RefuseCommand(u"Monitor_Stop", 0), S_OK);
        app::IsOnline = true;
        for (std::int16_t i = 0; i < 3; ++i) EXPECT_EQ(MonitorState(i), c.states[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(w.m_bAxMoniOn, c.flags);
        EXPECT_EQ(w.m_bMonitor_start, !(c.stops > 0 || c.unloading));
        EXPECT_EQ(w.m_clsGraph2->BuffSize(), c.samples);
        // The window is idle again, its tune and re-read buttons off in multi-axis mode.
        EXPECT_FALSE(w.m_bMeasuring);
        EXPECT_TRUE(w.m_bStopReq);
        EXPECT_EQ(w.BtnStart->ButtonPicture(), GraphBtnPicture[11]);
        EXPECT_FALSE(w.BtnTune->Enabled());
        EXPECT_FALSE(w.BtnReread->Enabled());
        EXPECT_TRUE(w.m_clsGraph2->SaveMenu());
        // The set-up's stop holds for that stop only: the next one puts the kept record back.
        if (c.setupStop) {
            w.BtnStop_Click();
            EXPECT_EQ(w.m_clsGraph2->BuffSize(), 10);
        }
        w.m_bUnloading = false;
        Close();
        ASSERT_EQ(control->HoldMonitor(0), S_OK);
    }
}

// A single-axis window sends no stop: its recording ends at the next poll of the wait.
TEST_F(Graph2StationsTest, SingleAxisStopSendsNothing) {
    app::HostStartMode = 0;
    graph2_frm& w = Open();
    ASSERT_EQ(GraphMltMode, 0);
    app::HostStartMode = 1;  // the probe's station list
    StartEveryMonitor();
    w.m_bAxMoniOn = {true};
    w.m_bMonitor_start = true;
    ASSERT_EQ(control->ResetCounts(), S_OK);
    w.BtnStop_Click();
    EXPECT_EQ(Calls(u"Monitor_Stop"), 0);
    EXPECT_EQ(Calls(u"MonitorEX_CancelEX"), 0);
    EXPECT_TRUE(w.m_bStopReq);
    for (std::int16_t i = 0; i < 3; ++i) EXPECT_EQ(MonitorState(i), kRecording) << i;
    ASSERT_EQ(control->HoldMonitor(0), S_OK);
}

// On a USB link the extended monitor calls go through the program's object: so does the cancel.
TEST_F(Graph2StationsTest, UsbLinkCancelsThroughTheProgramsObject) {
    graph2_frm& w = Open();
    StartEveryMonitor();
    app::MonitorExMode = 1;
    comm::CurrentComm = probe.Kind(2).Share();  // addressed to station 5 by StartEveryMonitor
    w.m_bAxMoniOn = {true, false, false};
    ASSERT_EQ(control->ResetCounts(), S_OK);
    w.BtnStop_Click();
    EXPECT_EQ(Calls(u"MonitorEX_CancelEX"), 1);
    EXPECT_EQ(Calls(u"Monitor_Stop"), 0);
    EXPECT_EQ(w.m_bAxMoniOn, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(MonitorState(1), kIdle);
    comm::CurrentComm.Reset();
    ASSERT_EQ(control->HoldMonitor(0), S_OK);
}

// The window's objects: opened onto the project's current station, let go and closed with the
// host route, reopened, and closed for good at the unload.
TEST_F(Graph2StationsTest, TheWindowsObjectsFollowTheCurrentStationAndTheRoute) {
    ASSERT_EQ(control->PokeStationParameter(4, 0, 2, u"0055"), S_OK);
    ASSERT_EQ(control->PokeStationParameter(6, 0, 2, u"0077"), S_OK);
    const int probeLinks = OpenLinkCount();
    // The first activation opens them onto station 5.
    graph2_frm& w = Open();
    EXPECT_TRUE(w.m_iActivated);
    EXPECT_EQ(OpenLinkCount(), probeLinks + 2);
    ASSERT_TRUE(w.m_CurComm);
    EXPECT_EQ(w.m_CurComm.Get(), w.m_StationSet.Kind(2).Peek());
    EXPECT_EQ(Address(w.m_CurComm.Get()), 4);
    EXPECT_EQ(ReadThrough(w.m_CurComm), "0055");

    // The route went away: the axis in use is let go and the objects are closed, not released.
    w.CloseTsGraph2();
    EXPECT_FALSE(w.m_CurComm);
    EXPECT_EQ(OpenLinkCount(), probeLinks);
    EXPECT_TRUE(w.m_StationSet.Kind(1).Peek());

    // It came back while station 7 is the project's current one.
    comm::CurrentStationKey = "7";
    w.OpenTsGraph2();
    EXPECT_EQ(OpenLinkCount(), probeLinks + 2);
    ASSERT_TRUE(w.m_CurComm);
    EXPECT_EQ(w.m_CurComm.Get(), w.m_StationSet.Kind(1).Peek());
    EXPECT_EQ(ReadThrough(w.m_CurComm), "0077");

    // A current station outside the axis list addresses no station (and raises nothing).
    w.CloseTsGraph2();
    comm::CurrentStationKey = "9";
    const LONG accesses = Calls(u"SetAccess");
    w.OpenTsGraph2();
    EXPECT_FALSE(w.m_CurComm);
    EXPECT_EQ(Calls(u"SetAccess"), accesses);
    EXPECT_TRUE(Shown().empty());

    // The unload closes and releases them.
    Close();
    EXPECT_EQ(OpenLinkCount(), probeLinks);
}

// The first activation: offline or with no station chosen the program's object serves; online
// the window's own objects open onto the chosen station. Objects that do not open leave the
// activation to be tried again.
TEST_F(Graph2StationsTest, FirstActivationBindsTheWindowsOwnObjects) {
    const int probeLinks = OpenLinkCount();
    comm::CurrentComm = probe.Kind(1).Share();
    for (const char* key : {"", "offline"}) {
        SCOPED_TRACE(key);
        const bool offline = std::string(key) == "offline";
        comm::CurrentStationKey = offline ? "5" : key;
        app::IsOnline = !offline;
        ui.Clear();
        ui.PushButton(1);
        graph2_frm& w = Open();
        EXPECT_TRUE(w.m_iActivated);
        EXPECT_EQ(w.m_CurComm.Get(), probe.Kind(1).Peek());
        EXPECT_FALSE(w.m_StationSet.Kind(1).Peek());
        EXPECT_EQ(OpenLinkCount(), probeLinks);
        Close();
    }
    comm::CurrentComm.Reset();
    app::IsOnline = true;
    comm::CurrentStationKey = "5";

    // The route refuses Open: nothing is bound, the next activation opens.
    ASSERT_EQ(control->RefuseCommand(u"Open", static_cast<LONG>(0x80A00102)), S_OK);
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    graph2_frm& w = Open();
    EXPECT_FALSE(w.m_iActivated);
    EXPECT_FALSE(w.m_CurComm);
    EXPECT_EQ(OpenLinkCount(), probeLinks);
    ASSERT_EQ(control->RefuseCommand(u"Open", 0), S_OK);
    app::IsOnline = true;  // the checker took the program offline
    forms::Form other("other_frm", forms::FormKind::MdiChild);
    other.Show();
    w.Activate();
    other.Unload();
    EXPECT_TRUE(w.m_iActivated);
    EXPECT_EQ(OpenLinkCount(), probeLinks + 2);
    ASSERT_TRUE(w.m_CurComm);
    EXPECT_EQ(w.m_CurComm.Get(), w.m_StationSet.Kind(2).Peek());
    EXPECT_EQ(Address(w.m_CurComm.Get()), 4);
}

// The signal tables cannot be read (this system names no signal map): at the first activation
// with a stored choice, and before a channel dialog. Either way the window lets go of its axis and
// closes its own objects.
TEST_F(Graph2StationsTest, FailedTableReadClosesTheWindowsObjects) {
    const int probeLinks = OpenLinkCount();
    graph2_frm& first = Open();
    AxGraphSet.At(first.m_iSetNo).chValid = 1;
    Close();
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    graph2_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(w.m_iActivated);
    EXPECT_FALSE(w.m_bAnaOK);
    EXPECT_FALSE(w.m_CurComm);
    EXPECT_EQ(OpenLinkCount(), probeLinks);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(w.m_StationSet.Kind(k).Peek()) << k;

    // The channel dialog reads them first; that fails the same way.
    comm::CurrentComm = probe.Kind(1).Share();
    ASSERT_TRUE(comm::OpenStations(w.m_StationSet));
    ASSERT_TRUE(w.SelectCurrentAxis());
    EXPECT_EQ(OpenLinkCount(), probeLinks + 2);
    bool shown = false;
    w.showChannelDialog = [&] {
        shown = true;
        return false;
    };
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    w.BtnWave->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(shown);
    EXPECT_FALSE(SelectionDialogBusy);
    EXPECT_FALSE(w.m_CurComm);
    EXPECT_EQ(OpenLinkCount(), probeLinks);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(w.m_StationSet.Kind(k).Peek()) << k;
    comm::CurrentComm.Reset();
}

// The power check of a host project asks which stations answer (on the program's object); a
// failure closes the window's objects and leaves the measuring buttons off.
TEST_F(Graph2StationsTest, PowerCheckAsksWhichStationsAnswer) {
    app::IsOnline = true;
    graph2_frm& w = Open();
    comm::CurrentComm = probe.Kind(1).Share();
    const int links = OpenLinkCount();
    ASSERT_EQ(control->ResetCounts(), S_OK);
    EXPECT_EQ(w.ChkMtPwON(), -1);
    EXPECT_EQ(Calls(u"System_GetAmplifierInfo"), 1);
    EXPECT_EQ(Calls(u"TestRun_GetSON"), 0);
    EXPECT_TRUE(w.m_CurComm);

    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierInfo", kLinkGone), S_OK);
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    EXPECT_EQ(w.ChkMtPwON(), 0);
    EXPECT_FALSE(Shown().empty());
    EXPECT_EQ(app::CommLost, true);
    EXPECT_FALSE(w.BtnStart->Enabled());
    EXPECT_FALSE(w.m_CurComm);
    EXPECT_EQ(OpenLinkCount(), links - 2);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(w.m_StationSet.Kind(k).Peek()) << k;
    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierInfo", 0), S_OK);

    // On a motion board's axes the servo state of the program's object is asked; a failure
    // closes the window's objects the same way.
    app::IsOnline = true;
    app::CommLost = false;
    comm::CurrentComm = probe.Kind(1).Share();  // the checker took the program offline
    Probe(0);                                   // station 2
    w.OpenTsGraph2();
    GraphMltMode = 2;
    ASSERT_EQ(control->ResetCounts(), S_OK);
    EXPECT_EQ(w.ChkMtPwON(), -1);
    EXPECT_EQ(Calls(u"TestRun_GetSON"), 1);
    EXPECT_EQ(Calls(u"System_GetAmplifierInfo"), 0);
    EXPECT_TRUE(w.m_CurComm);
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetSON", static_cast<LONG>(0x80A00102)), S_OK);
    EXPECT_EQ(w.ChkMtPwON(), 0);
    EXPECT_FALSE(w.m_CurComm);
    EXPECT_EQ(OpenLinkCount(), links - 2);
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetSON", 0), S_OK);
    GraphMltMode = 1;
    comm::CurrentComm.Reset();
}

}  // namespace
}  // namespace twr::graph

// ---- the run over the host project's axes

namespace twr::graph {
namespace {
namespace run {

template <class Control>
std::vector<std::string> CallLog(Control& control) {
    return CallLogLines(*control.Get());
}

// The window ready to record CH1 on station 2 and CH2 on station 7, free-running (no trigger
// source) with the trigger on station 5.
void Prepare(graph2_frm& w) {
    // The first activation opened the window's objects when it was online.
    if (!w.m_CurComm) w.OpenTsGraph2();
    ChooseRecording(w, {.waveCmd = "FFFFFFFF0002FF", .trigCmd = "40FF"});
    RecordOnAxes(w, {2, 0, -1, 0}, {7, 2, -1, 2}, {5, 1, 22, 0});
}

}  // namespace run

// Every channel axis armed (waiting for the trigger line) before the trigger axis; each read
// after the trigger axis's recording is complete, and merged into one record.
TEST_F(Graph2StationsTest, RunArmsChannelAxesBeforeTheTriggerAxis) {
    app::IsOnline = true;
    graph2_frm& w = Open();
    run::Prepare(w);
    comm::CurrentComm = probe.Kind(1).Share();
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    w.BtnStart_Click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(w.m_clsGraph2->GraphDataOK());
    EXPECT_EQ(w.IsGrpTrueFlg, -1);
    EXPECT_EQ(TrigAxis[0], 5);
    // The role frames: the channel axes (stations 2 and 7) wait for the trigger line, the trigger
    // axis (station 5) drives it, armed last; after it the stations are addressed in the order
    // the trigger axis is awaited, then the channel axes read.
    const auto lines = run::CallLog(control);
    std::vector<std::string> roles, addressed;
    bool triggerArmed = false;
    for (const std::string& line : lines) {
        if (line.rfind(R"(Generic_CommandData("A5", "12", 4, ")", 0) == 0) {
            roles.push_back(line.substr(36, 4));
            if (roles.back() == "40F3") triggerArmed = true;
        }
        if (line.rfind("SetAccess(", 0) == 0) {
            if (addressed.empty() || addressed.back() != line) addressed.push_back(line);
        }
    }
    EXPECT_TRUE(triggerArmed);
    EXPECT_EQ(roles, (std::vector<std::string>{"40F1", "40F1", "40FF", "40F3"}));
    EXPECT_EQ(addressed, (std::vector<std::string>{"SetAccess(1)", "SetAccess(6)", "SetAccess(1)", "SetAccess(6)",
                                                   "SetAccess(4)", "SetAccess(1)", "SetAccess(6)", "SetAccess(4)"}));
    for (std::int16_t i = 0; i < 3; ++i) EXPECT_EQ(MonitorState(i), kIdle);
    EXPECT_FALSE(w.m_bMeasuring);
}

// The run's other ends on the host project's axes: no trigger axis (CH1's axis taken for this
// recording only), an axis that does not answer ("0323"), a failed arming (buttons off, the
// window's objects closed), a channel on the trigger axis (read in phase 2 too), and Stop in the
// middle (exactly the armed axes stopped).
TEST_F(Graph2StationsTest, RunEnds) {
    struct Case {
        const char* name;
        std::function<void(graph2_frm&, svcomm::ISvSimControl&)> arrange;
        std::vector<std::string> shown;
        bool data, buttonsOff, objectsClosed;  // data: this run's record on display
    };
    const Case cases[] = {
        {"channel on the trigger axis",
         [](graph2_frm& w, svcomm::ISvSimControl&) {
             AnaChAxis[1] = 5;
             AnaChAxis[4] = 1;
             AxGraphSet.At(w.m_iSetNo).aChAxis[1] = "5";
         },
         {},
         true,
         false,
         false},
        {"no trigger axis",
         [](graph2_frm&, svcomm::ISvSimControl&) {
             TrigAxis = {-1, 0, 0, 0};
         },
         {},
         true,
         false,
         false},
        {"axis not answering",
         [](graph2_frm&, svcomm::ISvSimControl& c) { ASSERT_EQ(c.SetStationAnswering(7, 0), S_OK); },
         {"0323"},
         false,
         false,
         false},
        {"arming refused",
         [](graph2_frm&, svcomm::ISvSimControl& c) {
             ASSERT_EQ(c.RefuseCommand(u"Monitor_GetSize", static_cast<LONG>(0x80A00102)), S_OK);
         },
         {"?"},
         false,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::IsOnline = true;
        app::CommLost = false;
        graph2_frm& w = Open();
        run::Prepare(w);
        comm::CurrentComm = probe.Kind(1).Share();
        ui.Clear();
        for (int i = 0; i < 5; ++i) ui.PushButton(1);
        c.arrange(w, *control.Get());
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        w.BtnStart_Click();
        const auto shown = Shown();
        if (c.shown.empty()) {
            EXPECT_TRUE(shown.empty());
        } else if (c.shown[0] != "?") {
            EXPECT_EQ(shown, c.shown);
        } else {
            EXPECT_FALSE(shown.empty());
        }
        if (c.data) {
            EXPECT_TRUE(w.m_clsGraph2->GraphDataOK());
        }
        EXPECT_EQ(w.IsGrpTrueFlg, c.data ? -1 : 0);
        EXPECT_EQ(w.BtnStart->Enabled(), !c.buttonsOff);
        EXPECT_EQ(!w.m_CurComm, c.objectsClosed);
        EXPECT_FALSE(w.m_bMeasuring);
        if (std::string(c.name) == "no trigger axis") {
            EXPECT_EQ(TrigAxis[0], -1);
        }
        // No station is left recording.
        for (std::int16_t i = 0; i < 3; ++i) {
            if (std::string(c.name) != "axis not answering" || i != 2) {
                EXPECT_NE(MonitorState(i), kRecording) << i;
            }
        }
        ASSERT_EQ(control->RefuseCommand(u"Monitor_GetSize", 0), S_OK);
        ASSERT_EQ(control->SetStationAnswering(7, 1), S_OK);
    }
}

// Stop while the channel axes wait for the trigger line (before the trigger axis is armed): a
// stop reaches stations 2 and 7, which this window armed, and not station 5.
TEST_F(Graph2StationsTest, StopDuringTheRunStopsTheArmedAxes) {
    app::IsOnline = true;
    graph2_frm& w = Open();
    run::Prepare(w);
    comm::CurrentComm = probe.Kind(1).Share();
    // The channel axes never see a trigger: they stay armed until stopped. The machines' clock
    // held: their recordings never move on, so the window still awaits them at the 50th poll
    // however slowly the polls come (on a real clock a slow machine finished them first).
    ASSERT_EQ(control->HoldMonitor(1), S_OK);
    ASSERT_EQ(control->SetClock(1, 0), S_OK);
    int polls = 0;
    std::size_t stopAt = 0;
    GraphMonitorClock().pause = [&] {
        if (++polls != 50) return;
        stopAt = run::CallLog(control).size();
        w.BtnStop->Click();
    };
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    w.BtnStart_Click();
    GraphMonitorClock() = {};
    std::vector<std::string> stopped;
    std::string addressed;
    const auto lines = run::CallLog(control);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("SetAccess(", 0) == 0) addressed = lines[i];
        if (lines[i] == "Monitor_Stop()" && i >= stopAt) stopped.push_back(addressed);
    }
    ASSERT_GE(polls, 50);
    EXPECT_EQ(std::find(stopped.begin(), stopped.end(), "SetAccess(4)"), stopped.end());
    EXPECT_EQ(w.IsGrpTrueFlg, 0);
    EXPECT_FALSE(w.m_bMeasuring);
    EXPECT_EQ(w.m_bAxMoniOn, (std::vector<bool>{false, false, false}));
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), "SetAccess(1)"), stopped.end());
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), "SetAccess(6)"), stopped.end());
    for (std::int16_t i = 0; i < 3; ++i) EXPECT_NE(MonitorState(i), kRecording) << i;
}

// Stations of type 21 only (2 and 7, the trigger on 7): the sampling period is read from the
// armed axis, whatever station the program's own object addresses: station 5 of type 22 (whose
// period is twice as long) or a station that does not answer.
TEST_F(Graph2StationsTest, RunReadsThePeriodOfTheArmedAxis) {
    for (const bool programOnStation5 : {true, false}) {
        SCOPED_TRACE(programOnStation5 ? "program's object on station 5" : "program's object on no station");
        app::IsOnline = true;
        graph2_frm& w = Open();
        run::Prepare(w);
        TrigAxis = {7, 2, 21, 0};
        if (programOnStation5) {
            Probe(1);
            comm::CurrentComm = probe.current;
        } else {
            comm::CurrentComm = probe.Kind(1).Share();
            ASSERT_EQ(comm::device::SetAccess(comm::CurrentComm.Get(), 0), -1);  // station 1: none
        }
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        w.BtnStart_Click();
        EXPECT_TRUE(Shown().empty());
        EXPECT_FALSE(Type22InRun);
        EXPECT_EQ(w.IsGrpTrueFlg, -1);
        EXPECT_EQ(w.m_clsGraph2->BuffSize(), 1024);
        EXPECT_DOUBLE_EQ(w.m_dSampTime, 0.444444);
        // The queries follow the address of the axis being armed.
        std::vector<std::string> queriedAt;
        std::string addressed;
        for (const std::string& line : run::CallLog(control)) {
            if (line.rfind("SetAccess(", 0) == 0) addressed = line;
            if (line.rfind(R"(Generic_CommandData("35", "02")", 0) == 0) queriedAt.push_back(addressed);
        }
        EXPECT_EQ(queriedAt, (std::vector<std::string>{"SetAccess(1)", "SetAccess(6)"}));
        comm::CurrentComm.Reset();
    }
}

}  // namespace
}  // namespace twr::graph
