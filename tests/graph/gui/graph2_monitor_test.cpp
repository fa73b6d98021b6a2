// The graph window's recordings against the simulated amplifier (type 20 on the stepped clock):
// the monitor programmed in the standard, USB and raw forms (call orders from the amplifier's
// call log), the wait with its time limit and flags, the sample read with its conversions, and
// whole recordings triggered on the motor speed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/hooks.h"
#include "graph/monitor_setup.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {
namespace {

constexpr LONG kLinkLost = static_cast<LONG>(0x80010001);

class Graph2MonitorTest : public GraphWindowFixture {
protected:
    Graph2MonitorTest() : GraphWindowFixture({.signalFiles = true, .callLogKept = true, .steppedClock = true}) {}

    // The online link (serial or USB) and the window on it, its signal tables read.
    graph2_frm& Open(bool usb) {
        Close();
        Connect(usb);
        graph2_frm& w = GraphWindowFixture::Open();
        EXPECT_TRUE(w.m_CurComm);
        EXPECT_EQ(w.ReadAmpIdentity(), -1);
        ChooseRecording(w, {.waveCmd = "0081FFFF0002FF", .trigCmd = "40FF", .usbDivision = usb, .applied = false});
        w.BtnReread->SetEnabled(true);
        // What the run clears before a recording.
        w.m_bStopReq = false;
        w.SamplingTimedOut = false;
        app::CommLost = false;
        AnswerOkFromNow(10);
        return w;
    }

