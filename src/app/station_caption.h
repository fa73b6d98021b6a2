// The station number in the main window's caption (amplifier types 12 and 13 show it in two
// bracketed groups), the station globals that go with it, and a counter helper of the
// input/output windows. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::app {

// The one-character code of a station: "0" to "9", then "A" for 10, "B" for 11 and so on.
std::string StationCodeOf(std::int16_t station);

// Shows `station` in the main window's caption. With codeText "-1" the station's code is handed
// back in codeText and StationChar and SelectedStationNumber stay; otherwise they take the
// station. AxisIndex is the station for types 12 and 13, else 0. The caption's first bracketed
// group gets SelectedStationNumber (two digits); everything after it is replaced by four
// blanks, the third caption text and a second group with the given station. A caption without a
// bracketed station group stays as it is.
void ShowStationInCaption(std::string& codeText, std::int16_t station);

// Reads the user's saved system settings again and shows their station number in the caption
// (ShowStationInCaption with an empty code text). A missing setting shows "0005" and the station
// read before it is used (0 when the station itself is missing). A run-time error shows "0039"
// and puts the mouse pointer back to the default; the caption stays.
void RefreshStationCaption();

// Adds 1 to counters[kind] for kind 0 to 3; any other kind changes nothing.
void IncrementTally(std::int16_t kind, std::vector<std::int16_t>& counters);

}  // namespace twr::app
