// The signal lists of the graph window's channel and trigger dialogs, without Qt: which entries
// a channel's list offers and which one it shows, the table set of a channel's axis, and the
// trigger level check.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graph/signal_tables.h"

namespace twr::graph {

// One entry of a signal list: its text and its signal code (item data; -1 "none").
struct SignalItem {
    std::string text;
    long data = -1;
};

// The graph dialogs' copy of the multi-axis system's axis list: axis number text, axis kind text,
// amplifier type code and unit code per axis. GraphMltMode 1 takes the host project's stations,
// 2 the axes behind the motion board; empty otherwise.
struct DialogAxisList {
    std::vector<std::string> number, kind;
    std::vector<std::int16_t> type, unit;
};
DialogAxisList CopyDialogAxisList();
// The first entry with this axis number; -1 when none.
int AxisEntryOf(const DialogAxisList& axes, long axisNumber);
// Which entries the dialogs offer: GraphMltMode 1 the stations that answer, 2 the axes the board
// scan finds (at most 16). VbError 9 for more than 16 axes behind the board; a failed station read
// raises VbError 5.
std::vector<std::int16_t> UsableAxes(const DialogAxisList& axes);

// Entries a digital list offers: the leading entries that have a position text.
int DigitalListCount(const DigSigTable& list);

// The analog list of a channel: ("none" first when `withNone`) every named entry, code = index.
std::vector<SignalItem> AnalogItems(const AnaSigTable& table, bool withNone, const std::string& noneText);
// The digital list of a channel: "none", the entries of list 1 (code i), then of list 2
// (code 1000 + i).
std::vector<SignalItem> DigitalItems(const DigSigTable& list1, const DigSigTable& list2, const std::string& noneText);

// First position whose text is exactly `text` (with `trimmed`, both without blanks); -1 when none.
int FindItemText(const std::vector<SignalItem>& items, const std::string& text, bool trimmed = false);
// First position whose code is `data`; -1 when none.
int FindItemData(const std::vector<SignalItem>& items, long data);

// Which position an analog list shows (channel ch 0..2). `all`: the load's fill of every
// channel (else a refill after an axis change); `prev` the position shown before (a fill of all
// channels carries the position chosen for an earlier channel); `held` the graph's code;
// `waveOK` the window's applied channel choice; `ch3Six` CH3's default at position 6
// (multi-axis mode or type 22); `type22` the amplifier type is 22. A held code shows the entry
// of that code.
int AnalogShownPosition(const std::vector<SignalItem>& items, const AnaSigTable& table, int ch, bool all,
                        std::int16_t held, bool waveOK, int& prev, bool ch3Six, bool type22);

// The default digital signal: the last list-1 index i (or 1000 + list-2 index) whose standard
// name, without blanks, equals `name`; -1 when none.
int DigitalDefault(const DigSigTable& list1, const DigSigTable& list2, const std::string& name);
// Which position a digital list shows (channel ch 0..3); `prev` and `prevText` the entry shown
// before a refill.
int DigitalShownPosition(const std::vector<SignalItem>& items, const DigSigTable& list1, const DigSigTable& list2,
                         int ch, bool all, std::int16_t held, bool waveOK, int def, int prev,
                         const std::string& prevText);

// Two-axis units (type 24): per channel in the OK check order, its axis number (-1 none) and
// that axis's type code. The first channel on an odd-numbered axis of a unit (axis 0 counts as
// 32) while a channel uses the unit's other axis (number + 1); -1 when none.
struct ChannelAxis {
    std::int16_t axis = -1;
    std::int16_t type = 0;
};
int TwoAxisUnitConflict(const std::vector<ChannelAxis>& channels);

// The trigger level check: the level rounded by the lower limit's decimals (a whole lower limit
// rounds half to even, a decimal one half away from zero to as many decimals), then accepted when
// lower <= level / factor <= upper. False for a text that is not a number or a level outside.
// `shown` gets the rounded level as text.
bool CheckTriggerLevel(const std::string& levelText, const std::string& lowerText, const std::string& upperText,
                       float factor, std::string& shown);

}  // namespace twr::graph
