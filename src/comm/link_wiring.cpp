#include "comm/link_wiring.h"

#include "app/shared_param_file.h"
#include "app/startup.h"
#include "comm/board_scan.h"
#include "comm/comm_objects.h"
#include "comm/direct_serial.h"
#include "comm/identity_checks.h"
#include "comm/link_opening.h"
#include "comm/param_io.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "comm/route_opening.h"
#include "comm/station_selection.h"
#include "platform/state/state_resets.h"

namespace twr::comm {

void WireLinks() {
    // S_FALSE when the thread had started COM already; both are fine.
    CoInitialize(nullptr);
    auto& hooks = app::Hooks();
    // Every run starts without a selected host station and with the axis's alarm memory clear.
    hooks.resetWindowState.Add([](bool) { CurrentKindTypeText.clear(); });
    hooks.afterLinkResets.Add([] { ClearCurrentAxisAlarm(); });
    hooks.openLinks = [] { return OpenLinksAtStartup(); };
    hooks.selectCurrentConnection = [] { SelectCurrentConnection(); };
    hooks.selectCurrentStation = [] { SelectCurrentStation(); };
    hooks.currentStationKey = [] { return CurrentStationKey; };
    hooks.setupHostLinkObject = [] { SetupHostLinkObject(); };
    hooks.scanBoardStations = [](const std::string& unit, const std::string& head) {
        return ScanBoardStations(unit, head, app::BoardAxisList) != 0;
    };
    // The host link's link-state query and its release of the links.
    hooks.deviceLinkUp = [] { return DeviceLinkUp; };
    hooks.closeAllConnections = [] { CloseAllConnections(); };
    hooks.releaseLinkObjects = [] {
        CurrentComm.Reset();
        BoardComm.Release();
        ReleaseHostLinkObject();
    };
}

void ResetCommState() {
    ResetCommObjects();
    ResetResultChecker();
    ResetLinkOpening();
    ResetParamIo();
    ResetIdentityChecks();
    ResetCommandGuardWord();
    ResetBoardScan();
    ResetRouteOpening();
    ResetDirectSerial();
}

}  // namespace twr::comm

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_comm, twr::state::kRankComm, "comm", twr::comm::ResetCommState)
