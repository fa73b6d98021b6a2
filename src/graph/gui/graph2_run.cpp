// The graph window's Start: one recording, or recordings one after the other until Stop, on one
// axis, station by station on a unit of type 12 or 13, or on every axis of a multi-axis system
// that carries a channel or the trigger (all armed, the trigger axis last, then all read and
// merged). The on-line gain search runs it too and reads IsGrpTrueFlg afterwards.
#include <algorithm>

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/station_caption.h"
#include "comm/device_calls.h"
#include "comm/station_selection.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/gui/graph2_frm.h"
#include "graph/hooks.h"
#include "graph/monitor_setup.h"
#include "graph/run_slots.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

bool UnitType() { return app::AmplifierType == 12 || app::AmplifierType == 13; }
// Types 12 and 13 record station by station; a multi-axis system axis by axis.
bool Graph2RunAxisMode() { return UnitType() || GraphMltMode != 0; }

}  // namespace

void graph2_frm::BtnStart_Click() {
    // A Start while a recording runs changes nothing: not its flags, not the amplifier.
    if (m_bMeasuring || runActive_) return;
    runActive_ = true;
    RecordingRun run;
    try {
        if (StartRecording(run)) RunLoop(run);
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        SetSelectionBusy(false);
        forms::SetMousePointer(forms::vbDefault);
        ActGraphflg = false;
        run.cleanUp = true;
    }
    if (run.cleanUp) CleanUpRun(run);
    runActive_ = false;
    if (run.closeMark && Graph2Open) Unload();
}

// Start steps 1 to 14: false when the run ends here (run.cleanUp says whether it passed step 7).
bool graph2_frm::StartRecording(RecordingRun& run) {
    IsGrpTrueFlg = 0;
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        GraphButtonEnable(0);
        return false;
    }
    if (ChkMtPwON() == 0) return false;
    if (!ChkSmplBusy(0)) return false;
    app::CommLost = false;
    if (GraphMltMode == 2) {
        std::int16_t ok = 0;
        if (!SendCmdChk(ok, m_sMoniCmd[26]) || ok == 0) return false;
    }
    forms::SetMousePointer(forms::vbHourglass);
    SamplingTimedOut = false;
    m_bMeasuring = true;
    run.cleanUp = true;
    std::fill(m_bAxMoniOn.begin(), m_bAxMoniOn.end(), false);
    // Whatever the monitor is doing stops; the answer does not matter.
    if (app::MonitorExMode == 1)
        (void)comm::device::MonitorEX_CancelEX(comm::CurrentComm.Get());
    else if (m_CurComm)
        (void)comm::device::Monitor_Stop(m_CurComm.Get());
    if (!m_bWaveOK) {
        app::ShowMessage("0088", "", app::kStyleOk, 0);
        return false;
    }
    if (!m_bTrigOK) {
        app::ShowMessage("0089", "", app::kStyleOk, 0);
        return false;
    }
    if (GraphMltMode != 0 && TrigAxis[2] == 24 && AxisPairRuleViolated()) {
        app::ShowMessage("0334", "", app::kStyleExclamation, 0);
        return false;
    }
    m_bStopReq = false;
    m_clsGraph2->SetCursorBtn(true);
    BtnCursor_Click();
    DwnMoniTmr(1);
    if (!m_bAnaOK && !FirstStartIdentity()) return false;
    if (m_sWaveCmd.empty()) {
        ApplyChoiceForRun(false);
        m_bStopReq = false;
        // The channel's apply leaves the choice busy; the trigger's must still run.
        SetSelectionBusy(false);
    }
    if (m_sTrigCmd.empty()) {
        ApplyChoiceForRun(true);
        m_bStopReq = false;
    }
    // The applies stop whatever runs, this recording's mark too: it is still running.
    m_bMeasuring = true;
    SetSelectionBusy(true);
    clsGraph2& g = *m_clsGraph2;
    g.SetSaveMenu(false);
    g.SetLoadMenu(false);
    g.SetPrintMenu(false);
    g.SetJpegMenu(false);
    g.MenuSetting();
    BtnYOptimaze->SetEnabled(false);
    EnableTimeBaseCombos(0);
    BtnStart->SetPicture(GraphBtnPicture[10]);
    BtnStop->SetPicture(GraphBtnPicture[13]);
    return true;
}

