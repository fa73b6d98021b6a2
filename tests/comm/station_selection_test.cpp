// The stations of a host project or a motion board through the real COM path against the
// simulated system: a multi-axis caller's own set of objects opened, switched from station to
// station and closed; the main program's objects following the current station; which stations
// answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/host_route.h"
#include "app/host_system.h"
#include "app/shared_param_file.h"
#include "comm/device_calls.h"
#include "comm/hooks.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "comm/route_opening.h"
#include "comm/station_selection.h"
#include "support/comm_fixture.h"

namespace twr::comm {
namespace {

class StationSelectionTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "MODEL-K4", "MODEL-K5", "MODEL-K6"};
        // A host project behind a controller of CPU kind 16 (the "ZM48D" line set), reached by
        // the plain own-station route.
        UseHostControllerRoute();
        // Station 1 of type 21/0, station 3 of type 22 and station 5 of type 21/1.
        UseSystem("", {"1 21 0", "3 22 0", "5 21 1"});
        Project({"1", "3", "5"}, {1, 2, 3});
    }
    void TearDown() override {
        unsetenv("TWR_SVCOMM_SYSTEM");
        CommFixture::TearDown();
    }

    // The simulated system: a description with these stations ("number type subKind" each).
    void UseSystem(const std::string& extra, const std::vector<std::string>& stations) {
        std::string list;
        for (const std::string& s : stations) {
            int number = 0, type = 0, sub = 0;
            std::istringstream(s) >> number >> type >> sub;
            if (!list.empty()) list += ",";
            list += "{\"number\":" + std::to_string(number) + ",\"type\":" + std::to_string(type) +
                    ",\"subKind\":" + std::to_string(sub) + "}";
        }
        const std::filesystem::path file = tempDir / "system.json";
        std::ofstream(file) << "{\"controller\":\"ZM48D\",\"cpuType\":1569" << extra << ",\"stations\":[" << list
                            << "]}";
        setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
    }

    // The project's stations and their kinds, in mode 1 the host's list, in mode 2 the board's.
    static void Project(const std::vector<std::string>& numbers, const std::vector<int>& kinds) {
        app::HostKindPresent.fill(0);
        std::vector<std::string> models;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            app::HostKindPresent[static_cast<std::size_t>(kinds[i])] = -1;
            models.push_back(app::KindTypeText[static_cast<std::size_t>(kinds[i])]);
        }
        if (app::HostStartMode == 1) {
            app::HostStationList = numbers;
            app::HostStationModels = models;
        } else {
            app::BoardAxisList.axisNumbers = numbers;
            app::BoardAxisList.models = models;
        }
    }

    // A board in the PC (unit 0, head 1) with the same kinds on axes 1, 3 and 5, and a type-24
    // amplifier on axis 7.
    void UseBoard() {
        app::HostStartMode = 2;
        app::BoardUnit = "0";
        app::BoardHead = "1";
        UseSystem(",\"board\":{\"unit\":0,\"head\":1}", {"1 21 0", "3 22 0", "5 21 1", "7 24 0"});
        Project({"1", "3", "5", "7"}, {1, 2, 3, 6});
    }

    // The open links as "system connectType" with the route's unit type when there is one.
    std::vector<std::string> OpenLinks() {
        com::Bstr text;
        EXPECT_EQ(control->GetOpenLinks(text.Out()), S_OK);
        std::vector<std::string> lines;
        std::istringstream in(text.Utf8());
        for (std::string line; std::getline(in, line);) {
            std::string shown = line.substr(0, line.find(" route="));
            if (const auto at = line.find("route="); at != std::string::npos) {
                std::istringstream fields(line.substr(at + 6));
                std::string field;
                for (int i = 0; i <= 6; ++i) std::getline(fields, field, ',');
                shown += " unit " + field;
            }
            lines.push_back(shown);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    static LONG Address(IDispTsSvCommunication* object) {
        LONG address = -1;
        EXPECT_EQ(device::GetAccess(object, address), -1);
        return address;
    }

    // A parameter value through the object, as the host route reads it (the word as the text).
    static std::string ReadThrough(const CommPtr& object) {
        Hooks().wordToParamText = [](LONG, LONG, const std::string& word, std::string& text, LONG& type) {
            text = word;
            type = 1;
        };
        const CommPtr saved = CurrentComm;
        CurrentComm = object;
        LONG type = 0;
        std::string text;
        const LONG ret = ReadParameter("0", "2", type, text);
        CurrentComm = saved;
        return ret == -1 ? text : "failed " + std::to_string(ret);
    }

    StationObjectSet set;
};

TEST_F(StationSelectionTest, TheRouteOfEachPresentKindIsTheFixedOneOrTheHostsOwn) {
    // The host's own route: its translation goes unchanged to every present kind (unit type 27).
    ASSERT_TRUE(OpenStations(set));
    EXPECT_EQ(OpenLinks(), (std::vector<std::string>{"14 4 unit 27", "141 4 unit 27", "15 4 unit 27"}));
    EXPECT_TRUE(set.Kind(3).Peek());
    EXPECT_FALSE(set.Kind(4).Peek());
    EXPECT_FALSE(set.current);
    CloseStations(set);
    EXPECT_TRUE(OpenLinks().empty());

    // A link kind "3" always takes the fixed route (the line set: unit type 22), even with the
    // controller's CPU route kind.
    app::HostRouteValues.pcLinkKind = "3";
    ASSERT_TRUE(OpenStations(set));
    EXPECT_EQ(OpenLinks(), (std::vector<std::string>{"14 4 unit 22", "141 4 unit 22", "15 4 unit 22"}));
    EXPECT_TRUE(Shown().empty());
    // The objects are the set's own, not the main program's.
    EXPECT_FALSE(OnlineComm.Peek());
    CloseStations(set);
}

TEST_F(StationSelectionTest, TheSixthKindOpensThroughABoardOnly) {
    // Mode 1 with a type-24 station: K6 is not opened.
    UseSystem("", {"1 21 0", "7 24 0"});
    Project({"1", "7"}, {1, 6});
    ASSERT_TRUE(OpenStations(set));
    EXPECT_EQ(OpenLinks(), (std::vector<std::string>{"14 4 unit 27"}));
    EXPECT_FALSE(set.Kind(6).Peek());
    CloseStations(set);

    // Mode 2: every present kind through the board with connect type 3, K6 with system code 17.
    UseBoard();
    ASSERT_TRUE(OpenStations(set));
    EXPECT_EQ(OpenLinks(), (std::vector<std::string>{"14 3", "141 3", "15 3", "17 3"}));
    EXPECT_EQ(app::MonitorExMode, 3);
    CloseStations(set);

    // Any other mode opens nothing.
    app::HostStartMode = 0;
    EXPECT_TRUE(OpenStations(set));
    EXPECT_FALSE(set.Kind(1).Peek());
}

TEST_F(StationSelectionTest, ARefusedKindIsReportedOnceAndTheKindsOpenedBeforeStayOpen) {
    // The project names a kind K2 station the system does not have: its Open is refused.
    UseSystem("", {"1 21 0", "5 21 1"});
    ASSERT_FALSE(OpenStations(set));
    // One check: the error, then the alarm read that finds no station.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0250", "0250"}));
    EXPECT_EQ(OpenLinks(), (std::vector<std::string>{"14 4 unit 27"}));
    EXPECT_FALSE(set.Kind(3).Peek());
    CloseStations(set);
    EXPECT_TRUE(OpenLinks().empty());

    // A refused board set-up ends the same way.
    ui.Clear();
    for (int i = 0; i < 5; ++i) ui.PushButton(1);
    UseBoard();
    ASSERT_EQ(control->RefuseCommand(u"SetSimpleBoard", static_cast<LONG>(0x80010014)), S_OK);
    EXPECT_FALSE(OpenStations(set));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0250", "0250"}));
    EXPECT_TRUE(OpenLinks().empty());
    CloseStations(set);
}

TEST_F(StationSelectionTest, CloseStationsOnASetNeverUsedLeavesItEmpty) {
    const LONG closes = Calls(u"Close");
    CloseStations(set);
    EXPECT_EQ(Calls(u"Close"), closes);
    EXPECT_FALSE(set.current);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(set.Kind(k).Peek()) << k;
}

TEST_F(StationSelectionTest, EachStationIsReachedThroughItsKindsObjectAtItsAddress) {
    ASSERT_EQ(control->PokeStationParameter(0, 0, 2, u"0011"), S_OK);
    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0022"), S_OK);
    ASSERT_EQ(control->PokeStationParameter(4, 0, 2, u"0055"), S_OK);
    ASSERT_TRUE(OpenStations(set));

    // Station 3 (index 1): the K2 object, address 2, station 3's own value.
    ASSERT_TRUE(SelectStation(1, set, true));
    EXPECT_EQ(set.current.Get(), set.Kind(2).Peek());
    EXPECT_EQ(Address(set.current.Get()), 2);
    EXPECT_EQ(ReadThrough(set.current), "0022");
    // Station 5 through K3, then station 1 through K1.
    ASSERT_TRUE(SelectStation(2, set, true));
    EXPECT_EQ(set.current.Get(), set.Kind(3).Peek());
    EXPECT_EQ(ReadThrough(set.current), "0055");
    ASSERT_TRUE(SelectStation(0, set, true));
    EXPECT_EQ(ReadThrough(set.current), "0011");
    EXPECT_TRUE(Shown().empty());

    // The K2 object addressed to a station of another kind reaches no amplifier.
    LONG ret = 0;
    ASSERT_EQ(set.Kind(2)->SetAccess(0, &ret), S_OK);
    EXPECT_EQ(ReadThrough(set.Kind(2).Share()), "failed " + std::to_string(static_cast<LONG>(0x80010013)));
    app::IsOnline = true;

    // An entry whose model is no kind's keeps the current object.
    app::HostStationModels[1] = "OTHER";
    ASSERT_TRUE(SelectStation(1, set, true));
    EXPECT_EQ(set.current.Get(), set.Kind(1).Peek());
    EXPECT_EQ(Address(set.current.Get()), 2);

    // Offline nothing is done.
    app::IsOnline = false;
    const LONG accesses = Calls(u"SetAccess");
    EXPECT_TRUE(SelectStation(2, set, true));
    EXPECT_EQ(Calls(u"SetAccess"), accesses);
    CloseStations(set);
}

TEST_F(StationSelectionTest, AFailedAddressIsFalseAndReportedOnlyWhenAskedAWarningIsSuccess) {
    ASSERT_TRUE(OpenStations(set));
    ASSERT_EQ(control->RefuseCommand(u"SetAccess", 4), S_OK);
    EXPECT_TRUE(SelectStation(1, set, true));
    EXPECT_TRUE(Shown().empty());

    ASSERT_EQ(control->RefuseCommand(u"SetAccess", static_cast<LONG>(0x80010014)), S_OK);
    EXPECT_FALSE(SelectStation(1, set, false));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(app::IsOnline);
    EXPECT_FALSE(SelectStation(1, set, true));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0250", "0250"}));
    CloseStations(set);
}

TEST_F(StationSelectionTest, AStationNumberThatIsNoStationIsARunTimeErrorWithoutAnAddress) {
    ASSERT_TRUE(OpenStations(set));
    ASSERT_TRUE(SelectStation(0, set, true));
    const LONG accesses = Calls(u"SetAccess");
    IDispTsSvCommunication* const current = set.current.Get();
    struct Case {
        const char* number;
        std::int16_t index;
    };
    for (const Case& c : {Case{"0", 1}, {"33", 1}, {"x", 1}, {"", 1}, {" 3", 1}, {"3", 3}, {"3", -1}}) {
        SCOPED_TRACE(std::string("'") + c.number + "' at " + std::to_string(c.index));
        ui.Clear();
        ui.PushButton(1);
        app::HostStationList[1] = c.number;
        EXPECT_FALSE(SelectStation(c.index, set, true));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        ui.Clear();
        ui.PushButton(1);
        EXPECT_FALSE(SelectHostStation(c.index));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    }
    EXPECT_EQ(Calls(u"SetAccess"), accesses);
    EXPECT_EQ(set.current.Get(), current);

    // A board's axes go to 16.
    UseBoard();
    app::BoardAxisList.axisNumbers[1] = "17";
    ui.Clear();
    ui.PushButton(1);
    EXPECT_FALSE(SelectStation(1, set, true));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    CloseStations(set);
}

// The main program's own objects.
class HostStationTest : public StationSelectionTest {
protected:
    void SetUp() override {
        StationSelectionTest::SetUp();
        app::AmplifierType = 21;
        app::AmplifierSubKind = 0;
        ASSERT_TRUE(OpenRouteConnections());
        ASSERT_TRUE(app::IsOnline);
        SelectCurrentConnection();
    }
};

TEST_F(HostStationTest, SelectHostStationPointsTheProgramAtTheStationsKind) {
    ASSERT_EQ(control->PokeStationParameter(4, 0, 2, u"0055"), S_OK);
    // The project tree empties the model text before it selects a station.
    CurrentKindTypeText.clear();
    ASSERT_TRUE(SelectHostStation(2));
    EXPECT_EQ(app::AmplifierType, 21);
    EXPECT_EQ(app::AmplifierSubKind, 1);
    EXPECT_EQ(CurrentKindTypeText, "MODEL-K3");
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(CurrentComm.Get(), UnitComm[kUnit21Sub1][kOnlineSide].Peek());
    EXPECT_EQ(Address(CurrentComm.Get()), 4);
    EXPECT_EQ(ReadThrough(CurrentComm), "0055");

    ASSERT_TRUE(SelectHostStation(1));
    EXPECT_EQ(app::AmplifierType, 22);
    EXPECT_EQ(CurrentComm.Get(), UnitComm[kUnit22][kOnlineSide].Peek());
    EXPECT_EQ(Address(CurrentComm.Get()), 2);
    EXPECT_TRUE(Shown().empty());

    // A warning of the address goes to the checker.
    ASSERT_EQ(control->RefuseCommand(u"SetAccess", 4), S_OK);
    EXPECT_TRUE(SelectHostStation(0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0290"});
    EXPECT_EQ(CurrentComm.Get(), OnlineComm.Peek());

    // A refused address: the checker takes the program offline.
    ASSERT_EQ(control->RefuseCommand(u"SetAccess", static_cast<LONG>(0x80010014)), S_OK);
    EXPECT_FALSE(SelectHostStation(0));
    EXPECT_FALSE(app::IsOnline);
}

TEST_F(HostStationTest, SelectCurrentStationFollowsTheKey) {
    // An empty key: nothing changes.
    const CommPtr before = CurrentComm;
    const LONG accesses = Calls(u"SetAccess");
    CurrentStationKey.clear();
    EXPECT_TRUE(SelectCurrentStation());
    EXPECT_EQ(CurrentComm.Get(), before.Get());
    EXPECT_EQ(Calls(u"SetAccess"), accesses);
    CurrentStationKey = "9";  // not listed
    EXPECT_TRUE(SelectCurrentStation());
    EXPECT_EQ(Calls(u"SetAccess"), accesses);

    CurrentStationKey = "3";
    EXPECT_TRUE(SelectCurrentStation());
    EXPECT_EQ(CurrentComm.Get(), UnitComm[kUnit22][kOnlineSide].Peek());
    EXPECT_EQ(Address(CurrentComm.Get()), 2);
    // The six online objects exist now.
    EXPECT_TRUE(UnitComm[kUnit24][kOnlineSide].Peek());
    EXPECT_TRUE(UnitComm[kUnit21Sub3][kOnlineSide].Peek());

    // A refused address is false without a message.
    ASSERT_EQ(control->RefuseCommand(u"SetAccess", static_cast<LONG>(0x80010014)), S_OK);
    EXPECT_FALSE(SelectCurrentStation());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HostStationTest, WithSpecialSetsTheStationsWorkFolderGoesToItsObject) {
    app::SpecialSetActive = true;
    app::SpecialStationTable = {{"1", "/sets/one/"}, {"3", "/sets/three/"}};
    ASSERT_TRUE(OpenStations(set));
    ASSERT_TRUE(SelectStation(1, set, true));
    com::Bstr text;
    ASSERT_EQ(control->GetLinkTextFolders(text.Out()), S_OK);
    EXPECT_NE(text.Utf8().find("15 2 /sets/three/\n"), std::string::npos) << text.Utf8();
    CloseStations(set);
}

TEST_F(HostStationTest, ReadAmplifierInfoMarksTheStationsThatAnswer) {
    std::vector<std::int16_t> present(3, 0);
    ASSERT_TRUE(ReadAmplifierInfo(present));
    EXPECT_EQ(present, (std::vector<std::int16_t>{-1, -1, -1}));

    // Station 5 switched off: its entry stays as the caller had it.
    ASSERT_EQ(control->SetStationAnswering(5, 0), S_OK);
    present = {0, 0, 7};
    ASSERT_TRUE(ReadAmplifierInfo(present));
    EXPECT_EQ(present, (std::vector<std::int16_t>{-1, -1, 7}));

    // Stations 1 and 32 in a longer list with empty entries; no other station is marked.
    UseSystem("", {"1 21 0", "32 22 0"});
    app::HostStationList = {"1", "2", "", "31", "32"};
    present.assign(2, 0);
    ASSERT_TRUE(ReadAmplifierInfo(present));
    EXPECT_EQ(present, (std::vector<std::int16_t>{-1, 0, 0, 0, -1}));

    // A station text that is no station: false without a message, nothing marked.
    app::HostStationList = {"1", "x"};
    present.assign(2, 0);
    EXPECT_FALSE(ReadAmplifierInfo(present));
    EXPECT_EQ(present, (std::vector<std::int16_t>{0, 0}));
    EXPECT_TRUE(Shown().empty());

    // A failure counts the link as lost and is reported once.
    app::HostStationList = {"1"};
    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierInfo", static_cast<LONG>(0x80010014)), S_OK);
    EXPECT_FALSE(ReadAmplifierInfo(present));
    EXPECT_TRUE(app::CommLost);
    const std::vector<std::string> reported = Shown();
    EXPECT_EQ(reported.at(0), "0250");
    EXPECT_FALSE(ReadAmplifierInfo(present));
    EXPECT_EQ(Shown(), reported);
}

}  // namespace
}  // namespace twr::comm
