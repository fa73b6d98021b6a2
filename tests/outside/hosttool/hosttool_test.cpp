// The host-tool stand-in's files, read by the program's host start.
#include "app/app_state.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "comm/hooks.h"
#include "comm/param_io.h"
#include "comm/route_opening.h"
#include "outside/hosttool/host_files.h"
#include "outside/hosttool/host_window_link.h"
#include "platform/forms/scripted_ui.h"
#include "support/comm_fixture.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace twr::hosttool {
namespace {

class HostToolTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetMessageService();
        app::ResetStartTables();
        app::ResetStartup();
        app::ResetSelectionState();
        app::ResetSharedParamFile();
        app::ResetHostSystem();
        app::ResetHostRoute();
        testrun::WireModelTableRoutines();
        auto& h = app::Hooks();
        h.openLinks = [this] {
            calls.push_back("openLinks");
            return true;
        };
        h.endProgram = [this] { calls.push_back("end"); };
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        app::ResetStartup();
        TwrFixture::TearDown();
    }
    static std::string Sample(const char* name) {
        return std::string(TWR_SOURCE_ROOT) + "/outside/hosttool/samples/" + name;
    }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::vector<std::string> calls;
};

TEST_F(HostToolTest, HostStartFromTheStandInsFiles) {
    const std::string toolFolder = (tempDir / "host tool").string();
    const HostStart host = WriteHostFiles(Sample("host_zm48d.json"), toolFolder);
    EXPECT_EQ(host.commandLine, "/TZM48D /MKT1P /D1-0 /PC:\\Work\\Sample Project\\");
    app::CommandLineText = host.commandLine;
    app::Main();
    EXPECT_EQ(calls, (std::vector<std::string>{"openLinks"}));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(app::HostProjectName, "Sample Project");
    EXPECT_EQ(app::HostToolFolder, toolFolder);
    EXPECT_EQ(app::HostStationList, (std::vector<std::string>{"1", "2", "3", "", "", "", "", ""}));
    EXPECT_EQ(app::HostStationTypes, (std::vector<std::string>{"21", "22", "21", "", "", "", "", ""}));
    EXPECT_EQ(app::HostStationSubKinds[2], "1");
    EXPECT_EQ(app::HostKindPresent, (std::array<std::int16_t, 7>{0, -1, -1, -1, 0, 0, 0}));
    EXPECT_EQ(app::HostRouteValues.routeCode, "14");
    EXPECT_EQ(app::HostRouteValues.targetIo, 1023);
    EXPECT_EQ(app::HostCpuCode, "A");
    // The shared parameter file: each station's initial values as words, high byte first.
    ASSERT_EQ(app::ReadSharedParameterFile(1), -1);
    EXPECT_EQ(app::SharedParamWords[0], "1000");   // PA01, hexadecimal
    EXPECT_EQ(app::SharedParamWords[10], "03E8");  // PA11 100.0 with its decimal
    EXPECT_EQ(app::SharedParamWords[18], "000F");  // PA19, the parameter-block setting
    EXPECT_EQ(app::SharedParamWords[60], "03E8");  // PC05 100.00: one decimal fits 16 bits
    ASSERT_EQ(app::ReadSharedParameterFile(4), -1);
    EXPECT_EQ(app::SharedParamWords[0], "0000");  // no station 4
    EXPECT_EQ(app::ControllerRouteKind, 4);
}

// A newer host hands over in its blocks what a generation-0 host writes into its files: the same
// parameter image, and the route to the description's controller as the program decodes it.
TEST_F(HostToolTest, NewerGenerationBlocksCarryTheImageAndRouteOfTheDescription) {
    const std::string description = Sample("host_zm48d.json");
    const HostStart host = WriteHostFiles(description, (tempDir / "host tool").string());
    const LinkBlocks blocks = ReadLinkBlocks(description);
    std::ifstream in(host.parameterFile, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 32u * 480u);
    EXPECT_EQ(blocks.image, file);
    app::HostToolKind = 1;
    app::HostRouteBlock = blocks.route;
    ASSERT_EQ(app::ReadHostRouteFile(), -1);
    const app::CpuRouteFields& r = app::RouteSettings;
    // The controller the simulated system plays: network 0, station 255, CPU kind 16's type.
    EXPECT_EQ(r.networkNumber, 0);
    EXPECT_EQ(r.stationNumber, 255);
    EXPECT_EQ(r.cpuType, 1569);
    EXPECT_EQ(r.ioNumber, 1023);
    EXPECT_EQ(r.timeOut, 3);
}

