#include "io/unit_display.h"

#include <algorithm>

#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "io/function_display.h"
#include "params/monitor_items.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::io {

namespace {

// A result the caller may go on with: success, or one the checker lets pass.
bool UnitDisplayPasses(LONG code) {
    if (!comm::device::IsFailure(code) && code != 0) return true;
    return comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0) != 0;
}

// A file opened for random access and read only, closed however the reading ends.
class RecordFile {
public:
    RecordFile(const std::string& path, int recordLength) : number_(vb::FreeFile()) {
        vb::Open(path, vb::OpenMode::Random, number_, recordLength, vb::OpenAccess::Read);
    }
    ~RecordFile() {
        try {
            vb::Close(number_);
        } catch (const vb::VbError&) {
        }
    }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    int Number() const { return number_; }
    std::int64_t Records() const { return vb::RecordCount(number_); }
    std::string Record(std::int64_t r, int length) const {
        std::string record(static_cast<std::size_t>(length), ' ');
        vb::Get(number_, r, record);
        return record;
    }

private:
    int number_;
};

LONG Unit() { return static_cast<LONG>(app::ExtUnitType); }

const std::string& PinRow(const std::vector<std::string>& map, int i) {
    static const std::string kNone;
    return i >= 0 && static_cast<std::size_t>(i) < map.size() ? map[static_cast<std::size_t>(i)] : kNone;
}

int PinKind(const std::string& row) { return static_cast<int>(vb::Val(text::Mid(row, 22, 2))); }

}  // namespace

FixedNames ReadFixedNames(const std::string& path) {
    FixedNames names;
    RecordFile file(path, kFixedNameRecordLength);
    for (std::int64_t r = 1; r <= file.Records(); ++r) {
        const std::string record = file.Record(r, kFixedNameRecordLength);
        names.set1.push_back(text::Trim(text::Mid(record, 1, 10)));
        names.set2.push_back(text::Trim(text::Mid(record, 11, 10)));
    }
    return names;
}

int FixedNameSet(const std::string& selectionValue) {
    if (selectionValue.empty()) return -1;
    switch (selectionValue.back()) {
    case '1': return 1;
    case '2': return 2;
    case '0':
    case '3': return 0;
    default: return -1;
    }
}

MonitorSlots ReadUnitMonitorSlots() {
    std::vector<std::string> units;
    {
        RecordFile items(app::SpecialWorkFolder + app::MonitorItemFile, params::kMonitorRecordLength);
        for (std::int64_t r = 1; r <= items.Records(); ++r)
            units.push_back(text::Trim(params::ReadMonitorItemRecord(items.Number(), r).unit));
    }
    std::vector<MonitorSlotRow> rows;
    {
        RecordFile slots(app::SpecialWorkFolder + app::UnitIoDisplayFile, 10);
        for (std::int64_t r = 1; r <= slots.Records(); ++r) {
            const std::string record = slots.Record(r, 10);
            rows.push_back({text::Trim(text::Mid(record, 4, 3)), text::Trim(text::Mid(record, 7, 2))});
        }
    }
    MonitorSlots s = BuildMonitorSlots(units, rows, {});
    // Only up to the highest slot that got an item.
    std::size_t used = s.codes.size();
    while (used > 0 && s.codes[used - 1] == -1) --used;
    s.codes.resize(used);
    s.units.resize(used);
    return s;
}

std::string UnitVoltagePercentText(const std::string& volts) {
    const double percent = vb::Val(volts) / 10 * 100;
    return percent < 0 ? "0" : vb::CStr(percent);
}

// ---- the extension-unit display

