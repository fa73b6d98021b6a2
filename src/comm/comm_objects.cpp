#include "comm/comm_objects.h"

#include "app/app_state.h"
#include "app/selection_state.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"

namespace twr::comm {

CommObjectsState commObjectsState;

namespace {

constexpr int kActiveXCannotCreate = 429;

bool MainWindowLoaded() {
    const auto& hook = app::Hooks().isMainWindowLoaded;
    return hook ? hook() : true;
}

void SetOnlineButton(bool online) {
    if (app::MainShell* shell = app::Shell()) shell->SetOnlineButton(online);
}

// The instance of the selected amplifier on one side in a host-start mode.
CommRef& HostInstance(UnitSide side) {
    CommRef& plain = side == kOnlineSide ? OnlineComm : OfflineComm;
    switch (app::AmplifierType) {
    case 21:
        if (app::AmplifierSubKind == 1) return UnitComm[kUnit21Sub1][side];
        if (app::AmplifierSubKind == 2) return UnitComm[kUnit21Sub2][side];
        if (app::AmplifierSubKind == 3) return UnitComm[kUnit21Sub3][side];
        return plain;
    case 22: return UnitComm[kUnit22][side];
    case 24: return UnitComm[kUnit24][side];
    default: return plain;
    }
}

bool KindTextKnown(const std::string& text) {
    for (std::size_t k = 1; k < app::KindTypeText.size(); ++k) {
        if (app::KindTypeText[k] == text) return true;
    }
    return false;
}

void CloseResultIgnored(CommRef& instance) {
    LONG ret = 0;
    CheckStatus(instance->Close(&ret));
}

// One part of the main window shown or hidden (menu entry 0 toolbar, 1 status bar, 2 project
// pane) with its View menu check mark.
void ShowPart(int menuEntry, std::int16_t show) {
    app::MainShell* shell = app::Shell();
    if (!shell) return;
    const bool visible = show != 0;
    switch (menuEntry) {
    case 0: shell->SetToolbarVisible(visible); break;
    case 1: shell->SetStatusBarVisible(visible); break;
    default: shell->SetSidePictureVisible(visible); break;
    }
    shell->SetViewMenuChecked(menuEntry, visible);
}

}  // namespace

IDispTsSvCommunication* CommRef::Get() {
    if (!ptr_) {
        const HRESULT hr = CoCreateInstance(kDispTsSvCommunicationClsid, nullptr, CLSCTX_INPROC_SERVER,
                                            IDispTsSvCommunication::kIid, ptr_.OutVoid());
        if (FAILED(hr) || !ptr_) {
            ptr_.Reset();
            throw vb::VbError(kActiveXCannotCreate, "ActiveX component can't create object");
        }
    }
    return ptr_.Get();
}

void CheckStatus(HRESULT hr) {
    if (FAILED(hr)) throw vb::VbError(static_cast<int>(hr), "Automation error");
}

void SelectCurrentConnection() {
    if (!MainWindowLoaded()) return;
    if (app::HostStartMode == 0) {
        SetOnlineButton(app::IsOnline);
        CurrentComm = (app::IsOnline ? OnlineComm : OfflineComm).Share();
        return;
    }
    if (app::IsOnline) {
        SetOnlineButton(true);
        CurrentComm = HostInstance(kOnlineSide).Share();
        if (!KindTextKnown(CurrentKindTypeText)) {
            // The selected station is not reachable online.
            SetOnlineButton(false);
            DeviceLinkWasUp = false;
            DeviceLinkUp = false;
            app::IsOnline = false;
            CurrentComm = OfflineComm.Share();
        }
    } else {
        SetOnlineButton(false);
        CurrentComm = HostInstance(kOfflineSide).Share();
    }
    if (app::SpecialSetActive) SetupAfterOpen(CurrentComm.Get(), "");
}

void CloseAllConnections() {
    const bool hostStart = app::HostStartMode != 0;
    CloseResultIgnored(OfflineComm);
    if (hostStart) {
        for (auto& unit : UnitComm) CloseResultIgnored(unit[kOfflineSide]);
    }
    if (app::HostStartMode == 2) CloseResultIgnored(BoardComm);
    CloseResultIgnored(OnlineComm);
    if (hostStart) {
        for (auto& unit : UnitComm) CloseResultIgnored(unit[kOnlineSide]);
    }
    DeviceLinkUp = false;
    DeviceLinkWasUp = false;
    DeviceLinkOpened = false;
    OnlineComm.Release();
    OfflineComm.Release();
    for (auto& unit : UnitComm) {
        for (CommRef& r : unit) r.Release();
    }
    BoardComm.Release();
}

bool SetupAfterOpen(IDispTsSvCommunication* instance, const std::string& folder) {
    if (!instance) throw vb::VbError(vb::VbErrObjectNotSet);
    std::string textFolder;
    if (app::AmplifierType == 23 && app::AmplifierSubKind == 3) {
        textFolder = app::SpecialWorkFolder + "KCTDDM";
    } else if (app::AmplifierType == 20 && app::AmplifierSubKind == 3) {
        textFolder = app::SpecialWorkFolder + "KCADDM";
    } else {
        textFolder = folder.empty() ? app::SpecialWorkFolder : folder;
    }
    LONG ret = device::System_SetLangEX(instance, textFolder);
    if (ret != -1) {
        CheckComResult(ret);
        return false;
    }
    if (app::AmplifierType == 23) {
        ret = device::Parameter_SetGroupCheck(instance, app::AmplifierSubKind != 3);
        if (ret != -1) {
            CheckComResult(ret);
            return false;
        }
    }
    return true;
}

bool SetupAfterOpen(CommRef& instance, const std::string& folder) { return SetupAfterOpen(instance.Get(), folder); }

void ShowToolbar(std::int16_t show) { ShowPart(0, show); }
void ShowStatusBar(std::int16_t show) { ShowPart(1, show); }
void ShowSidePicture(std::int16_t show) { ShowPart(2, show); }

void ResetCommObjects() {
    CurrentComm.Reset();
    OnlineComm.Release();
    OfflineComm.Release();
    for (auto& unit : UnitComm) {
        for (CommRef& r : unit) r.Release();
    }
    BoardComm.Release();
    commObjectsState = {};
}

}  // namespace twr::comm
