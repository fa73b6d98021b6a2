// The system settings dialog in a host start: the host project's stations and the route to the
// host's controller (host-start mode 1), or the units and heads of a controller board that answer
// a probe and the stations behind the chosen ones (host-start mode 2).
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "comm/board_scan.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "mainwin/sysset_frm.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::mainwin {

namespace {

constexpr LONG kBoardTimeOut = 2000;
constexpr LONG kBoardSystemCode = 2000;
constexpr LONG kConnectBoard = 3;

// The server's own result code: 0 for success (the typed calls give -1 there).
LONG Code(LONG typed) { return typed == -1 ? 0 : typed; }

// The text of the chosen row; empty when no row is chosen.
std::string ChosenText(const forms::ComboBox& list) {
    const int row = list.ListIndex();
    return row >= 0 ? list.List(row) : std::string();
}

}  // namespace

bool sysset_frm::ChkPBUnit(std::array<std::array<bool, 4>, 4>& grid) {
    if (app::BoardHead.empty() || app::BoardUnit.empty() || app::BoardHead == "0") return false;
    forms::SetMousePointer(forms::vbHourglass);
    bool result = true;
    comm::CommRef probe;  // private to this run
    try {
        for (auto& unit : grid) unit.fill(false);
        for (int u = 0; u <= 3; ++u) {
            for (int h = 1; h <= 4; ++h) {
                IDispTsSvCommunication* object = probe.Get();
                if (Code(comm::device::SetSimpleBoard(object, u, h - 1, kBoardTimeOut)) != 0) continue;
                if (Code(comm::device::Open(object, kBoardSystemCode, kConnectBoard)) != 0) continue;
                grid[static_cast<std::size_t>(u)][static_cast<std::size_t>(h - 1)] = true;
                comm::device::Close(object);
            }
        }
    } catch (const vb::VbError&) {
        result = false;
    }
    if (probe.Peek() && !result) {
        // A link a failing step left open is closed before the object goes.
        try {
            comm::device::Close(probe.Peek());
        } catch (const vb::VbError&) {
        }
    }
    probe.Release();
    forms::SetMousePointer(forms::vbDefault);
    return result;
}

void sysset_frm::SetMTPBCmb() {
    fillingBoardLists_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fillingBoardLists_};
    const std::string& current = comm::CurrentStationKey;
    if (app::HostStartMode == 1) {
        Combo2(2).Clear();
        int chosen = -1;
        for (const std::string& station : app::HostStationList) {
            if (station.empty()) continue;
            Combo2(2).AddItem(station);
            if (station == current) chosen = Combo2(2).ListCount() - 1;
        }
        Combo2(2).SetListIndex(chosen);
        return;
    }
    if (app::HostStartMode != 2) return;
    for (int i = 0; i < 3; ++i) Combo2(i).Clear();
    // 1.
    std::array<std::array<bool, 4>, 4> grid{};
    if (!ChkPBUnit(grid)) {
        for (int i = 0; i < 4; ++i) Combo2(i).SetEnabled(false);
        return;
    }
    // 2.
    const long wantedUnit = vb::CLng(vb::Val(BoardUnitText));
    int unitRow = -1;
    int chosenUnit = -1;
    for (int u = 0; u <= 3; ++u) {
        const auto& heads = grid[static_cast<std::size_t>(u)];
        if (!(heads[0] || heads[1] || heads[2] || heads[3])) continue;
        Combo2(0).AddItem(std::to_string(u));
        if (u == wantedUnit) {
            unitRow = Combo2(0).ListCount() - 1;
            chosenUnit = u;
        }
    }
    Combo2(0).SetListIndex(unitRow);
    Combo2(0).SetEnabled(unitRow >= 0);
    // 3.
    int headRow = -1;
    if (chosenUnit >= 0) {
        const long wantedHead = vb::CLng(vb::Val(BoardHeadText));
        for (int h = 1; h <= 4; ++h) {
            if (!grid[static_cast<std::size_t>(chosenUnit)][static_cast<std::size_t>(h - 1)]) continue;
            Combo2(1).AddItem(std::to_string(h));
            if (h == wantedHead) headRow = Combo2(1).ListCount() - 1;
        }
    }
    Combo2(1).SetListIndex(headRow);
    Combo2(1).SetEnabled(headRow >= 0);
    // 4, 5. The stations behind the dialog's unit and head.
    app::BoardAxisListSet stations;
    comm::ScanBoardStations(BoardUnitText, BoardHeadText, stations);
    int stationRow = -1;
    for (const std::string& station : stations.axisNumbers) {
        if (station.empty()) continue;
        Combo2(2).AddItem(station);
        if (station == current) stationRow = Combo2(2).ListCount() - 1;
    }
    Combo2(2).SetListIndex(stationRow);
    Combo2(2).SetEnabled(stationRow >= 0);
}

void sysset_frm::SetPBDt() {
    const std::string unit = ChosenText(Combo2(0));
    if (!unit.empty() && unit != app::BoardUnit) app::BoardUnit = unit;
    const std::string head = ChosenText(Combo2(1));
    if (!head.empty() && head != app::BoardHead) app::BoardHead = head;
}

void sysset_frm::Combo2_Change(int index) {
    if (app::HostStartMode != 2) return;
    if (index == 0) BoardUnitText = ChosenText(Combo2(0));
    if (index == 1) BoardHeadText = ChosenText(Combo2(1));
    if (index == 0 || index == 1) SetMTPBCmb();
}

void sysset_frm::Combo2_Click(int index) {
    if (index != 3 || app::HostStartMode != 1) return;
    app::HostRouteText = Combo2(3).Text();
    if (app::ViaMotionBoard) {
        app::ControllerRouteKind = 5;
    } else {
        app::ControllerRouteKind = Combo2(3).ListIndex() == 0 ? 4 : 3;
    }
}

}  // namespace twr::mainwin
