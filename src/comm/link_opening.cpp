#include "comm/link_opening.h"

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/result_checker.h"
#include "comm/route_opening.h"
#include "platform/text/vb_error.h"

namespace twr::comm {

LinkOpeningState linkOpeningState;

namespace {

constexpr LONG kAlreadyOpen = static_cast<LONG>(0x80A00104);
constexpr LONG kConnectOffline = 2;
constexpr LONG kSerialTimeOut = 300;
constexpr LONG kUsbTimeOut = 1000;

// A call whose COM status failed: reported with "0039" and handled as a failed step (it is not
// a result code, so it does not go to the checker).
struct CallFailed {};

template <typename F>
LONG Call(F f) {
    LONG ret = 0;
    try {
        CheckStatus(f(ret));
    } catch (const vb::VbError& e) {
        try {
            app::ReportRunTimeError(e);
        } catch (const vb::VbError&) {
        }
        throw CallFailed{};
    }
    return ret;
}

// Shows a failed step's code through the checker (its own run-time errors are its own).
void Report(LONG code) { CheckComResult(code); }

// Opens an offline object; false when the start-up must end.
bool OpenOffline(CommRef& instance, LONG systemCode) {
    LONG ret = 0;
    try {
        ret = Call([&](LONG& r) { return instance->Open(systemCode, kConnectOffline, &r); });
    } catch (const CallFailed&) {
        app::NoConnection = true;
        return false;
    }
    if (ret != 0 && ret != kAlreadyOpen) {
        Report(ret);
        app::NoConnection = true;
        return false;
    }
    try {
        SetupAfterOpen(instance, "");
    } catch (const vb::VbError&) {
        // A failed set-up leaves the instance as it is; the start-up goes on.
    }
    return true;
}

LONG SetComProtocol(LONG port) {
    return Call([&](LONG& r) {
        return OnlineComm->SetComProtocol(port, app::SerialBaudRate, 8, app::SerialParity, 0, kSerialTimeOut, &r);
    });
}

LONG OpenOnline() {
    return Call([&](LONG& r) { return OnlineComm->Open(SystemCode, app::MonitorExMode, &r); });
}

// Open on one port of the search: a failed COM status means no amplifier answers there, like a
// refused open, and the search goes on without a message.
bool OpenOnSearchedPort() {
    LONG ret = 0;
    return SUCCEEDED(OnlineComm->Open(SystemCode, app::MonitorExMode, &ret)) && ret == 0;
}

// Serial port search over ports 1 to 10; false when the start-up must end.
bool SearchSerialPort() {
    bool found = false;
    for (LONG port = 1; port <= 10 && !found; ++port) {
        const LONG set = SetComProtocol(port);
        if (set != 0) {
            Report(set);
            return false;
        }
        found = OpenOnSearchedPort();
    }
    if (!found) {
        try {
            app::ShowMessage("0003", "", app::kStyleExclamation, 0);
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);
        }
        app::NoConnection = true;
        app::IsOnline = false;
    }
    if (app::StationFlag == 1 && !app::NoConnection) {
        const LONG ret = Call([](LONG& r) { return OnlineComm->SetAccess(app::ConnectDevice.station, &r); });
        if (ret != 0) {
            Report(ret);
            return false;
        }
    }
    return true;
}

// The online link on a given serial port or by USB; false when the start-up must end.
bool OpenGivenLink() {
    const bool usb = app::MonitorExMode != 0;
    const LONG station = app::ConnectDevice.station;
    const LONG set = usb ? Call([&](LONG& r) { return OnlineComm->SetSimpleUsb(station, kUsbTimeOut, &r); })
                         : SetComProtocol(app::SerialPortIndex + 1);
    if (set != 0) {
        Report(set);
        return false;
    }
    DeviceLinkWasUp = false;
    DeviceLinkUp = false;
    DeviceLinkOpened = false;
    LONG opened = 0;
    bool callFailed = false;
    try {
        opened = OpenOnline();
    } catch (const CallFailed&) {
        callFailed = true;
    }
    if (callFailed || opened != 0) {
        if (usb) {
            // The device may be attached later; the connection timer follows it.
            DeviceLinkWasUp = false;
            DeviceLinkUp = false;
            app::IsOnline = false;
            SelectCurrentConnection();
        } else {
            if (!callFailed) Report(opened);
            app::NoConnection = true;
            app::IsOnline = false;
        }
        return true;
    }
    if (usb) {
        DeviceLinkWasUp = true;
        DeviceLinkUp = true;
        DeviceLinkOpened = true;
        if (app::AmplifierType == 21 && app::AccessTmpShift[0] == 1) {
            LONG address = 0;
            const LONG got = Call([&](LONG& r) { return OnlineComm->GetAccessTmp(&address, &r); });
            if (got != 0) {
                Report(got);
                return false;
            }
            if (address == station) address += app::AccessTmpShift[1];
            const LONG set2 = Call([&](LONG& r) { return OnlineComm->SetAccessTmp(address, &r); });
            if (set2 != 0) {
                Report(set2);
                return false;
            }
        }
    } else if (app::StationFlag == 1) {
        const LONG ret = Call([&](LONG& r) { return OnlineComm->SetAccess(station, &r); });
        if (ret != 0) {
            Report(ret);
            return false;
        }
    }
    return true;
}

// The online slots that came up: in a normal start only OnlineComm can.
std::array<bool, 6> UnitLinkFlags() {
    if (app::HostStartMode != 0) {
        return HostUnitLinkFlags();
    }
    std::array<bool, 6> flags{};
    flags[0] = app::MonitorExMode == 0 ? !app::NoConnection : DeviceLinkUp;
    return flags;
}

CommRef& SlotInstance(int slot) {
    static constexpr UnitSlot kSlots[] = {kUnit22, kUnit21Sub1, kUnit21Sub2, kUnit24, kUnit21Sub3};
    return slot == 0 ? OnlineComm : UnitComm[kSlots[slot - 1]][kOnlineSide];
}

bool OpenLinks() {
    SystemCode =
        ChooseSystemCode(app::AmplifierType, app::StationFlag, app::AmplifierSubKind, app::HostStartMode, SystemCode);
    if (!OpenOffline(OfflineComm, SystemCode)) return false;
    if (app::HostStartMode == 1 || app::HostStartMode == 2) {
        const std::pair<UnitSlot, LONG> units[] = {
            {kUnit22, 15}, {kUnit21Sub1, 141}, {kUnit21Sub2, 142}, {kUnit24, 17}, {kUnit21Sub3, 143}};
        for (const auto& [slot, code] : units) {
            if (!OpenOffline(UnitComm[slot][kOfflineSide], code)) return false;
        }
    }
    if (app::HostStartMode == 0) {
        const bool ok = (app::SerialPortIndex == 10 && app::MonitorExMode == 0) ? SearchSerialPort() : OpenGivenLink();
        if (!ok) return false;
    } else {
        if (!OpenRouteConnections()) return false;
    }
    try {
        SelectCurrentConnection();
    } catch (const vb::VbError&) {
    }
    const std::array<bool, 6> up = UnitLinkFlags();
    for (int slot = 0; slot < 6; ++slot) {
        if (!up[static_cast<std::size_t>(slot)]) continue;
        try {
            SetupAfterOpen(SlotInstance(slot), "");
        } catch (const vb::VbError&) {
        }
    }
    return true;
}

}  // namespace

