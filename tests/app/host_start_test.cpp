// The host start: the command line, the host tool's folder, the shared system data and the route
// files, alone and through the start-up procedure.
#include "app/host_start.h"
#include "app/app_state.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "platform/registry/registry.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace twr::app {
namespace {

class HostStartTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetStartState();
        ResetMessageService();
        ResetStartTables();
        ResetStartup();
        ResetSelectionState();
        ResetSharedParamFile();
        ResetHostSystem();
        ResetHostRoute();
        DataFolder = dataDir.string() + "/";
        WorkFolder = logDir.string() + "/";
        LoadMessageFileIndex();
        LoadKindTables();
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        ResetStartup();
        TwrFixture::TearDown();
    }
    void Ok(int n) {
        for (int i = 0; i < n; ++i) ui.PushButton(forms::IDOK);
    }
    // Numbers of the messages shown (the message texts begin with the title of message.dat's row).
    std::vector<std::string> Shown() const {
        std::vector<std::string> numbers;
        for (const auto& r : ui.Requests()) {
            for (const std::string& line : text::ReadAllLines((dataDir / "message.dat").string())) {
                const auto p = line.find(' ', 5);
                if (line.size() > 5 && p != std::string::npos && r.text.rfind(line.substr(p + 1), 0) == 0) {
                    numbers.push_back(line.substr(0, 4));
                    break;
                }
            }
        }
        return numbers;
    }
    static void Write(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        text::WriteFileBytes(path.string(), bytes, false);
    }
    // Shared system data: CPU kind and (station, kind) per axis from axis 0.
    static std::string SystemBytes(int cpuKind, const std::vector<std::pair<int, int>>& axes, std::size_t size = 1024) {
        std::string b(size, '\0');
        b[2] = static_cast<char>(cpuKind);
        for (std::size_t i = 0; i < axes.size(); ++i) {
            b[805 + 6 * i] = static_cast<char>(axes[i].first);
            b[806 + 6 * i] = static_cast<char>(axes[i].second);
        }
        return b;
    }
    std::filesystem::path HostFolder() const { return logDir / "KT1P"; }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

// ---- The command line ----

TEST_F(HostStartTest, HostCommandLine) {
    EXPECT_EQ(ParseCommandLine("/TZM48D /MKT1P /D1-0 /PC:\\Work\\Proj1\\"), 0);
    EXPECT_EQ(HostStartMode, 1);
    EXPECT_EQ(HostToolKind, 0);
    EXPECT_EQ(AmplifierType, 21);
    EXPECT_TRUE(DControllerFlag);
    EXPECT_FALSE(ViaMotionBoard);
    EXPECT_EQ(HostControllerType, "ZM48D");
    EXPECT_EQ(HostToolCode, "KT1P");
    EXPECT_EQ(HostStartWindow, "1");
    EXPECT_EQ(HostStartStation, "0");
    EXPECT_EQ(HostProjectPath, "C:\\Work\\Proj1\\");
}

