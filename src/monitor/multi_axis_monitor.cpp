#include "monitor/multi_axis_monitor.h"

#include <algorithm>
#include <cctype>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/board_scan.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "params/monitor_items.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"

namespace twr::monitor {

MultiAxisMonitorState multiAxisMonitorState;

void ResetMultiAxisMonitorState() {
    comm::CloseStations(multiAxisMonitorState.Stations);
    multiAxisMonitorState = {};
}

namespace {

constexpr int kKindType22 = 2;
constexpr int kKindType24 = 6;
constexpr int kBoardAxes = 16;

// A slot code as a number; "0", an empty or a non-numeric code is none (0).
std::int16_t CodeNumber(const std::string& code) {
    const std::string t = text::Trim(code);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) || t.size() > 4)
        return 0;
    return static_cast<std::int16_t>(std::stoi(t));
}

template <class T>
T* Entry(std::vector<T>& v, int index) {
    return index >= 0 && index < static_cast<int>(v.size()) ? &v[static_cast<std::size_t>(index)] : nullptr;
}

const std::string& At(const std::vector<std::string>& v, int index) {
    static const std::string empty;
    return index >= 0 && index < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(index)] : empty;
}

// The axis's amplifier type and unit texts in the mode's lists.
std::pair<std::string, std::string> TypeAndUnit(int axis) {
    if (app::HostStartMode == 2) return {At(app::BoardAxisList.types, axis), At(app::BoardAxisList.subKinds, axis)};
    return {At(app::HostStationTypes, axis), At(app::HostStationSubKinds, axis)};
}

// The folder of an axis's data: its special set's work folder when it uses one, else DataFolder.
std::string AxisFolder(const std::string& station) {
    for (const app::SpecialStationEntry& e : app::SpecialStationTable)
        if (e.key == station && e.specialNumber != 0 && !e.workFolder.empty()) return e.workFolder;
    return app::DataFolder;
}

}  // namespace

void CopyAxisLists(std::vector<std::string>& axes, std::vector<std::string>& models) {
    if (app::HostStartMode == 1) {
        axes = app::HostStationList;
        models = app::HostStationModels;
    } else if (app::HostStartMode == 2) {
        axes = app::BoardAxisList.axisNumbers;
        models = app::BoardAxisList.models;
    } else {
        vb::RaiseVbError(vb::VbErrSubscript);  // a normal start has no axis list
    }
    if (axes.size() > static_cast<std::size_t>(kMltAxisPositions)) vb::RaiseVbError(vb::VbErrSubscript);
    models.resize(axes.size());
}

const std::string& KindModelName(int kind) { return app::KindTypeText.at(static_cast<std::size_t>(kind)); }

std::string ItemCode(const MltItemList& items, int j) { return params::MonitorItemNumber(At(items.codes, j), j); }

std::int16_t MltItemListMode() {
    const auto t = app::AmplifierType;
    return t == 21 || t == 22 || t == 24 ? 21 : 0;
}

std::array<std::int16_t, 2> ReadRangeOf(const std::array<std::string, kMltSlots>& slotCodes) {
    std::int16_t low = 0, high = 0;
    for (const std::string& c : slotCodes) {
        const std::int16_t code = CodeNumber(c);
        if (code == 0) continue;
        if (code < low || high == 0) low = code;
        if (code > high) high = code;
    }
    return {low, high};
}