std::int16_t ChooseSystemCode(std::int16_t amplifierType, std::int32_t stationFlag, std::int16_t subKind,
                              std::int16_t hostStartMode, std::int16_t previous) {
    std::int16_t code = previous;
    const bool station = stationFlag == 1;
    switch (amplifierType) {
    case 20:
        if (station) {
            code = subKind == 1 ? 131 : subKind == 2 ? 132 : 13;
        } else {
            code = subKind == 1 ? 1301 : subKind == 2 ? 1302 : 130;
        }
        break;
    case 21: code = subKind == 1 ? 141 : subKind == 2 ? 142 : subKind == 3 ? 143 : 14; break;
    case 22: code = station ? 15 : 150; break;
    case 23: code = station ? 16 : 160; break;
    case 24: code = 17; break;
    case 25: code = 19; break;
    default: break;
    }
    if ((hostStartMode == 1 || hostStartMode == 2) &&
        (amplifierType == 21 || amplifierType == 22 || amplifierType == 24)) {
        code = 14;
    }
    return code;
}

bool OpenLinksAtStartup() {
    try {
        return OpenLinks();
    } catch (const CallFailed&) {
        // A link set-up call that failed outright: the start-up cannot go on.
        return false;
    } catch (const vb::VbError& e) {
        // The server could not be created: reported, and the program cannot work.
        try {
            app::ReportRunTimeError(e);
        } catch (const vb::VbError&) {
        }
        app::NoConnection = true;
        return false;
    }
}

void ResetLinkOpening() { linkOpeningState = {}; }

}  // namespace twr::comm
