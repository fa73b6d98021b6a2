// The simulation graph's channel table as Msiminf.dat lines give it, the lists it offers, and the
// result samples in display units.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app_state.h"
#include "platform/text/vb_error.h"
#include "simulation/sim_channels.h"
#include "simulation/simulation_run.h"
#include "support/twr_fixture.h"

namespace twr::simulation {
namespace {

class SimChannelsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        ResetSimulationResults();
    }
    SimChannelTable table;
};

TEST_F(SimChannelsTest, ALineGivesCodeNameUnitDefaultAndChoices) {
    ReadSimChannelLines({"01 Speed\tr/min\t1000\t500\t1000\t2000", "04 Torque \t % \t 100 \t10\t\t 20 "}, table);
    EXPECT_EQ(table[1].Name, "Speed");
    EXPECT_EQ(table[1].Unit, "r/min");
    EXPECT_EQ(table[1].DefaultDiv, "1000");
    EXPECT_EQ(SimDivChoices(table[1]), (std::vector<std::string>{"500", "1000", "2000"}));
    EXPECT_EQ(table[4].Name, "Torque");
    EXPECT_EQ(table[4].Unit, "%");
    // An empty item is left out; the others keep their blanks.
    EXPECT_EQ(SimDivChoices(table[4]), (std::vector<std::string>{"10", " 20"}));
    // A later line of the same code replaces the earlier.
    ReadSimChannelLines({"01 Speed\tr/min\t1\t1", "01 Other\trad/s\t2\t2"}, table);
    EXPECT_EQ(table[1].Name, "Other");
    EXPECT_TRUE(table[4].Name.empty());
}

TEST_F(SimChannelsTest, FullListCodesAreOfferedOnlyOnRequest) {
    ReadSimChannelLines({"04 B\tx\t1\t1", "01 A\tx\t1\t1", "51 C\tx\t1\t1", "99 D\tx\t1\t1", "50 E\tx\t1\t1"}, table);
    EXPECT_EQ(OfferedSimChannels(table, false), (std::vector<int>{1, 4}));
    EXPECT_EQ(OfferedSimChannels(table, true), (std::vector<int>{1, 4, 50, 51, 99}));
}

TEST_F(SimChannelsTest, ABadLineOrAMissingFileIsRefused) {
    for (const char* bad : {"0", "01", "", "-1 x\tu\t1\t1"}) {
        EXPECT_THROW(ReadSimChannelLines({"01 Speed\tr/min\t1\t1", bad}, table), vb::VbError) << bad;
    }
    app::DataFolder = (dataDir / "missing").string() + "/";
    EXPECT_THROW(LoadSimChannelFile(table), vb::VbError);
}

TEST_F(SimChannelsTest, TheInstalledFileNamesTheResultSignals) {
    LoadSimChannelFile(table);
    EXPECT_EQ(OfferedSimChannels(table, false), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(OfferedSimChannels(table, true), (std::vector<int>{1, 2, 3, 4, 51, 52, 54, 55, 56}));
    EXPECT_EQ(table[1].Unit, "r/min");
    EXPECT_EQ(table[4].Unit, "%");
}

TEST_F(SimChannelsTest, SamplesAreShownInDisplayUnits) {
    SimResultCh1.assign(kSimResultSize, 0);
    SimResultCh52.assign(kSimResultSize, 0);
    SimResultCh4.assign(kSimResultSize, 0);
    SimResultCh1[7] = 6.283185308;
    SimResultCh52[7] = 6.283185308;
    SimResultCh4[7] = 1.5;
    SimPulsesPerRev = 131072;
    SimRatedTorque = 3.0;
    EXPECT_DOUBLE_EQ(ChannelValue(1, 7), 60);
    EXPECT_DOUBLE_EQ(ChannelValue(52, 7), 131072);
    EXPECT_DOUBLE_EQ(ChannelValue(4, 7), 50);
    // No result array, or an index outside the arrays: 0.
    EXPECT_DOUBLE_EQ(ChannelValue(5, 7), 0);
    EXPECT_DOUBLE_EQ(ChannelValue(1, -1), 0);
    EXPECT_DOUBLE_EQ(ChannelValue(1, 50001), 0);
}

}  // namespace
}  // namespace twr::simulation
