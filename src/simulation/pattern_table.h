// The operation pattern table's decisions: the five entry columns with their ranges, messages
// and formats, the check of a whole table, and the speed-time chart of a checked table (its
// scales, labels and lines). The table is the window's working copy of project::SimPattern.
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "project/pattern_file.h"

namespace twr::simulation {

// The entry boxes of a row, in the table's order: speed, acceleration, constant-speed,
// deceleration and dwell time.
inline constexpr int kPatternBoxCount = 5;
struct PatternBoxRule {
    const char* name;  // the box array: "TxtSend", ...
    int column;        // the pattern column it edits
    int maxLength;
    double minimum, maximum;
    bool nonZero;         // 0 is refused (an empty box gives 0)
    const char* message;  // the range message
    int rangeText;        // its detail: the window's text of the range
    std::int16_t style;   // 48 warning, 64 information
    const char* format;
};
const std::array<PatternBoxRule, kPatternBoxCount>& PatternBoxRules();

// What leaving a box with `typed` decides.
struct PatternEntry {
    enum class Kind { Empty, NotNumber, OutOfRange, Valid } kind = Kind::Empty;
    double value = 0;   // Empty: 0; Valid: the number of the text shown
    std::string shown;  // Valid: formatted, right-aligned in seven characters
};
PatternEntry CheckPatternEntry(int box, const std::string& typed);

// The box after (box, row) in the table's order: along the row, then the next row's speed, after
// row 9 row 0's.
std::pair<int, int> NextPatternBox(int box, int row);

// A cell's text when the table is shown: "#0.000", or empty for every cell of an empty row.
std::string PatternCellText(const project::PatternTable& table, int row, int column);

// The check of a whole table: each row 0 to 9 is a move (speed, acceleration and deceleration
// not 0; its column 0 becomes its moving time and moveSpeed its speed) or empty, and no move
// follows an empty row. Failed: the message ("0244", "0245") and, for "0245", the row whose
// speed box gets the focus.
struct PatternCheck {
    bool passed = false;
    const char* message = "";
    int focusRow = -1;
};
PatternCheck CheckPatternTable(project::PatternTable& table, std::array<double, 11>& moveSpeed);

// The chart's scales: the total time rounded to three decimals split into five steps of the
// 1-2-5 series, the largest speed rounded up to one significant digit, and the axis labels.
struct PatternScales {
    double timeFullScale = 0;
    double timeStep = 0;
    double speedFullScale = 0;
    std::array<std::string, 6> timeLabels;   // left edge, four grid lines, right edge
    std::array<std::string, 5> speedLabels;  // top to bottom
};
PatternScales PatternChartScales(const project::PatternTable& table);

// One line of the chart in picture coordinates (y grows downward).
struct PatternLine {
    double x1, y1, x2, y2;
    bool dotted;
    std::uint32_t color;  // &HBBGGRR
};
struct PatternChart {
    PatternScales scales;
    std::vector<PatternLine> grid;   // four time and three speed divisions
    std::vector<PatternLine> moves;  // four lines a move, up to the first row of speed 0
};
PatternChart PatternChartLines(const project::PatternTable& table, double width, double height);

}  // namespace twr::simulation