// Step 12: the identity of the first start, then the stored choice applied without its dialog.
bool graph2_frm::FirstStartIdentity() {
    if (ReadAmpIdentity() == 0) {
        GraphButtonEnable(0);
        if (GraphMltMode != 0) CloseWindowStations();
        return false;
    }
    m_bAnaOK = true;
    if (!m_sAmpName.empty()) lblHardName2->SetCaption(m_sAmpName);
    for (int c = 0; c < 3; ++c) {
        const AxisEntryInfo e = AxisEntryFor(AnaChAxis[static_cast<std::size_t>(c)]);
        if (!e.found) continue;
        AnaChAxis[static_cast<std::size_t>(c + 6)] = e.type;
        AnaChAxis[static_cast<std::size_t>(c + 12)] = e.unit;
    }
    for (int d = 0; d < 4; ++d) {
        const AxisEntryInfo e = AxisEntryFor(DigChAxis[static_cast<std::size_t>(d)]);
        if (!e.found) continue;
        DigChAxis[static_cast<std::size_t>(d + 8)] = e.type;
        DigChAxis[static_cast<std::size_t>(d + 12)] = e.unit;
    }
    ApplyChoiceForRun(false);
    SetSelectionBusy(false);
    ApplyChoiceForRun(true);
    if (m_iFileLoaded) m_iFileLoaded = false;
    m_bStopReq = false;
    return true;
}

AxisEntryInfo graph2_frm::AxisEntryFor(std::int16_t axis) const {
    AxisEntryInfo e;
    if (axis < 0) return e;
    for (std::size_t i = 0; i < m_AxStation.size(); ++i) {
        if (m_AxStation[i].empty() || vb::Val(m_AxStation[i]) != axis) continue;
        e.found = true;
        e.position = static_cast<std::int16_t>(i);
        e.type = i < m_AxKind.size() ? static_cast<std::int16_t>(vb::Val(m_AxKind[i])) : 0;
        e.unit = i < m_AxUnit.size() ? static_cast<std::int16_t>(vb::Val(m_AxUnit[i])) : 0;
        return e;
    }
    return e;
}

// The recording loop, the end of each cycle and the finish.
void graph2_frm::RunLoop(RecordingRun& run) {
    for (;;) {
        if (m_bStopReq) {
            BtnStop_Click();
            break;
        }
        ActGraphflg = true;
        if (!Graph2RunAxisMode()) {
            std::int16_t axis = 1, phase = 2;
            if (SetupMonitor(axis, phase) == 0) {
                BtnStop_Click();
                GraphButtonEnable(0);
                return;
            }
            if (!m_bStopReq && m_clsGraph2->GraphDataOK()) run.recorded = true;
        } else if (!RunAxes(run)) {
            break;  // to the finish
        }
        // End of cycle.
        if (!Graph2Open) {
            BtnStop_Click();
            return;
        }
        if (GraphMltMode == 0 && (CmbTrMode->ListIndex() == 0 || !BtnReread->Enabled())) break;
        forms::DoEvents();
        if (!Graph2RunAxisMode()) continue;
        if (m_bStopReq) continue;
        clsGraph2& g = *m_clsGraph2;
        g.GrpDtRet();
        g.Add_HistData();
        if (txtHistory->Text().empty()) txtHistory->SetText(std::to_string(g.HistCurrent()));
        g.DrawGraph();
        g.BefDataStr();
        run.recorded = true;
        if (UnitType()) app::RefreshStationCaption();
        if (CmbTrMode->ListIndex() == 0) break;
    }
    FinishRun(run);
}

