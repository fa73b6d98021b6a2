#include "comm/route_tables.h"

#include <string>

#include "app/host_route.h"
#include "app/host_system.h"
#include "app/start_state.h"
#include "comm/guarded.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::comm {

namespace {

using app::BoardRouteSettings;
using app::HostRouteValues;
using app::RouteSettings;

// The number a route value text stands for when it is written plainly ("7", never "07" or " 7");
// -1 for any other text.
int PlainNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

double LinkKindNumber() { return vb::Val(HostRouteValues.pcLinkKind); }

// ---- the hop fields of the route codes that follow one of five patterns

enum class Hop { Own, First, Relay, Second, Through };
struct HopRow {
    Hop pattern;
    std::int32_t multiDrop = 0;   // Relay, Second, Through
    std::int32_t preference = 0;  // Relay
};

// Route codes 1-13 (families A, A1, A2, A3), 14-26 (B) and 30-41 (D), in code order.
constexpr HopRow kHopsA[] = {{Hop::Own},        {Hop::Relay, 2, 1}, {Hop::First},     {Hop::Relay, 0, 1},
                             {Hop::First},      {Hop::Second, 2},   {Hop::Second, 2}, {Hop::Through, 2},
                             {Hop::Through, 0}, {Hop::Second, 0},   {Hop::Second, 0}, {Hop::Through, 2},
                             {Hop::Through, 0}};
constexpr HopRow kHopsB[] = {{Hop::Own},        {Hop::Relay, 2, 0}, {Hop::First},     {Hop::Relay, 0, 0},
                             {Hop::First},      {Hop::Second, 2},   {Hop::Second, 2}, {Hop::Through, 2},
                             {Hop::Through, 0}, {Hop::Second, 0},   {Hop::Second, 0}, {Hop::Through, 2},
                             {Hop::Through, 0}};
constexpr HopRow kHopsD[] = {{Hop::Relay, 2, 1}, {Hop::First},     {Hop::Relay, 0, 1}, {Hop::First},
                             {Hop::Second, 2},   {Hop::Second, 2}, {Hop::Through, 2},  {Hop::Through, 0},
                             {Hop::Second, 0},   {Hop::Second, 0}, {Hop::Through, 2},  {Hop::Through, 0}};

void ApplyHops(const HopRow& row) {
    auto& r = RouteSettings;
    const auto& h = HostRouteValues;
    auto set = [&r](std::int32_t network, std::int32_t station, std::int32_t unit, std::int32_t io,
                    std::int32_t destinationIo, std::int32_t multiDrop, std::int32_t preference, std::int32_t did) {
        r.networkNumber = network;
        r.stationNumber = station;
        r.unitNumber = unit;
        r.ioNumber = io;
        r.destinationIoNumber = destinationIo;
        r.multiDropChannelNumber = multiDrop;
        r.intelligentPreferenceBit = preference;
        r.didPropertyBit = did;
        r.dsidPropertyBit = did;
    };
    switch (row.pattern) {
    case Hop::Own: set(0, 255, 0, h.targetIo, 0, 0, 0, 1); break;
    case Hop::First: set(h.hop1Network, h.hop1Station, 0, h.targetIo, 0, 0, 0, 1); break;
    case Hop::Relay: set(0, 255, h.hop1Station, h.hop1Io, h.targetIo, row.multiDrop, row.preference, 0); break;
    case Hop::Second:
        set(h.hop2Network, h.hop2Station, h.hop1Station, h.hop1Io, h.targetIo, row.multiDrop, 1, 0);
        break;
    case Hop::Through:
        set(h.hop1Network, h.hop1Station, h.hop2Station, h.hop2Io, h.targetIo, row.multiDrop, 0, 0);
        break;
    }
}

// The unit, I/O and property fields of route codes 42 and 48 (the controller itself) and of
// 43, 44, 49, 50 (through the second hop).
void SetTargetFields(bool throughSecondHop, std::int32_t multiDrop) {
    auto& r = RouteSettings;
    const auto& h = HostRouteValues;
    r.unitNumber = throughSecondHop ? h.hop2Station : 0;
    r.ioNumber = throughSecondHop ? h.hop2Io : h.targetIo;
    r.destinationIoNumber = throughSecondHop ? h.targetIo : 0;
    r.multiDropChannelNumber = multiDrop;
    r.didPropertyBit = throughSecondHop ? 0 : 1;
    r.dsidPropertyBit = r.didPropertyBit;
}

// ---- the family prologue

enum class Family { A, A1, A2, A3, B, C, D, E, F, G };
enum class Source { Setter, Fixed, PcPortNumber, EthMode };

struct FamilyRow {
    Family family;
    int firstCode;
    Source unit;
    std::int32_t unitValue;
    Source protocol;
    std::int32_t protocolValue;
    Source port;
    bool zeroLine;
    std::int32_t throughNetwork;
};

constexpr FamilyRow kFamilies[] = {
    {Family::A, 1, Source::Setter, 0, Source::Setter, 0, Source::Setter, false, 1},
    {Family::A1, 1, Source::Fixed, 33, Source::Setter, 0, Source::Setter, false, 1},
    {Family::A2, 1, Source::Fixed, 33, Source::Fixed, 19, Source::Setter, false, 1},
    {Family::A3, 1, Source::Fixed, 19, Source::Fixed, 19, Source::Setter, false, 1},
    {Family::B, 14, Source::Setter, 0, Source::Setter, 0, Source::Setter, false, 1},
    {Family::C, 27, Source::Setter, 0, Source::Setter, 0, Source::Setter, false, 1},
    {Family::D, 30, Source::Setter, 0, Source::Setter, 0, Source::Setter, false, 1},
    {Family::E, 42, Source::Setter, 0, Source::Setter, 0, Source::PcPortNumber, true, 1},
    {Family::F, 45, Source::Setter, 0, Source::Setter, 0, Source::PcPortNumber, true, 0},
    {Family::G, 48, Source::Setter, 0, Source::Setter, 0, Source::EthMode, true, 1},
};

const FamilyRow& RowOf(Family family) {
    for (const FamilyRow& row : kFamilies) {
        if (row.family == family) return row;
    }
    return kFamilies[0];
}

void SetLine(bool zero) {
    auto& r = RouteSettings;
    const auto& h = HostRouteValues;
    r.baudRate = !zero && LinkKindNumber() == 1.0 ? h.lineBaudRate : 0;
    r.dataBits = zero ? 0 : h.lineDataBits;
    r.parity = zero ? 0 : h.lineParity;
    r.stopBits = zero ? 0 : h.lineStopBits;
    r.control = zero ? 0 : h.lineControl;
}

// The ports of family G by EthMode: bits 12-15 pick the destination port, bits 4-7 the own port.
void SetEthernetPorts() {
    auto& r = RouteSettings;
    const std::int32_t mode = HostRouteValues.ethMode;
    if ((mode & 0xF000) == 0) {
        r.destinationPortNumber = 5002;
        r.portNumber = 0;
    } else if ((mode & 0xF000) == 0x1000) {
        r.destinationPortNumber = 5001;
        if ((mode & 0x00F0) == 0)
            r.portNumber = 0;
        else if ((mode & 0x00F0) == 0x10)
            r.portNumber = 5001;
    }
}

// The fields every family sets before it looks at the route code; false when a field setter
// failed (its run-time error was reported).
bool Prologue(const FamilyRow& f) {
    auto& r = RouteSettings;
    const auto& h = HostRouteValues;
    switch (f.family) {
    case Family::B: r.connectUnitNumber = h.relayConnectUnit; break;
    case Family::C: r.connectUnitNumber = h.hop1Station; break;
    case Family::G: r.connectUnitNumber = h.ethConnectUnit; break;
    default: r.connectUnitNumber = 0; break;
    }
    if (!SetRouteCpuType()) return false;
    if (f.unit == Source::Fixed)
        r.unitType = f.unitValue;
    else if (!SetRouteUnitType())
        return false;
    if (f.protocol == Source::Fixed)
        r.protocolType = f.protocolValue;
    else if (!SetRouteProtocolType())
        return false;
    if (f.port == Source::PcPortNumber)
        r.portNumber = h.pcPortNumber;
    else if (f.port == Source::Setter && !SetRoutePortNumber())
        return false;
    SetLine(f.zeroLine);
    const bool ethernet = f.family == Family::G;
    r.hostAddress = ethernet ? h.ethHostAddress : std::string();
    r.cpuTimeOut = ethernet ? 4 : 0;
    r.sourceNetworkNumber = ethernet ? h.ethSourceNetwork : 0;
    r.sourceStationNumber = ethernet ? h.ethSourceStation : 0;
    if (ethernet)
        SetEthernetPorts();
    else
        r.destinationPortNumber = 0;
    r.throughNetworkType = f.throughNetwork;
    r.packetType = 1;
    r.timeOut = h.lineTimeOut;
    r.sumCheck = h.lineSumCheck;
    r.connectChannelNumber = 0;
    return true;
}

// The family's own fixed fields and the hop fields of the route code.
void FamilyFields(Family family, int code) {
    auto& r = RouteSettings;
    const auto& h = HostRouteValues;
    switch (family) {
    case Family::A:
    case Family::A1:
    case Family::A2:
    case Family::A3:
        if (code >= 1 && code <= 13) ApplyHops(kHopsA[code - 1]);
        break;
    case Family::B:
        if (code >= 14 && code <= 26) ApplyHops(kHopsB[code - 14]);
        break;
    case Family::D:
        if (code >= 30 && code <= 41) ApplyHops(kHopsD[code - 30]);
        break;
    case Family::C:
        r.unitNumber = 0;
        r.ioNumber = h.targetIo;
        r.destinationIoNumber = 0;
        r.multiDropChannelNumber = 0;
        r.intelligentPreferenceBit = 0;
        r.didPropertyBit = 1;
        r.dsidPropertyBit = 1;
        if (code == 27) {
            r.networkNumber = 0;
            r.stationNumber = 255;
        } else if (code == 28 || code == 29) {
            r.networkNumber = h.hop2Network;
            r.stationNumber = h.hop2Station;
        }
        break;
    case Family::E:
        r.networkNumber = h.hop1Network;
        r.stationNumber = h.hop1Station;
        r.intelligentPreferenceBit = 0;
        if (code == 42)
            SetTargetFields(false, 0);
        else if (code == 43)
            SetTargetFields(true, 0);
        else if (code == 44)
            SetTargetFields(true, 2);
        break;
    case Family::F:
        r.ioNumber = 1023;
        r.destinationIoNumber = h.targetIo;
        r.multiDropChannelNumber = 0;
        r.intelligentPreferenceBit = 0;
        r.didPropertyBit = 0;
        r.dsidPropertyBit = 0;
        if (code == 45) {
            r.networkNumber = 0;
            r.stationNumber = h.hop1Station;
            r.unitNumber = 0;
        } else if (code == 46 || code == 47) {
            r.networkNumber = h.hop2Network;
            r.stationNumber = h.hop2Station;
            r.unitNumber = h.hop1Station;
        }
        break;
    case Family::G:
        r.intelligentPreferenceBit = 0;
        if ((h.ethMode & 0xF) != 0) {
            r.networkNumber = h.hop1Network;
            r.stationNumber = h.hop1Station;
        } else {
            r.networkNumber = 0;
            r.stationNumber = 255;
        }
        if (code == 48)
            SetTargetFields(false, 0);
        else if (code == 49)
            SetTargetFields(true, 2);
        else if (code == 50)
            SetTargetFields(true, 0);
        break;
    }
}

bool RunFamily(Family family) {
    return Guarded<bool>([family] {
        if (!Prologue(RowOf(family))) return false;
        FamilyFields(family, PlainNumber(HostRouteValues.routeCode));
        return true;
    });
}

// Route code 51: the controller itself over a fixed unit and protocol.
bool SetRouteCode51() {
    return Guarded<bool>([] {
        auto& r = RouteSettings;
        const auto& h = HostRouteValues;
        r.connectUnitNumber = 0;
        if (!SetRouteCpuType()) return false;
        r.unitType = 31;
        r.protocolType = 16;
        r.portNumber = 1;
        SetLine(true);
        r.hostAddress.clear();
        r.cpuTimeOut = 0;
        r.sourceNetworkNumber = 0;
        r.sourceStationNumber = 0;
        r.destinationPortNumber = 0;
        r.throughNetworkType = 1;
        r.packetType = 1;
        r.timeOut = h.lineTimeOut;
        r.sumCheck = h.lineSumCheck;
        r.connectChannelNumber = 0;
        r.networkNumber = 0;
        r.stationNumber = 255;
        r.unitNumber = 0;
        r.ioNumber = h.targetIo;
        r.destinationIoNumber = 0;
        r.multiDropChannelNumber = 0;
        r.intelligentPreferenceBit = 0;
        r.didPropertyBit = 1;
        r.dsidPropertyBit = 1;
        return true;
    });
}

// Route code 0: a motion board in the PC takes the board's route; any other controller nothing.
void RouteTablesSetBoardRoute() {
    if (!app::ViaMotionBoard) return;
    const auto& h = HostRouteValues;
    BoardRouteSettings.unit = static_cast<std::int32_t>(vb::CLng(vb::Val(h.pcPortCode)));
    BoardRouteSettings.connectType = static_cast<std::int32_t>(vb::CLng(LinkKindNumber()));
    BoardRouteSettings.hostAddress = h.boardHostAddress;
    BoardRouteSettings.portNumber = h.boardPortNumber;
    BoardRouteSettings.timeOut = h.lineTimeOut;
}

}  // namespace

