// Opening the amplifier link at start-up: the system code of the selected amplifier, the offline
// objects, then the online link by USB or by serial port (one given port, or a search of ports
// 1 to 10), and the set-up of every instance that came up. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace twr::comm {

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (linkOpeningState = {}).
struct LinkOpeningState {
    // The system code passed to Open (0 until the first choice).
    std::int16_t SystemCode = 0;
};
extern LinkOpeningState linkOpeningState;

// The record's members by their own names.
inline std::int16_t& SystemCode = linkOpeningState.SystemCode;

// The system code of an amplifier; `previous` is kept for a type the table does not list.
std::int16_t ChooseSystemCode(std::int16_t amplifierType, std::int32_t stationFlag, std::int16_t subKind,
                              std::int16_t hostStartMode, std::int16_t previous);

// The link opening of the start-up procedure. False: the program must end (the caller shows
// "0283"); a failed online open leaves the program offline and returns true.
bool OpenLinksAtStartup();

// Puts the record back to its state before the first start (tests start clean).
void ResetLinkOpening();

}  // namespace twr::comm
