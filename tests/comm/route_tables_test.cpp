// The translation of a host's route values into the route record, and the fixed routes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/host_route.h"
#include "app/host_system.h"
#include "app/start_state.h"
#include "comm/route_tables.h"

namespace twr::comm {
namespace {

using app::CpuRouteFields;

constexpr std::int32_t kMark = 7777;

// The 29 values in record order, as texts (the host address among them).
std::vector<std::string> Fields(const CpuRouteFields& r) {
    const std::int32_t numbers[] = {r.networkNumber,
                                    r.stationNumber,
                                    r.unitNumber,
                                    r.connectUnitNumber,
                                    r.ioNumber,
                                    r.cpuType,
                                    r.unitType,
                                    r.packetType,
                                    r.protocolType,
                                    r.portNumber,
                                    r.baudRate,
                                    r.dataBits,
                                    r.parity,
                                    r.stopBits,
                                    r.control,
                                    r.cpuTimeOut,
                                    r.timeOut,
                                    r.sumCheck,
                                    r.sourceNetworkNumber,
                                    r.sourceStationNumber,
                                    r.destinationPortNumber,
                                    r.destinationIoNumber,
                                    r.connectChannelNumber,
                                    r.multiDropChannelNumber,
                                    r.throughNetworkType,
                                    r.intelligentPreferenceBit,
                                    r.didPropertyBit,
                                    r.dsidPropertyBit};
    std::vector<std::string> out;
    for (std::int32_t n : numbers) out.push_back(std::to_string(n));
    out.insert(out.begin() + 15, r.hostAddress);
    return out;
}

CpuRouteFields Marked() {
    CpuRouteFields r;
    r.networkNumber = r.stationNumber = r.unitNumber = r.connectUnitNumber = r.ioNumber = kMark;
    r.cpuType = r.unitType = r.packetType = r.protocolType = r.portNumber = r.baudRate = kMark;
    r.dataBits = r.parity = r.stopBits = r.control = r.cpuTimeOut = r.timeOut = r.sumCheck = kMark;
    r.sourceNetworkNumber = r.sourceStationNumber = r.destinationPortNumber = r.destinationIoNumber = kMark;
    r.connectChannelNumber = r.multiDropChannelNumber = r.throughNetworkType = kMark;
    r.intelligentPreferenceBit = r.didPropertyBit = r.dsidPropertyBit = kMark;
    r.hostAddress = "marker";
    return r;
}

class RouteTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::ResetHostRoute();
        app::ResetStartState();
        app::ResetHostSystem();
        app::RouteSettings = Marked();
        app::BoardRouteSettings = {kMark, kMark, kMark, kMark, kMark};
        auto& h = app::HostRouteValues;
        h.pcLinkKind = "1";
        h.pcPortCode = "12";
        h.targetIo = 1023;
        h.lineBaudRate = 19200;
        h.lineDataBits = 8;
        h.lineParity = 1;
        h.lineStopBits = 2;
        h.lineControl = 3;
        h.lineSumCheck = 1;
        h.lineTimeOut = 5;
        h.hop1Network = 11;
        h.hop1Station = 12;
        h.hop1Io = 13;
        h.hop2Network = 21;
        h.hop2Station = 22;
        h.hop2Io = 23;
        h.relayConnectUnit = 31;
        h.ethConnectUnit = 41;
        h.ethSourceNetwork = 42;
        h.ethSourceStation = 43;
        h.ethHostAddress = "192.168.3.39";
        h.pcPortNumber = 51;
        h.boardHostAddress = 61;
        h.boardPortNumber = 62;
        app::HostCpuCode = "A";
    }

    static std::vector<std::string> Translate(const std::string& code) {
        app::RouteSettings = Marked();
        app::HostRouteValues.routeCode = code;
        EXPECT_TRUE(SelectRouteParameters()) << code;
        return Fields(app::RouteSettings);
    }
};

TEST_F(RouteTablesTest, RouteCodesThatAreNotPlainNumbersUpTo51ChangeNothing) {
    for (const char* code : {"52", "", " 7", "07", "7 ", "x"}) {
        app::HostRouteValues.routeCode = code;
        EXPECT_FALSE(SelectRouteParameters()) << '"' << code << '"';
        EXPECT_EQ(Fields(app::RouteSettings), Fields(Marked())) << code;
        EXPECT_EQ(app::BoardRouteSettings.unit, kMark);
    }
}

