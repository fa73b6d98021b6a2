#include "comm/route_opening.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/host_route.h"
#include "app/host_system.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/board_scan.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "comm/route_tables.h"
#include "platform/com/oleauto.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::comm {

com::ComPtr<hosttool::IHostLink> HostLinkObject;

namespace {

constexpr LONG kRouteOpeningBoardTimeOut = 2000;
constexpr LONG kRouteOpeningBoardSystemCode = 2000;
constexpr int kRouteOpeningActiveXCannotCreate = 429;
constexpr LONG kRouteOpeningAlreadyOpen = static_cast<LONG>(0x80A00104);

// The station kinds in the order the instances are opened (K6 before K5), with the system code
// each is opened with and whether a route is given to it in host-start mode 1.
struct RouteOpeningKindRow {
    int kind;
    LONG systemCode;
    bool routed;
};
constexpr RouteOpeningKindRow kOpenOrder[] = {{1, 14, true},  {2, 15, true},  {3, 141, true},
                                              {4, 142, true}, {6, 17, false}, {5, 143, true}};

CommRef& KindInstance(int kind) { return KindOnlineObject(kind); }

// The hourglass pointer while the board's Open blocks.
struct BusyPointer {
    BusyPointer() { app::ShellSetBusyPointer(true); }
    ~BusyPointer() { app::ShellSetBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// The server's own result code of a typed device call (0 for success).
LONG RouteOpeningCode(LONG typed) { return typed == -1 ? 0 : typed; }

LONG SetCpuRoute(IDispTsSvCommunication* c, const app::CpuRouteFields& r) {
    return RouteOpeningCode(device::SetTarvixCpu(
        c, r.networkNumber, r.stationNumber, r.unitNumber, r.connectUnitNumber, r.ioNumber, r.cpuType, r.unitType,
        r.packetType, r.protocolType, r.portNumber, r.baudRate, r.dataBits, r.parity, r.stopBits, r.control,
        r.hostAddress, r.cpuTimeOut, r.timeOut, r.sumCheck, r.sourceNetworkNumber, r.sourceStationNumber,
        r.destinationPortNumber, r.destinationIoNumber, r.connectChannelNumber, r.multiDropChannelNumber,
        r.throughNetworkType, r.intelligentPreferenceBit, r.didPropertyBit, r.dsidPropertyBit));
}

LONG RouteOpeningSetBoardRoute(IDispTsSvCommunication* c) {
    const app::BoardRouteFields& b = app::BoardRouteSettings;
    return RouteOpeningCode(device::SetTarvixBoard(c, b.unit, b.connectType, b.hostAddress, b.portNumber, b.timeOut));
}

}  // namespace

std::optional<bool> UseFixedRoute() {
    if (app::HostToolKind != 0) return app::RouteSettings.protocolType == 12;
    const std::string& link = app::HostRouteValues.pcLinkKind;
    bool useFixed = (link == "0" && app::HostCpuKind != 18 && app::HostCpuKind != 19) || app::HostCpuCode == "9" ||
                    link == "3" || app::DirectRouteFlag;
    if ((app::ControllerRouteKind == 4 || app::ControllerRouteKind == 5) && !useFixed && !SelectRouteParameters()) {
        useFixed = true;
    }
    if (app::ReadHostTelFile() == 0) return std::nullopt;
    if (text::Trim(app::TelRouteFlag) == "1") useFixed = true;
    return useFixed;
}

LONG SetHostRoute(IDispTsSvCommunication* object, bool useFixed) {
    if (app::ControllerRouteKind == 5) return RouteOpeningSetBoardRoute(object);
    return SetCpuRoute(
        object, app::ControllerRouteKind == 4 && !useFixed ? app::RouteSettings : FixedRoute(app::DControllerFlag));
}

LONG HostRouteConnectType() { return app::ControllerRouteKind == 5 ? 5 : 4; }

CommRef& KindOnlineObject(int kind) {
    switch (kind) {
    case 2: return UnitComm[kUnit22][kOnlineSide];
    case 3: return UnitComm[kUnit21Sub1][kOnlineSide];
    case 4: return UnitComm[kUnit21Sub2][kOnlineSide];
    case 5: return UnitComm[kUnit21Sub3][kOnlineSide];
    case 6: return UnitComm[kUnit24][kOnlineSide];
    default: return OnlineComm;
    }
}

namespace {

// Mode 1: the route of every routed kind; false after the first refused one (reported).
bool SetRoutes() {
    const std::optional<bool> useFixed = UseFixedRoute();
    if (!useFixed) return false;
    app::MonitorExMode = app::ViaMotionBoard ? 5 : 4;
    for (int kind = 1; kind <= 5; ++kind) {
        const LONG ret = SetHostRoute(KindInstance(kind).Get(), *useFixed);
        if (ret != 0) {
            CheckComResult(ret);
            return false;
        }
    }
    return true;
}

// Mode 2: the board's unit and head on the board instance and every kind's instance, then the
// board itself opened when an axis answered the scan; false after a refused set-up (reported).
bool SetUpBoard() {
    app::MonitorExMode = 3;
    if (app::BoardUnit.empty() || app::BoardHead.empty()) {
        app::BoardUnit = "0";
        app::BoardHead = "0";
    }
    const LONG unit = vb::CLng(vb::Val(app::BoardUnit));
    const LONG head = vb::CLng(vb::Val(app::BoardHead)) - 1;
    std::vector<IDispTsSvCommunication*> instances{BoardComm.Get()};
    for (const RouteOpeningKindRow& row : kOpenOrder) instances.push_back(KindInstance(row.kind).Get());
    for (IDispTsSvCommunication* c : instances) {
        const LONG ret = RouteOpeningCode(device::SetSimpleBoard(c, unit, head, kRouteOpeningBoardTimeOut));
        if (ret != 0) {
            CheckComResult(ret);
            return false;
        }
    }
    // Any answering axis counts, whatever its position in the board's axis list.
    const bool anyAxis =
        std::any_of(BoardAnsweringAxes.begin(), BoardAnsweringAxes.end(), [](std::int16_t flag) { return flag == 1; });
    bool opened = false;
    if (anyAxis) {
        const BusyPointer busy;
        opened = RouteOpeningCode(device::Open(BoardComm.Get(), kRouteOpeningBoardSystemCode, app::MonitorExMode)) == 0;
    }
    if (opened) {
        DeviceLinkWasUp = true;
        DeviceLinkUp = true;
        DeviceLinkOpened = true;
    } else {
        DeviceLinkWasUp = false;
        DeviceLinkUp = false;
        app::IsOnline = false;
        SelectCurrentConnection();
    }
    return true;
}

// Opens the present kinds; after a failure (or with no kind present) the program goes offline
// and every instance opened in this pass is closed again, so the next pass can open them all.
void OpenPresentKinds() {
    std::vector<int> opened;
    bool failed = false;
    bool anyPresent = false;
    for (const RouteOpeningKindRow& row : kOpenOrder) {
        if (!app::HasHostKind(row.kind)) continue;
        anyPresent = true;
        CommRef& instance = KindInstance(row.kind);
        auto open = [&] { return RouteOpeningCode(device::Open(instance.Get(), row.systemCode, app::MonitorExMode)); };
        LONG ret = open();
        if (ret == kRouteOpeningAlreadyOpen) {
            // Still open from before a dropped link (the timer's close step skips the instances
            // once the link counts as down): opened afresh on the route just given.
            device::Close(instance.Get());
            ret = open();
        }
        if (ret == 0)
            opened.push_back(row.kind);
        else
            failed = true;
    }
    if (!failed && anyPresent) {
        DeviceLinkWasUp = true;
        DeviceLinkUp = true;
        DeviceLinkOpened = true;
        return;
    }
    DeviceLinkWasUp = false;
    DeviceLinkUp = false;
    app::IsOnline = false;
    SelectCurrentConnection();
    for (int kind : opened) {
        const LONG ret = RouteOpeningCode(device::Close(KindInstance(kind).Get()));
        if (ret != 0) CheckComResult(ret);
    }
}

// Whether key is one of the first `limit` station numbers (an empty key never is: the lists are
// padded with empty entries).
bool Listed(const std::vector<std::string>& list, const std::string& key, std::size_t limit) {
    if (key.empty()) return false;
    const auto end = list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), limit));
    return std::find(list.begin(), end, key) != end;
}

