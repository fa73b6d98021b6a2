// The current station of a host start: a station of the project tree becomes the one the program
// works on (confirmed, the windows closed, the communication target, model tables and menus of its
// amplifier kind), its nodes coloured and the caption composed again. GUI thread only.
#pragma once
#include <cstdint>

namespace twr::project {

// The tree's colour of the current station's nodes (light yellow) and of the others.
constexpr std::int32_t kCurrentStationColor = 0xC0FFFF;
constexpr std::int32_t kTreeBackColor = 0xFFFFFF;

// Makes the station at a position of the start mode's station list the current one; -1 only
// composes the caption again. Refused with "9737" while a write-all runs; "0302" asks before
// another station is taken (unless the host tool asked for it). When the new station's tables
// cannot be loaded ("0315") the previous station stays current. Run-time errors give "0315".
void SelectTreeStation(std::int16_t position);

}  // namespace twr::project