    // A fresh amplifier on the stepped clock, its servo on.
    void FreshAmplifier() {
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
    }
    // A rising trigger on the motor speed at 500 r/min, 40 % before it: the motor at rest never
    // reaches it.
    static void ArmOnSpeed(graph2_frm& w) {
        w.m_clsGraph2->SetTrigSrc(0);
        w.m_sTrigCmd = "4000";
        w.m_sTrigLevCmd = "500";
    }
    using GraphWindowFixture::Move;
    void Move(graph2_frm&) { Move(); }
};

// The lines of the call log up to the first tuning read (the set-up's programming, start and wait).
std::vector<std::string> UntilTuningRead(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.rfind("Parameter_", 0) == 0) break;
        if (!out.empty() && out.back() == line && line.find("GetState") != std::string::npos) continue;
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> Clears(const char* member) {
    std::vector<std::string> out;
    for (int g = 1; g <= 3; ++g)
        for (int s = 0; s < (g == 3 ? 3 : 4); ++s)
            out.push_back(std::string(member) + "(" + std::to_string(g) + ", " + std::to_string(s) + ", 255)");
    return out;
}

// Call order of one recording (the serial example, the same on a unit of type 13 with its
// station selections, and the USB form), up to the tuning read that follows the wait.
TEST_F(Graph2MonitorTest, CallOrderOfTheForms) {
    struct Case {
        const char* name;
        bool usb;
        std::int16_t type;
        std::int16_t seitei;
        std::vector<std::string> expected;
    };
    std::vector<std::string> serial = {"Monitor_GetState()"};
    for (const auto& c : Clears("Monitor_SetData")) serial.push_back(c);
    for (const char* l :
         {"Monitor_SetData(1, 0, 0)", "Monitor_SetData(2, 1, 1)", "Monitor_SetData(3, 0, 0)",
          "Monitor_SetData(3, 1, 2)", "Monitor_GetSize()", R"(Generic_CommandData("35", "02", 0, "", 4))",
          R"(Generic_CommandData("35", "03", 0, "", 4))", "Monitor_SetTime(456)",
          "Monitor_SetDigitalTrigger(-1, 0, 0, 104)", "Monitor_Start()", "Monitor_GetState()"})
        serial.push_back(l);
    std::vector<std::string> unit = {"Monitor_GetState()"};
    for (const auto& c : Clears("Monitor_SetData")) unit.push_back(c);
    for (const char* l :
         {"SetAccess(3)", "Monitor_SetData(1, 0, 0)", "SetAccess(3)", "Monitor_SetData(2, 1, 1)", "SetAccess(3)",
          "SetAccess(3)", "SetAccess(3)", "Monitor_SetData(3, 0, 0)", "SetAccess(3)", "Monitor_SetData(3, 1, 2)",
          "SetAccess(3)", "Monitor_GetSize()", R"(Generic_CommandData("35", "02", 0, "", 4))",
          R"(Generic_CommandData("35", "03", 0, "", 4))", "Monitor_SetTime(456)", "SetAccess(3)",
          "Monitor_SetDigitalTrigger(-1, 0, 0, 104)", "SetAccess(3)", "Monitor_Start()"})
        unit.push_back(l);
    std::vector<std::string> usb = {"MonitorEX_GetStateEX()"};
    for (const auto& c : Clears("MonitorEX_SetDataEX")) usb.push_back(c);
    for (const char* l :
         {"MonitorEX_SetDataEX(1, 0, 0)", "MonitorEX_SetDataEX(2, 1, 1)", "MonitorEX_SetDataEX(3, 0, 0)",
          "MonitorEX_SetDataEX(3, 1, 2)", "Monitor_GetSize()", "MonitorEX_SetSizeEX(2048)",
          "MonitorEX_SetSamplingTimeEX(0)", "MonitorEX_SetDigitalTriggerEX(-1, 0, 0, 104)", "MonitorEX_ReadEX()",
          "MonitorEX_GetStateEX()"})
        usb.push_back(l);
    // Settling evaluation 3: its number, then the "03" command; no settling parameter.
    std::vector<std::string> evaluated = serial;
    const auto size = std::find(evaluated.begin(), evaluated.end(), "Monitor_GetSize()");
    evaluated.insert(
        size, {R"(Generic_CommandData("A6", "01", 4, "0003", 0))", R"(Generic_CommandData("A6", "03", 4, "03E8", 0))"});
    const Case cases[] = {{"serial", false, 20, -1, serial},
                          {"unit 13", false, 13, -1, unit},
                          {"usb", true, 20, -1, usb},
                          {"evaluation", false, 20, 3, evaluated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshAmplifier();
        ASSERT_EQ(control->AddStation(3), S_OK);
        graph2_frm& w = Open(c.usb);
        app::AmplifierType = c.type;
        w.m_sAxisCode = "3";
        w.CmbXDivUsb->SetText(c.usb ? "20" : "");
        w.m_clsGraph2->SetSeiteiNo(c.seitei);
        std::int16_t station = 3, phase = c.type == 13 ? 1 : 2;
        ASSERT_EQ(w.SetupMonitor(station, phase), -1);
        EXPECT_EQ(UntilTuningRead(Log()), c.expected);
        EXPECT_EQ(w.m_sWaveCmd, "0081FFFF0002");  // cut to two analog channels
        EXPECT_TRUE(w.m_bMonitor_start);
        if (c.type == 13) {
            // Phase 1 leaves the station armed; phase 2 waits and reads without history or drawing.
            EXPECT_TRUE(w.m_bAxMoniOn[0]);
            ClearLog();
            phase = 2;
            const int history = w.m_clsGraph2->NextHistorySlot();
            ASSERT_EQ(w.SetupMonitor(station, phase), -1);
            const auto lines = Log();
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[0], "SetAccess(3)");        // awaited and read at its own address
            EXPECT_EQ(lines[1], "Monitor_GetState()");  // awaited and read at its own address
            EXPECT_EQ(w.m_clsGraph2->NextHistorySlot(), history);
        }
        EXPECT_FALSE(w.m_bAxMoniOn[0]);
        EXPECT_TRUE(w.m_clsGraph2->GraphDataOK());
        EXPECT_EQ(w.m_clsGraph2->BuffSize(), c.usb ? 2048 : 1024);
        EXPECT_FALSE(w.lblMsg->Visible());
        EXPECT_TRUE(Shown().empty());
        window->Unload();
        window.reset();
    }
}

// A type-12 station not in the unit's list fails without a message; one in it records.
TEST_F(Graph2MonitorTest, UnitStationList) {
    graph2_frm& w = Open(false);
    app::AmplifierType = 12;
    w.m_sAxisCode = "0";
    std::int16_t station = 4, phase = 1;
    EXPECT_EQ(w.SetupMonitor(station, phase), 0);
    EXPECT_FALSE(w.m_bAxMoniOn[0]);
    app::UnitStationList = {0, 1, 4, 5, 0, 0, 0, 0, 0};
    EXPECT_EQ(w.SetupMonitor(station, phase), -1);
    EXPECT_TRUE(w.m_bAxMoniOn[0]);
    phase = 2;
    EXPECT_EQ(w.SetupMonitor(station, phase), -1);
    EXPECT_FALSE(w.m_bAxMoniOn[0]);
    EXPECT_TRUE(Shown().empty());
}

// The sampling-time setting in each form and mode.
TEST_F(Graph2MonitorTest, SamplingTime) {
    struct Case {
        const char* name;
        bool usb;
        std::int16_t type, mltMode, type22, mode;
        std::int32_t timeDev;
        // expected
        std::int32_t c;
        double sampTime;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"serial 100 ms",
         false,
         20,
         0,
         0,
         0,
         10,
         0,
         0.444444,
         {R"(Generic_CommandData("35", "02", 0, "", 4))", R"(Generic_CommandData("35", "03", 0, "", 4))",
          "Monitor_SetTime(456)"}},
        {"serial limit",
         false,
         20,
         0,
         0,
         0,
         30000,
         527,
         234.666432,
         {R"(Generic_CommandData("35", "02", 0, "", 4))", R"(Generic_CommandData("35", "03", 0, "", 4))",
          "Monitor_SetTime(240299)"}},
        {"type 22 in a run",
         false,
         20,
         1,
         -1,
         22,
         1000,
         10,
         11 * 0.888888,
         {R"(Generic_CommandData("A5", "11", 4, "000A", 0))"}},
        {"type 21 doubled",
         false,
         20,
         1,
         -1,
         21,
         1000,
         21,
         11 * 0.888888,
         {R"(Generic_CommandData("A5", "11", 4, "0015", 0))"}},
        {"type 21 alone",
         false,
         20,
         1,
         0,
         21,
         1000,
         21,
         22 * 0.444444,
         {R"(Generic_CommandData("35", "02", 0, "", 4))", R"(Generic_CommandData("35", "03", 0, "", 4))",
          R"(Generic_CommandData("A5", "11", 4, "0015", 0))"}},
        {"usb", true, 20, 0, 0, 0, 1000, 21, 22 * 0.444444, {"MonitorEX_SetSamplingTimeEX(21)"}},
        {"usb type 25", true, 25, 0, 0, 0, 30000, 300, 301 * 0.888888, {"MonitorEX_SetSamplingTimeEX(300)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph2_frm& w = Open(c.usb);
        app::AmplifierType = c.type;
        GraphMltMode = c.mltMode;
        Type22InRun = c.type22 == -1;
        w.m_clsGraph2->SetTimeDev(c.timeDev);
        w.m_clsGraph2->SetBuffSize(1024);
        std::int16_t mode = c.mode;
        EXPECT_EQ(w.SetSamplingTime(mode), c.c);
        EXPECT_DOUBLE_EQ(w.m_dSampTime, c.sampTime);
        EXPECT_EQ(Log(), c.calls);
        GraphMltMode = 0;
        Type22InRun = false;
        window->Unload();
        window.reset();
    }
}

// A recording that hangs in state 2 beyond the limit (1 s for 100 ms in the standard form) is
// stopped with "9702" and leaves no data.
TEST_F(Graph2MonitorTest, HungRecordingTimesOut) {
    graph2_frm& w = Open(false);
    ASSERT_EQ(control->HoldMonitor(2), S_OK);
    pauseMs = 100;
    std::int16_t station = 1, phase = 2;
    EXPECT_EQ(w.SetupMonitor(station, phase), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9702"});
    EXPECT_TRUE(w.SamplingTimedOut);
    EXPECT_TRUE(w.m_bStopReq);
    EXPECT_EQ(w.m_clsGraph2->BuffSize(), 0);
    // More than one whole second after the first state-2 reading, and not much more.
    EXPECT_GE(clockMs, 2000);
    EXPECT_LT(clockMs, 2500);
}

// A recording that leaves state 2 for a busy state and comes back starts the limit again: held
// in state 2 with a state 3 every tenth poll (every second here), it never times out; the label
// shows each state's caption.
TEST_F(Graph2MonitorTest, BusyStates) {
    graph2_frm& w = Open(false);
    ASSERT_EQ(control->HoldMonitor(3), S_OK);
    pauseMs = 100;
    std::vector<std::string> captions;
    onPause = [&] {
        if (captions.empty() || captions.back() != w.lblMsg->Caption()) captions.push_back(w.lblMsg->Caption());
        if (pauses == 300) w.BtnStop_Click();
    };
    std::int16_t station = 1, phase = 2;
    EXPECT_EQ(w.SetupMonitor(station, phase), -1);
    EXPECT_GE(pauses, 300);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(w.SamplingTimedOut);
    ASSERT_GE(captions.size(), 3u);
    EXPECT_NE(std::find(captions.begin(), captions.end(), w.m_sStatusMsg[2]), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), w.m_sStatusMsg[3]), captions.end());
}

// An armed monitor (state 1) is polled without a limit until Stop, the unload or a lost link.
TEST_F(Graph2MonitorTest, ArmedMonitorWaitsForStopUnloadOrLinkLoss) {
    enum class End { Stop, Unload, LinkLost };
    for (End end : {End::Stop, End::Unload, End::LinkLost}) {
        SCOPED_TRACE(static_cast<int>(end));
        FreshAmplifier();
        graph2_frm& w = Open(false);
        ArmOnSpeed(w);
        pauseMs = 1000;
        pauses = 0;
        onPause = [&] {
            if (pauses != 5000) return;
            if (end == End::Stop) w.BtnStop_Click();
            if (end == End::Unload) w.Unload();  // the window stays, its flags set
            if (end == End::LinkLost) app::CommLost = true;
        };
        EXPECT_EQ(w.WaitMonitorReady(2, 0), -1);  // nothing armed yet
        std::int16_t station = 1, phase = 2;
        EXPECT_EQ(w.SetupMonitor(station, phase), end == End::LinkLost ? 0 : -1);
        EXPECT_GE(pauses, 5000);
        // Stop hides the label; the unload leaves it as the wait set it.
        if (end == End::Stop) {
            EXPECT_FALSE(w.lblMsg->Visible());
        } else {
            EXPECT_EQ(w.lblMsg->Caption(), w.m_sStatusMsg[1]);
        }
        EXPECT_TRUE(Shown().empty());
        onPause = nullptr;
        ASSERT_EQ(control->HoldMonitor(0), S_OK);
        app::CommLost = false;
    }
}

// The gain search's move ending before the trigger ends the wait; its window's flag gives up.
TEST_F(Graph2MonitorTest, GainSearchMoveEndsTheWait) {
    graph2_frm& w = Open(false);
    ArmOnSpeed(w);
    HeaGraphRunFlag = true;
    int polls = 0;
    Hooks().adGsStateFlg = [] { return 0; };
    Hooks().pollRunStatus = [&] { return ++polls == 3; };
    EXPECT_EQ(w.WaitMonitorReady(2, 0), -1);  // idle: no poll of the run status
    std::int16_t station = 1, phase = 2;
    EXPECT_EQ(w.SetupMonitor(station, phase), 0);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(w.IsGrpTrueFlg, 2);
    w.IsGrpTrueFlg = 0;
    Hooks().adGsStateFlg = [] { return 1; };
    EXPECT_EQ(w.WaitMonitorReady(2, 0), 0);
    EXPECT_EQ(w.IsGrpTrueFlg, 0);
    EXPECT_TRUE(Shown().empty());
}

// Phase 3 with several axes returns as soon as the axis is armed; the caption names the axis.
TEST_F(Graph2MonitorTest, PhaseThreeReturnsWhenArmed) {
    graph2_frm& w = Open(false);
    ArmOnSpeed(w);
    std::int16_t station = 1, phase = 1;
    app::AmplifierType = 13;
    ASSERT_EQ(w.SetupMonitor(station, phase), -1);
    GraphMltMode = 1;
    GraphUiText[14] = " Axis";
    EXPECT_EQ(w.WaitMonitorReady(3, 2), -1);
    EXPECT_EQ(w.lblMsg->Caption(), w.m_sStatusMsg[1] + " Axis2");
    EXPECT_TRUE(w.lblMsg->Visible());
}

// The standard read: blocks of at most 20 points, the conversions and the stop test per point.
TEST_F(Graph2MonitorTest, StandardRead) {
    graph2_frm& w = Open(false);
    w.m_clsGraph2->SetAChSel(2, 4);
    std::int16_t station = 1, phase = 2;
    ASSERT_EQ(w.SetupMonitor(station, phase), -1);
    clsGraph2& g = *w.m_clsGraph2;
    const auto blockReads = [&] {
        std::vector<std::string> reads;
        for (const std::string& line : Log())
            if (line.rfind("Monitor_Read(", 0) == 0) reads.push_back(line);
        return reads;
    };
    const std::pair<std::int32_t, std::vector<std::string>> sizes[] = {
        {0, {}},
        {45, {"Monitor_Read(1, 0, 20)", "Monitor_Read(1, 20, 20)", "Monitor_Read(1, 40, 5)"}},
        {40, {"Monitor_Read(1, 0, 20)", "Monitor_Read(1, 20, 20)"}},
    };
    for (const auto& [size, reads] : sizes) {
        g.SetBuffSize(size);
        fft_data_flg = false;
        ClearLog();
        EXPECT_EQ(w.ReadMonitorData(graph2_frm::MonitorTransfer::Standard), -1);
        EXPECT_EQ(blockReads(), reads) << size;
        if (size == 0) {
            EXPECT_TRUE(Log().empty());
        }
        EXPECT_TRUE(fft_data_flg) << size;
        // Channel 3 is not converted with two channels, even with a code.
        const auto lines = Log();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("Monitor_ChangeData(4", 0) == 0; }),
                  0);
    }
    // Time stamps by accumulation.
    double t = 0;
    for (int n = 0; n < 40; ++n, t += w.m_dSampTime) EXPECT_EQ(g.TimeSum(n), t);
}

