// The tuning items that matter in the current tuning situation, for the write window and the
// read-back monitor: five lists of item numbers chosen by the open tuning window and its mode,
// the control-mode digit and the amplifier's filter and vibration-suppression tuning modes, and
// the symbol, abbreviation and unit of every item. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::tuning {

// Columns of the parameter text table.
inline constexpr int kTextSymbol = 1;
inline constexpr int kTextAbbrev = 2;
inline constexpr int kTextUnit = 3;

struct TuningParamLists {
    // Row n (1 to the last row of TuningParamTable; row 0 unused) of tuning item n: column 1 the
    // symbol, 2 the abbreviation, 3 the unit text of the parameter's definition, 4 left empty.
    std::vector<std::array<std::string, 5>> texts;
    // The item numbers of each list; the size is the list's count.
    std::vector<std::int16_t> basic;          // the tuning mode and the gains of the window's mode
    std::vector<std::int16_t> switching;      // gain switching (manual tuning only)
    std::vector<std::int16_t> commandFilter;  // position and speed command filters of the control mode
    std::vector<std::int16_t> filter;         // notch and resonance filters of the filter tuning mode
    std::vector<std::int16_t> vibration;      // vibration suppression in its manual setting
};

// Text `column` of item `item`; an item or column outside the table raises VbError 9.
const std::string& TuningText(const TuningParamLists& lists, int item, int column);

// Fills the text table from the parameter definitions and builds the lists; reads the
// amplifier's items 29 and 30 (TuningValue is not changed). false after a failed definition
// lookup or read (reported), with the lists as far as they were built; the callers lay out no
// rows then.
bool BuildTuningParamLists(TuningParamLists& lists);

// The open tuning window is the manual one (mode 0 is no window, whatever the codes).
bool InManualMode();
// The last character of a value text ("" for an empty one).
std::string LastChar(const std::string& value);

}  // namespace twr::tuning