bool SetRouteFamilyA() { return RunFamily(Family::A); }
bool SetRouteFamilyA1() { return RunFamily(Family::A1); }
bool SetRouteFamilyA2() { return RunFamily(Family::A2); }
bool SetRouteFamilyA3() { return RunFamily(Family::A3); }
bool SetRouteFamilyB() { return RunFamily(Family::B); }
bool SetRouteFamilyC() { return RunFamily(Family::C); }
bool SetRouteFamilyD() { return RunFamily(Family::D); }
bool SetRouteFamilyE() { return RunFamily(Family::E); }
bool SetRouteFamilyF() { return RunFamily(Family::F); }
bool SetRouteFamilyG() { return RunFamily(Family::G); }

bool SetRouteCpuType() {
    struct Row {
        const char* code;
        std::int32_t cpuType;
    };
    static constexpr Row kRows[] = {{"1", 1538},  {"7", 1538},  {"2", 1539},  {"3", 1539}, {"4", 1539}, {"5", 1537},
                                    {"8", 1537},  {"6", 1540},  {"A", 1569},  {"C", 1569}, {"B", 1570}, {"D", 1570},
                                    {"10", 1573}, {"11", 1574}, {"16", 1601}, {"17", 1577}};
    return Guarded<bool>([] {
        const std::string code = text::Trim(app::HostCpuCode);
        for (const Row& row : kRows) {
            if (code == row.code) {
                RouteSettings.cpuType = row.cpuType;
                break;
            }
        }
        return true;
    });
}

