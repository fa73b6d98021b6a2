// The monitor signal tables of the graph windows: what each analog and digital signal code of
// the connected model is called, its unit, scales and trigger levels. One set of tables for one
// axis, one per axis kind in multi-axis mode and one per special data set; the loaders that fill
// the analog tables from the model's files, and the lookups that find the table of a channel's
// axis. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::graph {

class clsGraph2;

// One analog signal.
struct AnaSigEntry {
    std::string name;
    std::string unit;
    std::string yScale;       // default value per division, as number text
    std::string levelList;    // trigger-level choices, TAB separated
    std::string yScaleList;   // value-per-division choices, TAB separated
    float levelFactor = 0;    // a trigger level in the unit divided by it gives the amplifier's level
    std::int16_t number = 0;  // data number of the signal
    std::string caption;      // channel caption, may hold one CR LF; empty: not available
};

// Definition of one analog signal, the fields of its fixed-width record: value A / value B is
// the display value of one raw unit; C and D limit a trigger level divided by the level factor.
struct AnaDefEntry {
    std::string code;  // 3 characters
    std::string a;     // 26
    std::string b;     // 15
    std::string c;     // 12
    std::string d;     // 12
};

// One digital signal: name, code text and position text (two hexadecimal digits each).
struct DigSigEntry {
    std::string name;
    std::string code;
    std::string position;
};

inline constexpr int kSignalEntries = 256;
using AnaSigTable = std::array<AnaSigEntry, kSignalEntries>;
using AnaDefTable = std::array<AnaDefEntry, kSignalEntries>;
using DigSigTable = std::array<DigSigEntry, kSignalEntries>;

// The tables of one model, axis kind or special data set.
struct SignalTableSet {
    AnaSigTable ana;
    AnaDefTable def;
    DigSigTable dig1;  // digital list 1
    DigSigTable dig2;  // digital list 2
};

// The standard tables (one axis, or an axis kind without tables of its own).
extern SignalTableSet StandardSignals;
// Per axis kind in multi-axis mode: type 21 with unit 0, 1, 2, 3; type 22; type 24.
inline constexpr int kAxisKindTables = 6;
extern std::array<SignalTableSet, kAxisKindTables> AxisKindSignals;
// Per special data set (row = index in SpecialSetList), sized by the graph window.
extern std::vector<SignalTableSet> SpecialSetSignals;
// Word n (axis number 0..32): 1 when the station uses a special data set; word n + 33 the index of
// that set in SpecialSetList.
extern std::array<std::int16_t, 66> StationSpecMap;

// The active trigger tables: the tables of the trigger axis that the trigger dialog or the
// multi-axis graph chose last (TrigTablesChosen true once a model's set was copied in).
extern AnaSigTable TrigAnaTable;
extern DigSigTable TrigDigList1, TrigDigList2;
extern bool TrigTablesChosen;

// The multi-axis graph's channel settings of one axis row.
struct MltAxChSelRec {
    std::int16_t inUse = 0;  // 1: the row is set up
    std::int16_t axis = 0;
    std::int16_t axisPos = 0;  // position of the axis in the axis list
    std::int16_t AxKind = 0;   // amplifier type code
    std::int16_t AxUnit = 0;   // unit code
    std::array<std::int16_t, 3> aChPos{};
    std::array<std::int16_t, 3> aChCode{};
    std::array<std::string, 3> aChName;
    std::array<std::string, 3> AChCap;
    std::int16_t seiteiSel = -1;  // settling-time evaluation selection
    std::int32_t seiteiVal1 = 0;
    std::int32_t seiteiVal2 = 0;
    std::int16_t overSSel = -1;  // overshoot evaluation selection
    std::int32_t overSTime = 0;
    std::array<std::int16_t, 4> dChPos{};
    std::array<std::int16_t, 4> dChCode{};
    std::array<std::string, 4> dChName;
};
inline constexpr int kAxChSelRows = 10;
using AxChSelArray = std::array<MltAxChSelRec, kAxChSelRows>;
extern AxChSelArray AxChSel;