TEST_F(RouteTablesTest, RouteCode0FillsOnlyTheBoardRouteOfAMotionBoard) {
    app::HostRouteValues.routeCode = "0";
    EXPECT_TRUE(SelectRouteParameters());
    EXPECT_EQ(app::BoardRouteSettings.unit, kMark);
    app::ViaMotionBoard = true;
    app::HostRouteValues.pcLinkKind = "2";
    EXPECT_TRUE(SelectRouteParameters());
    const app::BoardRouteFields& b = app::BoardRouteSettings;
    EXPECT_EQ((std::vector<std::int32_t>{b.unit, b.connectType, b.hostAddress, b.portNumber, b.timeOut}),
              (std::vector<std::int32_t>{12, 2, 61, 62, 5}));
    EXPECT_EQ(Fields(app::RouteSettings), Fields(Marked()));
}

TEST_F(RouteTablesTest, MotionLinkKindPicksTheFamilyOfCodes1To13) {
    app::HostRouteValues.motionLinkKind = 3;
    EXPECT_EQ(Translate("9"), Fields(Marked()));
    // Kind 1 with a link kind other than 1 and 2: nothing either.
    app::HostRouteValues.motionLinkKind = 1;
    app::HostRouteValues.pcLinkKind = "3";
    EXPECT_EQ(Translate("9"), Fields(Marked()));
    // Kind 1: A1 (unit 33) for link kind 1, A2 (unit 33, protocol 19) for 2; kind 2: A3 (19, 19).
    struct Case {
        std::int32_t motionKind;
        const char* link;
        std::int32_t unitType;
        std::int32_t protocol;
    };
    for (const Case& c : {Case{1, "1", 33, 4}, Case{1, "2", 33, 19}, Case{2, "2", 19, 19}}) {
        app::HostRouteValues.motionLinkKind = c.motionKind;
        app::HostRouteValues.pcLinkKind = c.link;
        Translate("1");
        EXPECT_EQ(app::RouteSettings.unitType, c.unitType) << c.motionKind << c.link;
        EXPECT_EQ(app::RouteSettings.protocolType, c.protocol) << c.motionKind << c.link;
    }
}

TEST_F(RouteTablesTest, HopPatternsByRouteCode) {
    // Codes 3 and 5 are both the first hop.
    EXPECT_EQ(Translate("3"), Translate("5"));
    const CpuRouteFields& r = app::RouteSettings;
    EXPECT_EQ((std::vector<std::int32_t>{r.networkNumber, r.stationNumber, r.unitNumber, r.ioNumber}),
              (std::vector<std::int32_t>{11, 12, 0, 1023}));
    // Code 2 (relay, family A) and 15 (relay, family B) differ in two fields only.
    std::vector<std::string> two = Translate("2"), fifteen = Translate("15");
    EXPECT_EQ(two[27 - 1], "1");
    EXPECT_EQ(fifteen[27 - 1], "0");
    EXPECT_EQ(two[4 - 1], "0");
    EXPECT_EQ(fifteen[4 - 1], "31");
    two[26] = fifteen[26] = two[3] = fifteen[3] = "";
    EXPECT_EQ(two, fifteen);
    // Second hop (code 6): the second hop's network and station, the first as unit, multi-drop 2.
    Translate("6");
    EXPECT_EQ(
        (std::vector<std::int32_t>{r.networkNumber, r.stationNumber, r.unitNumber, r.ioNumber, r.destinationIoNumber,
                                   r.multiDropChannelNumber, r.intelligentPreferenceBit, r.didPropertyBit}),
        (std::vector<std::int32_t>{21, 22, 12, 13, 1023, 2, 1, 0}));
    // Through the first hop (code 40, family D): first hop network and station, second as unit.
    Translate("40");
    EXPECT_EQ((std::vector<std::int32_t>{r.networkNumber, r.stationNumber, r.unitNumber, r.ioNumber,
                                         r.destinationIoNumber, r.multiDropChannelNumber}),
              (std::vector<std::int32_t>{11, 12, 22, 23, 1023, 2}));
}

