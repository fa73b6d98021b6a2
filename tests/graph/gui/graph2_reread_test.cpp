// The graph window's re-read against the simulated amplifier (type 20 on the stepped clock, a
// serial link): a recording shown again after a reconnect with its channels, trigger and
// sampling time, the answers of the amplifier decoded, its refusals, the window closed during
// the read, and a type-24 amplifier whose type text has one dash.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/monitor_setup.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {
namespace {

namespace dev = comm::device;

// One record of the graph, as compared before and after a re-read.
struct Samples {
    std::vector<double> ch1, ch2, time;
    std::vector<int> digital;
    bool operator==(const Samples&) const = default;
};

class Graph2RereadTest : public GraphWindowFixture {
protected:
    Graph2RereadTest() : GraphWindowFixture({.signalFiles = true, .steppedClock = true}) {}
    static void UseType(int type) { GraphWindowFixture::UseType(static_cast<std::int16_t>(type)); }
    void OpenLink(LONG system) {
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->SetSimpleCom(1, 115200, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(system, 0, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        comm::SelectCurrentConnection();
    }
    // The serial link and the window on it, ready to record the motor speed (CH1) and the speed
    // command (CH2, level factor 0.1), SON and CRD, with a rising trigger at 200 r/min on the
    // speed, 30 % before it.
    graph2_frm& Open(LONG system = 13) {
        Close();
        Connect(false, system);
        graph2_frm& w = GraphWindowFixture::Open();
        EXPECT_EQ(w.ReadAmpIdentity(), -1);
        ChooseRecording(w,
                        {.ch2 = 10, .trigSrc = 0, .waveCmd = "0081FFFF0006FF", .trigCmd = "2000", .trigLevCmd = "200"});
        clsGraph2& g = *w.m_clsGraph2;
        for (int k = 0; k < 4; ++k) g.SetDChSel(k, -1);
        g.SetTrigPos(30);
        w.BtnReread->SetEnabled(true);
        TrMode(0);
        Fresh();
        return w;
    }
    void Fresh() { AnswerOkFromNow(10); }
    long Reads() {
        const auto lines = Log();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind("Monitor_Read(", 0) == 0; });
    }
    // A raw monitor frame of the window's command table, sent on the current link.
    void Frame(int entry, const std::string& text) {
        const std::string& cmd = window->m_sMoniCmd[static_cast<std::size_t>(entry)];
        std::string reply(255, '\0');
        ASSERT_EQ(dev::Generic_CommandData(comm::CurrentComm.Get(), text::Left(cmd, 2), text::Mid(cmd, 4, 2),
                                           static_cast<LONG>(text.size()), text, 0, reply),
                  -1)
            << entry << " " << text;
    }
    Samples Record() const {
        const clsGraph2& g = *window->m_clsGraph2;
        Samples s;
        for (std::int32_t n = 0; n < g.BuffSize(); ++n) {
            s.ch1.push_back(g.ACh(0, n));
            s.ch2.push_back(g.ACh(1, n));
            s.time.push_back(g.TimeSum(n));
            int d = 0;
            for (int k = 0; k < 4; ++k) d |= g.DCh(k, n) << k;
            s.digital.push_back(d);
        }
        return s;
    }
    void AwaitState(LONG wanted) {
        LONG state = -1;
        for (int i = 0; i < 5000 && state != wanted; ++i)
            ASSERT_EQ(dev::Monitor_GetState(comm::CurrentComm.Get(), state), -1);
        ASSERT_EQ(state, wanted);
    }
    static std::string Trimmed(const forms::Label& l) { return text::Trim(l.Caption()); }
};

// A recording made through Start, the link closed and opened again, the re-read: the newest
// history record equals the recorded one sample for sample (each channel's level factor applied
// as the measurement applies it), with its channels, trigger, position, edge and sampling time.
// Start then asks for a channel choice first.
TEST_F(Graph2RereadTest, ShowsTheRecordingAgainAfterAReconnect) {
    graph2_frm& w = Open();
    Move();
    w.BtnStart_Click();
    clsGraph2& g = *w.m_clsGraph2;
    ASSERT_TRUE(g.GraphDataOK());
    ASSERT_TRUE(Log().size() > 0);
    const Samples recorded = Record();
    const double period = w.m_dSampTime;
    ASSERT_EQ(recorded.ch2.size(), 1024u);
    ASSERT_NE(vb::CDbl(GetAnaSigName(g, 1, -1, 0, 0, "", 4)), 1.0);
    ASSERT_TRUE(std::any_of(recorded.ch2.begin(), recorded.ch2.end(), [](double v) { return v != 0; }));
    const std::int16_t histCount = g.HistCount();

    // The window forgets the choice; the amplifier keeps it over a reconnect.
    ASSERT_EQ(control->StartMoveProfile(0), S_OK);
    g.SetAChSel(0, 1);
    g.SetAChSel(1, -1);
    g.SetTrigSrc(-1);
    g.SetTrigPos(90);
    g.SetTrigUp(false);
    w.m_sWaveCmd.clear();
    w.m_dSampTime = 0;
    OpenLink(13);
    Fresh();
    w.BtnReread->Click();

    EXPECT_EQ(Shown(), std::vector<std::string>{"9726"});
    ASSERT_TRUE(g.GraphDataOK());
    EXPECT_EQ(g.HistCount(), histCount + 1);
    EXPECT_EQ(g.HistCurrent(), 0);
    EXPECT_TRUE(Record() == recorded);
    EXPECT_EQ(w.m_dSampTime, period);
    EXPECT_EQ(g.AChSel(0), 0);
    EXPECT_EQ(g.AChSel(1), 10);
    EXPECT_EQ(g.AChSel(2), -1);
    EXPECT_EQ(g.NumChMode(), 0);
    EXPECT_EQ(g.DChSel(0), 0);
    EXPECT_GE(g.DChSel(1), 1000);
    EXPECT_EQ(Trimmed(*w.LblDigital[0]), "SON");
    EXPECT_EQ(Trimmed(*w.LblDigital[1]), "CRD");
    EXPECT_EQ(g.DChSel(2), -1);
    EXPECT_EQ(w.LblDigital[2]->Caption(), GraphUiText[10]);
    EXPECT_EQ(w.LblCh[2]->Caption(), GraphUiText[10]);
    EXPECT_EQ(w.LblCh[1]->Caption(), StandardSignals.ana[10].caption);
    EXPECT_EQ(w.m_sWaveCmd, "008DFFFF000AFFFF");
    EXPECT_EQ(g.TrigSrc(), 0);
    EXPECT_EQ(g.TrigPos(), 30);
    EXPECT_EQ(g.GraphTrigPos(), 30);
    EXPECT_TRUE(g.TrigUp());
    EXPECT_EQ(w.lblTrig[0]->Caption(), StandardSignals.ana[0].caption);
    EXPECT_EQ(w.lblTrig[1]->Caption(), "200" + StandardSignals.ana[0].unit);
    EXPECT_FALSE(w.picTrig->ShownPicture().IsNull());
    // The window is given back.
    EXPECT_TRUE(w.Enabled());
    EXPECT_TRUE(w.BtnReread->Enabled());
    EXPECT_FALSE(w.lblMsg->Visible());
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    EXPECT_TRUE(g.SaveMenu());
    EXPECT_EQ(w.FftSourcePeriod, period);

    Fresh();
    w.BtnStart_Click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0088"});
    const auto lines = Log();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Monitor_Start()"), 0);
}

// The amplifier's answers decoded (programmed with the raw frames, no recording made, so that
// the re-read ends at the size): channels, the digital or analog trigger, position and edge.
TEST_F(Graph2RereadTest, AnswersBecomeTheWindowsChoice) {
    struct Case {
        const char* name;
        const char* channels;  // digital codes, analog list positions
        int triggerEntry;
        const char* trigger;
        const char* level;
        std::vector<std::string> digital;  // the four digital labels ("" no signal)
        std::vector<std::int16_t> analog;
        std::int16_t numChMode;
        std::int16_t trigSrc;  // -2: a digital source (2000 + list-2 position)
        std::int16_t trigPos;
        int edge;  // -1 no picture, 0 rising, 1 falling
        std::string triggerName;
        std::string levelCaption;
    };
    const Case cases[] = {
        {"digital trigger",
         "018DFFFF0203FFFF",
         7,
         "708E",
         "",
         {"RD", "CRD", "", ""},
         {2, 4, -1},
         0,
         -2,
         20,
         0,
         "ZSP2",
         ""},
        {"no trigger", "FFFFFF00000106FF", 8, "01FF", "", {"", "", "", "SON"}, {0, 1, 10}, 1, -1, 90, -1, "", ""},
        {"analog trigger",
         "FFFFFFFF06FFFFFF",
         8,
         "3106",
         "FF9C",
         {"", "", "", ""},
         {10, -1, -1},
         7,
         10,
         60,
         1,
         "speed command",
         "-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph2_frm& w = Open();
        clsGraph2& g = *w.m_clsGraph2;
        g.SetNumChMode(7);
        Frame(5, c.channels);
        Frame(c.triggerEntry, c.trigger);
        if (*c.level) Frame(9, c.level);
        ASSERT_EQ(control->SetMonitorSize(0), S_OK);
        Fresh();
        w.BtnReread_Click();
        EXPECT_EQ(Shown(), (std::vector<std::string>{"9726", "0298"}));
        for (int k = 0; k < 4; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (c.digital[i].empty()) {
                EXPECT_EQ(g.DChSel(k), -1) << k;
                EXPECT_EQ(w.LblDigital[i]->Caption(), GraphUiText[10]);
            } else {
                EXPECT_NE(g.DChSel(k), -1) << k;
                EXPECT_EQ(Trimmed(*w.LblDigital[i]), c.digital[i]);
            }
        }
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(g.AChSel(ch), c.analog[static_cast<std::size_t>(ch)]) << ch;
        EXPECT_EQ(g.NumChMode(), c.numChMode);
        if (c.trigSrc == -2) {
            EXPECT_GE(g.TrigSrc(), 2000);
            EXPECT_EQ(text::Trim(w.lblTrig[0]->Caption()), c.triggerName);
        } else {
            EXPECT_EQ(g.TrigSrc(), c.trigSrc);
        }
        if (c.trigSrc == -1) {
            EXPECT_EQ(w.lblTrig[0]->Caption(), TrigDlgText[6]);
        }
        if (c.trigSrc >= 0) {
            EXPECT_EQ(w.lblTrig[0]->Caption(), StandardSignals.ana[static_cast<std::size_t>(c.trigSrc)].caption);
            EXPECT_EQ(w.lblTrig[1]->Caption(),
                      c.levelCaption + StandardSignals.ana[static_cast<std::size_t>(c.trigSrc)].unit);
        } else {
            EXPECT_EQ(w.lblTrig[1]->Caption(), "");
        }
        EXPECT_EQ(g.TrigPos(), c.trigPos);
        EXPECT_EQ(w.picTrig->ShownPicture().IsNull(), c.edge == -1);
        if (c.edge != -1) {
            EXPECT_EQ(g.TrigUp(), c.edge == 0);
        }
        // Refused: nothing read, the window given back.
        EXPECT_EQ(Reads(), 0);
        EXPECT_FALSE(g.GraphDataOK());
        EXPECT_TRUE(w.Enabled());
        EXPECT_TRUE(w.BtnReread->Enabled());
        EXPECT_FALSE(w.lblMsg->Visible());
        EXPECT_FALSE(w.m_bWaveOK);
        ASSERT_EQ(control->SetMonitorSize(-1), S_OK);
        window->Unload();
        window.reset();
    }
}

// Refusals: offline (nothing asked, nothing stopped), no analog channel, an empty recording, a
// monitor still waiting or recording, a run-time error; the record on display and the history
// stay, and the window is given back.
TEST_F(Graph2RereadTest, Refusals) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"offline", [] { app::IsOnline = false; }, {"0221"}},
        {"no analog channel",
         [this] {
             Frame(5, "00FFFFFFFFFFFFFF");
             Frame(8, "40FF");
             Frame(11, "5A3C");
         },
         {"9726", "0298"}},
        {"empty recording", [this] { ASSERT_EQ(control->SetMonitorSize(0), S_OK); }, {"9726", "0298"}},
        {"waiting for the trigger",
         [this] {
             ASSERT_EQ(control->HoldMonitor(1), S_OK);
             Frame(8, "4000");
             Frame(11, "5A3C");
             AwaitState(1);
         },
         {"9726", "0296"}},
        {"recording",
         [this] {
             ASSERT_EQ(control->HoldMonitor(2), S_OK);
             Frame(8, "40FF");
             Frame(11, "5A3C");
             AwaitState(2);
         },
         {"9726", "0297"}},
        // A call that fails as a call: "0039", and the clean-up still gives the window back.
        {"run-time error",
         [this] { ASSERT_EQ(control->FailCommand(u"Monitor_GetState", E_FAIL, 0, 1), S_OK); },
         {"9726", "0039"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph2_frm& w = Open();
        clsGraph2& g = *w.m_clsGraph2;
        Move();
        w.BtnStart_Click();
        ASSERT_TRUE(g.GraphDataOK());
        const Samples shown = Record();
        const std::int16_t histCount = g.HistCount();
        const double period = w.m_dSampTime;
        c.arrange();
        Fresh();
        w.BtnReread_Click();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Reads(), 0);
        if (!app::IsOnline) {
            EXPECT_TRUE(Log().empty());
            EXPECT_FALSE(w.BtnStart->Enabled());
            EXPECT_TRUE(g.GraphDataOK());
        }
        EXPECT_TRUE(Record() == shown);
        EXPECT_EQ(g.HistCount(), histCount);
        EXPECT_EQ(w.m_dSampTime, period);
        EXPECT_TRUE(w.Enabled());
        EXPECT_EQ(w.BtnReread->Enabled(), app::IsOnline);
        EXPECT_FALSE(w.lblMsg->Visible());
        EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
        // Offline nothing was started: the channel choice stays applied.
        EXPECT_EQ(w.m_bWaveOK, !app::IsOnline);
        app::IsOnline = true;
        ASSERT_EQ(control->HoldMonitor(0), S_OK);
        ASSERT_EQ(control->SetMonitorSize(-1), S_OK);
        LONG ret = -1;
        comm::CurrentComm->Monitor_Stop(&ret);
        window->Unload();
        window.reset();
    }
}

