// The main-window caption of a host start.
#include <gtest/gtest.h>

#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "project/host_caption.h"
#include "project/project_state.h"

using namespace twr;
using namespace twr::project;

namespace {

class HostCaptionTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        app::ResetStartState();
        app::ResetSelectionState();
        app::ResetSharedParamFile();
        ResetProjectState();
        comm::CurrentKindTypeText.clear();
        comm::CurrentStationKey.clear();
    }
    // A host start on station 3 of model MODEL-A, with trailing blanks on the project name.
    static void HostStart(std::int16_t mode, std::int16_t toolKind) {
        app::HostStartMode = mode;
        app::HostToolKind = toolKind;
        app::HostToolCode = "HT01";
        app::HostToolKindText = "RVX";
        app::HostProjectPath = "C:\\work\\Line1";
        app::HostProjectName = "Line1  ";
        app::BoardUnit = "1";
        app::BoardHead = "2";
        app::HostRouteText = "Via controller CPU";
        comm::CurrentStationKey = "3";
        comm::CurrentKindTypeText = "MODEL-A";
        ProjectLabel = "Axis 3";
    }

    const HostCaptionTitles titles{"", "Tool", "Unit", "Head"};
};

TEST_F(HostCaptionTest, CaptionByStartModeAndToolKind) {
    struct Case {
        std::int16_t mode, toolKind;
        bool stations;  // the start mode's station list has a first entry
        std::string caption;
    };
    const Case cases[] = {
        {1, 0, true, "Tool - HT01 - Line1 - [Axis 3:MODEL-A]    Via controller CPU"},
        {1, 0, false, "Tool - HT01 - Line1 -     Via controller CPU"},
        // Newer host tools: their generation and the project path, no station and no route.
        {1, 2, true, "Tool - RVX - C:\\work\\Line1"},
        {2, 0, true, " Tool - [Unit1-Head2-Axis 3:MODEL-A]    Via controller CPU"},
        {2, 0, false, " Tool - [Unit1-Head2]    Via controller CPU"},
        // Not a host start: nothing but the separators and the route.
        {0, 0, true, " -     Via controller CPU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.toolKind) + (c.stations ? " stations" : ""));
        Reset();
        HostStart(c.mode, c.toolKind);
        // Each mode reads only its own list: the other list holds a station.
        const std::vector<std::string> listed = {"3", "5", ""}, empty = {" ", ""};
        app::HostStationList = c.mode == 1 && !c.stations ? empty : listed;
        app::BoardAxisList.axisNumbers = c.mode == 2 && !c.stations ? empty : listed;
        ProjectFolderName = "Saved";
        EXPECT_EQ(BuildHostCaption(titles), c.caption);
        // A motion-board start names the project after the board unit and head.
        EXPECT_EQ(ProjectFolderName, c.mode == 2 ? "Unit1-Head2" : "Saved");
    }
}

TEST_F(HostCaptionTest, AStationWithASpecialDataSetShowsTheSetsModelName) {
    HostStart(1, 0);
    app::HostStationList = {"1", "3"};
    app::SpecialStationTable = {
        {"1", "/w/sp1/", 7, "SP-OTHER"},
        {"3", "/w/sp3/", 5, "SP-MODEL"},
    };
    // Only while special sets are in use.
    EXPECT_EQ(BuildHostCaption(titles), "Tool - HT01 - Line1 - [Axis 3:MODEL-A]    Via controller CPU");
    app::SpecialSetActive = true;
    EXPECT_EQ(BuildHostCaption(titles), "Tool - HT01 - Line1 - [Axis 3:SP-MODEL]    Via controller CPU");
    // A station entry without a set number keeps the station's model.
    app::SpecialStationTable[1].specialNumber = 0;
    EXPECT_EQ(BuildHostCaption(titles), "Tool - HT01 - Line1 - [Axis 3:MODEL-A]    Via controller CPU");
}

}  // namespace
