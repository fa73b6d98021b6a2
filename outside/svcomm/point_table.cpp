// The simulated amplifier's point table: each station's store, its place in the state file, and
// the point-table operations of a link.
#include "outside/svcomm/point_table.h"

#include <cctype>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/state_file.h"

namespace twr::svcomm {

int PointColumnOfType(LONG blockType, int amplifierType, int columns) {
    switch (blockType) {
    case 1: return 1;
    case 8: return 2;
    case 16: return 3;
    case 32: return 4;
    case 128: return 5;
    case 256: return 6;
    case 2: return amplifierType == 25 ? 0 : 7;
    case 8192: return amplifierType == 25 ? 7 : 0;
    case 16384: return amplifierType == 25 && columns >= 8 ? 8 : 0;
    default: return 0;
    }
}

namespace {

bool Scaled(int column) { return column == 1 || column == 8; }

std::int64_t Pow10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The block types of a model, by column 1 to columns.
std::vector<std::pair<LONG, int>> ColumnTypes(const ModelDescription& m) {
    std::vector<std::pair<LONG, int>> out;
    for (LONG t : {1L, 8L, 16L, 32L, 128L, 256L, 2L, 8192L, 16384L}) {
        const int c = PointColumnOfType(t, m.type, m.pointColumns);
        if (c != 0 && c <= m.pointColumns) out.emplace_back(t, c);
    }
    return out;
}

}  // namespace

std::optional<std::int64_t> ParsePointText(const std::string& text, bool scaled, int decimals) {
    if (!scaled) decimals = 0;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string whole, fraction;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) whole += text[i++];
    if (scaled && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) fraction += text[i++];
    }
    if (i != text.size() || (whole.empty() && fraction.empty()) || whole.size() + fraction.size() > 15)
        return std::nullopt;
    std::int64_t value = whole.empty() ? 0 : std::stoll(whole);
    value *= Pow10(decimals);
    if (!fraction.empty()) {
        // The digits beyond the scale are rounded away, as the amplifier keeps units of the scale.
        const double f = std::stod("0." + fraction) * static_cast<double>(Pow10(decimals));
        value += static_cast<std::int64_t>(std::llround(f));
    }
    return negative ? -value : value;
}

std::string FormatPointValue(std::int64_t value, bool scaled, int decimals) {
    if (!scaled || decimals <= 0) return std::to_string(value);
    const std::int64_t p = Pow10(decimals);
    const std::int64_t magnitude = value < 0 ? -value : value;
    std::string fraction = std::to_string(magnitude % p);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    return (value < 0 ? "-" : "") + std::to_string(magnitude / p) + "." + fraction;
}

// ---------------------------------------------------------------- the amplifier's store

SimulatedAmplifier::PointValues SimulatedAmplifier::PointRow(LONG station, const ModelDescription& model,
                                                             int point) const {
    std::lock_guard lock(mutex_);
    if (auto s = points_.find(station); s != points_.end())
        if (auto t = s->second.find(model.type); t != s->second.end())
            if (auto p = t->second.find(point); p != t->second.end()) return p->second;
    PointValues row{};
    row[0] = *ParsePointText(PointTemplatePosition(point), true, 3);
    for (std::size_t c = 0; c < kPointTemplateColumns.size(); ++c)
        row[c + 1] = *ParsePointText(kPointTemplateColumns[c], false, 0);
    return row;
}

void SimulatedAmplifier::WritePoints(LONG station, const ModelDescription& model,
                                     const std::map<std::pair<int, int>, std::int64_t>& cells) {
    std::lock_guard lock(mutex_);
    for (const auto& [cell, value] : cells) {
        const auto [column, point] = cell;
        PointValues row = PointRow(station, model, point);
        row[static_cast<std::size_t>(column - 1)] = value;
        points_[station][model.type][point] = row;
    }
    if (station >= 0 && !cells.empty()) SavePoints(station);
}

int SimulatedAmplifier::PointDecimals(const StoreTarget& where, const ModelDescription& model) const {
    const auto raw = Value(where, model.stmGroup, model.stmNumber);
    const std::size_t index = raw ? static_cast<std::size_t>(*raw & 0xF) : 0;
    const int code = index < kPointScales.size() ? kPointScales[index].second : 0;
    return code > 0 ? code - 1 : 0;
}