bool SetRouteUnitType() {
    return Guarded<bool>([] {
        const double link = LinkKindNumber();
        auto& unitType = RouteSettings.unitType;
        switch (HostRouteValues.pcUnitKind) {
        case 0:
            if (link == 1.0)
                unitType = 28;
            else if (link == 2.0)
                unitType = 29;
            break;
        case 1:
        case 20:
            if (link == 1.0)
                unitType = 19;
            else if (link == 2.0)
                unitType = 22;
            break;
        case 2:
        case 3: unitType = 25; break;
        case 10: unitType = 27; break;
        case 30: unitType = 9; break;
        case 31: unitType = 30; break;
        case 40: unitType = 12; break;
        case 50: unitType = 26; break;
        default: break;
        }
        return true;
    });
}

bool SetRouteProtocolType() {
    return Guarded<bool>([] {
        const std::string& link = HostRouteValues.pcLinkKind;
        auto& protocol = RouteSettings.protocolType;
        const std::int32_t ethHigh = HostRouteValues.ethMode & 0xF000;
        if (link == "1")
            protocol = 4;
        else if (link == "2")
            protocol = 13;
        else if (link == "4") {
            if (HostRouteValues.pcUnitKind == 30)
                protocol = 2;
            else if (HostRouteValues.pcUnitKind == 31)
                protocol = 15;
        } else if (link == "5")
            protocol = 7;
        else if (link == "6") {
            if (ethHigh == 0)
                protocol = 5;
            else if (ethHigh == 0x1000)
                protocol = 8;
        } else if (link == "7")
            protocol = 16;
        return true;
    });
}

