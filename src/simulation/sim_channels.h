// The simulation graph's channel table: which result signals of a run the two graph channels can
// show, their units and value-per-division lists (read from the data folder's Msiminf.dat), and
// each signal's samples in display units (speeds r/min, positions pulses, torques % of the rated
// torque). Qt-free; the graph window fills its lists and channels from these.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::simulation {

// One channel of the list; an entry with an empty Name is not offered.
struct SimChannelEntry {
    std::string Name;
    std::string Unit;        // the scale caption is Unit followed by the per-division suffix
    std::string DefaultDiv;  // value per division put into the scale box when the channel is chosen
    std::string DivList;     // the values per division offered, separated by tabs
};

inline constexpr int kSimChannelCount = 256;
// Codes below this are in the normal list; codes from here to kSimChannelLastCode only in the
// full list.
inline constexpr int kSimChannelFullListFrom = 50;
inline constexpr int kSimChannelLastCode = 100;

using SimChannelTable = std::array<SimChannelEntry, kSimChannelCount>;

// Field n (from 1) of a tab-separated line, trimmed of blanks; the last field ends at the line's end.
std::string GetTabField(const std::string& line, int n);
// The text after the (n-1)-th tab of a line, trimmed of blanks only (tabs stay).
std::string GetTabRest(const std::string& line, int n);

// Reads the channel lines into the table (emptied first; a later line of a code replaces the
// earlier). Each line passes the unit word substitution first. A line whose first field is shorter
// than three characters or whose code is not 0 to 255 raises VbError 5, leaving what was read.
void ReadSimChannelLines(const std::vector<std::string>& lines, SimChannelTable& table);
// The data folder's Msiminf.dat read into the table; VbError 53 when it is missing.
void LoadSimChannelFile(SimChannelTable& table);

// The codes offered in a channel list, ascending: codes 0 to 100 with a name, without those from
// 50 unless showAll.
std::vector<int> OfferedSimChannels(const SimChannelTable& table, bool showAll);
// The value-per-division choices of an entry: the tab-separated items whose trimmed text is not
// empty, untrimmed.
std::vector<std::string> SimDivChoices(const SimChannelEntry& entry);

// Sample n of a channel in display units: the run's result array of the code times its kind's
// factor; 0 for a code without a result array and for an index outside the arrays.
double ChannelValue(int code, std::int32_t n);

}  // namespace twr::simulation
