// The graph window's settings records and slot, and the shared graph routines that need no
// window of Qt: measuring buttons by link state, the shared trigger record, the guard between the
// two graph windows, the torque check and the advanced gain search's presets.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "graph/hooks.h"
#include "graph/multi_axis_graph.h"
#include "graph/signal_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/vb_error.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

// A graph window of plain members.
class FakeGraph2 : public Graph2Window {
public:
    // Enters each button of `all` into the map as enabled, so a test that finds one disabled knows
    // the routine under test did it.
    FakeGraph2() {
        m_clsGraph2 = std::make_unique<clsGraph2>();
        for (auto b : all) enabled[b] = true;
    }
    // Reads with at() because the method is const. A button that the constructor did not enter
    // throws std::out_of_range instead of reading as disabled.
    bool ButtonEnabled(Graph2Button b) const override { return enabled.at(b); }
    void SetButtonEnabled(Graph2Button b, bool e) override { enabled[b] = e; }
    void SetPilesupPicture(const forms::Picture& p) override { pilesup = p; }
    void SetMsgCaption(const std::string& c) override { msg = c; }
    bool MeasurementRunning() const override { return running; }

    // The constructor fills the map from this list, so a button used through ButtonEnabled needs
    // an entry here.
    static constexpr Graph2Button all[] = {Graph2Button::BtnReread, Graph2Button::BtnWave, Graph2Button::BtnTrigger,
                                           Graph2Button::BtnStart,  Graph2Button::BtnStop, Graph2Button::BtnPilesup,
                                           Graph2Button::BtnTune};
    std::map<Graph2Button, bool> enabled;
    forms::Picture pilesup;
    // Starts non-empty so that both outcomes show: GraphButtonEnable clears the caption to "" when
    // it runs and leaves "busy" when it returns early.
    std::string msg = "busy";
    bool running = false;
};