bool BuildMltTables() {
    auto& s = multiAxisMonitorState;
    const auto& axes = s.AxisList;
    s.RowHeights.assign(axes.size(), 0.0);
    s.MltMonitorAxisFlags.fill(0);
    MltItemList items;
    items.size = s.Items.size;
    if (params::LoadMonitorItems(items.size, items.count, items.names, items.units, items.codes, items.flags,
                                 MltItemListMode()) == 0)
        return false;
    s.Items = std::move(items);
    int count = 0;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        if (axes[i].empty()) continue;
        s.MltMonitorAxisFlags[i] = 1;
        s.RowHeights[i] = s.DefaultRowHeight;
        ++count;
    }
    count = std::max(count, 1);
    const auto n = static_cast<std::size_t>(count);
    const auto positions = static_cast<std::size_t>(s.Items.count) + 1;
    // Every axis starts with the list's codes in list order (element 0 unused).
    std::vector<std::string> listCodes(positions);
    for (std::size_t p = 1; p < positions; ++p) listCodes[p] = ItemCode(s.Items, static_cast<int>(p - 1));
    s.MltMonitorCodeTable.assign(n, listCodes);
    s.MltMonitorSlotCodes.assign(n, {});
    s.MltMonitorReadRange.assign(n, {});
    s.StateItemIndex.assign(n, kStandardStateItemIndex);
    if (app::SpecialSetActive) {
        for (std::size_t i = 0; i < axes.size() && i < n; ++i)
            if (!axes[i].empty()) MoniGapFileOpen(static_cast<int>(i));
    }
    for (int k = 0; k < kMltSlots; ++k) {
        MltMonitorSlot& slot = s.MltMonitorSlots[static_cast<std::size_t>(k)];
        slot.itemNumber = std::to_string(k + 1);
        slot.itemName = At(s.Items.names, k);
        slot.unit = At(s.Items.units, k);
    }
    for (std::size_t a = 0; a < n; ++a) {
        for (int k = 0; k < kMltSlots; ++k)
            s.MltMonitorSlotCodes[a][static_cast<std::size_t>(k)] = At(s.MltMonitorCodeTable[a], k + 1);
        s.MltMonitorReadRange[a] = ReadRangeOf(s.MltMonitorSlotCodes[a]);
    }
    s.MltMonitorTablesBuilt = 1;
    return true;
}

void MoniGapFileOpen(int axis) {
    auto& s = multiAxisMonitorState;
    std::vector<std::string>* codes = Entry(s.MltMonitorCodeTable, axis);
    std::int16_t* stateItem = Entry(s.StateItemIndex, axis);
    if (!codes || !stateItem) vb::RaiseVbError(vb::VbErrSubscript);
    const auto [type, unit] = TypeAndUnit(axis);
    int slot = 0;  // 21/0
    if (type == "21" && (unit == "1" || unit == "2" || unit == "3")) slot = unit[0] - '0';
    if (type == "22") slot = 4;
    const std::string path =
        AxisFolder(At(s.AxisList, axis)) + app::HostSpecialSettingsFiles[static_cast<std::size_t>(slot)];
    // The file's lines: field 1 the item code, field 2 its list position; the other ten unused.
    std::vector<std::pair<std::string, std::string>> lines;
    const int f = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Input, f);
    try {
        while (!vb::Eof(f)) {
            std::string fields[12];
            for (std::string& field : fields) field = vb::InputItem(f);
            lines.emplace_back(fields[0], text::Trim(fields[1]));
        }
    } catch (...) {
        vb::Close(f);
        throw;
    }
    vb::Close(f);
    if (lines.size() + 1 > codes->size()) codes->resize(lines.size() + 1, "0");
    // The state item: only a line at position 13 of a type-22 axis of unit 0 names it.
    *stateItem = -1;
    const bool stateKind = type == "22" && (unit.empty() || unit == "0");
    for (const auto& [code, position] : lines) {
        const std::int16_t p = CodeNumber(position);
        if (p >= 1 && p < static_cast<int>(codes->size())) (*codes)[static_cast<std::size_t>(p)] = code;
        if (stateKind && p == 13 && CodeNumber(code) > 0) *stateItem = static_cast<std::int16_t>(CodeNumber(code) - 1);
    }
}

bool ReadAnswerFlags(std::vector<std::int16_t>& answers) {
    auto& s = multiAxisMonitorState;
    answers.assign(s.AxisList.size(), 0);
    if (app::HostStartMode == 2) {
        app::BoardAxisListSet lists;
        if (comm::ScanBoardStations(app::BoardUnit, app::BoardHead, lists) == 0) return false;
        s.AxisList = lists.axisNumbers;
        s.ModelList = lists.models;
        if (s.AxisList.size() > static_cast<std::size_t>(kMltAxisPositions)) vb::RaiseVbError(vb::VbErrSubscript);
        s.ModelList.resize(s.AxisList.size());
        answers.assign(s.AxisList.size(), 0);
        for (std::size_t i = 0; i < s.AxisList.size() && i < static_cast<std::size_t>(kBoardAxes); ++i)
            answers[i] = s.AxisList[i].empty() ? 0 : -1;
        return true;
    }
    return comm::ReadAmplifierInfo(answers);
}