// The reads of a finished recording again: the level factor of the channel's signal multiplies
// the display value, which is read in the user's number format; a stop while the window closes;
// a display value the server leaves empty.
TEST_F(Graph2MonitorTest, ConversionsOfTheStandardRead) {
    graph2_frm& w = Open(false);
    Move(w);
    std::int16_t station = 1, phase = 2;
    ASSERT_EQ(w.SetupMonitor(station, phase), -1);
    clsGraph2& g = *w.m_clsGraph2;
    const std::int32_t n = g.BuffSize();
    const auto channel = [&](int ch) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(g.ACh(ch, i));
        return v;
    };
    const std::vector<double> speed = channel(0);
    ASSERT_TRUE(std::any_of(speed.begin(), speed.end(), [](double v) { return v != std::floor(v); }));
    // A factor stored as the float nearest 0.1 multiplies as the double nearest 0.1.
    StandardSignals.ana[0].levelFactor = 0.1f;
    ASSERT_EQ(w.ReadMonitorData(graph2_frm::MonitorTransfer::Standard), -1);
    for (int i = 0; i < n; ++i) ASSERT_EQ(g.ACh(0, i), speed[static_cast<std::size_t>(i)] * 0.1) << i;
    // A "," decimal symbol reads the same values.
    StandardSignals.ana[0].levelFactor = 1.0f;
    text::SetLocaleDecimalSymbol(",");
    ASSERT_EQ(w.ReadMonitorData(graph2_frm::MonitorTransfer::Standard), -1);
    text::SetLocaleDecimalSymbol(".");
    EXPECT_EQ(channel(0), speed);

    // Stop while the window closes: true, the label untouched, no hand-over to the FFT window.
    int passes = 0;
    GraphMonitorClock().nowMs = [&] {
        if (++passes == 11) {
            w.m_bStopReq = true;
            Graph2Open = false;
        }
        return clockMs += 10;
    };
    w.lblMsg->SetVisible(true);
    fft_data_flg = false;
    g.SetBuffSize(n);
    EXPECT_EQ(w.ReadMonitorData(graph2_frm::MonitorTransfer::Standard), -1);
    EXPECT_TRUE(w.lblMsg->Visible());
    EXPECT_FALSE(fft_data_flg);
    EXPECT_GT(g.TimeSum(9), 0);
    EXPECT_EQ(g.TimeSum(10), 0);
    Graph2Open = true;
    w.m_bStopReq = false;

    // No display value for sample 7: samples 0-6 are kept, the read ends with a run-time error.
    passes = 0;
    GraphMonitorClock().nowMs = [&] {
        if (++passes == 8) {
            EXPECT_EQ(control->RefuseCommand(u"Monitor_ChangeData", static_cast<LONG>(0x80A00102)), S_OK);
        }
        return clockMs += 10;
    };
    g.SetBuffSize(n);
    try {
        w.ReadMonitorData(graph2_frm::MonitorTransfer::Standard);
        ADD_FAILURE() << "no run-time error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrTypeMismatch);
    }
    EXPECT_EQ(g.TimeSum(6), 6 * w.m_dSampTime);
    EXPECT_EQ(g.ACh(0, 6), speed[6]);
    EXPECT_EQ(g.TimeSum(7), 0);
    EXPECT_EQ(g.ACh(0, 7), 0);
    EXPECT_TRUE(Shown().empty());
}

