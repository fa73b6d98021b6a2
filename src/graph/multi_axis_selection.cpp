#include "graph/multi_axis_selection.h"

#include <cmath>

#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

std::string StationNumberOf(const MultiAxisStationList& axes, std::size_t i) { return text::Trim(axes.StnNo[i]); }

}  // namespace

std::vector<bool> AnsweringFromInfo(const MultiAxisStationList& axes, const std::vector<std::int16_t>& present) {
    std::vector<bool> available(axes.size(), false);
    for (std::size_t i = 0; i < axes.size() && i < present.size(); ++i) available[i] = present[i] == -1;
    return available;
}

std::vector<bool> AnsweringFromScan(const MultiAxisStationList& axes, const std::vector<std::string>& scanned) {
    std::vector<bool> available(axes.size(), false);
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const std::string station = StationNumberOf(axes, i);
        if (station.empty()) continue;
        for (const std::string& s : scanned)
            if (text::Trim(s) == station) available[i] = true;
    }
    return available;
}

void MatchStoredRows(AxChSelArray& rows, const MultiAxisStationList& axes, const std::vector<bool>& available,
                     const std::string& noChannel) {
    for (MltAxChSelRec& row : rows) {
        row.inUse = 0;
        const std::string key = std::to_string(row.axis);
        for (std::size_t i = 0; i < axes.size() && i < available.size(); ++i) {
            if (available[i] && StationNumberOf(axes, i) == key) {
                row.inUse = 1;
                break;
            }
        }
    }
    // The rows in use become the first rows: only those get an axis list to show them in.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        if (rows[r].inUse != 0) continue;
        for (std::size_t k = r + 1; k < rows.size(); ++k) {
            if (rows[k].inUse == 0) continue;
            rows[r] = rows[k];
            rows[k].inUse = 0;
            break;
        }
    }
    ClrAxChSel(rows, false, noChannel);
}

std::vector<SignalItem> AxisItems(const MultiAxisStationList& axes, const std::vector<bool>& available,
                                  const std::string& prefix) {
    std::vector<SignalItem> items{{" ", -1}};
    for (std::size_t i = 0; i < axes.size() && i < available.size(); ++i) {
        const std::string station = StationNumberOf(axes, i);
        if (!available[i] || station.empty()) continue;
        items.push_back({prefix + station, static_cast<long>(vb::Val(station))});
    }
    return items;
}

int RowKindOf(const MultiAxisStationList& axes, long station) {
    const int kind = StationKindOf(axes, static_cast<std::int16_t>(station));
    return kind == 0 ? 1 : kind;
}

std::vector<SignalItem> FillRowAnalog(int row, int kind, const std::string& noChannel) {
    const AnaSigTable& source = KindSignals(kind).ana;
    AnaSigTable column{};
    for (std::size_t i = 0; i < source.size(); ++i)
        if (!source[i].name.empty()) column[i] = source[i];
    AxAnaTbl.SetColumn(row, column);
    AxTblSet = true;
    return AnalogItems(source, true, noChannel);
}

std::vector<SignalItem> FillRowDigital(int row, int kind, const std::string& noChannel) {
    const SignalTableSet& set = KindSignals(kind);
    const auto offered = [](const DigSigTable& list) {
        DigSigTable column{};
        const int n = DigitalListCount(list);
        for (int i = 0; i < n; ++i) column[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(i)];
        return column;
    };
    AxDinTbl.SetColumn(row, offered(set.dig1));
    AxDoutTbl.SetColumn(row, offered(set.dig2));
    return DigitalItems(set.dig1, set.dig2, noChannel);
}

int GetAnaDgiIdx(const std::vector<SignalItem>& items, long code) {
    if (code == -1) return 0;
    return FindItemData(items, code);
}

int SameAxisRow(const std::array<bool, kAxChSelRows>& inUse, const std::array<int, kAxChSelRows>& position) {
    for (std::size_t r = 0; r < inUse.size(); ++r) {
        if (!inUse[r]) continue;
        for (std::size_t k = 0; k < inUse.size(); ++k)
            if (k != r && inUse[k] && position[k] == position[r]) return static_cast<int>(r);
    }
    return -1;
}

int TwoAxisUnitRow(const std::array<bool, kAxChSelRows>& inUse, const std::array<long, kAxChSelRows>& station,
                   const MultiAxisStationList& axes) {
    const auto twoAxisUnit = [&](long n) {
        for (std::size_t i = 0; i < axes.size(); ++i)
            if (StationNumberOf(axes, i) == std::to_string(n) && axes.StnKind[i] == 24) return true;
        return false;
    };
    for (std::size_t r = 0; r < inUse.size(); ++r) {
        const long n = station[r];
        if (!inUse[r] || n % 2 == 0 || !twoAxisUnit(n)) continue;
        for (std::size_t k = 0; k < inUse.size(); ++k)
            if (k != r && inUse[k] && station[k] == n + 1) return static_cast<int>(r);
    }
    return -1;
}

EvaluationMarks MarkEvaluationRows(const std::array<std::array<long, 3>, kAxChSelRows>& codes) {
    EvaluationMarks m;
    for (std::size_t r = 0; r < codes.size(); ++r) {
        for (long code : codes[r]) {
            if (code == kNoSelection) continue;
            m.lastCode[r] = code;
            if (code == kSettleCode) {
                m.settle[r] = true;
                m.settleState = 0;
            } else if (code == kOvershootCode) {
                m.over[r] = true;
                m.overshoot = true;
            }
        }
    }
    return m;
}

void ChangeSettleSection(int state, int position, SettleSection& s) {
    if (state == -1) {
        s = SettleSection{};
        return;
    }
    if (state == 0) {
        s.combo = s.labels = true;
        if (position == 0)
            state = 3;
        else if (position == 1 || position == 2)
            state = position;
        else
            return;
    }
    if (state == 1 || state == 2) {
        s.valueCaption = s.valueBox = true;
        s.unitWidth = state == 1;
        s.unitLevel = state == 2;
    } else if (state >= 3) {
        s.valueCaption = s.valueBox = s.unitWidth = s.unitLevel = false;
    }
}

std::int32_t LimitedBoxValue(std::string& text) {
    const double v = vb::Round(vb::Val(text));
    if (v < 0) {
        text = "0";
        return 0;
    }
    if (v > 65535) {
        text = "65535";
        return 65535;
    }
    return vb::CLng(v);
}

void StoreEvaluation(AxChSelArray& rows, const EvaluationMarks& marks, const EvaluationChoice& c) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        MltAxChSelRec& row = rows[r];
        if (marks.settle[r] && c.settleOn) {
            row.seiteiSel = static_cast<std::int16_t>(c.settlePosition);
            if (c.settlePosition == 1) row.seiteiVal1 = c.settleValue;
            if (c.settlePosition == 2) row.seiteiVal2 = c.settleValue;
        } else {
            row.seiteiSel = -1;
        }
        if (marks.over[r] && c.overOn) {
            row.overSSel = static_cast<std::int16_t>(c.overPosition);
            row.overSTime = c.overTime;
        } else {
            row.overSSel = -1;
        }
    }
}

int ScrolledDialogHeight(int height, int screenHeight) {
    return screenHeight > 0 && height >= screenHeight ? screenHeight - 500 : 0;
}

int ScrolledPanelTop(int panelHeight, int innerHeight, int value) {
    return static_cast<int>(std::lround((panelHeight - innerHeight) * (-static_cast<double>(value) / 100.0)));
}

}  // namespace twr::graph
