// Opening the online instances through a host's controller or a motion board, against the
// simulated system of stations through the real COM path; the host-link object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/host_link.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/shared_param_file.h"
#include "comm/board_scan.h"
#include "comm/comm_objects.h"
#include "comm/link_opening.h"
#include "comm/route_opening.h"
#include "comm/route_tables.h"
#include "comm/wiring.h"
#include "outside/hosttool/host_link.h"
#include "platform/text/vb_error.h"
#include "support/comm_fixture.h"

namespace twr::comm {
namespace {

class RouteOpeningTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        ASSERT_EQ(Register("HostLinkServer"), S_OK);
        app::ResetHostRoute();
        app::ResetHostSystem();
        app::ResetSharedParamFile();
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "MODEL-K4", "MODEL-K5", "MODEL-K6"};
        // A host project behind a controller of CPU kind 16, reached by the plain own-station route.
        UseHostControllerRoute();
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

    // The project's stations and kinds (as the shared system file gives them).
    static void Project(const std::vector<std::string>& numbers, const std::vector<int>& kinds) {
        app::HostStationList = numbers;
        app::HostStationModels.clear();
        app::HostKindPresent.fill(0);
        for (int k : kinds) {
            if (k > 0) app::HostKindPresent[static_cast<std::size_t>(k)] = -1;
        }
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            app::HostStationModels.push_back(app::KindTypeText[static_cast<std::size_t>(kinds[i])]);
        }
    }

    std::vector<std::string> OpenLinks() {
        com::Bstr text;
        EXPECT_EQ(control->GetOpenLinks(text.Out()), S_OK);
        std::vector<std::string> lines;
        std::istringstream in(text.Utf8());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The unit type field of the route a link was opened with (-1 when the line has none).
    static int RouteUnitType(const std::string& record) {
        const auto at = record.find("route=");
        if (at == std::string::npos) return -1;
        std::istringstream in(record.substr(at + 6));
        std::string field;
        for (int i = 0; i <= 6; ++i) std::getline(in, field, ',');
        return std::stoi(field);
    }

    struct Flags {
        bool wasUp, up, opened, online;
        bool operator==(const Flags&) const = default;
    };
    static Flags State() { return {DeviceLinkWasUp, DeviceLinkUp, DeviceLinkOpened, app::IsOnline}; }
};

TEST_F(RouteOpeningTest, OnlyThePresentKindIsOpenedOnTheTranslatedRoute) {
    UseSystem("", {"1 21 0", "2 21 0"});
    Project({"1", "2"}, {1, 1});
    ASSERT_TRUE(OpenRouteConnections());
    const std::vector<std::string> links = OpenLinks();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].substr(0, 10), "14 4 route");
    // Family B, own station: network 0, station 255, the controller's CPU type, unit type 27.
    EXPECT_NE(links[0].find("route=0,255,0,0,1023,1569,27,"), std::string::npos) << links[0];
    EXPECT_EQ(app::MonitorExMode, 4);
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_EQ(CurrentStationKey, "1");
    EXPECT_EQ(CurrentKindTypeText, "MODEL-K1");
    EXPECT_EQ(HostUnitLinkFlags(), (std::array<bool, 6>{true, false, false, false, false, false}));
}

TEST_F(RouteOpeningTest, ThroughAMotionBoardTheBoardRouteIsGiven) {
    UseSystem(",\"boardUnit\":3", {"1 21 0"});
    Project({"1"}, {1});
    app::ViaMotionBoard = true;
    app::ControllerRouteKind = 5;
    app::HostRouteValues.routeCode = "0";
    app::HostRouteValues.pcPortCode = "3";
    ASSERT_TRUE(SelectRouteParameters());
    ASSERT_TRUE(OpenRouteConnections());
    EXPECT_EQ(OpenLinks(), (std::vector<std::string>{"14 5 board=3"}));
    EXPECT_EQ(app::MonitorExMode, 5);
    EXPECT_TRUE(app::IsOnline);
    // Another board unit reaches no controller: offline, the start-up goes on.
    CloseAllConnections();
    app::HostRouteValues.pcPortCode = "4";
    ASSERT_TRUE(OpenRouteConnections());
    EXPECT_TRUE(OpenLinks().empty());
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
}

TEST_F(RouteOpeningTest, AKindTheSystemLacksTakesTheProgramOfflineAndEveryOpenedInstanceIsClosedAgain) {
    // Stations of kinds K1 and K3 answer; the project also names K2, which has none.
    UseSystem("", {"1 21 0", "2 21 1"});
    Project({"1", "2", "3"}, {1, 2, 3});
    ASSERT_TRUE(OpenRouteConnections());
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
    EXPECT_TRUE(OpenLinks().empty());
    EXPECT_EQ(HostUnitLinkFlags(), (std::array<bool, 6>{}));
    // The next pass (the connection timer's) opens all of them again: none is left open.
    Project({"1", "2"}, {1, 3});
    app::IsOnline = true;
    ASSERT_TRUE(OpenRouteConnections());
    EXPECT_EQ(OpenLinks().size(), 2u);
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_EQ(HostUnitLinkFlags(), (std::array<bool, 6>{true, false, true, false, false, false}));
}

