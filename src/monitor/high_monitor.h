// The high-speed monitor's shared state and decisions: the up to four chosen items (their item
// codes and their positions in the selection list), the number of the model's monitor items, the
// row of the remembered choice that belongs to the connected amplifier, and the value text a slot
// shows. The remembered choices themselves are the project's (HighMonitorSelections,
// SpecialHighMonitorSelections). GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace twr::monitor {

inline constexpr int kHighMonitorSlots = 4;

// Slot 0 to 3: the item code of a chosen item as decimal text, 1-based (the amplifier's item
// index is this number minus 1), filled from slot 0 without gaps; empty for an unused slot.
extern std::array<std::string, kHighMonitorSlots> HighMonitorNumbers;
// Parallel to HighMonitorNumbers: the 0-based position, as decimal text, the item had in the
// selection list when it was chosen.
extern std::array<std::string, kHighMonitorSlots> HighMonitorListIndexes;
// The number of the connected model's monitor items: the size of the high-speed monitor's block
// read.
extern LONG MonitorItemCount;

// The five remembered texts of a slot: item code, list position, name, placeholder, unit.
enum HighMonitorField { kSlotCode = 0, kSlotListIndex = 1, kSlotName = 2, kSlotPlaceholder = 3, kSlotUnit = 4 };
using HighMonitorChoice = std::array<std::array<std::string, 5>, kHighMonitorSlots>;

// The row of HighMonitorSelections that belongs to an amplifier (0 to 18).
int HighMonitorModelIndex(std::int16_t amplifierType, std::int16_t subKind, std::int16_t stationNumber);

// The remembered choice of the connected amplifier: the special data set entry's record while
// SpecialFlag is set (none when the entry has no record), else the model index's row.
HighMonitorChoice RememberedHighMonitorChoice();
// Stores the choice where RememberedHighMonitorChoice reads it (an entry without a record keeps
// nothing).
void RememberHighMonitorChoice(const HighMonitorChoice& choice);
// The start-up's emptying of the remembered choices of model rows 0 to 9.
void EmptyRememberedHighMonitorRows();

// The text a slot shows for the amplifier's value text of the item with this code: the state
// text of the state item of types 22 and 25, "----" for the gated item of type 24 while the gate
// is closed, else the value unchanged.
std::string HighMonitorValueText(std::int16_t amplifierType, const std::string& itemCode, const std::string& valueText,
                                 bool itemVisible);

void ResetHighMonitorState();

}  // namespace twr::monitor
