// Writing the multi-axis parameter window's values to the amplifier of one axis: the parameter of
// the grid's current cell, or every parameter of the groups open for the axis. Each written word
// also goes into the host tool's shared parameter data; every written parameter is read back and
// compared. The values come from the grid and MultiAxisParamTable, which writing never changes.
//
// What the transfers need of the window they ask through MultiAxisTransferView, which the window
// implements. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "comm/comm_objects.h"
#include "params/multi_axis.h"
#include "params/param_transfer.h"

namespace twr::params {

class MultiAxisTransferView {
public:
    virtual ~MultiAxisTransferView() = default;

    // ---- window state the transfers read ----
    // The grid's current row (the parameter number), the text of the current cell and the symbol
    // in column 0 of the current row.
    virtual int CurrentRow() const = 0;
    virtual std::string CurrentCellText() const = 0;
    virtual std::string CurrentRowSymbol() const = 0;
    // The selected tab, counted from 1.
    virtual int SelectedTab() const = 0;
    // The definitions the grid shows (MltParamDefs).
    virtual const MltDefTable& Definitions() const = 0;
    // The object of the selected axis (the first of the window's StationObjectSet).
    virtual comm::CommPtr& AxisObject() = 0;

    // ---- what the transfers ask the window to do ----
    // Axis `axis` made the selected one; false (after its message) when it cannot be.
    virtual bool SelectAxis(int axis) = 0;
    // The special set's amplifier check of the selected axis (flag 0: another type answers);
    // false after the result checker's message.
    virtual bool GetAmpTypeSp(std::int16_t& flag) = 0;
    virtual void SetBusyCursor(bool /*busy*/) {}
    // Write, verify and read-back buttons (0 to 2) on or off.
    virtual void BotanSet(bool /*on*/) {}
    // The kinds' objects closed after the link went away.
    virtual void CloseTsParaMlt() {}
};

// Writes the current cell's parameter to station `station` (1 to 32, the current column's axis,
// already selected), reads it back and reports "0022" ("0021" for a code beginning "*"), "9607"
// or "0293" (group 1 parameters 1 and 2 while that axis's servo is off). Under a write-locked
// block only PA19 is written; any other parameter is only read back. No value for an empty cell
// (after "0009") or a "---" cell. -1 done (also after Cancel at "9754"); 0 stopped by the type
// check or the shared data; 1 servo state unreadable; the failing result code.
TransferResult parawrite(MultiAxisTransferView& view, std::int16_t station);

// Writes every valid parameter of the groups open for axis `axis` (station index `stationIndex`)
// from MultiAxisParamTable, group by group, reads each back and reports "0029" (values outside
// their range, not written), then "0019"/"0293" (differences; servo off for group 1 parameters 1
// and 2) or "0021". A group of size 0, or with nothing to write, is passed over. Results as for
// the single write, never without a value.
LONG Allparawrite(MultiAxisTransferView& view, int axis, int stationIndex);

}  // namespace twr::params