LONG SimulatedAmplifier::PointWarning(const ModelDescription& model, int point, int column) {
    LONG bits = 0;
    {
        std::lock_guard lock(mutex_);
        if (auto it = pointBits_.find({point, column}); it != pointBits_.end()) bits = it->second;
    }
    if (column == 8 && Motion().PositionMode(model) == 7) bits |= 4;
    return bits;
}

LONG SimulatedAmplifier::SetPointText(int point, int column, const std::string& text) {
    std::lock_guard lock(mutex_);
    const ModelDescription& model = Model();
    if (point < 1 || point > kMaxPoints + 1 || column < 1 || column > model.pointColumns) return SV_BAD_ARGUMENT;
    const LONG station = Station();
    const auto value = ParsePointText(text, Scaled(column), PointDecimals({model.type, station, false}, model));
    if (!value) return SV_POINT_FORMAT;
    WritePoints(station, model, {{{column, point}, *value}});
    return SV_OK;
}

void SimulatedAmplifier::SetPointWarningBits(int point, int column, LONG bits) {
    std::lock_guard lock(mutex_);
    if (bits == 0)
        pointBits_.erase({point, column});
    else
        pointBits_[{point, column}] = bits;
}

void SimulatedAmplifier::HoldWriteStatus(bool hold) {
    std::lock_guard lock(mutex_);
    writeStatusHeld_ = hold;
}

bool SimulatedAmplifier::WriteStatusHeld() const {
    std::lock_guard lock(mutex_);
    return writeStatusHeld_;
}

bool SimulatedAmplifier::PositioningWritesRefused(LONG station) {
    const int mode = Motion().TestMode(station);
    return WriteStatusHeld() || mode == 2 || mode == 5;
}

// The state file's section "pointTables": {"<station>": {"<model type>": {"<point>": [the eight
// column values as numbers]}}}, the points written. A file without it leaves the tables as they are.
void SimulatedAmplifier::AdoptPoints(const nlohmann::json& tables, LONG except) {
    if (!tables.is_object()) return;
    for (const auto& [stationText, types] : tables.items()) {
        const std::string& key = stationText;
        if (key.empty() || key.size() > 2 || key.find_first_not_of("0123456789") != std::string::npos) continue;
        const LONG station = std::stol(key);
        if (station > 31 || station == except || !types.is_object()) continue;
        auto& byType = points_[station];
        for (const auto& [typeText, rows] : types.items()) {
            if (!rows.is_object()) continue;
            auto& table = byType[std::atoi(typeText.c_str())];
            for (const auto& [pointText, values] : rows.items()) {
                const int point = std::atoi(pointText.c_str());
                if (point < 1 || point > kMaxPoints + 1 || !values.is_array() || values.size() != kPointColumns)
                    continue;
                PointValues row{};
                bool good = true;
                for (std::size_t c = 0; c < kPointColumns; ++c) {
                    good = good && values[c].is_number_integer();
                    if (good) row[c] = values[c].get<std::int64_t>();
                }
                if (good) table[point] = row;
            }
        }
    }
}

void SimulatedAmplifier::SavePoints(LONG station) {
    if (stateFile_.empty()) return;
    StateFileLock lock(stateFile_);
    std::string text;
    const StateFileRead read = ReadStateFileText(stateFile_, text);
    nlohmann::json doc = {{"format", 2}, {"stations", nlohmann::json::object()}};
    if (read == StateFileRead::READ) {
        nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_object() && parsed.contains("stations")) {
            doc = std::move(parsed);
            if (doc.contains("pointTables")) AdoptPoints(doc["pointTables"], station);
        } else {
            SetAsideUnreadableState();
        }
    } else if (read == StateFileRead::FAILED) {
        SetAsideUnreadableState();
    }
    nlohmann::json types = nlohmann::json::object();
    for (const auto& [type, table] : points_[station]) {
        nlohmann::json rows = nlohmann::json::object();
        for (const auto& [point, row] : table) rows[std::to_string(point)] = row;
        types[std::to_string(type)] = std::move(rows);
    }
    doc["pointTables"][std::to_string(station)] = std::move(types);
    if (!WriteStateFileText(stateFile_, doc.dump(1) + "\n") && !saveFailureReported_) {
        saveFailureReported_ = true;
        std::cerr << "svcomm: the state file " << stateFile_.string()
                  << " cannot be written; the point table lasts only as long as the process\n";
    }
}

