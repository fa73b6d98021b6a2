// A simulated move of the advanced gain search's off-line simulation, written as a graph file,
// opened in the graph window through its File menu: the window holds the simulated traces, the
// channel names, the scale texts and the tuning values of the simulated gain set.
#include <cmath>
#include <filesystem>

#include "advgs/engine/offline_simulation.h"
#include "app/app_state.h"
#include "app/window_files.h"
#include "graph/graph_support.h"
#include "graph/gui/graph2_frm.h"
#include "graph_window_fixture.h"

namespace twr::graph {
namespace {

// Builds a 200-sample response and its settings by hand, has WriteSimulatedGraph write them to the
// temporary folder, and opens the result in the graph window. What went in is then compared with
// what the window and its clsGraph2 hold, so writer and reader are tested together. The path
// reaches the window through the global app::SelectedFilePath, and the tuning values come back
// through the global GraphTuneData.
class SimulatedGraphOpenTest : public GraphWindowFixture {
protected:
    SimulatedGraphOpenTest() : GraphWindowFixture({.windowFiles = true, .shellInstalled = true}) {}
};

advgs::HeaParamRow SimulatedGraphRow(const std::string& abbrev, const std::string& value) {
    advgs::HeaParamRow row;
    row.Abbrev = abbrev;
    row.Value = value;
    return row;
}

TEST_F(SimulatedGraphOpenTest, TheWindowShowsTheSimulatedMove) {
    graph2_frm& w = Open();
    advgs::HeaData settings;
    settings.GainRows = {SimulatedGraphRow("PG1", "30"), SimulatedGraphRow("VG2", "720"),
                         SimulatedGraphRow("GD2", "2.5")};
    settings.OffGsAnalogChannels.resize(3);
    const char* names[] = {"Command speed", "Droop", "Torque"};
    // Neither in order nor equal to the channel index, so the AChSel check cannot pass on a mere
    // position.
    const std::int16_t codes[] = {4, 2, 6};
    for (int k = 0; k < 3; ++k) {
        settings.OffGsAnalogChannels[static_cast<std::size_t>(k)].SignalName = names[k];
        settings.OffGsAnalogChannels[static_cast<std::size_t>(k)].SignalCode = codes[k];
        settings.OffGsAnalogChannels[static_cast<std::size_t>(k)].SignalText2 = k == 1 ? "10/Div" : "100/Div";
    }
    settings.OnGsSignals.resize(4);
    settings.OnGsSignals[0].SignalName = "INP";
    settings.OnGsSignals[0].SignalCode = 1000;
    settings.GraphState.Title = "Simulated move";
    advgs::SimResponse response;
    for (int i = 0; i < 200; ++i) {
        const double speed = i < 100 ? 10.0 * i : 0.0;
        response.TimeMs.push_back(0.5 * i);
        // The second trace jumps to 2000 / 2 = 1000 at i = 100, so the divisor never reaches zero.
        // At i = 199 it is 2000 / 101, which has no finite decimal form and so tests the digits
        // written.
        response.Traces.push_back({speed, i < 100 ? 0.1 * speed : 2000.0 / (i - 98), i < 100 ? 20.0 : 0.0});
        response.DigitalTrace.push_back(i >= 150 ? 1.0 : 0.0);
    }
    advgs::HeaMotorConstants motor;
    motor.MotorName = "HM-SIM";
    const std::string cell = (tempDir / "OffGSResult0-0.dat").string();
    // -1 is the VB True. The 4 passed here returns in the name of the file opened below,
    // OffGSResult0-0-4.gpf.
    ASSERT_EQ(advgs::WriteSimulatedGraph(response, settings, motor, 4, cell), -1);

    // open() takes no argument, so the path has to be in place before the call.
    app::SelectedFilePath = (tempDir / "OffGSResult0-0-4.gpf").string();
    app::FindWindowFileOperations(11)->open();
    EXPECT_TRUE(Shown().empty());
    ASSERT_TRUE(w.m_iFileLoaded);
    const clsGraph2& g = *w.m_clsGraph2;
    // The samples as written: 15 significant digits.
    for (int i : {0, 50, 99, 100, 150, 199})
        for (int k = 0; k < 3; ++k) {
            const double v = response.Traces[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            // The tolerance is relative: a sample of 0 has to come back exactly.
            EXPECT_NEAR(g.ACh(k, i), v, 1e-13 * std::abs(v)) << i << " " << k;
        }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w.LblCh[static_cast<std::size_t>(k)]->Caption(), names[k]);
        EXPECT_EQ(g.AChSel(k), codes[k]);
    }
    EXPECT_EQ(w.LblChScl[1]->Caption(), "10/Div");
    // The slots do not follow the order of GainRows: the first row lands in 5, the third in 4.
    EXPECT_EQ(GraphTuneData[5], "30");
    EXPECT_EQ(GraphTuneData[7], "720");
    EXPECT_EQ(GraphTuneData[4], "2.5");
}

}  // namespace
}  // namespace twr::graph
