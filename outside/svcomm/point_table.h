// The amplifier's point table as the simulated amplifier keeps it and the data-folder generator
// writes its template, range and scale files: one set of tables for both, so the ranges the
// program checks and the ones the amplifier refuses cannot drift apart.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/wintypes.h"

namespace twr::svcomm {

inline constexpr int kMaxPoints = 255;
inline constexpr int kPointColumns = 8;  // data columns 1 (position) to 8

// Minimum and maximum of each data column 1 to 8 (positions and column 8 in units of the scale).
inline constexpr std::array<std::pair<std::int64_t, std::int64_t>, kPointColumns> kPointColumnRanges = {{
    {-999999999, 999999999},
    {0, 65535},
    {0, 20000},
    {0, 20000},
    {0, 20000},
    {0, 3},
    {0, 99},
    {-999999999, 999999999},
}};

// The template's data columns 2 to 8 of every point.
inline constexpr std::array<const char*, 7> kPointTemplateColumns = {"1000", "100", "100", "0", "0", "0", "0"};

// The template's position of a point, at three decimals.
inline std::string PointTemplatePosition(int point) { return std::to_string(point * 100) + ".000"; }

// The position scales in list order: label and STM code (0 no decimal point, c: c - 1 decimals).
// The scale parameter's last digit is the list index.
inline constexpr std::array<std::pair<const char*, int>, 4> kPointScales = {
    {{"x0.001", 4}, {"x0.01", 3}, {"x0.1", 2}, {"x1", 0}}};
// The editor's range tables take list index 3 as the unscaled one.
static_assert(kPointScales.size() == 4 && kPointScales[3].second == 0, "four scales, the code-0 one last");

// The grid column (1 to 8) of a point-table block type; 0 for any other type. Column 7 is block
// type 2, on amplifier type 25 8192; column 8 (type 25 only) 16384.
int PointColumnOfType(LONG blockType, int amplifierType, int columns);

// The stored value of a cell text: positions (and column 8) a decimal number whose digits are
// rounded to `decimals` places and kept as a whole number of units; other columns whole
// numbers. nullopt for a malformed text (a "," as decimal separator included).
std::optional<std::int64_t> ParsePointText(const std::string& text, bool scaled, int decimals);
// The text of a stored value, with `decimals` places for a scaled column.
std::string FormatPointValue(std::int64_t value, bool scaled, int decimals);

}  // namespace twr::svcomm
