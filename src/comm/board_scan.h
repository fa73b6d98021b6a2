// The scan of the axes behind a motion board in the PC: which of the axes 1 to 16 answer and of
// which station kind each is. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::app { struct BoardAxisListSet; }

namespace twr::comm {

// Per axis 1..16 (index 0..15): 1 when the axis answered the board's map and was a supported
// amplifier at the last scan; the route opener reads them.
extern std::array<std::int16_t, 16> BoardAnsweringAxes;

// Asks the board at unit and head (texts, as the command line gives them) through a temporary
// communication object and fills the five lists and HostKindPresent. -1 when every answering
// axis was identified; 0 otherwise (the result checker reports a failing code once).
std::int16_t ScanBoardStations(const std::string& unit, const std::string& head, app::BoardAxisListSet& lists);

void ResetBoardScan();

}  // namespace twr::comm
