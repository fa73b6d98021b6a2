// The monitor signal tables: loaders and lookups.
#include "graph/signal_tables.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/app_state.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

SignalTableSet StandardSignals;
std::array<SignalTableSet, kAxisKindTables> AxisKindSignals;
std::vector<SignalTableSet> SpecialSetSignals;
std::array<std::int16_t, 66> StationSpecMap{};
AxChSelArray AxChSel;
AnaSigTable TrigAnaTable;
DigSigTable TrigDigList1, TrigDigList2;
bool TrigTablesChosen = false;
AxisRowTable<AnaSigEntry> AxAnaTbl;
AxisRowTable<DigSigEntry> AxDinTbl, AxDoutTbl;
bool AxTblSet = false;
AnaSigTable MltAnaInf;
AnaDefTable MltAnaDef;

namespace {

std::string SignalTablesTrim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

// The whole file, or false when it cannot be read.
bool ReadAll(const std::string& path, std::string& out) {
    // A folder (a file name left empty) is no file; a failed read is no content.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return !in.bad();
}

// The number of a text field ("." whatever the locale; none gives 0).
double NumberOf(std::string_view field) { return vb::Val(field); }

// A number as text with the locale's decimal symbol.
std::string SignalTablesNumberText(double value) { return vb::CStr(value + 0.0); }

// `text` left-aligned in a field of `width` blanks (cut when longer).
std::string Field(const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}

const std::string& SignalFolder(const std::string& folder) {
    if (!folder.empty()) return folder;
    return app::SpecialSetActive ? app::DataFolder : app::SpecialWorkFolder;
}

// The hexadecimal number at the start of `s` (two characters at most; none gives 0).
int HexIndex(std::string_view s) {
    int v = 0;
    for (std::size_t i = 0; i < s.size() && i < 2; ++i) {
        const char c = s[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) break;
        v = v * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return v;
}

void CheckEntry(int index) {
    if (index < 0 || index >= kSignalEntries) vb::RaiseVbError(vb::VbErrSubscript);
}

// Axis number, type and unit of the channel a lookup answers for.
struct Source {
    int code = -1;
    int axis = 0, type = 0, unit = 0;
};

}  // namespace

bool LoadAnaInfAx(const std::string& fileName, std::int16_t type, std::int16_t unit, std::int16_t first,
                  AnaSigTable& table, const std::string& folder) {
    try {
        const std::string& dir = folder.empty() ? app::DataFolder : folder;
        std::string counts;
        if (!ReadAll(dir + "ANAINF2Num.dat", counts)) return false;
        double limit = 0;
        for (std::size_t r = 0; r + 11 <= counts.size(); r += 11) {
            std::string_view rec(counts.data() + r, 11);
            if (NumberOf(rec.substr(0, 2)) == type && NumberOf(rec.substr(3, 1)) == unit) {
                limit = vb::CLng(NumberOf(SignalTablesTrim(rec.substr(5, 4))));
                break;
            }
        }
        std::string info;
        if (!ReadAll(dir + fileName, info)) return false;
        std::size_t n = info.size() / 71;
        if (limit > 0 && n >= static_cast<std::size_t>(limit)) n = static_cast<std::size_t>(limit);
        n = std::min<std::size_t>(n, kSignalEntries);
        std::int32_t number = first;
        for (std::size_t j = 0; j < n; ++j) {
            std::string_view rec(info.data() + j * 71, 71);
            std::string caption;
            for (char c : rec.substr(37, 20)) {
                if (c == '@')
                    caption += "\r\n";
                else
                    caption += c;
            }
            caption.resize(std::min<std::size_t>(caption.size(), 20));
            AnaSigEntry& e = table[j];
            e.name = SignalTablesTrim(rec.substr(3, 34));
            e.caption = SignalTablesTrim(caption);
            e.unit = SignalTablesTrim(rec.substr(57, 6));
            e.yScale = SignalTablesNumberText(NumberOf(SignalTablesTrim(rec.substr(63, 6))));
            if (number > INT16_MAX) vb::RaiseVbError(vb::VbErrOverflow);
            e.number = static_cast<std::int16_t>(number++);
        }
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

bool LoadSigNameAx(const std::string& fileName, AnaSigTable& table, const std::string& folder) {
    try {
        std::string text;
        if (!ReadAll(SignalFolder(folder) + fileName, text)) return false;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            pos = end + 1;
            if (line.size() < 3) return false;  // a line too short for a signal number and its text
            AnaSigEntry& e = table[static_cast<std::size_t>(HexIndex(line))];
            const std::string rest(line.substr(3));
            if (e.levelList.empty())
                e.levelList = rest;
            else if (e.yScaleList.empty())
                e.yScaleList = rest;
            else if (e.levelFactor == 0)
                e.levelFactor = vb::CSng(NumberOf(rest));
        }
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

bool LoadAnaDefAx(const std::string& fileName, AnaDefTable& table, const std::string& folder) {
    try {
        std::string data;
        if (!ReadAll(SignalFolder(folder) + fileName, data)) return false;
        const std::size_t records = (data.size() + 72) / 73;  // a short last record reads padded
        data.resize(records * 73, ' ');
        for (std::size_t k = 0; k < records; ++k) {
            if (k >= kSignalEntries) vb::RaiseVbError(vb::VbErrSubscript);
            std::string_view rec(data.data() + k * 73, 73);
            AnaDefEntry& e = table[k];
            e.code = std::string(rec.substr(0, 3));
            e.a = Field(SignalTablesNumberText(NumberOf(rec.substr(3, 26))), 26);
            e.b = Field(SignalTablesNumberText(NumberOf(rec.substr(30, 15))), 15);
            e.c = Field(SignalTablesNumberText(NumberOf(rec.substr(46, 12))), 12);
            e.d = Field(SignalTablesNumberText(NumberOf(rec.substr(59, 12))), 12);
        }
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

SignalTableSet& SignalTablesFor(std::int16_t axis, std::int16_t type, std::int16_t unit) {
    if (GraphMltMode == 0) return StandardSignals;
    if (app::SpecialSetActive) {
        if (axis < 0 || axis > 32) vb::RaiseVbError(vb::VbErrSubscript);
        if (StationSpecMap[axis] == 1) {
            const int row = StationSpecMap[axis + 33];
            if (row < 0 || static_cast<std::size_t>(row) >= SpecialSetSignals.size())
                vb::RaiseVbError(vb::VbErrSubscript);
            return SpecialSetSignals[static_cast<std::size_t>(row)];
        }
    }
    if (type == 21) return AxisKindSignals[unit >= 0 && unit <= 3 ? unit : 0];
    if (type == 22) return AxisKindSignals[4];
    if (type == 24) return AxisKindSignals[5];
    return StandardSignals;
}

std::string GetAnaSigName(const clsGraph2& graph, std::int16_t ch, std::int16_t code, std::int16_t type,
                          std::int16_t unit, const std::string& axisText, std::int16_t field) {
    Source s;
    if (code != -1) {
        s = {code, vb::CInt(NumberOf(axisText)), type, unit};
    } else if (ch == -1) {
        s = {graph.TrigSrc(), TrigAxis[0], TrigAxis[2], TrigAxis[3]};
    } else {
        const int c = graph.AChSel(ch);  // raises 9 for a channel outside 0..2
        s = {c, AnaChAxis[ch], AnaChAxis[ch + 6], AnaChAxis[ch + 12]};
    }
    CheckEntry(s.code);
    const AnaSigEntry e = SignalTablesFor(static_cast<std::int16_t>(s.axis), static_cast<std::int16_t>(s.type),
                                          static_cast<std::int16_t>(s.unit))
                              .ana[static_cast<std::size_t>(s.code)];
    switch (field) {
    case 1: return e.unit;
    case 2: return e.yScaleList;
    case 3: return e.yScale;
    case 4: return vb::CStrSingle(e.levelFactor + 0.0f);
    case 5: return e.levelList;
    case 6: return e.caption;
    case 7: return vb::CStr(e.number);
    default: return e.name;
    }
}

std::string GetDigSigName(const clsGraph2& graph, std::int16_t ch, std::int16_t code, std::int16_t type,
                          std::int16_t unit, std::int16_t list, std::int16_t field, std::int16_t axis) {
    Source s;
    bool trigger = false;
    if (code != -1) {
        s = {code, axis, type, unit};
    } else if (ch == -1) {
        s = {graph.TrigSrc(), TrigAxis[0], TrigAxis[2], TrigAxis[3]};
        trigger = true;
    } else {
        const int c = graph.DChSel(ch);  // raises 9 for a channel outside 0..3
        s = {c, DigChAxis[ch], DigChAxis[ch + 8], DigChAxis[ch + 12]};
    }
    int index = 0;
    if (list == 1)
        index = s.code - (trigger ? 1000 : 0);
    else if (list == 2)
        index = s.code - 1000 - (trigger ? 1000 : 0);
    else
        return {};
    CheckEntry(index);
    SignalTableSet& set = SignalTablesFor(static_cast<std::int16_t>(s.axis), static_cast<std::int16_t>(s.type),
                                          static_cast<std::int16_t>(s.unit));
    const DigSigEntry& e = (list == 1 ? set.dig1 : set.dig2)[static_cast<std::size_t>(index)];
    switch (field) {
    case 1: return e.code;
    case 2: return e.position;
    default: return e.name;
    }
}

void MapAxSysList() {
    StationSpecMap.fill(0);
    for (const app::SpecialStationEntry& st : app::SpecialStationTable) {
        const std::int32_t s = vb::CLng(NumberOf(st.key));
        if (s < 0 || s > 32) vb::RaiseVbError(vb::VbErrSubscript);
        if (st.specialNumber != 0) {
            StationSpecMap[s] = 1;
            for (std::size_t i = 0; i < app::SpecialSetList.size(); ++i)
                if (app::SpecialSetList[i].specialNumber == st.specialNumber)
                    StationSpecMap[s + 33] = static_cast<std::int16_t>(i);
        } else {
            StationSpecMap[s] = 0;
            StationSpecMap[s + 33] = 0;
        }
    }
}

void ClrAxChSel(AxChSelArray& table, bool all, const std::string& text) {
    for (MltAxChSelRec& r : table) {
        if (!all && r.inUse != 0) continue;
        r = MltAxChSelRec{};
        for (auto& t : r.aChName) t = text;
        for (auto& t : r.AChCap) t = text;
        for (auto& t : r.dChName) t = text;
    }
}

const AxisKindInfo& AxisKind(int kind) {
    if (kind < 1 || kind > static_cast<int>(kAxisKinds.size())) vb::RaiseVbError(vb::VbErrSubscript);
    return kAxisKinds[static_cast<std::size_t>(kind - 1)];
}

SignalTableSet& KindSignals(int kind) { return AxisKindSignals[AxisKind(kind).slot]; }

template <typename Entry>
Entry& AxisRowTable<Entry>::At(int code, int row) {
    if (code < 0 || code >= kSignalEntries || row < 0 || row >= kAxChSelRows) vb::RaiseVbError(vb::VbErrSubscript);
    return cells[static_cast<std::size_t>(code)][static_cast<std::size_t>(row)];
}

template <typename Entry>
void AxisRowTable<Entry>::SetColumn(int row, const std::array<Entry, kSignalEntries>& column) {
    if (row < 0 || row >= kAxChSelRows) vb::RaiseVbError(vb::VbErrSubscript);
    for (std::size_t i = 0; i < column.size(); ++i) cells[i][static_cast<std::size_t>(row)] = column[i];
}

template struct AxisRowTable<AnaSigEntry>;
template struct AxisRowTable<DigSigEntry>;

void ResetSignalTables() {
    AxAnaTbl = {};
    AxDinTbl = {};
    AxDoutTbl = {};
    AxTblSet = false;
    MltAnaInf = {};
    MltAnaDef = {};
    StandardSignals = {};
    for (auto& s : AxisKindSignals) s = {};
    SpecialSetSignals.clear();
    TrigAnaTable = {};
    TrigDigList1 = {};
    TrigDigList2 = {};
    TrigTablesChosen = false;
    StationSpecMap.fill(0);
    ClrAxChSel(AxChSel, true, "");
}

}  // namespace twr::graph