// The sampling setting is an unsigned number: 65535 ("FFFF") is 65536 base periods between two
// samples, not a time that stands still. (A USB recording of four samples, reported as the size.)
TEST_F(Graph2RereadTest, SamplingSettingIsUnsigned) {
    graph2_frm& w = Open();
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    ASSERT_EQ(dev::Monitor_SetData(c, 3, 0, 0), -1);
    ASSERT_EQ(dev::Monitor_SetAnalogTrigger(c, -1, 0, false, 104, ""), -1);
    ASSERT_EQ(dev::MonitorEX_SetSizeEX(c, 4), -1);
    ASSERT_EQ(dev::MonitorEX_SetSamplingTimeEX(c, 65535), -1);
    ASSERT_EQ(dev::MonitorEX_ReadEX(c), -1);
    ASSERT_EQ(control->AdvanceClock(4 * 65536 * 0.444444 + 1000), S_OK);
    LONG state = -1;
    ASSERT_EQ(dev::Monitor_GetState(c, state), -1);
    ASSERT_EQ(state, 0);
    ASSERT_EQ(control->SetMonitorSize(4), S_OK);
    Fresh();
    w.BtnReread_Click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9726"});
    const clsGraph2& g = *w.m_clsGraph2;
    ASSERT_TRUE(g.GraphDataOK());
    ASSERT_EQ(g.BuffSize(), 4);
    EXPECT_DOUBLE_EQ(w.m_dSampTime, 65535 * 0.444444 + 0.444444);
    EXPECT_DOUBLE_EQ(g.TimeSum(3), 3 * w.m_dSampTime);
}

