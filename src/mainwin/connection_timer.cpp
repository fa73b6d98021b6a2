#include "mainwin/connection_timer.h"

#include <array>

#include "app/app_state.h"
#include "app/host_route.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/link_opening.h"
#include "comm/result_checker.h"
#include "comm/route_opening.h"
#include "graph/gui/graph2_frm.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "params/gui/paramet_frm.h"
#include "params/gui/paramlt_frm.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"

namespace twr::mainwin {

namespace {

constexpr LONG kAlreadyOpen = static_cast<LONG>(0x80A00104);
constexpr LONG kNotOpen = static_cast<LONG>(0x80A00101);
constexpr LONG kUsbTimeOut = 1000;

using comm::DeviceLinkOpened;
using comm::DeviceLinkUp;
using comm::DeviceLinkWasUp;

void Check(LONG code) { comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0); }

// A failed open or close step: the link counts as down; the online wish survives only while the
// device is still reported attached, so the next tick tries again.
void ResetLink() {
    DeviceLinkWasUp = false;
    if (!DeviceLinkUp) app::IsOnline = false;
    DeviceLinkUp = false;
}

// Which online objects take part: entry 0 OnlineComm, 1 to 5 the unit objects.
std::array<bool, 6> UsedLinks() {
    if (app::HostStartMode != 0) {
        return comm::HostUnitLinkFlags();
    }
    std::array<bool, 6> used{};
    used[0] = app::ConnectDevice.device == 1 ? DeviceLinkUp : !app::NoConnection;
    return used;
}

comm::CommRef& LinkObject(int entry) {
    static constexpr comm::UnitSlot kSlots[] = {comm::kUnit22, comm::kUnit21Sub1, comm::kUnit21Sub2, comm::kUnit24,
                                                comm::kUnit21Sub3};
    return entry == 0 ? comm::OnlineComm : comm::UnitComm[kSlots[entry - 1]][comm::kOnlineSide];
}

// The loaded windows that keep objects of their own on the host route (the multi-axis parameter
// window and the multi-axis graph), in order, after the route came back (open) or went away.
void VisitWindowsWithOwnObjects(bool open) {
    for (forms::Form* form : forms::LoadedForms()) {
        if (auto* parameters = dynamic_cast<params::ParaMlt_frm*>(form)) {
            if (open)
                parameters->OpenTsParaMlt();
            else
                parameters->CloseTsParaMlt();
            continue;
        }
        if (form->Name() != "graph2_frm") continue;
        if (auto* graph = dynamic_cast<graph::graph2_frm*>(form)) {
            if (open)
                graph->OpenTsGraph2();
            else
                graph->CloseTsGraph2();
        }
    }
}

void SetUpOpenedLinks() {
    const std::array<bool, 6> used = UsedLinks();
    for (int entry = 0; entry < 6; ++entry) {
        if (used[static_cast<std::size_t>(entry)]) comm::SetupAfterOpen(LinkObject(entry), "");
    }
    DeviceLinkOpened = true;
}

// The result code of one server call; a failing call status raises VbError.
template <typename F>
LONG Run(F call) {
    LONG result = 0;
    comm::CheckStatus(call(result));
    return result;
}

void OpenNormal() {
    LONG r =
        Run([&](LONG& out) { return comm::OnlineComm->SetSimpleUsb(app::ConnectDevice.station, kUsbTimeOut, &out); });
    if (r != 0) {
        Check(r);
        ResetLink();
        return;
    }
    r = Run([&](LONG& out) { return comm::OnlineComm->Open(comm::SystemCode, app::MonitorExMode, &out); });
    if (r != 0) {
        Check(r);
        // Only "already open" (or a code that is not an error) means the link is there.
        if (r == kAlreadyOpen || r >= 0) {
            DeviceLinkUp = true;
            DeviceLinkWasUp = true;
            app::IsOnline = true;
            comm::SelectCurrentConnection();
        } else {
            ResetLink();
        }
        return;
    }
    DeviceLinkUp = true;
    DeviceLinkWasUp = true;
    comm::SelectCurrentConnection();
    if (app::AmplifierType == 21 && app::AccessTmpShift[0] == 1) {
        LONG address = 0;
        r = Run([&](LONG& out) { return comm::OnlineComm->GetAccessTmp(&address, &out); });
        if (r != 0) {
            Check(r);
            return;
        }
        if (address == app::ConnectDevice.station) address += app::AccessTmpShift[1];
        r = Run([&](LONG& out) { return comm::OnlineComm->SetAccessTmp(address, &out); });
        if (r != 0) {
            Check(r);
            return;
        }
    }
    SetUpOpenedLinks();
}

void OpenLinks() {
    switch (app::HostStartMode) {
    case 0: OpenNormal(); break;
    case 1:
        // A newer host tool's route block is decoded again first.
        if (app::HostToolKind != 0 && app::ReadHostRouteFile() == 0) return;
        // The route opener sets the link flags itself, on success and on failure.
        if (!comm::OpenRouteConnections()) return;
        VisitWindowsWithOwnObjects(true);
        SetUpOpenedLinks();
        break;
    case 2:
        // A motion board comes back through the Setup menu's reconnect, without its question.
        if (mdimain_frm* w = LoadedMainWindow()) {
            w->TimerReconnect = true;
            w->submenu3_Click(MenuIndexTable[2][2]);
        }
        break;
    default: break;
    }
}

void CloseLinks() {
    const bool host = app::HostStartMode == 1 || app::HostStartMode == 2;
    const std::array<bool, 6> used = host ? UsedLinks() : std::array<bool, 6>{true};
    for (int entry = 0; entry < 6; ++entry) {
        if (!used[static_cast<std::size_t>(entry)] || (entry > 0 && !host)) continue;
        const LONG r = Run([&](LONG& out) { return LinkObject(entry)->Close(&out); });
        if (r == 0) continue;
        Check(r);
        // Only "not open" (or a code that is not an error) means the link is already closed.
        if (r == kNotOpen || r >= 0) {
            DeviceLinkUp = false;
            DeviceLinkWasUp = false;
            app::IsOnline = false;
            comm::SelectCurrentConnection();
        } else {
            ResetLink();
        }
        // Whatever the close answered, the links count as no longer opened, so a later attach
        // opens them again.
        DeviceLinkOpened = false;
        return;
    }
    if (app::HostStartMode == 1) VisitWindowsWithOwnObjects(false);
    if (app::HostStartMode == 2) {
        if (mdimain_frm* w = LoadedMainWindow()) {
            if (IDispTsSvCommunication* board = w->TsSvonlineCom3()) {
                LONG ignored = 0;
                (void)board->Close(&ignored);
            }
        }
    }
    DeviceLinkUp = false;
    DeviceLinkWasUp = false;
    comm::SelectCurrentConnection();
    DeviceLinkOpened = false;
}

}  // namespace