void graph2_frm::FinishRun(RecordingRun& run) {
    if (run.axes.triggerDefaulted) ClearDefaultedTrigger();
    // A closed window is not touched, in any start mode.
    if (!Graph2Open) return;
    lblMsg->SetVisible(false);
    forms::SetMousePointer(forms::vbDefault);
    clsGraph2& g = *m_clsGraph2;
    if (!m_bStopReq && Graph2RunAxisMode() && CmbTrMode->ListIndex() == 0 && !run.failed) {
        g.GrpDtRet();
        GetGrfFftDt(*this);
        g.DrawGraph();
        g.BefDataStr();
        run.recorded = true;
        if (UnitType()) app::RefreshStationCaption();
    }
    if (CmbTrMode->ListIndex() == 0 && !app::CommLost) BtnStop_Click();
    if (!Graph2Open) return;
    const bool data = g.GraphDataOK();
    g.MenusFromData();
    if (Graph2RunAxisMode() && m_bStopReq && UnitType()) app::RefreshStationCaption();
    SetSelectionBusy(false);
    CmbXDiv_LostFocus(app::AmplifierType == 25 ? 1 : 0);
    BtnTorque->SetEnabled(data && TorqueChannelsSelected(g, lblCHJK[0]->Caption(), lblCHJK[1]->Caption()));
    BtnFFT->SetEnabled(data);
    if (GraphMltMode != 0 && run.failed) CloseWindowStations();
    // Only a recording of this run counts for the gain search (a stopped or failed one leaves the
    // previous record on display, which is not this step's result).
    if (data && run.recorded && !run.failed && IsGrpTrueFlg == 0) {
        IsGrpTrueFlg = -1;
        if (app::HeaMeasureRequest[0] &&
            app::CallHook(Hooks().saveMeasurementForHea, "graph::Hooks().saveMeasurementForHea", std::int16_t{0},
                          std::int16_t{1}) == -1)
            run.closeMark = true;
    }
}

void graph2_frm::CleanUpRun(RecordingRun& run) {
    ActGraphflg = false;
    m_bMeasuring = false;
    if (run.failed) GraphButtonEnable(-1);
    if (!m_bUnloading) forms::SetMousePointer(forms::vbDefault);
    SetSelectionBusy(false);
    DwnMoniTmr(2);
}