TEST_F(HostStartTest, CommandLineResults) {
    const std::string rest = " /TZM48D /MKT1P /D1-0 /Pp";
    struct Case {
        std::string line;
        int result;
        std::int16_t kind;
        const char* kindText;
    };
    const Case cases[] = {
        {"/V3" + rest, 0, 1, "RVX"},
        {"/V 2" + rest, 0, 2, "RVX2"},
        {"/V5" + rest, 1, 0, ""},
        {"/Vx" + rest, 1, 0, ""},
        {"/TZM48D /MKT1P /D1-0 /Pp /V", 0, 0, ""},  // a last "/V" is ignored
        {"/T ZM48D /MKT1P /D1-0 /Pp", 4, 0, ""},    // the blank belongs to the model
        {"/TZM47 /MKT1P /D1-0 /Pp", 4, 0, ""},      // not in comdisp.dat
        {"/TVX-RQ740 /MKT1P /D1-0 /Pp", 4, 0, ""},
        {"/V3 /TVX-RQ740 /MKT1P /D1-0 /Pp", 0, 1, "RVX"},
        {"/MKT1P /D1-0 /Pp", 1, 0, ""},          // no "/T"
        {"/MKT1P /D1-0 /Pp /TZM48D", 1, 0, ""},  // "/T" last
        {"/TZM48D /MKT1P /D1 /Pp", 1, 0, ""},    // "/D" without hyphen
        {"/TZM48D /MKT1P /D-1 /Pp", 1, 0, ""},
        {"/TZM48D /MKT1P /D1- /Pp", 1, 0, ""},
        {"/TZM48D /MKT1P /D1-0 /P", 1, 0, ""},  // nothing after "/P"
        {"/TZM48D /D1-0 /Pp", 1, 0, ""},        // no tool code
        {"/TZM48D /M /D1-0 /Pp", 1, 0, ""},
        {"/TZM48D /M..\\x /D1-0 /Pp", 1, 0, ""},  // a tool code that is no plain folder name
        {"/TZM48D /MABCDEFGHIJKLMNOPQ /D1-0 /Pp", 1, 0, ""},
        {"/TZM48D /MABCDEFGHIJKLMNOP /D1-0 /Pp", 0, 0, ""},
    };
    for (const Case& c : cases) {
        ResetStartState();
        ResetSharedParamFile();
        EXPECT_EQ(ParseCommandLine(c.line), c.result) << c.line;
        EXPECT_EQ(HostToolKind, c.kind) << c.line;
        EXPECT_EQ(HostToolKindText, c.kindText) << c.line;
    }
}

TEST_F(HostStartTest, ToolCodeFromZOnlyWithoutM) {
    EXPECT_EQ(ParseCommandLine("/TZM48D /ZKT2P /D1-0 /Pp"), 0);
    EXPECT_EQ(HostToolCode, "KT2P");
    EXPECT_EQ(ParseCommandLine("/TZM48D /ZKT2P /MKT1P /D1-0 /Pp"), 0);
    EXPECT_EQ(HostToolCode, "KT1P");
    EXPECT_EQ(ParseCommandLine("/TZB37BD-LPN /MKT1P /D2-3 /PC:\\My Projects\\A B"), 0);
    EXPECT_TRUE(ViaMotionBoard);
    EXPECT_FALSE(DControllerFlag);
    EXPECT_EQ(HostProjectPath, "C:\\My Projects\\A B");
}

TEST_F(HostStartTest, BoardCommandLine) {
    struct Case {
        const char* line;
        int result;
        const char* unit;
        const char* head;
    };
    const Case cases[] = {
        {"/TZC6XX /M0-1", 0, "0", "1"}, {"/TZC6XX /M0-12", 0, "0", "12"}, {"/TZC6XX /M-1", 2, "", ""},
        {"/TZC6XX /M01", 2, "", ""},    {"/TZC6XX /M0-", 2, "0", ""},     {"/TZC6XX /D1-0", 2, "", ""},
    };
    for (const Case& c : cases) {
        ResetStartState();
        ConnectDevice.device = 0;
        EXPECT_EQ(ParseCommandLine(c.line), c.result) << c.line;
        EXPECT_EQ(BoardUnit, c.unit) << c.line;
        EXPECT_EQ(BoardHead, c.head) << c.line;
        EXPECT_EQ(HostStartMode, c.result == 0 ? 2 : 1) << c.line;
        EXPECT_EQ(ConnectDevice.device, c.result == 0 ? 1 : 0) << c.line;
    }
    // Values set before the command line stay.
    ResetStartState();
    BoardUnit = "3";
    EXPECT_EQ(ParseCommandLine("/TZC6XX /M0-1"), 0);
    EXPECT_EQ(BoardUnit, "3");
    EXPECT_EQ(BoardHead, "1");
}