class GraphWindowStateTest : public test::TwrFixture {
protected:
    // The graph and app state is process-wide, so it is reset before each test. The data folder
    // has to be set before the message index is loaded from it, and the index reports success as
    // -1. If that assertion fails, googletest skips the test body but still runs TearDown.
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetStartup();
        app::ResetSharedParamFile();
        app::ResetModelTables();
        ResetGraphState();
        app::ResetMessageService();
        app::DataFolder = dataDir.string() + "/";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        // Queues answers in advance for the message boxes a test may raise; the busy check below
        // raises two.
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    // The scripted UI is uninstalled first, while `ui` still exists, and the base fixture is torn
    // down last.
    void TearDown() override {
        scoped.reset();
        ResetGraphState();
        app::ResetStartup();
        TwrFixture::TearDown();
    }
    forms::ScriptedUi ui;
    // Declared after `ui`, so it is destroyed before the object it refers to.
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(GraphWindowStateTest, RememberedRecordsStartWithTheirInitialValues) {
    InitRememberedGraphSettings();
    // Samples both ends of the table: 159 is the last slot that can be read, and At(160) below
    // throws.
    for (std::int16_t slot : {0, 20, 100, 123, 150, 159}) {
        const GraphSetRecord& r = ModelGraphSet.At(slot);
        EXPECT_EQ(r.chValid, 0);
        EXPECT_EQ(r.trgValid, 0);
        // The checks pick different elements of each array, so an initialiser that filled just the
        // first element would fail. Channel numbers and colours are integers, while axes and axis
        // positions hold the text "-1".
        EXPECT_EQ(r.aChSel[2], -1);
        EXPECT_EQ(r.aChColor[0], -1);
        EXPECT_EQ(r.aChAxis[1], "-1");
        EXPECT_EQ(r.aChAxisPos[2], "-1");
        EXPECT_EQ(r.dChSel[3], -1);
        EXPECT_EQ(r.dChColor[0], -1);
        EXPECT_EQ(r.dChAxis[3], "-1");
        EXPECT_EQ(r.dChAxisPos[0], "-1");
        EXPECT_EQ(r.trgAxis, "");
        EXPECT_EQ(r.trgSrc, "");
        EXPECT_EQ(r.trgMode, "");
        EXPECT_EQ(r.trgLevFlag, -1.0);
        EXPECT_EQ(r.trgLevel, 0.0);
        EXPECT_EQ(r.trgEdge, 0);
    }
    EXPECT_THROW(ModelGraphSet.At(160), vb::VbError);
}

// (special, type, sub-kind, special entry) -> slot, or none.
TEST_F(GraphWindowStateTest, SettingsSlotOfEachModel) {
    InitRememberedGraphSettings();
    // Gives the special models a table of four, against which the entry numbers in the cases are
    // checked.
    ResizeSpecialGraphSet(4);
    struct Case {
        std::int16_t special, type, sub, entry;
        bool ok;
        std::int16_t slot;
    };
    // For a normal model the type and sub-kind give the slot: type 22 with sub-kind 3 gives 123,
    // while sub-kind 10 is refused. For a special model only the entry counts here, and it is
    // one-based: entry 3 gives slot 2, and entries 0 and 5 are refused. In refused rows the last
    // value is a filler that is not compared.
    const Case cases[] = {
        {0, 22, 3, 0, true, 123},     {0, 25, 0, 0, true, 150},    {0, 24, 0, 0, true, 140},
        {0, 20, 0, 0, true, 100},     {0, 13, 2, 0, true, 32},  // a type-13 model has a record of its own
        {0, 12, 0, 0, true, 20},      {0, 26, 0, 0, false, false}, {0, 9, 0, 0, false, false},
        {0, 22, 10, 0, false, false}, {1, 22, 3, 3, true, 2},      {1, 22, 3, 5, false, false},
        {1, 22, 3, 0, false, false},
    };
    for (const Case& c : cases) {
        // A value no slot can have. It must still be there after a refusal, which shows that the
        // output is written only on success.
        std::int16_t slot = -7;
        EXPECT_EQ(ChooseGraphSettingsSlot(c.special, c.type, c.sub, c.entry, slot), c.ok)
            << c.special << " " << c.type << "/" << c.sub << " entry " << c.entry;
        EXPECT_EQ(slot, c.ok ? c.slot : -7);
    }
    // Types 13 and 23 with the same sub-kind must not share a slot, or the settings of one would
    // overwrite those of the other.
    std::int16_t a = 0, b = 0;
    ASSERT_TRUE(ChooseGraphSettingsSlot(0, 13, 0, 0, a));
    ASSERT_TRUE(ChooseGraphSettingsSlot(0, 23, 0, 0, b));
    EXPECT_NE(a, b);
}

// Growing the table from two to five keeps what was written to record 1, and the added record 4
// comes up initialised, with -1 as its channel, not zeroed.
TEST_F(GraphWindowStateTest, ResizingTheSpecialTableKeepsItsRecords) {
    ResizeSpecialGraphSet(2);
    SpecialGraphSet.At(1).chValid = 1;
    ResizeSpecialGraphSet(5);
    EXPECT_EQ(SpecialGraphSet.At(1).chValid, 1);
    EXPECT_EQ(SpecialGraphSet.At(4).aChSel[0], -1);
}

// online x disable x multi-axis mode -> the six buttons, the pile-up picture and toggle state,
// GraphOnlineReady, and tune and re-read.
TEST_F(GraphWindowStateTest, GraphButtonEnableFollowsTheLink) {
    struct Case {
        bool online;
        std::int16_t disable, mode;
        bool enabled;
        bool ready;
    };
    // The buttons need the link up and disable at 0, whereas GraphOnlineReady follows the link
    // alone. Online with disable -1 therefore gives disabled buttons but ready true.
    const Case cases[] = {{1, 0, 0, true, true},    {0, 0, 0, false, false}, {1, -1, 0, false, true},
                          {0, -1, 0, false, false}, {1, 0, 1, true, true},   {1, 0, 2, true, true}};
    for (const Case& c : cases) {
        FakeGraph2 w;
        SetGraph2Window(&w);
        // Without this flag GraphButtonEnable returns before touching the window, as the next test
        // shows.
        Graph2Open = true;
        app::IsOnline = c.online;
        GraphMltMode = c.mode;
        // Starts the toggle in its off state, so an on state found afterwards comes from the call.
        w.m_clsGraph2->SetButtonMode(0, false);
        GraphButtonEnable(c.disable);
        const std::string at =
            std::to_string(c.online) + "/" + std::to_string(c.disable) + "/" + std::to_string(c.mode);
        for (auto b : {Graph2Button::BtnReread, Graph2Button::BtnWave, Graph2Button::BtnTrigger, Graph2Button::BtnStart,
                       Graph2Button::BtnStop, Graph2Button::BtnPilesup}) {
            // In a multi-axis mode re-read stays disabled even when the link is up: with online 1,
            // disable 0 and mode 1, the other five buttons are enabled and BtnReread is not.
            const bool expected = c.enabled && !(c.mode != 0 && b == Graph2Button::BtnReread);
            EXPECT_EQ(w.enabled[b], expected) << at;
        }
        // Tune depends on the mode alone. Offline in mode 0 it is still enabled, while in modes 1
        // and 2 it is disabled although the link is up.
        EXPECT_EQ(w.enabled[Graph2Button::BtnTune], c.mode == 0) << at;
        // Disabled: the toggle is put in its on state (its on picture is shown).
        EXPECT_EQ(w.m_clsGraph2->ButtonMode(0), !c.enabled) << at;
        // The flag carries over between cases. The first four expect true, false, true, false, so
        // a call that left it alone would fail.
        EXPECT_EQ(GraphOnlineReady, c.ready) << at;
        EXPECT_EQ(w.msg, "") << at;
        // The window is a local of this loop pass, so its pointer is withdrawn before it is
        // destroyed.
        SetGraph2Window(nullptr);
    }
}

TEST_F(GraphWindowStateTest, GraphButtonEnableDoesNothingBeforeTheWindowIsLoaded) {
    FakeGraph2 w;
    SetGraph2Window(&w);
    Graph2Open = false;
    app::IsOnline = true;
    GraphOnlineReady = false;
    // With the link up and disable at -1, an open window would get disabled buttons, a raised
    // ready flag and a cleared caption. None of the three may happen here.
    GraphButtonEnable(-1);
    EXPECT_TRUE(w.enabled[Graph2Button::BtnStart]);
    EXPECT_FALSE(GraphOnlineReady);
    EXPECT_EQ(w.msg, "busy");
}

// force x set field.
TEST_F(GraphWindowStateTest, ClrTrgSetResetsUnlessSetAndNotForced) {
    for (std::int16_t force : {0, -1}) {
        for (std::int16_t set : {0, 1}) {
            TriggerSetting = {};
            TriggerSetting.set = set;
            // Each value differs from what a reset writes, so a reset and an untouched record can
            // be told apart.
            TriggerSetting.source = 1005;
            TriggerSetting.edge = 0;
            TriggerSetting.commandText = "A105";
            TriggerSetting.sourceUnit = "rpm";
            ClrTrgSet(force, "none");
            // Only force 0 with set 1 keeps the record; the other three combinations reset it.
            const bool reset = force == -1 || set == 0;
            EXPECT_EQ(TriggerSetting.source, reset ? -1 : 1005);
            EXPECT_EQ(TriggerSetting.edge, reset ? -1 : 0);
            EXPECT_EQ(TriggerSetting.commandText, reset ? "" : "A105");
            // On a reset the source name becomes the second argument. Otherwise it keeps the empty
            // text from the fresh record.
            EXPECT_EQ(TriggerSetting.sourceName, reset ? "none" : "");
            // Even a forced reset leaves the set field and the source unit alone, so callers
            // cannot use it to clear the whole record.
            EXPECT_EQ(TriggerSetting.set, set);
            EXPECT_EQ(TriggerSetting.sourceUnit, "rpm");
        }
    }
}

TEST_F(GraphWindowStateTest, ChkSmplBusyRefusesWhileTheOtherWindowMeasures) {
    FakeGraph2 w;
    SetGraph2Window(&w);
    // Not loaded: free without looking.
    w.running = true;
    // True means free to measure. Argument 1 looks at this graph window and argument 0 at the
    // multi-axis one, each only once its open flag is set.
    EXPECT_TRUE(ChkSmplBusy(1));
    EXPECT_TRUE(ChkSmplBusy(0));
    Graph2Open = true;
    EXPECT_FALSE(ChkSmplBusy(1));
    w.running = false;
    EXPECT_TRUE(ChkSmplBusy(1));
    GraphMltAxOpen = true;
    // Open but its state not installed yet, then measuring, then idle.
    EXPECT_TRUE(ChkSmplBusy(0));
    MultiAxisGraphState multi;
    multi.SmplBusy = true;
    // The routine works on a pointer to this local, which is withdrawn again before the test ends.
    SetMultiAxisGraph(&multi);
    EXPECT_FALSE(ChkSmplBusy(0));
    multi.SmplBusy = false;
    EXPECT_TRUE(ChkSmplBusy(0));
    SetMultiAxisGraph(nullptr);
    // Each refusal shows message 0345 once, and the free answers show nothing.
    EXPECT_EQ(test::ShownMessages(ui, dataDir), (std::vector<std::string>{"0345", "0345"}));
}

TEST_F(GraphWindowStateTest, TorqueChannels) {
    clsGraph2 g;
    struct Case {
        std::int16_t ch1, ch2, mode;
        const char* axis1;
        const char* axis2;
        bool ok;
    };
    // The pair is checked as a whole: 128 is accepted with 16 or 129, but 0 with 2 and 1 with 1
    // are refused. The axis names matter only in the multi-axis mode, where both channels must
    // come from the same axis. "Axis3" with "Axis4" fails in mode 1 and passes in mode 0.
    const Case cases[] = {{0, 1, 0, "", "", true},
                          {128, 16, 0, "", "", true},
                          {128, 129, 0, "", "", true},
                          {1, 1, 0, "", "", false},
                          {0, 2, 0, "", "", false},
                          {0, 1, 1, "Axis3", "Axis3", true},
                          {0, 1, 1, "Axis3", "Axis4", false},
                          {0, 1, 0, "Axis3", "Axis4", true}};
    for (const Case& c : cases) {
        g.SetAChSel(0, c.ch1);
        g.SetAChSel(1, c.ch2);
        GraphMltMode = c.mode;
        EXPECT_EQ(TorqueChannelsSelected(g, c.axis1, c.axis2), c.ok) << c.ch1 << " " << c.ch2 << " " << c.mode;
    }
}

TEST_F(GraphWindowStateTest, GainSearchPresetsWithAndWithoutTheInPositionSignal) {
    for (bool withInp : {false, true}) {
        // Clears the ready and changed flags as well, so the second pass has to raise them itself.
        ResetGraphState();
        InitRememberedGraphSettings();
        AxGraphSet = ModelGraphSet;
        // The model's digital signal files: "INP" as record 3 of list 2 when present.
        std::ofstream(tempDir / "dif.dat", std::ios::binary) << "SON  00  EMG  01  ";
        // A record is nine characters, five for the name and four for the number, so the padding
        // matters. The stream is a temporary that closes at the end of the statement, so the file
        // is complete before HEA_iniSet reads it.
        std::ofstream(tempDir / "dof.dat", std::ios::binary)
            << (withInp ? "ZSP  00  RD   01  INP  02  " : "ZSP  00  RD   01  ");
        app::SpecialWorkFolder = tempDir.string() + "/";
        app::DifMapFile = "dif.dat";
        app::DofMapFile = "dof.dat";
        HEA_iniSet(123, "Single");
        const GraphSetRecord& r = AxGraphSet.At(123);
        // The signal's position drives both the channel and the trigger source. With INP at 3 they
        // are 1002 and "2002"; without it the preset falls back to 6, giving 1005 and "2005".
        const int n = withInp ? 3 : 6;
        EXPECT_EQ(r.chValid, 1);
        EXPECT_EQ(r.trgValid, 1);
        EXPECT_EQ(r.aChSel, (std::array<std::int16_t, 3>{4, 1, 6}));
        EXPECT_EQ(r.aChColor, (std::array<std::int16_t, 3>{8, 1, 3}));
        EXPECT_EQ(r.dChSel[0], n + 999);
        EXPECT_EQ(r.dChColor, (std::array<std::int16_t, 4>{2, 9, 9, 9}));
        EXPECT_EQ(r.trgSrc, std::to_string(n + 1999));
        EXPECT_EQ(r.trgLevFlag, -1.0);  // left as it was
        EXPECT_EQ(r.trgLevel, 10.0);
        EXPECT_EQ(r.trgEdge, 0);
        EXPECT_EQ(r.trgPos, "10");
        EXPECT_EQ(r.trgMode, "Single");
        EXPECT_EQ(r.trgAxis, "");
        EXPECT_TRUE(SignalTablesReady);
        EXPECT_TRUE(GraphSelectionChanged);
    }
}

TEST_F(GraphWindowStateTest, SpecialSetFileNames) {
    app::DifMapSlotFiles = {"d210", "d211", "d212", "d213", "d22", "d24"};
    app::GraphAnaMltSlotFiles = {"m210", "m211", "m212", "m213", "m22", "m24"};
    app::SpecialSetList = {
        {"21", "2", 5, ""}, {"22", "9", 6, ""}, {"24", "0", 7, ""}, {"23", "0", 8, ""}, {"21", "7", 9, ""}};
    struct Case {
        int set, kind;
        const char* expected;
    };
    // Kind 1 reads the first slot list and kind 5 the second. Type 21 adds its sub-kind to the
    // position, so "21" with "2" gives d212, while "22" ignores its sub-kind "9". An unsupported
    // type or sub-kind leaves the name alone, even with kind 7, but kind 7 on a supported set
    // empties it.
    const Case cases[] = {{0, 1, "d212"}, {0, 5, "m212"}, {1, 1, "d22"}, {2, 5, "m24"},
                          {3, 1, "kept"}, {4, 1, "kept"}, {0, 7, ""},    {3, 7, "kept"}};
    for (const Case& c : cases) {
        std::string name = "kept";
        GetSpFileName(c.set, c.kind, name);
        EXPECT_EQ(name, c.expected) << c.set << " " << c.kind;
    }
    std::string name;
    // The list holds sets 0 to 4, so 5 is the first index that raises the error.
    EXPECT_THROW(GetSpFileName(5, 1, name), vb::VbError);
}

TEST_F(GraphWindowStateTest, RecordTakesTheGraphsChoice) {
    InitRememberedGraphSettings();
    AxGraphSet = ModelGraphSet;
    // Mode and colour are not part of the graph's choice, so these two values must survive the
    // copy.
    AxGraphSet.At(120).trgMode = "Repeat";
    AxGraphSet.At(120).aChColor[0] = 7;
    clsGraph2 g;
    g.SetAChSel(1, 16);
    g.SetDChSel(2, 1005);
    g.SetTrigSrc(2005);
    g.SetTrigLev(true);
    g.SetTrigLevVal(12.5);
    g.SetTrigUp(false);
    g.SetTrigPos(3);
    g.SetSeiteiP(40);
    AnaChAxis[1] = 2;
    // AnaChAxis holds the axes in elements 0 to 2 and the positions from 3 on, so element 4 is the
    // position of channel 1 and ends up in aChAxisPos[1].
    AnaChAxis[4] = 1;
    DigChAxis[2] = 5;
    TrigAxis[0] = 5;
    SetFlMltDt(g, 120);
    const GraphSetRecord& r = AxGraphSet.At(120);
    EXPECT_EQ(r.aChSel[1], 16);
    // Axes, trigger source and trigger position are numbers in the graph but text in the record.
    EXPECT_EQ(r.aChAxis[1], "2");
    EXPECT_EQ(r.aChAxisPos[1], "1");
    EXPECT_EQ(r.dChSel[2], 1005);
    EXPECT_EQ(r.dChAxis[2], "5");
    EXPECT_EQ(r.trgAxis, "5");
    EXPECT_EQ(r.trgSrc, "2005");
    // A true level flag is stored as -1.0, not 1.0.
    EXPECT_EQ(r.trgLevFlag, -1.0);
    EXPECT_EQ(r.trgLevel, 12.5);
    EXPECT_EQ(r.trgEdge, 0);
    EXPECT_EQ(r.trgPos, "3");
    EXPECT_EQ(r.seiteiP, 40);
    // Left as they were.
    EXPECT_EQ(r.chValid, 0);
    EXPECT_EQ(r.aChColor[0], 7);
    EXPECT_EQ(r.trgMode, "Repeat");
}

// The FFT hand-over takes a record of any length (mended: no fixed-size arrays).
TEST_F(GraphWindowStateTest, FftHandOverOfEmptyAndLongRecords) {
    // Covers a record without samples and one longer than a 16-bit index can reach.
    for (std::int32_t count : {0, 60000}) {
        FakeGraph2 w;
        if (count > 0) {
            w.m_clsGraph2->SetBuffSize(count);
            w.m_clsGraph2->SetACh(0, count - 1, 3.5);
            w.m_clsGraph2->SetACh(1, 0, -2.0);
        }
        w.m_dSampTime = 0.5;
        fft_data_flg = false;
        GetGrfFftDt(w);
        for (const auto& v : w.FftSource) {
            // Two header values, 1.0 and the sample count, precede the samples, so sample i sits
            // at i + 2. The last of 60000 samples is element 60001, and an empty record still has
            // size 2. The size is asserted because the next lines read the header.
            ASSERT_EQ(v.size(), static_cast<std::size_t>(count) + 2);
            EXPECT_EQ(v[0], 1.0);
            EXPECT_EQ(v[1], count);
        }
        if (count > 0) {
            EXPECT_EQ(w.FftSource[0].back(), 3.5);
            EXPECT_EQ(w.FftSource[1][2], -2.0);
        }
        EXPECT_EQ(w.FftSourcePeriod, 0.5);
        EXPECT_TRUE(fft_data_flg);
    }
}

}  // namespace
}  // namespace twr::graph