// The axis kinds K1..K6 of a multi-axis system (type 21 unit 0, type 22, type 21 units 1-3,
// type 24): their type and unit, and their table set in AxisKindSignals. Every lookup of a kind's
// tables goes through KindSignals; a kind outside 1..6 raises VbError 9.
struct AxisKindInfo {
    std::size_t slot;
    std::int16_t type, unit;
};
inline constexpr std::array<AxisKindInfo, 6> kAxisKinds = {
    {{0, 21, 0}, {4, 22, 0}, {1, 21, 1}, {2, 21, 2}, {3, 21, 3}, {5, 24, 0}}};
const AxisKindInfo& AxisKind(int kind);
SignalTableSet& KindSignals(int kind);

// Per-row tables of the multi-axis graph: entry [code][row] is what signal `code` is on the
// station of axis row `row` (0..9). At() raises VbError 9 for a code outside 0..255 or a row
// outside 0..9, so nothing outside the table is read or written.
template <typename Entry>
struct AxisRowTable {
    std::array<std::array<Entry, kAxChSelRows>, kSignalEntries> cells;
    Entry& At(int code, int row);
    const Entry& At(int code, int row) const { return const_cast<AxisRowTable*>(this)->At(code, row); }
    // Column `row` := the whole table `column`.
    void SetColumn(int row, const std::array<Entry, kSignalEntries>& column);
};
extern AxisRowTable<AnaSigEntry> AxAnaTbl;
extern AxisRowTable<DigSigEntry> AxDinTbl, AxDoutTbl;
// True after a column of the row tables was filled, false after a failed lookup.
extern bool AxTblSet;
// The multi-axis graph's copies of the first present kind's analog tables.
extern AnaSigTable MltAnaInf;
extern AnaDefTable MltAnaDef;

// Loaders: false on any error (nothing shown); the entries filled before the error stay. An empty
// folder reads the standard folder (see each), a folder ends with "/".
// The analog information file (71-byte records) into name, caption, unit, default Y scale and
// number (first, first + 1, ...); ANAINF2Num.dat of the folder limits the records used for the
// type and unit. Standard folder: DataFolder.
bool LoadAnaInfAx(const std::string& fileName, std::int16_t type, std::int16_t unit, std::int16_t first,
                  AnaSigTable& table, const std::string& folder);
// The signal text file: per signal number its level list, Y-scale list and level factor.
// Standard folder: DataFolder while SpecialSetActive, else SpecialWorkFolder.
bool LoadSigNameAx(const std::string& fileName, AnaSigTable& table, const std::string& folder);
// The analog definition file (73-byte records). Standard folder as LoadSigNameAx.
bool LoadAnaDefAx(const std::string& fileName, AnaDefTable& table, const std::string& folder);

// The table set that answers for an axis: the standard one outside multi-axis mode, a special
// set's, an axis kind's, else the standard one. An axis number outside 0..32 with special sets
// active raises VbError 9.
SignalTableSet& SignalTablesFor(std::int16_t axis, std::int16_t type, std::int16_t unit);

// A field of an analog signal (0 name, 1 unit, 2 Y-scale list, 3 default Y scale, 4 level factor,
// 5 level list, 6 caption, 7 number; others the name) of channel ch (0..2; -1 the trigger
// source) or of an explicit code. An index outside 0..255 raises VbError 9.
std::string GetAnaSigName(const clsGraph2& graph, std::int16_t ch, std::int16_t code, std::int16_t type,
                          std::int16_t unit, const std::string& axisText, std::int16_t field);
// A field of a digital signal (0 name, 1 code text, 2 position text; others the name) of digital
// channel ch (0..3; -1 the trigger source) or of an explicit code, in list 1 or 2.
std::string GetDigSigName(const clsGraph2& graph, std::int16_t ch, std::int16_t code, std::int16_t type,
                          std::int16_t unit, std::int16_t list, std::int16_t field, std::int16_t axis);

// Rebuilds StationSpecMap from SpecialStationTable and SpecialSetList.
void MapAxSysList();
// Resets the rows not in use (every row with all true); text fields get `text`.
void ClrAxChSel(AxChSelArray& table, bool all, const std::string& text);

// Empties every table, the map, AxChSel and the multi-axis graph's tables (program start).
void ResetSignalTables();

}  // namespace twr::graph