TEST_F(HostStartTest, MissingControllerListIsARunTimeError) {
    std::filesystem::remove(dataDir / "comdisp.dat");
    EXPECT_THROW(ParseCommandLine("/TZM48D /MKT1P /D1-0 /Pp"), vb::VbError);
}

// ---- The host tool's folder ----

TEST_F(HostStartTest, HostToolKeys) {
    EXPECT_EQ(HostToolKeyPath("KT1P", "JP"), "Software\\KORVANE\\QMX-KT1P\\CurrentVersion");
    EXPECT_EQ(HostToolKeyPath("KT2P", "US"), "Software\\KORVANE\\QMX-KT2PE\\CurrentVersion");
    EXPECT_EQ(HostToolKeyPath("KT3P", "US"), "Software\\KORVANE\\QMX-KT3PE\\CurrentVersion");
    EXPECT_EQ(HostToolKeyPath("KT4P", "JP"), "Software\\KORVANE\\QMX-KT4P\\CurrentVersion");
    EXPECT_EQ(HostToolKeyPath("KT5P", "US"), "");
}

TEST_F(HostStartTest, ReadHostToolFolder) {
    reg::SetString(reg::Hive::LocalMachine, "Software\\KORVANE\\QMX-KT2PE\\CurrentVersion", "InstallPath",
                   "C:\\Program Files\\KT2P\\");
    std::string folder;
    EXPECT_TRUE(ReadHostToolFolder(HKEY_LOCAL_MACHINE, HostToolKeyPath("KT2P", "US"), folder));
    EXPECT_EQ(folder, "/Program Files/KT2P/");
    // Another code reads the value at the root.
    reg::SetString(reg::Hive::LocalMachine, "", "InstallPath", "/opt/tool");
    EXPECT_TRUE(ReadHostToolFolder(HKEY_LOCAL_MACHINE, HostToolKeyPath("XY", "US"), folder));
    EXPECT_EQ(folder, "/opt/tool");
    Ok(1);
    folder = "kept";
    EXPECT_FALSE(ReadHostToolFolder(HKEY_LOCAL_MACHINE, HostToolKeyPath("KT1P", "US"), folder));
    EXPECT_EQ(folder, "kept");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0005"}));
}

// ---- The shared system data ----

TEST_F(HostStartTest, SplitSystemTableBySlot) {
    HostStartMode = 1;
    KindSlotTables t = SplitSystemTable();
    for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(t.codes[static_cast<std::size_t>(slot)], std::to_string(slot));
    EXPECT_EQ(t.types[2], 22);
    EXPECT_EQ(t.types[5], 24);
    EXPECT_EQ(t.subKinds[6], 3);
    EXPECT_FALSE(t.names[1].empty());
    HostStartMode = 2;
    t = SplitSystemTable();
    EXPECT_EQ(t.codes[5], "0500");
}

TEST_F(HostStartTest, AxisCountsByCpuKind) {
    HostStartMode = 1;
    DControllerFlag = false;
    HostToolCode = "KT1P";
    const std::pair<int, int> counts[] = {{16, 8}, {17, 32}, {18, 32}, {19, 16}, {20, 8}, {21, 32}, {22, 1}, {23, 16}};
    for (const auto& [cpu, count] : counts) {
        // Every axis holds station 1 of kind 1: the list has `count` stations.
        std::vector<std::pair<int, int>> axes(32, {1, 1});
        Write(HostFolder() / "svsystemH.bin", SystemBytes(cpu, axes, 805 + 6 * 32));
        ASSERT_EQ(ReadSharedSystemFiles(), -1) << cpu;
        EXPECT_EQ(HostCpuKind, cpu);
        ASSERT_EQ(HostStationList.size(), static_cast<std::size_t>(count)) << cpu;
        EXPECT_EQ(HostStationList.back(), "1") << cpu;
    }
}