// The USB read: the whole recording at once; a count other than the size made for it is
// reported, a short one shortens the record; offline nothing is asked.
TEST_F(Graph2MonitorTest, FastRead) {
    graph2_frm& w = Open(true);
    std::int16_t station = 1, phase = 2;
    ASSERT_EQ(w.SetupMonitor(station, phase), -1);
    clsGraph2& g = *w.m_clsGraph2;
    ASSERT_EQ(g.BuffSize(), 1024);
    const double last = g.TimeSum(1023);
    double t = 0;
    for (int i = 0; i < 1023; ++i) t += w.m_dSampTime;  // accumulated, not multiplied
    EXPECT_EQ(last, t);
    EXPECT_TRUE(fft_data_flg);
    EXPECT_TRUE(Shown().empty());
    // More elements than expected: the size made for the record stays.
    g.SetBuffSize(1000);
    EXPECT_EQ(w.ReadMonitorData(graph2_frm::MonitorTransfer::Fast), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9702"});
    EXPECT_EQ(g.BuffSize(), 1000);
    // Fewer: the record is shortened to what arrived.
    ui.Clear();
    ui.PushButton(1);
    g.SetBuffSize(1200);
    EXPECT_EQ(w.ReadMonitorData(graph2_frm::MonitorTransfer::Fast), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9702"});
    EXPECT_EQ(g.BuffSize(), 1024);
    EXPECT_EQ(g.TimeSum(1023), last);
    // Offline: false, no call, no message.
    ui.Clear();
    ClearLog();
    app::IsOnline = false;
    EXPECT_EQ(w.ReadMonitorData(graph2_frm::MonitorTransfer::Fast), 0);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(Shown().empty());
}

// Raw frames of one axis, one case a row: the frames sent between the monitor's stop and the
// start (the guard word masked by the amplifier's log).
TEST_F(Graph2MonitorTest, RawFrames) {
    const auto dig1 = [](int c) { return StandardSignals.dig1[static_cast<std::size_t>(c)].code; };
    struct Case {
        const char* name;
        std::function<void(graph2_frm&)> setup;
        std::int16_t axis, phase;
        std::int16_t result;
        std::function<std::vector<std::string>()> expected;  // the frames, without the sampling time
    };
    const auto frame = [](const char* cmd, const char* no, const std::string& data) {
        return std::string("Generic_CommandData(\"") + cmd + "\", \"" + no + "\", " + std::to_string(data.size()) +
               ", \"" + data + "\", 0)";
    };
    const std::string prepare = R"(Generic_CommandDataUsb("A6", "06", 4, "0000", 0))";
    const std::string clear = frame("A5", "10", std::string(16, 'F'));
    const std::string start = frame("A5", "16", "****");
    const Case cases[] = {
        {"three channels, one analog", [](graph2_frm& w) { w.m_clsGraph2->SetNumChMode(1); }, 1, 2, -1,
         [&] {
             return std::vector<std::string>{prepare, clear, frame("A5", "10", dig1(1) + "FFFFFF050505FF"),
                                             frame("A5", "12", "40F3"), start};
         }},
        {"two channels, no analog", [](graph2_frm&) {}, 1, 2, -1,
         [&] {
             return std::vector<std::string>{prepare, clear, frame("A5", "10", dig1(1) + "FFFFFF0000FFFF"),
                                             frame("A5", "12", "40F3"), start};
         }},
        {"another axis",
         [](graph2_frm& w) {
             GraphMltMode = 1;
             TrigAxis = {2, 1, 20, 0};
             w.m_sTrigCmd = "41FF";
         },
         1, 1, -1,
         [&] {
             return std::vector<std::string>{prepare, clear, frame("A5", "10", dig1(1) + "FFFFFF0000FFFF"),
                                             frame("A5", "12", "41F1"), start};
         }},
        {"trigger axis, analog source",
         [](graph2_frm& w) {
             GraphMltMode = 1;
             TrigAxis = {1, 0, 20, 0};
             w.m_clsGraph2->SetTrigSrc(0);
             w.m_sTrigCmd = "4000";
             w.m_sTrigLevCmd = "500";
         },
         1, 1, -1,
         [&] {
             const AnaDefEntry& d = StandardSignals.def[0];
             return std::vector<std::string>{prepare,
                                             clear,
                                             frame("A5", "10", dig1(1) + "FFFFFF0000FFFF"),
                                             frame("A5", "13", "4000"),
                                             frame("A5", "14", RawTriggerLevel("500", d.a, d.b)),
                                             frame("A5", "13", "40F3"),
                                             start};
         }},
        {"settling on this axis, overshoot on another",
         [](graph2_frm& w) {
             w.m_clsGraph2->SetSeiteiNo(2);
             w.m_clsGraph2->SetSeiteiV(300);
             w.m_clsGraph2->SetOverSNo(1);
             AnaChAxis[0] = 1;
             AnaChAxis[9] = 19;
             AnaChAxis[1] = 2;
             AnaChAxis[10] = 20;
         },
         1, 2, -1,
         [&] {
             return std::vector<std::string>{prepare,
                                             clear,
                                             frame("A5", "10", dig1(1) + "FFFFFF0000FFFF"),
                                             frame("A6", "01", "0002"),
                                             frame("A6", "04", "012C"),
                                             frame("A5", "12", "40F3"),
                                             start};
         }},
        {"stop while arming", [this](graph2_frm& w) { onPause = [&w] { w.m_bStopReq = true; }; }, 1, 2, -1,
         [&] { return std::vector<std::string>{prepare}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshAmplifier();
        graph2_frm& w = Open(false);
        w.m_sWaveCmd.clear();
        w.m_sTrigCmd = "40FF";
        c.setup(w);
        std::int16_t axis = c.axis, phase = c.phase, kind = 20;
        EXPECT_EQ(w.SetupMonitorRaw(axis, phase, "01FFFFFFFFFF05", kind), c.result);
        std::vector<std::string> frames;
        for (const std::string& line : Log())
            if (line.rfind("Generic_CommandData", 0) == 0 && line.find("\"35\"") == std::string::npos &&
                line.find("\"A5\", \"11\"") == std::string::npos)
                frames.push_back(line);
        EXPECT_EQ(frames, c.expected());
        EXPECT_TRUE(Shown().empty());
        onPause = nullptr;
        GraphMltMode = 0;
        TrigAxis = {};
        AnaChAxis.fill(0);
        app::IsOnline = true;
    }
}

// The read phase's early exits leave the link's transfer form alone; a start frame with a wrong
// guard word is refused by the amplifier and reported.
TEST_F(Graph2MonitorTest, RawEarlyExitsAndGuardWord) {
    graph2_frm& w = Open(false);
    GraphMltMode = 1;
    app::MonitorExMode = 1;
    std::int16_t axis = 1, phase = 2, kind = 20;
    app::CommLost = true;
    EXPECT_EQ(w.SetupMonitorRaw(axis, phase, "01FFFFFFFFFFFF", kind), 0);
    EXPECT_EQ(app::MonitorExMode, 1);
    app::CommLost = false;
    w.m_bStopReq = true;
    EXPECT_EQ(w.SetupMonitorRaw(axis, phase, "01FFFFFFFFFFFF", kind), -1);
    EXPECT_EQ(app::MonitorExMode, 1);
    EXPECT_TRUE(Log().empty());
    w.m_bStopReq = false;
    app::MonitorExMode = 0;

    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, comm::kCommandGuardWordValue, "0000"),
              ERROR_SUCCESS);
    comm::ResetCommandGuardWord();
    phase = 1;
    EXPECT_EQ(w.SetupMonitorRaw(axis, phase, "01FFFFFFFFFFFF", kind), 0);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_FALSE(w.m_bMonitor_start);
    EXPECT_FALSE(w.m_bAxMoniOn[0]);
    const auto lines = Log();
    EXPECT_EQ(lines.back(), R"(Generic_CommandData("A5", "16", 4, "0000", 0))");
    comm::ResetCommandGuardWord();
}

// Whole recordings in the standard and USB forms, triggered on the motor speed rising through
// 200 r/min with 30 % of the record before the trigger: the trace crosses the level at the
// trigger mark, and the record is stored in the history and kept. (The raw form's recording is
// the multi-axis one below.)
TEST_F(Graph2MonitorTest, TriggeredRecordings) {
    enum class Form { Serial, Usb };
    for (Form form : {Form::Serial, Form::Usb}) {
        SCOPED_TRACE(static_cast<int>(form));
        FreshAmplifier();
        graph2_frm& w = Open(form == Form::Usb);
        clsGraph2& g = *w.m_clsGraph2;
        g.SetTrigSrc(0);
        g.SetTrigPos(30);
        w.m_sTrigCmd = "2000";
        w.m_sTrigLevCmd = "200";
        Move(w);
        onPause = [&] {
            if (pauses > 20000) w.BtnStop_Click();  // no trigger came: the test fails, not hangs
        };
        const int slot = g.NextHistorySlot();
        std::int16_t station = 1, phase = 2;
        ASSERT_EQ(w.SetupMonitor(station, phase), -1);
        EXPECT_TRUE(Shown().empty());
        ASSERT_TRUE(g.GraphDataOK());
        EXPECT_EQ(g.GraphTrigPos(), 30);
        const std::int32_t n = g.BuffSize();
        ASSERT_GT(n, 100);
        const double factor = vb::CDbl(GetAnaSigName(g, 0, -1, 0, 0, "", 4));
        ASSERT_NE(factor, 0);
        const int mark = n * 3 / 10;
        EXPECT_LT(g.ACh(0, mark - 1) / factor, 200) << mark;
        EXPECT_GE(g.ACh(0, mark) / factor, 200) << mark;
        // The drawn trigger mark stands at the crossing: its centre five pixels right of the
        // crossing sample, the drawing's fixed offset into the strip above the graph.
        EXPECT_NEAR(MarkOffsetFromSample(w, mark), 5, 1.5);
        EXPECT_LT(g.ACh(0, 0) / factor, 200);
        EXPECT_GT(g.ACh(0, n - 1) / factor, 200);
        EXPECT_NE(g.NextHistorySlot(), slot);
        EXPECT_EQ(g.KeptCopy().count, n);
    }
}

// Every axis of a multi-axis system armed with raw frames (the trigger axis last) and read in
// turn; the stations are selected on the one link (the station routines select them in the run).
TEST_F(Graph2MonitorTest, MultiAxisRecording) {
    for (LONG address : {1, 2}) {
        ASSERT_EQ(control->AddStation(address), S_OK);
        ASSERT_EQ(control->SetStationServoOn(address, 1), S_OK);
    }
    graph2_frm& w = Open(false);
    clsGraph2& g = *w.m_clsGraph2;
    GraphMltMode = 1;
    TrigAxis = {2, 1, 20, 0};
    AnaChAxis[0] = 2;
    AnaChAxis[6] = 20;
    g.SetTrigSrc(0);
    g.SetTrigPos(3);
    w.m_sTrigCmd = "2000";
    w.m_sTrigLevCmd = "200";
    Move(w);
    onPause = [&] {
        if (pauses > 20000) w.BtnStop_Click();  // no trigger came: the test fails, not hangs
    };
    const auto select = [&](std::int16_t axis) { ASSERT_EQ(comm::device::SetAccess(w.m_CurComm.Get(), axis), -1); };
    std::int16_t kind = 20;
    for (std::int16_t axis : {1, 2}) {
        select(axis);
        std::int16_t a = axis, phase = 1;
        ASSERT_EQ(w.SetupMonitorRaw(a, phase, axis == 2 ? "FFFFFFFF00FFFF" : "FFFFFFFFFF02FF", kind), -1);
    }
    const auto lines = Log();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), R"(Generic_CommandData("A5", "13", 4, "60F0", 0))"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), R"(Generic_CommandData("A5", "13", 4, "60F3", 0))"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), R"(Generic_CommandData("A5", "13", 4, "6000", 0))"), 1);
    std::vector<std::int32_t> sizes;
    for (std::int16_t axis : {1, 2}) {
        select(axis);
        std::int16_t a = axis, phase = 2;
        ASSERT_EQ(w.SetupMonitorRaw(a, phase, "", kind), -1);
        EXPECT_TRUE(g.GraphDataOK());
        sizes.push_back(g.BuffSize());
    }
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{1024, 1024}));
    // The trigger axis's speed crosses the level at the mark.
    const double factor = vb::CDbl(GetAnaSigName(g, 0, -1, 0, 0, "", 4));
    EXPECT_LT(g.ACh(0, 306) / factor, 200);
    EXPECT_GE(g.ACh(0, 307) / factor, 200);
    EXPECT_FALSE(w.m_bAxMoniOn[0]);
    EXPECT_TRUE(Shown().empty());
    GraphMltMode = 0;
}

}  // namespace
}  // namespace twr::graph