TEST_F(RouteTablesTest, FamilyPrologue) {
    // Family A with link kind 1: the serial line; the common fields.
    Translate("1");
    const CpuRouteFields& r = app::RouteSettings;
    EXPECT_EQ(
        (std::vector<std::int32_t>{r.baudRate, r.dataBits, r.parity, r.stopBits, r.control, r.packetType, r.timeOut,
                                   r.sumCheck, r.connectChannelNumber, r.throughNetworkType, r.cpuType, r.portNumber}),
        (std::vector<std::int32_t>{19200, 8, 1, 2, 3, 1, 5, 1, 0, 1, 1569, 3}));
    EXPECT_EQ(r.hostAddress, "");
    // Link kind 2: no baud rate even with one given.
    app::HostRouteValues.pcLinkKind = "2";
    Translate("1");
    EXPECT_EQ(r.baudRate, 0);
    EXPECT_EQ(r.dataBits, 8);
    // Port codes: 10-19 give ports 1-10, 20 port 1, others keep the port.
    for (const auto& [code, port] : std::vector<std::pair<const char*, std::int32_t>>{
             {"15", 6}, {"10", 1}, {"19", 10}, {"20", 1}, {"21", kMark}, {"9", kMark}, {"015", kMark}}) {
        app::HostRouteValues.pcPortCode = code;
        Translate("1");
        EXPECT_EQ(r.portNumber, port) << code;
    }
    // Family E: the port number of codes 42-47, a zero line, the first hop as network and station.
    Translate("43");
    EXPECT_EQ((std::vector<std::int32_t>{r.portNumber, r.baudRate, r.dataBits, r.networkNumber, r.stationNumber,
                                         r.unitNumber, r.ioNumber, r.destinationIoNumber, r.didPropertyBit}),
              (std::vector<std::int32_t>{51, 0, 0, 11, 12, 22, 23, 1023, 0}));
    // Family F: the only one with through-network type 0.
    Translate("45");
    EXPECT_EQ((std::vector<std::int32_t>{r.ioNumber, r.throughNetworkType, r.networkNumber, r.stationNumber,
                                         r.destinationIoNumber}),
              (std::vector<std::int32_t>{1023, 0, 0, 12, 1023}));
    // Family C: the first hop's station as connect unit; code 28 the second hop.
    Translate("28");
    EXPECT_EQ((std::vector<std::int32_t>{r.connectUnitNumber, r.networkNumber, r.stationNumber, r.unitNumber}),
              (std::vector<std::int32_t>{12, 21, 22, 0}));
}

TEST_F(RouteTablesTest, EthernetFamilyByEthMode) {
    auto& h = app::HostRouteValues;
    const CpuRouteFields& r = app::RouteSettings;
    h.pcLinkKind = "6";
    h.ethMode = 0x1010;
    Translate("49");
    EXPECT_EQ((std::vector<std::int32_t>{r.protocolType, r.destinationPortNumber, r.portNumber, r.cpuTimeOut,
                                         r.connectUnitNumber, r.sourceNetworkNumber, r.sourceStationNumber,
                                         r.networkNumber, r.stationNumber, r.multiDropChannelNumber}),
              (std::vector<std::int32_t>{8, 5001, 5001, 4, 41, 42, 43, 0, 255, 2}));
    EXPECT_EQ(r.hostAddress, "192.168.3.39");
    // Low bits set: the first hop; bits 12-15 clear: port 5002 on the far side, protocol 5.
    h.ethMode = 0x0001;
    Translate("48");
    EXPECT_EQ((std::vector<std::int32_t>{r.protocolType, r.destinationPortNumber, r.portNumber, r.networkNumber,
                                         r.stationNumber, r.unitNumber}),
              (std::vector<std::int32_t>{5, 5002, 0, 11, 12, 0}));
    // Other bits 4-7 keep the port; other bits 12-15 set neither port.
    h.ethMode = 0x1020;
    Translate("50");
    EXPECT_EQ(r.portNumber, kMark);
    EXPECT_EQ(r.destinationPortNumber, 5001);
    h.ethMode = 0x2000;
    Translate("50");
    EXPECT_EQ(r.portNumber, kMark);
    EXPECT_EQ(r.destinationPortNumber, kMark);
    EXPECT_EQ(r.protocolType, kMark);
}

TEST_F(RouteTablesTest, RouteCode51IsFixed) {
    std::vector<std::string> expected = {"0", "255", "0", "0", "1023", "1569", "31", "1", "16", "1",
                                         "0", "0",   "0", "0", "0",    "",     "0",  "5", "1",  "0",
                                         "0", "0",   "0", "0", "0",    "1",    "0",  "1", "1"};
    EXPECT_EQ(Translate("51"), expected);
}