// The window closed while the samples are read (the main window's Exit, a host command): the
// read ends at once, nothing is added to the history and no control is set afterwards.
TEST_F(Graph2RereadTest, WindowClosedDuringTheRead) {
    graph2_frm& w = Open();
    Move();
    w.BtnStart_Click();
    clsGraph2& g = *w.m_clsGraph2;
    ASSERT_TRUE(g.GraphDataOK());
    const std::int16_t histCount = g.HistCount();
    Fresh();
    int passes = 0;
    onNow = [&] {
        clockMs += 10;
        if (++passes == 30 && w.IsLoaded()) w.Unload();
    };
    w.BtnReread_Click();
    onNow = nullptr;
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"9726"});
    EXPECT_LT(Reads(), 51);
    EXPECT_EQ(g.HistCount(), histCount);
    EXPECT_FALSE(w.BtnReread->Enabled());
    EXPECT_FALSE(w.m_bWaveOK);
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
}

// A type-24 amplifier: one "-" in its type text is a well-formed text, and the re-read completes;
// a text without one ends it without a word.
TEST_F(Graph2RereadTest, TypeTwentyFourNeedsOneDash) {
    std::ifstream in(dataDir / "models" / "type24_std.json");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string description = buffer.str();
    const std::string shipped = "\"amplifierType\": \"VX-RD-20S\"";
    ASSERT_NE(description.find(shipped), std::string::npos);
    for (const char* typeText : {"VX-RD20S", "VXRD20S"}) {
        SCOPED_TRACE(typeText);
        std::string own = description;
        own.replace(own.find(shipped), shipped.size(), std::string("\"amplifierType\": \"") + typeText + "\"");
        UseModels({own});
        ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
        UseType(24);
        graph2_frm& w = Open(17);
        // A short free-running recording of the motor speed.
        Frame(5, "FFFFFFFF00FFFFFF");
        Frame(8, "40FF");
        Frame(6, "0000");
        Frame(11, "5A3C");
        LONG state = -1;
        for (int i = 0; i < 100000 && state != 0; ++i)
            ASSERT_EQ(dev::Monitor_GetState(comm::CurrentComm.Get(), state), -1);
        ASSERT_EQ(state, 0);
        Fresh();
        w.BtnReread_Click();
        const bool oneDash = std::string(typeText).find('-') != std::string::npos;
        EXPECT_EQ(Shown(), std::vector<std::string>{"9726"});
        EXPECT_EQ(w.m_clsGraph2->GraphDataOK(), oneDash);
        EXPECT_EQ(Reads() > 0, oneDash);
        window->Unload();
        window.reset();
    }
}

}  // namespace
}  // namespace twr::graph