// What the program changed in the host's image shows in the stand-in's log: the words of a
// reply 510 (after the id block) and, for generation 0, of the file read back at the notice.
TEST_F(HostToolTest, TheStandInShowsTheWordsTheProgramChanged) {
    const std::filesystem::path logFile = tempDir / "host log.txt";
    std::FILE* log = std::fopen(logFile.c_str(), "w");
    ASSERT_NE(log, nullptr);
    const std::filesystem::path file = tempDir / "svparaH.bin";
    std::string image(32 * 480, '\0');
    std::ofstream(file, std::ios::binary) << image;
    {
        HostLink generation1("G1", 1, log);
        ASSERT_TRUE(generation1.Open());
        generation1.KeepImage(image, "");
        std::string reply = std::string("\x01\x02") + image;
        reply[2 + 480 + 36] = '\x00';
        reply[2 + 480 + 37] = '\x0C';
        winmsg::COPYDATASTRUCT record{510, static_cast<DWORD>(reply.size()), reply.data()};
        winmsg::SendMessage(winmsg::FindWindow("HOST - G1"), winmsg::WM_COPYDATA, 0,
                            reinterpret_cast<winmsg::LPARAM>(&record));

        HostLink generation0("G0", 0, log);
        ASSERT_TRUE(generation0.Open());
        generation0.KeepImage("", file.string());
        image[31 * 480 + 476] = '\x12';
        image[31 * 480 + 477] = '\x34';
        std::ofstream(file, std::ios::binary) << image;
        winmsg::COPYDATASTRUCT notice{1, 0, nullptr};
        winmsg::SendMessage(winmsg::FindWindow("LNCH - G0"), winmsg::WM_COPYDATA, 0,
                            reinterpret_cast<winmsg::LPARAM>(&notice));
    }
    std::fclose(log);
    std::ifstream in(logFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("image station 2 word 18 000C"), std::string::npos) << text;
    EXPECT_NE(text.find("image station 32 word 238 1234"), std::string::npos) << text;
    EXPECT_EQ(text.find("image station 1 "), std::string::npos) << text;
}

// A script waits for the program's state with "until": the command goes again until it gets
// the answer (only that answer is logged), and a state that never comes ends the wait at its limit.
TEST_F(HostToolTest, UntilRepeatsTheCommandUntilTheProgramAnswersTheValue) {
    const std::filesystem::path logFile = tempDir / "until log.txt";
    std::FILE* log = std::fopen(logFile.c_str(), "w");
    ASSERT_NE(log, nullptr);
    int asked = 0;
    const winmsg::HWND program =
        winmsg::CreateWindow("until program", [&asked](winmsg::HWND, UINT message, winmsg::WPARAM, winmsg::LPARAM lp) {
            if (message != winmsg::WM_COPYDATA) return winmsg::LRESULT{0};
            const auto* record = reinterpret_cast<const winmsg::COPYDATASTRUCT*>(lp);
            if (record->dwData == 5) return winmsg::LRESULT{++asked >= 3 ? 1 : 0};
            return winmsg::LRESULT{0};
        });
    ASSERT_NE(program, 0u);
    {
        HostLink host("UT", 1, log);
        ASSERT_TRUE(host.Open());
        std::istringstream script("until 5 1\nuntil 4 1 0.3\n");
        EXPECT_TRUE(host.RunScript(script, program));
    }
    winmsg::DestroyWindow(program);
    std::fclose(log);
    std::ifstream in(logFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(text, "result 5 1\ngave up 4 0\n");
}

TEST_F(HostToolTest, BoardDescriptionGivesTheBoardCommandLine) {
    EXPECT_EQ(WriteHostFiles(Sample("board_zc6xx.json"), (tempDir / "t").string()).commandLine, "/TZC6XX /M0-1");
}

// The program's start-up on the stand-in's files, through the real link opening against the
// simulated amplifier playing the same system.
class HostStartOnlineTest : public twr::test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        ASSERT_EQ(Register("HostLinkServer"), S_OK);
        app::ResetStartTables();
        app::ResetSharedParamFile();
        comm::WireLinks();
        testrun::WireModelTableRoutines();
        app::Hooks().endProgram = [this] { ended = true; };
        ui.Clear();
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    void TearDown() override {
        unsetenv("TWR_SVCOMM_SYSTEM");
        CommFixture::TearDown();
    }

    // Writes the host's files of a description and starts the program as the host would.
    void StartFrom(const std::string& description) {
        const HostStart host = WriteHostFiles(description, (tempDir / "host tool").string());
        setenv("TWR_SVCOMM_SYSTEM", description.c_str(), 1);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        app::CommandLineText = host.commandLine;
        app::Main();
    }

    std::vector<std::string> OpenLinks() {
        com::Bstr text;
        EXPECT_EQ(control->GetOpenLinks(text.Out()), S_OK);
        std::vector<std::string> lines;
        std::istringstream in(text.Utf8());
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find(" route=")));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    static std::string Sample(const char* name) {
        return std::string(TWR_SOURCE_ROOT) + "/outside/hosttool/samples/" + name;
    }

    bool ended = false;
};