TEST_F(HostStartTest, StationsSortedAndKindsFlagged) {
    HostStartMode = 1;
    HostToolCode = "KT1P";
    DControllerFlag = true;  // svsystemD.bin
    // Axes: station 5 kind 2, none, station 3 kind 1, station 3 kind 5 (type 24), station 9 kind 33,
    // station 8 kind 0, station 7 kind 7 (unknown), station 6 kind 7 (unknown).
    Write(HostFolder() / "svsystemD.bin",
          SystemBytes(16, {{5, 2}, {0, 0}, {3, 1}, {3, 5}, {9, 33}, {8, 0}, {7, 7}, {6, 7}}, 850));
    Write(HostFolder() / "svsystemH.bin", SystemBytes(24, {}));
    Ok(1);
    ASSERT_EQ(ReadSharedSystemFiles(), -1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0380"}));
    EXPECT_NE(ui.Requests()[0].text.find("7,8"), std::string::npos);
    EXPECT_EQ(HostStationList, (std::vector<std::string>{"3", "3", "5", "6", "7", "", "", ""}));
    // Of the two station-3 axes the one with the higher index (type 24) comes first.
    EXPECT_EQ(HostStationTypes, (std::vector<std::string>{"24", "21", "22", "21", "21", "", "", ""}));
    EXPECT_EQ(HostStationSubKinds[1], "0");
    EXPECT_FALSE(HostStationModels[0].empty());
    EXPECT_EQ(HostStationLabels.size(), 8u);
    // K1, K2 and K6 (slot 5) present; K3, K4, K5 not.
    EXPECT_EQ(HostKindPresent, (std::array<std::int16_t, 7>{0, -1, -1, 0, 0, 0, -1}));
}

TEST_F(HostStartTest, SharedSystemFailures) {
    HostStartMode = 1;
    HostToolCode = "KT1P";
    HostStationList = {"keep"};
    // Missing file: false, no message, nothing created.
    std::filesystem::create_directories(HostFolder());
    EXPECT_EQ(ReadSharedSystemFiles(), 0);
    EXPECT_FALSE(std::filesystem::exists(HostFolder() / "svsystemH.bin"));
    // Unknown CPU kind.
    Write(HostFolder() / "svsystemH.bin", SystemBytes(24, {{1, 1}}));
    EXPECT_EQ(ReadSharedSystemFiles(), 0);
    EXPECT_EQ(HostCpuKind, 0);
    EXPECT_TRUE(ui.Requests().empty());
    // A file that ends inside the records reads zeros there.
    Write(HostFolder() / "svsystemH.bin", SystemBytes(17, {{4, 1}}, 811));
    EXPECT_EQ(ReadSharedSystemFiles(), -1);
    EXPECT_EQ(HostStationList.size(), 32u);
    EXPECT_EQ(HostStationList[0], "4");
    // A block too short for the axis records.
    HostToolKind = 1;
    HostStationList = {"keep"};
    HostSystemBlock = SystemBytes(17, {{4, 1}}, 900);
    Ok(1);
    EXPECT_EQ(ReadSharedSystemFiles(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
    EXPECT_EQ(HostStationList, (std::vector<std::string>{"keep"}));
}

// ---- The route files ----

std::string Int32(std::int32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

// A complete Communi.inf: link kind 2, port 11, route code 14, every 32-bit field its offset.
std::string CommuniBytes() {
    std::string b(176, '\0');
    b[0] = 2;
    b[1] = 11;
    b[3] = 14;
    for (std::size_t at = 4; at < 176; at += 4) b.replace(at, 4, Int32(static_cast<std::int32_t>(at)));
    b.replace(88, 4, std::string("\x00\x01\x00\x31", 4));
    b.replace(92, 64, std::string(64, '\0'));
    b.replace(92, 9, "10.0.0.17");
    b.replace(4, 4, "\xFF\xFF\xFF\xFF");
    return b;
}

class HostRouteTest : public HostStartTest {
protected:
    void SetUp() override {
        HostStartTest::SetUp();
        HostToolFolder = (tempDir / "tool folder").string();
        std::filesystem::create_directories(HostToolFolder);
        ASSERT_EQ(ReadRouteDefaults(), -1);
        defaults = HostRouteValues;
    }
    void WriteCommuni(const std::string& bytes) { Write(std::filesystem::path(HostToolFolder) / "Communi.inf", bytes); }
    HostRouteFields defaults;
};

TEST_F(HostRouteTest, DefaultsFromTheDataFolder) {
    EXPECT_EQ(defaults.pcLinkKind, "1");
    EXPECT_EQ(defaults.routeCode, "0");
    EXPECT_EQ(defaults.lineBaudRate, 19200);
    EXPECT_EQ(defaults.hop2Io, 1023);
    // 25 records: the first 24 are used; 23: "0039"; a value that is no number: "0039".
    const std::string file = text::ReadFileBytes((dataDir / "Commuinit.dat").string());
    Write(dataDir / "Commuinit.dat", file + file.substr(0, 37));
    EXPECT_EQ(ReadRouteDefaults(), -1);
    Write(dataDir / "Commuinit.dat", file.substr(0, 23 * 37));
    Ok(2);
    EXPECT_EQ(ReadRouteDefaults(), 0);
    std::string bad = file;
    bad.replace(4 * 37 + 25, 3, "x1 ");
    Write(dataDir / "Commuinit.dat", bad);
    EXPECT_EQ(ReadRouteDefaults(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039"}));
    EXPECT_EQ(HostRouteValues.lineBaudRate, 19200);
}

TEST_F(HostRouteTest, CompleteRouteFile) {
    HostCpuKind = 17;
    WriteCommuni(CommuniBytes());
    ASSERT_EQ(ReadHostRouteFile(), -1);
    const HostRouteFields& v = HostRouteValues;
    EXPECT_EQ(v.pcLinkKind, "2");
    EXPECT_EQ(v.pcPortCode, "11");
    EXPECT_EQ(v.routeCode, "14");
    EXPECT_EQ(v.targetIo, -1);
    EXPECT_EQ(v.lineBaudRate, 8);
    EXPECT_EQ(v.hop1Network, 48);
    EXPECT_EQ(v.hop2Io, 72);
    EXPECT_EQ(v.ethSourceNetwork, 80);
    EXPECT_EQ(v.ethMode, 0x1010);
    EXPECT_EQ(v.ethHostAddress, "10.0.0.17");
    EXPECT_EQ(v.relayConnectUnit, 160);
    EXPECT_EQ(v.motionLinkKind, 164);
    EXPECT_EQ(v.boardPortNumber, 172);
    EXPECT_FALSE(DirectRouteFlag);
    // A host address of 64 bytes without a zero.
    std::string b = CommuniBytes();
    b.replace(92, 64, std::string(64, 'a'));
    WriteCommuni(b);
    ASSERT_EQ(ReadHostRouteFile(), -1);
    EXPECT_EQ(HostRouteValues.ethHostAddress, std::string(64, 'a'));
}

TEST_F(HostRouteTest, ShortRouteFilesStopAtTheirLength) {
    HostCpuKind = 17;
    const std::string full = CommuniBytes();
    WriteCommuni(full.substr(0, 3));
    DirectRouteFlag = true;
    ASSERT_EQ(ReadHostRouteFile(), -1);
    EXPECT_EQ(HostRouteValues.pcPortCode, "11");
    EXPECT_EQ(HostRouteValues.routeCode, defaults.routeCode);
    EXPECT_TRUE(DirectRouteFlag);

    HostRouteValues = defaults;
    WriteCommuni(full.substr(0, 80));
    ASSERT_EQ(ReadHostRouteFile(), -1);
    EXPECT_EQ(HostRouteValues.hop2Io, 72);
    EXPECT_EQ(HostRouteValues.ethSourceNetwork, defaults.ethSourceNetwork);

    HostRouteValues.motionLinkKind = 9;
    WriteCommuni(full.substr(0, 164));
    ASSERT_EQ(ReadHostRouteFile(), -1);
    EXPECT_EQ(HostRouteValues.relayConnectUnit, 160);
    EXPECT_EQ(HostRouteValues.motionLinkKind, 0);

    HostRouteValues.boardHostAddress = 9;
    WriteCommuni(full.substr(0, 168));
    ASSERT_EQ(ReadHostRouteFile(), -1);
    EXPECT_EQ(HostRouteValues.motionLinkKind, 164);
    EXPECT_EQ(HostRouteValues.boardHostAddress, 0);
}

TEST_F(HostRouteTest, RouteFileErrors) {
    HostCpuKind = 17;
    const std::string full = CommuniBytes();
    for (std::size_t n : {0, 2, 4, 75, 81, 163, 165, 167, 169, 175}) {
        HostRouteValues = defaults;
        WriteCommuni(full.substr(0, n));
        ui.Clear();
        Ok(1);
        EXPECT_EQ(ReadHostRouteFile(), 0) << n;
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0012"})) << n;
        EXPECT_NE(ui.Requests()[0].text.find("62"), std::string::npos) << n;
        if (n >= 81) {
            EXPECT_EQ(HostRouteValues.hop2Io, 72) << n;  // the stages before stay read
        }
    }
    std::filesystem::remove(std::filesystem::path(HostToolFolder) / "Communi.inf");
    ui.Clear();
    Ok(1);
    EXPECT_EQ(ReadHostRouteFile(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0012"}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(HostToolFolder) / "Communi.inf"));
}

TEST_F(HostRouteTest, RouteCodeZeroIsDirectExceptForCpuKinds18And19) {
    std::string b = CommuniBytes();
    b[3] = 0;
    WriteCommuni(b.substr(0, 10));  // nothing after byte 3 is read
    HostCpuKind = 16;
    ASSERT_EQ(ReadHostRouteFile(), -1);
    EXPECT_TRUE(DirectRouteFlag);
    EXPECT_EQ(HostRouteValues.targetIo, defaults.targetIo);
    WriteCommuni(b);
    HostCpuKind = 18;
    ASSERT_EQ(ReadHostRouteFile(), -1);
    EXPECT_FALSE(DirectRouteFlag);
    EXPECT_EQ(HostRouteValues.targetIo, -1);
}

TEST_F(HostRouteTest, RouteBlockOfANewerHostTool) {
    HostToolKind = 1;
    std::string b(176, '\0');
    for (std::size_t at = 0; at < 60; at += 4) b.replace(at, 4, Int32(static_cast<std::int32_t>(at + 1)));
    b.replace(60, 5, "host1");
    for (std::size_t at = 124; at < 176; at += 4) b.replace(at, 4, Int32(static_cast<std::int32_t>(at + 1)));
    HostRouteBlock = b;
    ASSERT_EQ(ReadHostRouteFile(), -1);
    EXPECT_EQ(RouteSettings.networkNumber, 1);
    EXPECT_EQ(RouteSettings.control, 57);
    EXPECT_EQ(RouteSettings.hostAddress, "host1");
    EXPECT_EQ(RouteSettings.cpuTimeOut, 125);
    EXPECT_EQ(RouteSettings.dsidPropertyBit, 173);
    EXPECT_EQ(HostRouteValues.pcLinkKind, defaults.pcLinkKind);
    HostRouteBlock.pop_back();
    RouteSettings = {};
    Ok(1);
    EXPECT_EQ(ReadHostRouteFile(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0012"}));
    EXPECT_EQ(RouteSettings.networkNumber, 0);
}

TEST_F(HostRouteTest, CpuCodeAndTelephoneFlag) {
    const std::filesystem::path folder(HostToolFolder);
    for (const auto& [byte, code] : std::vector<std::pair<int, std::string>>{{0x11, "11"}, {0x0A, "A"}}) {
        std::string b(524, '\0');
        b[523] = static_cast<char>(byte);
        Write(folder / "ktwork.inf", b);
        ASSERT_EQ(ReadHostCpuCode(), -1);
        EXPECT_EQ(HostCpuCode, code);
    }
    Write(folder / "ktwork.inf", std::string(523, '\x11'));
    ASSERT_EQ(ReadHostCpuCode(), -1);
    EXPECT_EQ(HostCpuCode, "0");
    std::filesystem::remove(folder / "ktwork.inf");
    HostCpuCode = "x";
    ASSERT_EQ(ReadHostCpuCode(), -1);
    EXPECT_EQ(HostCpuCode, "0");
    HostToolKind = 1;
    HostSystemBlock = SystemBytes(0x13, {});
    ASSERT_EQ(ReadHostCpuCode(), -1);
    EXPECT_EQ(HostCpuCode, "13");
    HostToolKind = 0;

    ASSERT_EQ(ReadHostTelFile(), -1);
    EXPECT_EQ(TelRouteFlag, "0");
    Write(folder / "Tel.inf", "\x01");
    ASSERT_EQ(ReadHostTelFile(), -1);
    EXPECT_EQ(TelRouteFlag, "1");
}

// ---- Through the start-up procedure ----

class MainHostStartTest : public HostStartTest {
protected:
    void SetUp() override {
        HostStartTest::SetUp();
        commuinit = text::ReadFileBytes((dataDir / "Commuinit.dat").string());
        Wire();
    }
    void Wire() {
        auto& h = Hooks();
        h.openLinks = [this] {
            calls.push_back("openLinks");
            return true;
        };
        h.setupHostLinkObject = [this] { calls.push_back("setupHostLinkObject"); };
        h.endProgram = [this] { calls.push_back("end"); };
        testrun::WireModelTableRoutines();
        reg::SetString(reg::Hive::LocalMachine, "Software\\KORVANE\\QMX-KT1PE\\CurrentVersion", "InstallPath",
                       (tempDir / "host tool").string());
    }
    // The files of a host project behind a "ZM48D" controller: stations 2 (type 22) and 1 (type
    // 21/0), a complete route file with route code 14 and CPU code 0x12.
    void WriteHostFiles() {
        Write(HostFolder() / "svsystemD.bin", SystemBytes(16, {{2, 2}, {1, 1}}));
        Write(tempDir / "host tool" / "Communi.inf", CommuniBytes());
        std::string work(524, '\0');
        work[523] = 0x12;
        Write(tempDir / "host tool" / "ktwork.inf", work);
    }
    std::vector<std::string> calls;
    std::string commuinit;
};

TEST_F(MainHostStartTest, CommandLineErrorsEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"/TZM48D /MKT1P /D1 /Pp", "0300"}, {"/TZC6XX /M01", "0304"}, {"/TZM47 /MKT1P /D1-0 /Pp", "0370"}};
    for (const auto& [line, number] : cases) {
        ResetStartState();
        ui.Clear();
        calls.clear();
        CommandLineText = line;
        Ok(2);
        Main();
        EXPECT_EQ(Shown(), (std::vector<std::string>{number, "0283"})) << line;
        EXPECT_EQ(calls, (std::vector<std::string>{"end"})) << line;
    }
}

TEST_F(MainHostStartTest, BlankCommandLineIsANormalStart) {
    CommandLineText = "   ";
    HostStartMode = 1;
    Main();
    EXPECT_EQ(HostStartMode, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"openLinks"}));
}

TEST_F(MainHostStartTest, HostStartReadsTheHostsFilesBeforeTheLink) {
    WriteHostFiles();
    CommandLineText = "/TZM48D /MKT1P /D1-0 /PC:\\Work\\Proj1\\";
    Main();
    EXPECT_EQ(calls, (std::vector<std::string>{"setupHostLinkObject", "openLinks"}));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(HostProjectPath, "/Work/Proj1");
    EXPECT_EQ(HostProjectName, "Proj1");
    EXPECT_EQ(ControllerRouteKind, 4);
    EXPECT_EQ(AmplifierType, 21);
    EXPECT_EQ(HostToolFolder, (tempDir / "host tool").string());
    EXPECT_EQ(HostStationList, (std::vector<std::string>{"1", "2", "", "", "", "", "", ""}));
    EXPECT_EQ(HostStationTypes[1], "22");
    EXPECT_EQ(HostKindPresent, (std::array<std::int16_t, 7>{0, -1, -1, 0, 0, 0, 0}));
    EXPECT_EQ(HostRouteValues.routeCode, "14");
    EXPECT_EQ(HostCpuCode, "12");
}

// Step 27: the host project's parameters after the link; a failed load ends the program.
TEST_F(MainHostStartTest, HostParametersLoadAfterTheLinkAndAFailureEnds) {
    for (const bool loads : {true, false}) {
        SCOPED_TRACE(loads);
        ResetStartState();
        ui.Clear();
        calls.clear();
        WriteHostFiles();
        Hooks().loadHostParameters = [&] {
            calls.push_back("loadHostParameters");
            return loads;
        };
        CommandLineText = "/TZM48D /MKT1P /D1-0 /PC:\\Work\\Proj1\\";
        if (!loads) Ok(1);
        Main();
        std::vector<std::string> expected = {"setupHostLinkObject", "openLinks", "loadHostParameters"};
        if (!loads) expected.push_back("end");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(Shown(), loads ? std::vector<std::string>{} : std::vector<std::string>{"0283"});
    }
}

TEST_F(MainHostStartTest, EachFailingHostReaderEnds) {
    const std::vector<std::function<void()>> breaks = {
        [this] { std::filesystem::remove(HostFolder() / "svsystemD.bin"); },
        [] { reg::DeleteTree(reg::Hive::LocalMachine, "Software\\KORVANE\\QMX-KT1PE"); },
        [this] { std::filesystem::remove(dataDir / "Commuinit.dat"); },
        [this] { Write(tempDir / "host tool" / "Communi.inf", CommuniBytes().substr(0, 100)); },
    };
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        ResetStartState();
        ResetStartup();
        calls.clear();
        Wire();
        Write(dataDir / "Commuinit.dat", commuinit);
        WriteHostFiles();
        breaks[i]();
        CommandLineText = "/TZM48D /MKT1P /D1-0 /Pp";
        ui.Clear();
        Ok(2);
        Main();
        EXPECT_EQ(calls, (std::vector<std::string>{"setupHostLinkObject", "end"})) << i;
        ASSERT_FALSE(Shown().empty()) << i;
        EXPECT_EQ(Shown().back(), "0283") << i;
    }
}

TEST_F(MainHostStartTest, BoardStartScansTheBoard) {
    Hooks().scanBoardStations = [this](const std::string& unit, const std::string& head) {
        calls.push_back("scan " + unit + "-" + head);
        EXPECT_TRUE(BoardAxisList.labels.empty());
        ReloadMainWindow = true;
        BoardAxisList.labels = {"A", "B"};
        return false;
    };
    BoardAxisList.labels = {"old"};
    CommandLineText = "/TZC6XX /M0-1";
    Main();
    EXPECT_EQ(calls, (std::vector<std::string>{"scan 0-1", "openLinks"}));
    EXPECT_EQ(HostStationLabels, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(ReloadMainWindow);  // restored, then cleared at the end
    EXPECT_EQ(HostStartMode, 2);
    EXPECT_EQ(ConnectDevice.device, 1);
}

}  // namespace
}  // namespace twr::app
