// Opening the amplifier link at start-up: the system code of the selected amplifier, the offline
// objects, then the online link by USB or by serial port (one given port, or a search of ports
// 1 to 10), and the set-up of every instance that came up. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace twr::comm {

// The system code passed to Open (0 until the first choice).
extern std::int16_t SystemCode;

// The system code of an amplifier; `previous` is kept for a type the table does not list.
std::int16_t ChooseSystemCode(std::int16_t amplifierType, std::int32_t stationFlag, std::int16_t subKind,
                              std::int16_t hostStartMode, std::int16_t previous);

// The link opening of the start-up procedure. False: the program must end (the caller shows
// "0283"); a failed online open leaves the program offline and returns true.
bool OpenLinksAtStartup();

void ResetLinkOpening();

}  // namespace twr::comm
