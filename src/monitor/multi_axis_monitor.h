// The multi-axis monitor without its window: the shared tables that say which axes and items it
// shows (kept until the start-up procedure runs again), the members the window keeps while it is
// unloaded and loaded again, the table building with the monitor gap files, the read range rule
// and the reading cycle over all shown axes. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "comm/station_selection.h"
#include "platform/wintypes.h"

namespace twr::monitor {

inline constexpr int kMltAxisPositions = 32;  // MltMonitorAxisFlags entries
inline constexpr int kMltSlots = 5;           // monitored items, grid columns 1 to 5
inline constexpr int kMltPollMs = 200;

// One grid column's item: its number ("0" no item; it is also the item's code and list
// position), name and unit.
struct MltMonitorSlot {
    std::string itemNumber = "0";
    std::string itemName;
    std::string unit;
};

// The monitor item list as params::LoadMonitorItems gives it (entry j is list position j + 1).
struct MltItemList {
    LONG size = 0;
    std::int16_t count = 0;
    std::vector<std::string> names, units, codes, flags;
};

struct MultiAxisMonitorState {
    // Shared with the selection window.
    std::array<MltMonitorSlot, kMltSlots> MltMonitorSlots;
    std::array<std::int16_t, kMltAxisPositions> MltMonitorAxisFlags{};
    // Per axis position: the item code at each list position (element 0 unused).
    std::vector<std::vector<std::string>> MltMonitorCodeTable;
    // Per axis position: the item code read for each slot ("0" none).
    std::vector<std::array<std::string, kMltSlots>> MltMonitorSlotCodes;
    // Per axis position: the lowest and highest slot code.
    std::vector<std::array<std::int16_t, 2>> MltMonitorReadRange;
    std::int16_t MltMonitorTablesBuilt = 0;
    std::int16_t MltMonitorReopen = 0;

    // The window's members, kept across its unload and load.
    std::vector<std::string> AxisList;   // station number texts, empty = no axis
    std::vector<std::string> ModelList;  // model name per axis position
    MltItemList Items;
    std::vector<double> RowHeights;  // twips per data row
    std::int32_t DefaultRowHeight = 330;
    std::vector<std::string> AxisParamText;    // per axis position, "0001" by default
    std::vector<std::int16_t> StateItemIndex;  // per axis position, 0-based item (-1 none)
    comm::StationObjectSet Stations;           // current reference, then kinds K1..K6
};
extern MultiAxisMonitorState multiAxisMonitorState;

inline auto& MltMonitorSlots = multiAxisMonitorState.MltMonitorSlots;
inline auto& MltMonitorAxisFlags = multiAxisMonitorState.MltMonitorAxisFlags;
inline auto& MltMonitorCodeTable = multiAxisMonitorState.MltMonitorCodeTable;
inline auto& MltMonitorSlotCodes = multiAxisMonitorState.MltMonitorSlotCodes;
inline auto& MltMonitorReadRange = multiAxisMonitorState.MltMonitorReadRange;
inline auto& MltMonitorTablesBuilt = multiAxisMonitorState.MltMonitorTablesBuilt;
inline auto& MltMonitorReopen = multiAxisMonitorState.MltMonitorReopen;

void ResetMultiAxisMonitorState();

// The host-start mode's axis and model lists (mode 1 the host stations, mode 2 the board's axes).
// Any other mode has no axis list: a run-time error (VbError 9). A list longer than the 32 axis
// positions is one too.
void CopyAxisLists(std::vector<std::string>& axes, std::vector<std::string>& models);

// The model name of a station kind K1..K6 (21/0, 22, 21/1, 21/2, 21/3, 24).
const std::string& KindModelName(int kind);

// The item code (1-based, decimal text) of list entry j of the item list: the list's own code is
// the monitor's 0-based index in hexadecimal, so entry j holds code j + 1.
std::string ItemCode(const MltItemList& items, int j);

// The item number a type-22 axis shows as a state name with the standard list, less 1: the
// position of the amplifier state in the model's monitor item list.
inline constexpr std::int16_t kStandardStateItemIndex = 13;

// The item list kind for LoadMonitorItems: 21 for amplifier types 21, 22 and 24, else 0.
std::int16_t MltItemListMode();

// Builds the tables for the window's axis list (RowHeights, flags, code table, slots, read ranges,
// StateItemIndex), with the monitor gap files while special data sets are in use. False when the
// item list could not be loaded (the loader reported it).
bool BuildMltTables();

// Reads the monitor gap file of axis position `axis` into its codes and StateItemIndex. A missing
// or unreadable file is a run-time error (VbError 53 or 62).
void MoniGapFileOpen(int axis);

// The read range of slot codes by the shared rule: both start at 0; a code becomes the lowest when
// it is below it or the highest is still 0, the highest when above it.
std::array<std::int16_t, 2> ReadRangeOf(const std::array<std::string, kMltSlots>& slotCodes);

// What the reading cycle asks of the monitor window.
class MultiAxisGridView {
public:
    virtual ~MultiAxisGridView() = default;
    // Lets pending window events run (a Close or the selection window's OK may act).
    virtual void DoEvents() {}
    // EndFlg: the cycle stops at its next check.
    virtual bool EndRequested() const { return false; }
    // Row `row` dashed with a grey axis cell.
    virtual void SetOffDt(int) {}
    // The axis cell of `row` in the grid's own colour: the axis answered.
    virtual void AxisAnswered(int) {}
    // A value into cell (row, col).
    virtual void SetValue(int, int, const std::string&) {}
};

// Which axis positions answer: mode 1 by the amplifier information word, mode 2 by a scan of the
// board, whose lists then replace the window's. False when the read failed.
bool ReadAnswerFlags(std::vector<std::int16_t>& answers);

// One cycle over the shown axes: accFlg 0 reads and shows the values, 1 clears the held values.
// False when the answer flags could not be read (CommLost is then set).
bool moniAxisAccess(std::int16_t accFlg, MultiAxisGridView& view);

// Start of polling for type-24 axes: each answering one's parameter 2 of group 0 read by raw
// commands, characters 5 to 8 kept in AxisParamText, the station's protected area closed again
// on every way out. False after a failed command (reported by the result checker).
bool ReadType24Params(const std::vector<std::int16_t>& answers);

}  // namespace twr::monitor