// One cycle in axis mode: the slots armed (phase 1), then awaited and read (phase 2). False when
// the run goes to the finish.
bool graph2_frm::RunAxes(RecordingRun& run) {
    RunSlots& s = run.axes;
    const bool keepSlots = app::AmplifierType == 13 && GraphMltMode == 0;
    if (keepSlots && !run.slotsMade) {
        s.axis.fill(0);
        s.type.fill(0);
    }
    run.slotsMade = true;
    const GraphSetRecord& settings = AxGraphSet.At(m_iSetNo);
    BuildRunSlots(s, !keepSlots, settings, [this](std::int16_t axis) { return AxisEntryFor(axis); });
    Type22InRun = std::any_of(s.type.begin(), s.type.end(), [](std::int16_t t) { return t == 22; });
    for (int i = 0; i < 8; ++i) {
        const auto k = static_cast<std::size_t>(i);
        s.codeText[k] = s.axis[k] == -1 ? std::string() : AxisCodeText(m_sWaveCmd, settings, s.axis[k]);
    }
    const auto stopUnlessLost = [this] {
        if (!app::CommLost) BtnStop_Click();
    };
    for (std::int16_t phase = 1; phase <= 2; ++phase) {
        for (int i = 0; i < 8; ++i) {
            if (m_bStopReq) return true;
            const auto k = static_cast<std::size_t>(i);
            std::int16_t axis = s.axis[k];
            const std::int16_t type = app::AmplifierType;
            const bool processed =
                (axis != -1 && type == 12) ||
                (axis != 0 && (type == 10 || type == 11 || type == 13 || type == 14 || type == 15)) ||
                (axis != -1 && GraphMltMode != 0);
            if (processed) {
                std::int16_t ok = 0;
                if (UnitType()) {
                    // The station's code becomes the address the set-up selects.
                    m_sAxisCode = "-1";
                    app::ShowStationInCaption(m_sAxisCode, axis);
                    std::int16_t p = phase;
                    ok = SetupMonitor(axis, p);
                } else {
                    if (phase == 2 && i == kTriggerSlot && !s.channelOnTrigger) return true;
                    if (phase == 1 && i == kTriggerSlot && !AwaitArmedAxes(s, i)) {
                        stopUnlessLost();
                        run.failed = true;
                        return false;
                    }
                    // A Stop during those waits addresses no further station.
                    if (m_bStopReq) return true;
                    if (!SelectUsableAxis(axis)) {
                        app::ShowMessage("0323", "", app::kStyleExclamation, 0);
                        stopUnlessLost();
                        return false;
                    }
                    if (phase == 1 && AnaChAxis[0] == axis) GetMotTpForMltG();
                    std::int16_t p = phase, t = s.type[k];
                    ok = SetupMonitorRaw(axis, p, s.codeText[k], t);
                }
                if (ok == 0) {
                    stopUnlessLost();
                    if (UnitType()) app::RefreshStationCaption();
                    run.failed = true;
                    return false;
                }
            }
            if (phase == 1 && i == kTriggerSlot && GraphMltMode != 0) {
                // Phase 2 starts when the trigger axis's recording is complete.
                const std::int16_t trigger = TrigAxis[0] == -1 ? s.axis[0] : TrigAxis[0];
                const AxisEntryInfo e = AxisEntryFor(trigger);
                if (!e.found || !comm::SelectStation(e.position, m_CurComm, StationKinds(), true) ||
                    WaitMonitorReady(2, trigger) == 0) {
                    stopUnlessLost();
                    run.failed = true;
                    return false;
                }
            }
            if (phase == 2 && processed) m_clsGraph2->GrpDtStre(axis);
        }
    }
    return true;
}

// Before the trigger axis is armed, every axis armed before it must wait for its trigger.
bool graph2_frm::AwaitArmedAxes(const RunSlots& s, int triggerSlot) {
    for (int j = 0; j < triggerSlot; ++j) {
        const std::int16_t axis = s.axis[static_cast<std::size_t>(j)];
        const AxisEntryInfo e = AxisEntryFor(axis);
        if (axis == -1 || !e.found) continue;
        if (!comm::SelectStation(e.position, m_CurComm, StationKinds(), true)) return false;
        if (WaitMonitorReady(3, axis) == 0) return false;
        if (m_bStopReq) return true;
    }
    return true;
}

// The axis list's first usable entry of this axis becomes the axis in use.
bool graph2_frm::SelectUsableAxis(std::int16_t axis) {
    std::vector<std::int16_t> usable(m_AxStation.size(), 0);
    if (GraphMltMode == 1) {
        std::vector<std::int16_t> present(m_AxStation.size(), 0);
        if (comm::ReadAmplifierInfo(present))
            for (std::size_t i = 0; i < usable.size() && i < present.size(); ++i) usable[i] = present[i];
    } else if (GraphMltMode == 2) {
        // Only the board's sixteen entries are looked up; entries past them are not usable.
        const auto& kinds = app::BoardAxisList.types;
        for (std::size_t i = 0; i < usable.size() && i < kinds.size() && i < 16; ++i)
            usable[i] = kinds[i].empty() ? 0 : -1;
    }
    for (std::size_t i = 0; i < m_AxStation.size(); ++i) {
        if (usable[i] == 0 || m_AxStation[i].empty() || vb::Val(m_AxStation[i]) != axis) continue;
        return comm::SelectStation(static_cast<std::int16_t>(i), m_CurComm, StationKinds(), true);
    }
    return false;
}

void graph2_frm::ApplyChoiceForRun(bool trigger) {
    if (trigger)
        ApplyTriggerSelection(-1);
    else
        ApplyChannelSelection(-1);
}

void graph2_frm::SetSelectionBusy(bool value) { SelectionDialogBusy = value; }

}  // namespace twr::graph