bool SetRoutePortNumber() {
    return Guarded<bool>([] {
        const int code = PlainNumber(HostRouteValues.pcPortCode);
        if (code >= 10 && code <= 19)
            RouteSettings.portNumber = code - 9;
        else if (code == 20)
            RouteSettings.portNumber = 1;
        return true;
    });
}

bool SelectRouteParameters() {
    const int code = PlainNumber(HostRouteValues.routeCode);
    if (code < 0 || code > 51) return false;
    if (code == 0) {
        return Guarded<bool>([] {
            RouteTablesSetBoardRoute();
            return true;
        });
    }
    if (code <= 13) {
        const double link = LinkKindNumber();
        switch (HostRouteValues.motionLinkKind) {
        case 0: return SetRouteFamilyA();
        case 1:
            if (link == 1.0) return SetRouteFamilyA1();
            if (link == 2.0) return SetRouteFamilyA2();
            return true;
        case 2:
            if (link == 1.0) return SetRouteFamilyA();
            if (link == 2.0) return SetRouteFamilyA3();
            return true;
        default: return true;
        }
    }
    if (code <= 26) return SetRouteFamilyB();
    if (code <= 29) return SetRouteFamilyC();
    if (code <= 41) return SetRouteFamilyD();
    if (code <= 44) return SetRouteFamilyE();
    if (code <= 47) return SetRouteFamilyF();
    if (code <= 50) return SetRouteFamilyG();
    return SetRouteCode51();
}