bool ReadType24Params(const std::vector<std::int16_t>& answers) {
    auto& s = multiAxisMonitorState;
    s.AxisParamText.assign(std::max<std::size_t>(s.AxisList.size(), 1), "0001");
    for (std::size_t i = 0; i < s.AxisList.size(); ++i) {
        if (s.AxisList[i].empty() || i >= answers.size() || answers[i] == 0) continue;
        if (s.ModelList[i] != KindModelName(kKindType24)) continue;
        if (!comm::SelectStation(static_cast<std::int16_t>(i), s.Stations, false)) continue;
        IDispTsSvCommunication* c = s.Stations.current.Get();
        std::string unused, answer;
        LONG r = comm::device::Generic_CommandData(c, "85", "00", 4, "0000", 0, unused);
        if (!comm::device::IsFailure(r)) {
            r = comm::device::Generic_CommandData(c, "85", "01", 4, comm::CommandGuardWord(), 0, unused);
            if (!comm::device::IsFailure(r)) {
                r = comm::device::Generic_CommandData(c, "05", "02", 0, "", 8, answer);
                // The area opened above is closed again whatever the read gave.
                comm::CloseProtectedArea(c);
            }
        }
        if (comm::device::IsFailure(r)) {
            comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
            return false;
        }
        if (answer.size() >= 8) s.AxisParamText[i] = answer.substr(4, 4);
    }
    return true;
}

bool moniAxisAccess(std::int16_t accFlg, MultiAxisGridView& view) {
    auto& s = multiAxisMonitorState;
    std::vector<std::int16_t> answers;
    bool read = ReadAnswerFlags(answers);
    if (read && app::HostStartMode == 2 && !app::IsOnline && s.Stations.current) {
        LONG address = 0;
        const LONG r = comm::device::GetAccess(s.Stations.current.Get(), address);
        if (r != -1) {
            comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
            read = false;
        }
    }
    if (!read) {
        app::CommLost = true;
        return false;
    }
    int row = 0;
    for (std::size_t i = 0; i < s.AxisList.size() && i < static_cast<std::size_t>(kMltAxisPositions); ++i) {
        view.DoEvents();
        if (view.EndRequested()) return true;
        if (s.MltMonitorAxisFlags[i] != 1 || s.AxisList[i].empty()) continue;
        ++row;
        const auto* slotCodes = Entry(s.MltMonitorSlotCodes, static_cast<int>(i));
        const auto* range = Entry(s.MltMonitorReadRange, static_cast<int>(i));
        if (i >= answers.size() || answers[i] == 0 || !slotCodes || !range) {
            view.SetOffDt(row);
            continue;
        }
        view.AxisAnswered(row);
        const auto [low, high] = *range;
        if (high == 0) continue;  // no slot holds an item: nothing to read
        if (!comm::SelectStation(static_cast<std::int16_t>(i), s.Stations, false)) {
            view.SetOffDt(row);
            continue;
        }
        IDispTsSvCommunication* c = s.Stations.current.Get();
        if (comm::device::IsFailure(comm::device::Monitor_Read(c, 0, low - 1, high - low + 1))) {
            view.SetOffDt(row);
            continue;
        }
        const std::string& model = At(s.ModelList, static_cast<int>(i));
        for (int k = 0; k < kMltSlots; ++k) {
            const std::int16_t code = CodeNumber((*slotCodes)[static_cast<std::size_t>(k)]);
            if (code == 0) continue;
            std::string value;
            const LONG r = accFlg == 1 ? comm::device::Monitor_MonitorDataClear(c, code - 1)
                                       : comm::device::Monitor_GetMonitorData(c, code - 1, value);
            if (comm::device::IsFailure(r)) {
                view.SetOffDt(row);  // the failed item keeps "----"; the others go on
            } else if (accFlg == 0) {
                const std::string& number = s.MltMonitorSlots[static_cast<std::size_t>(k)].itemNumber;
                const int item = CodeNumber(number);
                if (model == KindModelName(kKindType22) && i < s.StateItemIndex.size() &&
                    item - 1 == s.StateItemIndex[i])
                    value = comm::MonitorCodeText(value);
                const std::string& param = At(s.AxisParamText, static_cast<int>(i));
                if (model == KindModelName(kKindType24) && item == 6 &&
                    (param.size() < 4 || param.substr(2, 2) != "00"))
                    value = "----";
                view.SetValue(row, k + 1, value);
            }
            if (view.EndRequested()) return true;
        }
    }
    return true;
}

}  // namespace twr::monitor