void ChangeDeviceEvent(LONG lEvent) {
    if (app::ConnectDevice.device != 1) return;
    if (lEvent == 1) {
        DeviceLinkWasUp = DeviceLinkUp;
        DeviceLinkUp = true;
        if (!app::RestartFlag) app::IsOnline = true;
    } else if (lEvent == 2) {
        DeviceLinkWasUp = DeviceLinkUp;
        DeviceLinkUp = false;
        app::IsOnline = false;
    }
}

void ConnectionTick() {
    const bool w = DeviceLinkWasUp, u = DeviceLinkUp, o = DeviceLinkOpened, n = app::IsOnline;
    const bool routed = app::MonitorExMode == 1 || app::MonitorExMode == 3;
    try {
        if (routed && !w && u && o) {
            // Removed and attached again between two ticks: close first, then reopen.
            DeviceLinkUp = false;
            DeviceLinkWasUp = true;
        } else if (routed && w && !u && n && !o) {
            DeviceLinkUp = true;
            DeviceLinkWasUp = false;
        } else if ((!w && u) || (routed && !u && n && !o)) {
            OpenLinks();
        } else if ((w && !u) || (routed && u && !n && o)) {
            CloseLinks();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    params::ParamWindowFollowLink();
}

}  // namespace twr::mainwin