bool DiDoReadTs(UnitDisplayBoard& board, FunctionDisplayView& view, int kind, int count, const std::string& nameArray) {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        const bool online = app::IsOnline;
        if (online && !UnitDisplayPasses(comm::device::Diagnosis_Read2(c, Unit()))) return false;
        const int rows = std::clamp(count, 0, kUnitDisplayRows);
        const std::vector<std::string>& pinMap = kind == 1 ? app::UnitDiPinMap : app::UnitDoPinMap;
        std::vector<bool> states(static_cast<std::size_t>(rows), false);
        for (int i = 0; i < rows; ++i) {
            std::string name;
            if (!UnitDisplayPasses(comm::device::Diagnosis_GetDioInfo2(c, Unit(), kind, i, name))) return false;
            if (view.LabelCaption(nameArray, i).empty()) view.SetLabelCaption(nameArray, i, PinDesignation(name));
            bool on = false;
            if (online) {
                if (!UnitDisplayPasses(comm::device::Diagnosis_GetDioData2(c, Unit(), kind, i, on))) return false;
                states[static_cast<std::size_t>(i)] = on;
                view.SetLabelColour(nameArray, i, on ? kPinOnColour : kPinOffColour);
            }
            const std::string& row = PinRow(pinMap, i);
            const int pinKind = PinKind(row);
            if (!row.empty() && pinKind != 0 && pinKind != 3) {
                const std::string array = text::Trim(text::Mid(row, 24, 8));
                const int index = static_cast<int>(vb::Val(text::Trim(text::Mid(row, 32, 3))));
                const auto pair = std::find_if(board.lblArrName.begin(), board.lblArrName.end(),
                                               [&](const auto& p) { return p[0] == array; });
                // A further label array that no pair names is a fault of the pin map.
                if (pair == board.lblArrName.end()) vb::RaiseVbError(vb::VbErrSubscript);
                const std::int32_t colour = on ? kPinOnColour : kPinOffColour;
                view.SetLabelColour((*pair)[0], index, colour);
                view.SetLabelColour((*pair)[1], index, colour);
            }
            if (board.closing) return true;
        }
        if (!online) return true;
        const std::string names = NameColumn(nameArray, 1);
        for (int i = 0; i < rows; ++i)
            view.SetLabelColour(names, i, states[static_cast<std::size_t>(i)] ? kPinOnColour : kPinOffColour);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

namespace {

bool UnitDisplayReadOk(LONG r) { return r == -1 || r > 0; }

// The unit's assignment parameters of one kind: count values of group by numbers. A failed read
// goes to the checker (0, a run-time error or another model, shows nothing more).
bool ReadAssignments(const std::string& group, const std::vector<std::string>& numbers, int count,
                     std::vector<std::string>& values) {
    std::vector<LONG> attributes(static_cast<std::size_t>(std::max(count, 0)));
    std::int16_t errorFlag = 0;
    std::string errorText;
    const LONG r = comm::ReadParameterBlockList(group, numbers, attributes, errorFlag, values, errorText,
                                                static_cast<std::int16_t>(count));
    if (UnitDisplayReadOk(r) && errorFlag != 1) return true;
    if (r != 0 && !UnitDisplayReadOk(r)) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
    return false;
}

// The function names of the assignable rows of a kind, after the fixed rows.
void WriteAssignedNames(const std::vector<std::string>& values, const std::vector<DeviceRow>& devList, int count,
                        int fixedCount, bool input, const std::string& nameColumn, FunctionDisplayView& view) {
    const int fixedAt = input ? 22 : 50;
    const int positionAt = input ? 10 : 38;
    for (int v = 0; v < count - fixedCount; ++v) {
        const int row = fixedCount + v;
        if (row >= kUnitDisplayRows) break;
        const std::string& table = PinRow(app::UnitDioParamTable, v);
        std::string text = static_cast<std::size_t>(v) < values.size() ? values[static_cast<std::size_t>(v)] : "";
        const std::string fixed = text::Trim(text::Mid(table, fixedAt, 8));
        if (!fixed.empty()) text = fixed;
        const int position = static_cast<int>(vb::Val(text::Mid(table, positionAt, 2)));
        const std::string code = text::Mid(text, position, 2);
        view.SetLabelCaption(nameColumn, row, text::Trim(DeviceSymbol(devList, code, 0)));
    }
}

void WriteFixedNames(const FixedNames& names, int set, const std::string& nameColumn, FunctionDisplayView& view) {
    if (set < 0) return;
    for (int r = 0; r < std::min(names.Count(), kUnitDisplayRows); ++r) {
        const std::vector<std::string>& from = set == 2 ? names.set2 : names.set1;
        view.SetLabelCaption(nameColumn, r, set == 0 ? "----" : text::Trim(from[static_cast<std::size_t>(r)]));
    }
}

}  // namespace

bool SetFuncName(UnitDisplayBoard& board, FunctionDisplayView& view) {
    try {
        LONG kind = 0;
        std::string selection;
        const LONG r = comm::ReadParameterBlock("9", "10", kind, selection);
        if (!(r == -1 || (r > 0 && kind != comm::kRawKindNotRead))) {
            if (r != 0) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
            return false;
        }
        const int set = FixedNameSet(selection);
        WriteFixedNames(board.diFixed, set, "Label9", view);
        WriteFixedNames(board.doFixed, set, "Label13", view);

        std::vector<std::string> values(static_cast<std::size_t>(std::max(board.diCount, 0)));
        const std::string inGroup = app::UnitDiParamGroup.empty() ? std::string() : app::UnitDiParamGroup[0];
        if (!inGroup.empty() && !ReadAssignments(inGroup, app::UnitDiParamNo, board.diKindCnt[0], values)) return false;
        WriteAssignedNames(values, board.diDevList, board.diCount, board.diFixed.Count(), true, "Label9", view);

        // The output read is made whatever the group: an empty one fails.
        std::vector<std::string> outValues(static_cast<std::size_t>(std::max(board.doCount, 0)));
        const std::string outGroup = app::UnitDoParamGroup.empty() ? std::string() : app::UnitDoParamGroup[0];
        if (!ReadAssignments(outGroup, app::UnitDoParamNo, board.doKindCnt[0], outValues)) return false;
        WriteAssignedNames(outValues, board.doDevList, board.doCount, board.doFixed.Count(), false, "Label13", view);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void DspDmyDioFunc(const UnitDisplayBoard& board, FunctionDisplayView& view) {
    for (int i = 0; i < std::clamp(board.diCount, 0, kUnitDisplayRows); ++i) view.SetLabelCaption("Label9", i, "----");
    for (int j = 0; j < std::clamp(board.doCount, 0, kUnitDisplayRows); ++j) view.SetLabelCaption("Label13", j, "----");
    for (int i = 0; i < 2; ++i) view.SetLabelCaption("Label24", i, "----");
    for (int i = 0; i < 4; ++i) view.SetLabelCaption("Label25", i, "----");
}

bool RdMoniDt(UnitDisplayBoard& board) {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        board.moniValue.assign(board.moniCode.size(), std::string());
        const std::int32_t top = TopMonitorCode(board.moniCode);
        if (top == -1) return true;
        if (!UnitDisplayPasses(comm::device::Monitor_Read(c, 0, 0, top + 1))) return false;
        for (std::size_t k = 0; k < board.moniCode.size(); ++k) {
            if (board.moniCode[k] == -1) continue;
            std::string value;
            if (!UnitDisplayPasses(comm::device::Monitor_GetMonitorData(c, board.moniCode[k], value))) return false;
            board.moniValue[k] = value;
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool GetVtDt(const UnitDisplayBoard& board, FunctionDisplayView& view) {
    try {
        const auto slot = [&](std::size_t k) { return k <= board.moniValue.size() ? board.moniValue[k - 1] : ""; };
        view.SetLabelCaption("Label25", 3, UnitVoltagePercentText(slot(3)));
        view.SetLabelCaption("Label25", 1, slot(2));
        view.SetLabelCaption("Label24", 0, slot(4));
        view.SetLabelCaption("Label24", 1, slot(5));
        view.SetLabelCaption("Label25", 0, slot(1));
        view.SetLabelCaption("Label25", 2, slot(3));
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool UnitDisplayTick(UnitDisplayBoard& board, FunctionDisplayView& view) {
    if (app::CommLost) return true;
    bool failed = false;
    const auto stop = [&] { return board.closing || app::CommLost; };
    try {
        view.Yield();
        if (!board.closing) {
            if (board.actState != 2) view.SetBusyPointer(true);
            view.Yield();
            [&] {
                if (stop()) return;
                if (!DiDoReadTs(board, view, 1, board.diCount, "Label8")) {
                    failed = true;
                    return;
                }
                view.Yield();
                if (stop()) return;
                if (!DiDoReadTs(board, view, 2, board.doCount, "Label12")) {
                    failed = true;
                    return;
                }
                view.Yield();
                if (stop()) return;
                failed = !RdMoniDt(board) || !GetVtDt(board, view);
            }();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        failed = true;
    }
    if (board.actState != 2) {
        view.SetBusyPointer(false);
        board.actState = 2;
    }
    if (failed) app::CommLost = true;
    return failed || board.closing || app::CommLost;
}

// ---- the option-card display

CellPlace OptionCardCell(int kind, int index) {
    static const int kInputColumns[] = {120, 1560, 3000, 4440};
    static const int kOutputColumns[] = {5880, 7320, 8760, 10200};
    const int column = std::clamp(index / kOptionCardColumnCells, 0, 3);
    return {(kind == 1 ? kInputColumns : kOutputColumns)[column], 1080 + 360 * (index % kOptionCardColumnCells)};
}

bool DiDoNameSet(OptionCardBoard& board, OptionCardView& view, int kind, int count, const std::string& cellArray) {
    (void)board;
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        for (int i = 0; i < std::clamp(count, 0, kOptionCardCells); ++i) {
            std::string name;
            if (!UnitDisplayPasses(comm::device::Diagnosis_GetDioInfo2(c, Unit(), kind, i, name))) return false;
            view.SetLabelCaption(cellArray, i, " " + name);
            view.SetCellBorder(cellArray, i, true);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool DiDoReadTs(OptionCardBoard& board, OptionCardView& view, int kind, int count, const std::string& cellArray) {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        if (!UnitDisplayPasses(comm::device::Diagnosis_Read2(c, Unit()))) return false;
        for (int i = 0; i < std::clamp(count, 0, kOptionCardCells); ++i) {
            bool on = false;
            if (!UnitDisplayPasses(comm::device::Diagnosis_GetDioData2(c, Unit(), kind, i, on))) return false;
            view.SetLabelColour(cellArray, i, on ? kPinOnColour : kPinOffColour);
            if (board.closing) break;
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool OptionCardTick(OptionCardBoard& board, OptionCardView& view) {
    if (app::CommLost) return true;
    bool failed = false;
    const auto stop = [&] { return board.closing || app::CommLost; };
    try {
        view.Yield();
        if (!stop()) {
            failed = !DiDoReadTs(board, view, 1, board.diCount, "Label4");
            if (!failed) {
                view.Yield();
                if (!stop()) failed = !DiDoReadTs(board, view, 2, board.doCount, "Label5");
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        failed = true;
    }
    if (failed) app::CommLost = true;
    return failed || board.closing || app::CommLost;
}

}  // namespace twr::io
