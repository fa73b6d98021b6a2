// The graph window on the axes of a multi-axis system: its own objects of the station kinds,
// opened and closed with the host route, the axis of the project's current station, the stop of
// every axis the window armed, and the check that the stations answer.
#include <algorithm>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "comm/station_selection.h"
#include "graph/graph_state.h"
#include "graph/gui/graph2_frm.h"
#include "params/param_transfer.h"
#include "platform/text/vb_error.h"

namespace twr::graph {

std::array<comm::CommRef*, 6> graph2_frm::StationKinds() {
    std::array<comm::CommRef*, 6> kinds{};
    for (std::size_t k = 0; k < kinds.size(); ++k) kinds[k] = &m_StationSet.kinds[k];
    return kinds;
}

bool graph2_frm::SelectCurrentAxis() {
    for (std::size_t i = 0; i < m_AxStation.size(); ++i) {
        if (m_AxStation[i].empty() || m_AxStation[i] != comm::CurrentStationKey) continue;
        comm::SelectStation(static_cast<std::int16_t>(i), m_CurComm, StationKinds(), false);
        return true;
    }
    // A station outside the axis list addresses nothing.
    return false;
}

void graph2_frm::OpenTsGraph2() {
    comm::OpenStations(m_StationSet);
    SelectCurrentAxis();
}

void graph2_frm::CloseTsGraph2() {
    m_CurComm.Reset();
    for (comm::CommRef& object : m_StationSet.kinds) {
        LONG ignored = 0;
        if (IDispTsSvCommunication* o = object.Peek()) (void)o->Close(&ignored);
    }
}

void graph2_frm::CloseWindowStations() {
    m_CurComm.Reset();
    comm::CloseStations(m_StationSet);
}

void graph2_frm::StopArmedAxes() {
    if (GraphMltMode == 0) return;
    const std::size_t n = std::min(m_AxStation.size(), m_bAxMoniOn.size());
    try {
        StopEachArmedAxis(n);
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

void graph2_frm::StopEachArmedAxis(std::size_t n) {
    for (std::size_t i = 0; i < n && app::IsOnline; ++i) {
        if (m_AxStation[i].empty() || !m_bAxMoniOn[i]) continue;
        if (!m_bUnloading) {
            // A station that cannot be addressed gets no stop: it would reach the station
            // addressed before.
            if (!comm::SelectStation(static_cast<std::int16_t>(i), m_CurComm, StationKinds(), true)) continue;
            const LONG ret = app::MonitorExMode == 1 ? comm::device::MonitorEX_CancelEX(comm::CurrentComm.Get())
                                                     : comm::device::Monitor_Stop(m_CurComm.Get());
            if (ret != -1) comm::CheckComResult(ret);
        }
        m_bMonitor_start = false;
        m_bAxMoniOn[i] = false;
    }
}

std::int16_t graph2_frm::ChkMtPwON() {
    bool answers = false;
    if (GraphMltMode == 1) {
        std::vector<std::int16_t> present(m_AxStation.size(), 0);
        answers = comm::ReadAmplifierInfo(present);
    } else {
        answers = !params::GetServoOnState(1).empty();
    }
    if (answers) return -1;
    GraphButtonEnable(0);
    if (GraphMltMode != 0) CloseWindowStations();
    return 0;
}

}  // namespace twr::graph