TEST_F(RouteOpeningTest, ARouteTheControllerDoesNotAnswerLeavesTheProgramOffline) {
    UseSystem("", {"1 21 0"});
    Project({"1"}, {1});
    app::HostCpuCode = "B";  // CPU type 1570: another controller
    ASSERT_TRUE(OpenRouteConnections());
    EXPECT_EQ(State(), (Flags{0, 0, 0, 0}));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(CurrentStationKey, "1");
    EXPECT_EQ(CurrentKindTypeText, "");
}

TEST_F(RouteOpeningTest, ARefusedRouteIsReportedOnceAndEndsTheOpening) {
    UseSystem(",\"boardUnit\":3", {"1 21 0"});
    Project({"1"}, {1});
    app::ControllerRouteKind = 5;
    ASSERT_EQ(control->RefuseCommand(u"SetTarvixBoard", static_cast<LONG>(0x80A00103)), S_OK);
    EXPECT_FALSE(OpenRouteConnections());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0250"}));
    EXPECT_TRUE(OpenLinks().empty());
    // Through the start-up's link opening: the program ends.
    ui.Clear();
    for (int i = 0; i < 5; ++i) ui.PushButton(1);
    CloseAllConnections();
    WireLinks();
    app::AmplifierType = 21;
    EXPECT_FALSE(OpenLinksAtStartup());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0250"}));
}

TEST_F(RouteOpeningTest, FixedRouteDecision) {
    UseSystem("", {"1 21 0"});
    Project({"1"}, {1});
    std::ofstream(tempDir / "tool" / "Tel.inf", std::ios::binary) << std::string(1, '\0');
    struct Case {
        const char* what;
        std::function<void()> given;
        int unitType;  // 27 translated, 22 the line set, 29 the plain set
    };
    const Case cases[] = {
        {"translated", [] {}, 27},
        {"link kind 0, CPU kind 16", [] { app::HostRouteValues.pcLinkKind = "0"; }, 22},
        {"link kind 0, CPU kind 18",
         [] {
             app::HostRouteValues.pcLinkKind = "0";
             app::HostCpuKind = 18;
         },
         27},
        {"CPU code 9", [] { app::HostCpuCode = "9"; }, 22},
        {"link kind 3", [] { app::HostRouteValues.pcLinkKind = "3"; }, 22},
        {"direct route", [] { app::DirectRouteFlag = true; }, 22},
        {"refused route code", [] { app::HostRouteValues.routeCode = "52"; }, 22},
        {"telephone line", [this] { std::ofstream(tempDir / "tool" / "Tel.inf", std::ios::binary) << '\x01'; }, 22},
        {"plain set",
         [] {
             app::DControllerFlag = false;
             app::HostRouteValues.pcLinkKind = "3";
         },
         29},
        {"route block, protocol 12",
         [] {
             app::HostToolKind = 1;
             app::RouteSettings.protocolType = 12;
         },
         22},
        {"route block, protocol 13",
         [] {
             app::HostToolKind = 1;
             app::RouteSettings = FixedRoute(true);
             app::RouteSettings.unitType = 77;
         },
         77},
    };
    for (const Case& c : cases) {
        CloseAllConnections();
        app::HostRouteValues.pcLinkKind = "1";
        app::HostRouteValues.routeCode = "14";
        app::HostCpuKind = 16;
        app::HostCpuCode = "A";
        app::DirectRouteFlag = false;
        app::DControllerFlag = true;
        app::HostToolKind = 0;
        app::IsOnline = true;
        std::ofstream(tempDir / "tool" / "Tel.inf", std::ios::binary) << '\0';
        c.given();
        ASSERT_TRUE(OpenRouteConnections()) << c.what;
        const std::vector<std::string> links = OpenLinks();
        ASSERT_EQ(links.size(), 1u) << c.what;
        EXPECT_EQ(RouteUnitType(links[0]), c.unitType) << c.what;
    }
}

TEST_F(RouteOpeningTest, CurrentStation) {
    UseSystem("", {"3 21 0", "5 21 0"});
    struct Case {
        const char* key;
        const char* startStation;
        const char* expected;
    };
    for (const Case& c :
         {Case{"", "0", "3"}, {"", "5", "5"}, {"", "9", "3"}, {"", "", "3"}, {"4", "0", "3"}, {"5", "0", "5"}}) {
        CloseAllConnections();
        // The shared system file's lists are padded with empty entries.
        Project({"3", "5", ""}, {1, 1, 0});
        app::HostStationModels = {"MODEL-A", "MODEL-B", ""};
        app::IsOnline = true;
        CurrentStationKey = c.key;
        CurrentKindTypeText.clear();
        app::HostStartStation = c.startStation;
        ASSERT_TRUE(OpenRouteConnections());
        EXPECT_EQ(CurrentStationKey, c.expected) << c.key << "/" << c.startStation;
        EXPECT_EQ(CurrentKindTypeText, std::string(c.expected) == "3" ? "MODEL-A" : "MODEL-B");
    }
    // A project without stations leaves the key empty and the program offline, and runs on.
    CloseAllConnections();
    CurrentStationKey.clear();
    Project({}, {});
    EXPECT_TRUE(OpenRouteConnections());
    EXPECT_EQ(CurrentStationKey, "");
    EXPECT_FALSE(app::IsOnline);
}