// The current station and its kind's model text. A system without stations leaves the key empty.
void ChooseCurrentStation() {
    const bool host = app::HostStartMode == 1;
    const std::vector<std::string>& numbers = host ? app::HostStationList : app::BoardAxisList.axisNumbers;
    const std::vector<std::string>& models = host ? app::HostStationModels : app::BoardAxisList.models;
    const std::string first = numbers.empty() ? std::string() : numbers.front();
    if (CurrentStationKey.empty()) {
        CurrentStationKey = host && app::HostStartStation != "0" ? app::HostStartStation : first;
    }
    if (host && !Listed(numbers, CurrentStationKey, numbers.size())) CurrentStationKey = first;
    if (app::HostStartMode == 2 && app::RescanBoardFlag && !Listed(numbers, CurrentStationKey, 16)) {
        CurrentStationKey = first;
    }
    if (!CurrentStationKey.empty() && app::IsOnline) {
        for (std::size_t i = 0; i < numbers.size() && i < models.size(); ++i) {
            if (numbers[i] == CurrentStationKey) {
                CurrentKindTypeText = models[i];
                break;
            }
        }
    }
    if (host && !app::IsOnline) DeviceLinkUp = false;
}

bool OpenRoutes() {
    if (app::HostStartMode == 1) {
        if (!SetRoutes()) return false;
    } else if (app::HostStartMode == 2) {
        if (!SetUpBoard()) return false;
    }
    OpenPresentKinds();
    ChooseCurrentStation();
    return true;
}

}  // namespace