TEST_F(HostStartOnlineTest, AHostProjectComesOnlineWithItsStations) {
    StartFrom(Sample("host_zm48d.json"));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(app::MonitorExMode, 4);
    // Every kind of the project opened through the controller: K1 (14), K3 (141), K2 (15).
    EXPECT_EQ(OpenLinks(), (std::vector<std::string>{"14 4", "141 4", "15 4"}));
    EXPECT_EQ(comm::HostUnitLinkFlags(), (std::array<bool, 6>{true, true, true, false, false, false}));
    EXPECT_EQ(comm::CurrentStationKey, "1");
    EXPECT_EQ(comm::CurrentKindTypeText, app::KindTypeText[1]);
    EXPECT_EQ(comm::CurrentComm.Get(), comm::OnlineComm.Peek());
    // The host-link object was set up with the host start.
    EXPECT_TRUE(comm::HostLinkObject);
}

TEST_F(HostStartOnlineTest, AHostStartOnStationThreeEndsAddressingStationThree) {
    // "/D1-3": the parameter window of station 3 (type 21/1); each station holds its own value.
    const std::string description = Sample("host_zm48d.json");
    HostStart host = WriteHostFiles(description, (tempDir / "host tool").string());
    host.commandLine.replace(host.commandLine.find("/D1-0"), 5, "/D1-3");
    setenv("TWR_SVCOMM_SYSTEM", description.c_str(), 1);
    ASSERT_EQ(control->ResetAmplifier(), S_OK);
    ASSERT_EQ(control->PokeStationParameter(0, 0, 2, u"0011"), S_OK);
    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0033"), S_OK);
    app::CommandLineText = host.commandLine;
    app::Main();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(comm::CurrentStationKey, "3");
    EXPECT_EQ(comm::CurrentKindTypeText, app::KindTypeText[3]);
    EXPECT_EQ(comm::CurrentComm.Get(), comm::UnitComm[comm::kUnit21Sub1][comm::kOnlineSide].Peek());
    LONG address = -1;
    EXPECT_EQ(comm::device::GetAccess(comm::CurrentComm.Get(), address), -1);
    EXPECT_EQ(address, 2);
    // A parameter read of the host route reaches station 3's amplifier.
    comm::Hooks().wordToParamText = [](LONG, LONG, const std::string& word, std::string& text, LONG& type) {
        text = word;
        type = 1;
    };
    LONG type = 0;
    std::string value;
    EXPECT_EQ(comm::ReadParameter("0", "2", type, value), -1);
    EXPECT_EQ(value, "0033");
}

TEST_F(HostStartOnlineTest, AControllerThatDoesNotAnswerTheRouteLeavesTheProgramOffline) {
    // The stand-in's controller has another CPU type than the route carries.
    std::ifstream in(Sample("host_zm48d.json"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.insert(text.find('{') + 1, "\"cpuType\": 1570,");
    const std::filesystem::path file = tempDir / "other cpu.json";
    std::ofstream(file) << text;
    StartFrom(file.string());
    EXPECT_FALSE(ended);
    EXPECT_FALSE(app::IsOnline);
    EXPECT_TRUE(OpenLinks().empty());
    EXPECT_EQ(comm::CurrentComm.Get(), comm::OfflineComm.Peek());
}

TEST_F(HostStartOnlineTest, ABoardStartComesOnlineWithItsAxes) {
    StartFrom(Sample("board_zc6xx.json"));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(app::MonitorExMode, 3);
    EXPECT_EQ(app::BoardAxisList.axisNumbers, (std::vector<std::string>{"1", "2", "4"}));
    EXPECT_EQ(OpenLinks(), (std::vector<std::string>{"14 3", "141 3", "15 3", "2000 3"}));
    EXPECT_EQ(comm::CurrentStationKey, "1");
}

}  // namespace
}  // namespace twr::hosttool