// ---------------------------------------------------------------- a link's operations

LONG LinkSession::FetchPoints(int column, LONG first, LONG last) {
    const ModelDescription& m = Model();
    const StoreTarget where = Target();
    const LONG station = where.offline ? -1 : Station();
    const int decimals = amp_.PointDecimals(where, m);
    for (LONG p = first; p <= last; ++p) {
        const auto row = amp_.PointRow(station, m, static_cast<int>(p));
        const std::int64_t value = row[static_cast<std::size_t>(column - 1)];
        pointBlocks_[{column, static_cast<int>(p)}] = {FormatPointValue(value, Scaled(column), decimals),
                                                       amp_.PointWarning(m, static_cast<int>(p), column)};
    }
    return SV_OK;
}

LONG LinkSession::PointRead(LONG mask) {
    if (LONG r = Ready(); r < 0) return r;
    const ModelDescription& m = Model();
    const LONG count = amp_.Motion().PointCount(m);
    LONG known = 0;
    for (const auto& [type, column] : ColumnTypes(m)) {
        if (!(mask & type)) continue;
        known |= type;
        FetchPoints(column, 1, count);
    }
    return mask != 0 && known == mask ? SV_OK : SV_BAD_ARGUMENT;
}

LONG LinkSession::PointRead2(LONG type, LONG top, LONG size) {
    if (LONG r = Ready(); r < 0) return r;
    const ModelDescription& m = Model();
    const int column = PointColumnOfType(type, m.type, m.pointColumns);
    const LONG count = amp_.Motion().PointCount(m);
    if (column == 0 || top < 1 || size < 1 || top + size - 1 > count) return SV_BAD_ARGUMENT;
    return FetchPoints(column, top, top + size - 1);
}

LONG LinkSession::PointGetBlockData(LONG type, LONG index, std::string& text) {
    if (LONG r = Ready(); r < 0) return r;
    const ModelDescription& m = Model();
    const int column = PointColumnOfType(type, m.type, m.pointColumns);
    if (column == 0) return SV_BAD_ARGUMENT;
    auto it = pointBlocks_.find({column, static_cast<int>(index)});
    if (it == pointBlocks_.end()) return SV_POINT_NOT_READ;
    text = it->second.first;
    return it->second.second;
}

LONG LinkSession::PointSetBlockData(LONG type, LONG index, const std::string& text) {
    if (LONG r = Ready(); r < 0) return r;
    const ModelDescription& m = Model();
    const int column = PointColumnOfType(type, m.type, m.pointColumns);
    if (column == 0) return SV_BAD_ARGUMENT;
    if (index == -1 && text.empty()) {
        std::erase_if(pointStaged_, [column](const auto& e) { return e.first.first == column; });
        return SV_OK;
    }
    if (index < 1 || index > amp_.Motion().PointCount(m)) return SV_BAD_ARGUMENT;
    const auto value = ParsePointText(text, Scaled(column), amp_.PointDecimals(Target(), m));
    if (!value) return SV_POINT_FORMAT;
    const auto [min, max] = kPointColumnRanges[static_cast<std::size_t>(column - 1)];
    if (*value < min || *value > max) return SV_POINT_RANGE;
    pointStaged_[{column, static_cast<int>(index)}] = *value;
    return SV_OK;
}

LONG LinkSession::PointWrite() {
    if (LONG r = Ready(); r < 0) return r;
    const StoreTarget where = Target();
    amp_.WritePoints(where.offline ? -1 : Station(), Model(), pointStaged_);
    pointStaged_.clear();
    return SV_OK;
}

}  // namespace twr::svcomm