TEST_F(RouteOpeningTest, MotionBoardWithoutAnsweringAxisStillOpensThePresentKinds) {
    UseSystem(",\"board\":{\"unit\":0,\"head\":1}", {"1 21 0", "2 22 0"});
    app::HostStartMode = 2;
    app::BoardUnit = "0";
    app::BoardHead = "1";
    app::BoardAxisList.axisNumbers = {"1", "2"};
    app::BoardAxisList.models = {"MODEL-K1", "MODEL-K2"};
    app::HostKindPresent = {0, -1, -1, 0, 0, 0, 0};
    BoardAnsweringAxes.fill(0);
    ASSERT_TRUE(OpenRouteConnections());
    EXPECT_EQ(OpenLinks(), (std::vector<std::string>{"14 3", "15 3"}));
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(app::MonitorExMode, 3);
    EXPECT_EQ(CurrentStationKey, "1");
    // With an answering axis the board itself is opened too and the link is up.
    CloseAllConnections();
    app::IsOnline = true;
    BoardAnsweringAxes[3] = 1;
    CurrentStationKey = "7";
    app::RescanBoardFlag = true;
    ASSERT_TRUE(OpenRouteConnections());
    EXPECT_EQ(OpenLinks().size(), 3u);
    EXPECT_EQ(State(), (Flags{1, 1, 1, 1}));
    EXPECT_EQ(CurrentStationKey, "1");
    EXPECT_EQ(CurrentKindTypeText, "MODEL-K1");
    // Empty unit and head are taken as unit 0, head 0 (so head -1 on the board: refused).
    CloseAllConnections();
    app::BoardUnit.clear();
    EXPECT_FALSE(OpenRouteConnections());
    EXPECT_EQ(app::BoardHead, "0");
}

TEST_F(RouteOpeningTest, HostLinkObjectGetsItsPropertiesInOrder) {
    SetupHostLinkObject();
    ASSERT_TRUE(HostLinkObject);
    com::ComPtr<hosttool::IHostLinkRecord> record;
    ASSERT_EQ(HostLinkObject->QueryInterface(hosttool::IHostLinkRecord::kIid, record.OutVoid()), S_OK);
    com::Bstr puts;
    ASSERT_EQ(record->GetPuts(puts.Out()), S_OK);
    EXPECT_EQ(puts.Utf8(),
              "1=0\n2=255\n3=0\n24=0\n5=0\n6=0\n3=0\n8=0\n9=0\n10=1\n11=0\n12=8\n13=0\n14=0\n15=0\n16=\"0\"\n17=0\n"
              "18=1000\n19=0\n20=0\n21=0\n22=0\n23=0\n24=0\n25=0\n26=0\n27=0\n28=0\n29=0\n");
    // The same object again on a second call; released on request.
    hosttool::IHostLink* first = HostLinkObject.Get();
    SetupHostLinkObject();
    EXPECT_EQ(HostLinkObject.Get(), first);
    record.Reset();
    ReleaseHostLinkObject();
    EXPECT_FALSE(HostLinkObject);
}

// Host command 120 closes the links and releases every communication object, the host-link
// object with them: the objects of the simulated system go.
TEST_F(RouteOpeningTest, HostCommandReleaseLetsGoOfEveryLinkObject) {
    UseSystem("", {"1 21 0"});
    Project({"1"}, {1});
    WireLinks();
    SetupHostLinkObject();
    ASSERT_TRUE(OpenRouteConnections());
    ASSERT_NE(OnlineComm.Peek(), nullptr);
    CurrentComm = OnlineComm.Share();
    LONG before = 0, after = 0;
    ASSERT_EQ(control->GetSessionCount(&before), S_OK);
    winmsg::COPYDATASTRUCT release{120, 0, nullptr};
    app::HandleHostCommand(release);
    EXPECT_TRUE(OpenLinks().empty());
    EXPECT_FALSE(CurrentComm);
    EXPECT_EQ(BoardComm.Peek(), nullptr);
    EXPECT_FALSE(HostLinkObject);
    ASSERT_EQ(control->GetSessionCount(&after), S_OK);
    EXPECT_LT(after, before);
}

// Without the host-link class the set-up raises a run-time error (the start-up's error report).
TEST_F(RouteOpeningTest, HostLinkObjectThatCannotBeCreatedRaises) {
    void* library = dlopen((test::BuildDir() / "lib" / "libHostLinkServer.so").c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr);
    auto* unregister = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllUnregisterServer"));
    ASSERT_NE(unregister, nullptr);
    ASSERT_EQ(unregister(), S_OK);
    dlclose(library);
    try {
        SetupHostLinkObject();
        ADD_FAILURE() << "no error raised";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, 429);
    }
    EXPECT_FALSE(HostLinkObject);
}

}  // namespace
}  // namespace twr::comm