TEST_F(RouteTablesTest, FieldSetterTables) {
    const CpuRouteFields& r = app::RouteSettings;
    const std::vector<std::pair<const char*, std::int32_t>> cpus = {
        {"1", 1538},  {"7", 1538},  {"2", 1539},    {"3", 1539},  {"4", 1539},  {"5", 1537},  {"8", 1537},
        {"6", 1540},  {"A", 1569},  {"C", 1569},    {"B", 1570},  {"D", 1570},  {"10", 1573}, {"11", 1574},
        {"16", 1601}, {"17", 1577}, {" 11 ", 1574}, {"9", kMark}, {"0", kMark}, {"a", kMark}};
    for (const auto& [code, type] : cpus) {
        app::HostCpuCode = code;
        Translate("1");
        EXPECT_EQ(r.cpuType, type) << '"' << code << '"';
    }
    struct UnitCase {
        std::int32_t unitKind;
        std::int32_t withLink1;
        std::int32_t withLink2;
    };
    for (const UnitCase& c : {UnitCase{0, 28, 29},
                              {1, 19, 22},
                              {20, 19, 22},
                              {2, 25, 25},
                              {3, 25, 25},
                              {10, 27, 27},
                              {30, 9, 9},
                              {31, 30, 30},
                              {40, 12, 12},
                              {50, 26, 26},
                              {-1, kMark, kMark},
                              {51, kMark, kMark},
                              {4, kMark, kMark}}) {
        app::HostRouteValues.pcUnitKind = c.unitKind;
        app::HostRouteValues.pcLinkKind = "1";
        Translate("1");
        EXPECT_EQ(r.unitType, c.withLink1) << c.unitKind;
        app::HostRouteValues.pcLinkKind = "2";
        Translate("1");
        EXPECT_EQ(r.unitType, c.withLink2) << c.unitKind;
    }
    struct ProtocolCase {
        const char* link;
        std::int32_t unitKind;
        std::int32_t protocol;
    };
    for (const ProtocolCase& c : {ProtocolCase{"1", 0, 4},
                                  {"2", 0, 13},
                                  {"4", 30, 2},
                                  {"4", 31, 15},
                                  {"4", 0, kMark},
                                  {"5", 0, 7},
                                  {"6", 0, 5},
                                  {"7", 0, 16},
                                  {"0", 0, kMark},
                                  {"3", 0, kMark}}) {
        app::HostRouteValues.pcLinkKind = c.link;
        app::HostRouteValues.pcUnitKind = c.unitKind;
        Translate("14");
        EXPECT_EQ(r.protocolType, c.protocol) << c.link << "/" << c.unitKind;
    }
}

TEST_F(RouteTablesTest, FixedRoutes) {
    struct Case {
        std::int16_t cpuKind;
        bool viaBoard;
        std::int32_t cpuType;
    };
    for (const Case& c : {Case{16, false, 1569},
                          {17, false, 1570},
                          {20, false, 1573},
                          {21, false, 1574},
                          {18, false, 0},
                          {19, false, 0},
                          {16, true, 0}}) {
        app::HostCpuKind = c.cpuKind;
        app::ViaMotionBoard = c.viaBoard;
        EXPECT_EQ(FixedCpuType(), c.cpuType) << c.cpuKind << "/" << c.viaBoard;
    }
    app::ViaMotionBoard = false;
    app::HostCpuKind = 17;
    app::RouteSettings.ioNumber = 1000;
    const std::vector<std::string> line = {"0", "255", "0", "0", "1000", "1570", "22", "1",    "13", "1",
                                           "0", "8",   "1", "0", "8",    "",     "0",  "2000", "0",  "0",
                                           "0", "0",   "0", "0", "0",    "1",    "0",  "1",    "1"};
    EXPECT_EQ(Fields(FixedRoute(true)), line);
    const std::vector<std::string> plain = {"0", "255", "0", "0", "1023", "1570", "29", "1",    "13", "1",
                                            "0", "0",   "0", "0", "0",    "",     "0",  "2000", "0",  "0",
                                            "0", "0",   "0", "0", "0",    "0",    "0",  "1",    "1"};
    EXPECT_EQ(Fields(FixedRoute(false)), plain);
}

}  // namespace
}  // namespace twr::comm
