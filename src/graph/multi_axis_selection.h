// The rules of the multi-axis graph's channel selection dialog without Qt: which axes its rows
// offer and how stored rows meet them again, the signal lists of a row's axis (with the row's
// columns of the per-row signal tables), where a stored signal code stands in a list, the checks
// of its OK, and the settling-time and overshoot evaluation sections. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/channel_lists.h"
#include "graph/multi_axis_graph.h"
#include "graph/signal_tables.h"

namespace twr::graph {

// Which entries of the axis list `axes` answer: mode 1 the host stations the amplifier
// information word marks (`present` from comm::ReadAmplifierInfo, -1 = answering); mode 2 the
// entries whose station a fresh board scan found (`scanned`, the scan's station texts).
std::vector<bool> AnsweringFromInfo(const MultiAxisStationList& axes, const std::vector<std::int16_t>& present);
std::vector<bool> AnsweringFromScan(const MultiAxisStationList& axes, const std::vector<std::string>& scanned);

// The stored rows against the available axes: a row keeps its axis (inUse 1) when an available
// entry has its station; the rows in use then move up to the first rows, in their order, and
// every other row is reset with `noChannel`.
void MatchStoredRows(AxChSelArray& rows, const MultiAxisStationList& axes, const std::vector<bool>& available,
                     const std::string& noChannel);

// The axis list of a usable row: the blank entry " " (code -1), then `prefix` + station of each
// available entry with a station, the station number as code.
std::vector<SignalItem> AxisItems(const MultiAxisStationList& axes, const std::vector<bool>& available,
                                  const std::string& prefix);

// The kind (1..6) whose tables a row's station uses: by its unit name against KindTypeText in the
// order 21/0, 22, 21/1, 21/2, 24, 21/3; 21/0 (kind 1) when none matches or it is not listed.
int RowKindOf(const MultiAxisStationList& axes, long station);

// The analog lists of row `row` for kind `kind`: the no-channel entry (-1), then each named entry
// i of the kind's analog table with code i. The row's AxAnaTbl column gets the named entries (the
// others empty) and AxTblSet is set.
std::vector<SignalItem> FillRowAnalog(int row, int kind, const std::string& noChannel);
// The digital lists: the no-channel entry, the first list's entries (code i), then the second
// list's (1000 + i). The row's AxDinTbl and AxDoutTbl columns get the offered entries.
std::vector<SignalItem> FillRowDigital(int row, int kind, const std::string& noChannel);

// The position of a stored code in a list: the entry whose code it is; 0 for -1, -1 when the list
// lacks it.
int GetAnaDgiIdx(const std::vector<SignalItem>& items, long code);

// OK's checks over the rows in use (axis position and station per row): the first row whose axis
// position another row in use has chosen too; the first row on an odd station of a two-axis unit
// (type 24 in `axes`) while another row in use has the station after it. -1 when none.
int SameAxisRow(const std::array<bool, kAxChSelRows>& inUse, const std::array<int, kAxChSelRows>& position);
int TwoAxisUnitRow(const std::array<bool, kAxChSelRows>& inUse, const std::array<long, kAxChSelRows>& station,
                   const MultiAxisStationList& axes);

// --- Settling-time and overshoot evaluation ---

// The analog code of a list with no selection.
inline constexpr long kNoSelection = -32768;
inline constexpr long kSettleCode = 19;
inline constexpr long kOvershootCode = 20;

// The rows that record the settling (19) or overshoot (20) signal on any analog channel, the
// settling section's state (-1 off, 0 on) and the overshoot section's switch.
struct EvaluationMarks {
    std::array<bool, kAxChSelRows> settle{};
    std::array<bool, kAxChSelRows> over{};
    std::array<long, kAxChSelRows> lastCode{};  // per row, the analog code examined last
    int settleState = -1;
    bool overshoot = false;
};
EvaluationMarks MarkEvaluationRows(const std::array<std::array<long, 3>, kAxChSelRows>& codes);

// Which controls of the settling section are enabled.
struct SettleSection {
    bool combo = false;         // ComboSeitei
    bool labels = false;        // lblSeitei, lblSeitei2, lblSeitei3
    bool valueBox = false;      // txtSeiteiP
    bool valueCaption = false;  // lblSeiteiP
    bool unitWidth = false;     // lblSeiteiPU (position 1)
    bool unitLevel = false;     // lblSeiteiVU (position 2)
};
// State -1 turns the section off; 0 turns it on and goes on with the state of the selection at
// `position` (0 -> 3, 1 -> 1, 2 -> 2; none -> stop); 1 and 2 open the value box with the unit of
// that position; 3 and above close it.
void ChangeSettleSection(int state, int position, SettleSection& section);

// A value box on OK: its number rounded half to even and held to 0..65535; `text` becomes "0" or
// "65535" when it was outside.
std::int32_t LimitedBoxValue(std::string& text);

// OK's store of both sections into the rows: settling rows get the settling selection and the
// value (as width at position 1, as level at position 2) while the section is on, every other row
// -1; overshoot rows likewise.
struct EvaluationChoice {
    bool settleOn = false;
    int settlePosition = 0;
    std::int32_t settleValue = 0;
    bool overOn = false;
    int overPosition = 0;
    std::int32_t overTime = 0;
};
void StoreEvaluation(AxChSelArray& rows, const EvaluationMarks& marks, const EvaluationChoice& choice);

// The dialog's height on a screen: a dialog at least as tall as the screen gets the screen less
// 500 twips and scrolls; 0 when it fits.
int ScrolledDialogHeight(int height, int screenHeight);
// The row panel's top for scroll value 0..100.
int ScrolledPanelTop(int panelHeight, int innerHeight, int value);

}  // namespace twr::graph
