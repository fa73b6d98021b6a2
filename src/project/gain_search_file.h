// The gain search's program-wide state (search conditions, the limits of the four searched gains,
// the display settings of the result map, the measured matrices and the result maps) and the
// gain search file (extension "gan") that keeps a result across program runs. The windows of the
// gain search read and write GainSearchData directly; the main window's Open and Save reach the
// file through the gain map window's file operations. GUI thread only.
//
// Every matrix, map and gain record is an array of 403 Doubles in the math library's matrix
// layout: element 0 the rows, element 1 the columns, the values row by row from element 2 (a grid
// of N x N points uses elements 2 to N x N + 1). In the file a gain record is a list: its count at
// element 0, its values from element 1.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::project {

inline constexpr std::size_t kGainArraySize = 403;
// The most values a matrix holds (elements 2 to 402) and a gain record (elements 1 to 402).
inline constexpr int kGainMatrixMaxValues = 401;
inline constexpr int kGainRecordMaxValues = 402;
using GainArray = std::array<double, kGainArraySize>;

struct GainSearchRecord {
    // Display range and two-level threshold of each map (texts with the locale's decimal symbol).
    std::string SettleMin = "0", SettleMax = "100", SettleThreshold = "100";           // msec
    std::string OvershootMin = "0", OvershootMax = "100", OvershootThreshold = "100";  // pulses
    std::string EvalMin = "0", EvalMax = "1000", EvalThreshold = "500";
    std::string ExtMin = "0", ExtMax = "10", ExtThreshold = "1";  // hidden in the windows
    std::int16_t SearchItem = 0;
    // 0: the search range from two auto-tuning response levels; 1: from a percentage band of
    // the current gains.
    std::int16_t BaseKind = 0;
    std::string LevelLow, LevelHigh;
    std::string PercentLow, PercentHigh;
    // List index 0, 1, 2 of the grid size, and the points per grid axis it gives: 5, 10, 20.
    std::int16_t GridChoice = 1;
    std::int16_t GridPoints = 10;
    std::int16_t AverageCount = 1;  // measurement passes per run
    bool ResultValid = false;       // a search result is present
    bool TwoLevelDisplay = false;   // two-level map, else graded colours
    bool KeepEvalRange = false;     // only while the map window's two-level switch redraws
    // Search limits: PG1, PG2, VG2 in rad/s (whole numbers), VIC in msec (one decimal).
    std::string PG1Low, PG1High, PG2Low, PG2High, VG2Low, VG2High, VICLow, VICHigh;
    // Result maps: cell (r, c), both from 1, at element (r - 1) x GridPoints + c + 1; row r the
    // PG1 step, column c the common step of PG2, VG2 and VIC.
    GainArray SettleMap{};     // mean settling time, msec
    GainArray OvershootMap{};  // mean overshoot, pulses
    GainArray EvalMap{};       // mean evaluation value (smaller is better)
    GainArray InpBreakMap{};   // 1.0 where the in-position signal broke in a pass
    // One pass's measurements (point k at element 2 + k).
    GainArray PassSettle{};     // settling time, s
    GainArray PassValue10{};    // the reply of data number "10" as read
    GainArray PassValue14{};    // the reply of data number "14" x 2 pi / 8192
    GainArray PassOvershoot{};  // overshoot, rad
    GainArray PassInpBreak{};   // the break digit, 0 to 15
    GainArray PassEval{};       // the evaluation value of each point (written by the math library)
    // The gain values set at each point (element 2 + k).
    GainArray PG1Points{}, PG2Points{}, VG2Points{}, VICPoints{};
    std::int16_t MarkRow = 0, MarkCol = 0;  // the marked (best) cell
    double BestEval = 0;                    // evaluation value of the marked cell
    std::string InpBreakOnText, InpBreakOffText;

    bool operator==(const GainSearchRecord&) const = default;
};
extern GainSearchRecord GainSearchData;

// The points per grid axis of a grid-size list index; 0 for an index other than 0, 1, 2.
std::int16_t GridPointsOfChoice(std::int16_t gridChoice);

// Switches the decimal symbol of the texts that the file carries (lines 1 to 4, 7, 8, 11 to 14):
// direction 1 every "," to "." (the file's form), direction 0 every "." to the locale's symbol.
// Other directions change nothing.
void GanDecimalFix(std::int16_t direction, GainSearchRecord& data);
inline void GanDecimalFix(std::int16_t direction) { GanDecimalFix(direction, GainSearchData); }

// Reads the gain search file at app::SelectedFilePath into GainSearchData: the texts in the
// locale's form, GridPoints from a GridChoice of 0, 1 or 2 (another value leaves it), each array
// the file carries replaced whole (elements the file does not fill become 0), ResultValid set.
// The file is read into a copy that replaces GainSearchData only once the whole file was read
// and every count fits its array (rows and columns whole numbers 0 to 401 with at most 401
// values, a record's count 0 to 402): any other file shows "0039" with the error number and
// leaves GainSearchData as it was. False then.
bool GanFileLoad();

// Writes GainSearchData to the gain search file at app::SelectedFilePath, every decimal number
// with "." (the held texts are not changed). The file is replaced only once the new one is
// complete: a failed write leaves the previous file as it was and reports "0012" (file errors)
// or "0039". False then.
bool GanFileSave();

// Empties LevelLow, LevelHigh, PercentLow and PercentHigh: the reset of every run of Main.
void ClearGainSearchLevels();
// Adds ClearGainSearchLevels to Main's run resets (app::Hooks().resetWindowState); project::Wire()
// calls it.
void WireGainSearchData();

void ResetGainSearchData();

}  // namespace twr::project