std::int32_t FixedCpuType() {
    if (app::ViaMotionBoard) return 0;
    switch (app::HostCpuKind) {
    case 16: return 1569;
    case 17: return 1570;
    case 20: return 1573;
    case 21: return 1574;
    default: return 0;
    }
}

app::CpuRouteFields FixedRoute(bool lineSet) {
    app::CpuRouteFields r;
    r.networkNumber = 0;
    r.stationNumber = 255;
    r.unitNumber = 0;
    r.connectUnitNumber = 0;
    r.ioNumber = lineSet ? RouteSettings.ioNumber : 1023;
    r.cpuType = FixedCpuType();
    r.unitType = lineSet ? 22 : 29;
    r.packetType = 1;
    r.protocolType = 13;
    r.portNumber = 1;
    r.baudRate = 0;
    r.dataBits = lineSet ? 8 : 0;
    r.parity = lineSet ? 1 : 0;
    r.stopBits = 0;
    r.control = lineSet ? 8 : 0;
    r.hostAddress.clear();
    r.cpuTimeOut = 0;
    r.timeOut = 2000;
    r.sumCheck = 0;
    r.throughNetworkType = lineSet ? 1 : 0;
    r.intelligentPreferenceBit = 0;
    r.didPropertyBit = 1;
    r.dsidPropertyBit = 1;
    return r;
}

}  // namespace twr::comm