bool OpenRouteConnections() {
    try {
        return OpenRoutes();
    } catch (const vb::VbError&) {
        return false;
    }
}

std::array<bool, 6> HostUnitLinkFlags() {
    std::array<bool, 6> flags{};
    if (app::HostStartMode != 1 && app::HostStartMode != 2) return flags;
    if (!DeviceLinkUp || !DeviceLinkOpened) return flags;
    // Entry order: OnlineComm (K1), then [22] K2, [21/1] K3, [21/2] K4, [24] K6, [21/3] K5.
    static constexpr int kKinds[] = {1, 2, 3, 4, 6, 5};
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = app::HasHostKind(kKinds[i]);
    return flags;
}

void SetupHostLinkObject() {
    if (!HostLinkObject) {
        const HRESULT hr = CoCreateInstance(hosttool::CLSID_HostLink, nullptr, CLSCTX_INPROC_SERVER,
                                            hosttool::IHostLink::kIid, HostLinkObject.OutVoid());
        if (FAILED(hr) || !HostLinkObject) {
            HostLinkObject.Reset();
            throw vb::VbError(kRouteOpeningActiveXCannotCreate, "ActiveX component can't create object");
        }
    }
    com::ComPtr<hosttool::IHostLink> link = HostLinkObject;
    hosttool::IHostLink* o = link.Get();
    com::Bstr zeroText("0");
    // Positions 4 and 7 keep the object's own values; 3 and 24 are given twice.
    CheckStatus(o->put_Property1(0));
    CheckStatus(o->put_Property2(255));
    CheckStatus(o->put_Property3(0));
    CheckStatus(o->put_Property24(0));
    CheckStatus(o->put_Property5(0));
    CheckStatus(o->put_Property6(0));
    CheckStatus(o->put_Property3(0));
    CheckStatus(o->put_Property8(0));
    CheckStatus(o->put_Property9(0));
    CheckStatus(o->put_Property10(1));
    CheckStatus(o->put_Property11(0));
    CheckStatus(o->put_Property12(8));
    CheckStatus(o->put_Property13(0));
    CheckStatus(o->put_Property14(0));
    CheckStatus(o->put_Property15(0));
    CheckStatus(o->put_Property16(zeroText.Get()));
    CheckStatus(o->put_Property17(0));
    CheckStatus(o->put_Property18(1000));
    CheckStatus(o->put_Property19(0));
    CheckStatus(o->put_Property20(0));
    CheckStatus(o->put_Property21(0));
    CheckStatus(o->put_Property22(0));
    CheckStatus(o->put_Property23(0));
    CheckStatus(o->put_Property24(0));
    CheckStatus(o->put_Property25(0));
    CheckStatus(o->put_Property26(0));
    CheckStatus(o->put_Property27(0));
    CheckStatus(o->put_Property28(0));
    CheckStatus(o->put_Property29(0));
}

void ReleaseHostLinkObject() { HostLinkObject.Reset(); }

void ResetRouteOpening() { HostLinkObject.Reset(); }

}  // namespace twr::comm
