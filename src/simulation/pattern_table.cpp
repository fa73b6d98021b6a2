/*
 * Judges, formats and charts a speed pattern held as rows, where column 0 is a derived moving time
 * and columns 1 to 5 are entered values. Typed text goes through CheckPatternEntry, and a full
 * table through CheckPatternTable, which fills column 0. PatternChartScales adds up that column,
 * so a table has to pass the check before PatternChartLines turns it into scales and lines. No
 * function keeps pattern data between calls; the table belongs to the caller.
 */
#include "simulation/pattern_table.h"

#include <cmath>

#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::simulation {

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x800000;

// The time steps of the chart's divisions.
constexpr std::array<double, 20> kSpeedPatternScaleTable = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2,  0.5, 1, 2,
                                                            5,     10,    20,    50,   100,  200,  500, 1000, 2000};

// Column 0 does not count: CheckPatternTable leaves it as it was on an empty row, so an old moving
// time there must not make the row look used.
bool EmptyRow(const project::PatternTable& table, int row) {
    const auto& r = table[static_cast<std::size_t>(row)];
    return r[1] == 0 && r[2] == 0 && r[3] == 0 && r[4] == 0 && r[5] == 0;
}

double RoundToEven(double value) { return std::nearbyint(value); }

// The range of a column, as the pattern file reads it too.
constexpr double Low(int column) { return project::kPatternColumnRanges[static_cast<std::size_t>(column)].low; }
constexpr double High(int column) { return project::kPatternColumnRanges[static_cast<std::size_t>(column)].high; }

}  // namespace

const std::array<PatternBoxRule, kPatternBoxCount>& PatternBoxRules() {
    static const std::array<PatternBoxRule, kPatternBoxCount> rules = {{
        {"TxtSend", 1, 9, Low(1), High(1), true, "0240", 28, 48, "###0.000"},
        {"TxtUp", 2, 7, Low(2), High(2), false, "0241", 29, 48, "##0.000"},
        {"TxtFix", 3, 7, Low(3), High(3), false, "0248", 30, 64, "##0.000"},
        {"TxtDown", 4, 7, Low(4), High(4), false, "0242", 29, 48, "##0.000"},
        {"TxtDwell", 5, 7, Low(5), High(5), false, "0243", 30, 48, "##0.000"},
    }};
    return rules;
}

PatternEntry CheckPatternEntry(int box, const std::string& typed) {
    const PatternBoxRule& rule = PatternBoxRules().at(static_cast<std::size_t>(box));
    PatternEntry entry;
    const std::string text = text::Trim(typed);
    // An empty box skips the range and nonZero tests; a speed missing from a filled row is caught
    // later by CheckPatternTable.
    if (text.empty()) return entry;
    double value = 0;
    if (!vb::TryParseNumber(text, value)) {
        entry.kind = PatternEntry::Kind::NotNumber;
        return entry;
    }
    if (value < rule.minimum || value > rule.maximum || (rule.nonZero && value == 0)) {
        entry.kind = PatternEntry::Kind::OutOfRange;
        return entry;
    }
    // Rounded to three decimals by the format, then shown in the same format.
    std::string shown = vb::Format(vb::CDbl(vb::Format(value, rule.format)), rule.format);
    // For example, 12.5 becomes "12.500" and gets one leading space. The value is then read back
    // from this text, so the stored number matches the digits shown.
    if (shown.size() < 7) shown.insert(0, 7 - shown.size(), ' ');
    entry.kind = PatternEntry::Kind::Valid;
    entry.shown = shown;
    entry.value = vb::CDbl(text::Trim(shown));
    return entry;
}

std::pair<int, int> NextPatternBox(int box, int row) {
    if (box + 1 < kPatternBoxCount) return {box + 1, row};
    return {0, (row + 1) % project::kPatternMoves};
}

std::string PatternCellText(const project::PatternTable& table, int row, int column) {
    if (EmptyRow(table, row)) return {};
    return vb::Format(table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], "#0.000");
}

PatternCheck CheckPatternTable(project::PatternTable& table, std::array<double, 11>& moveSpeed) {
    int emptyRows = 0;
    for (int i = 0; i < project::kPatternMoves; ++i) {
        auto& r = table[static_cast<std::size_t>(i)];
        moveSpeed[static_cast<std::size_t>(i)] = 0;
        // The constant-speed time may be 0. Dwell stays out of the sum: times 0.1, 0.5 and 0.1
        // give a moving time of 0.7 whatever r[5] holds.
        if (r[1] != 0 && r[2] != 0 && r[4] != 0) {
            r[0] = r[2] + r[3] + r[4];
            moveSpeed[static_cast<std::size_t>(i)] = r[1];
            continue;
        }
        // Fails a partly filled row, also one with only a dwell time. Earlier moves already have
        // column 0 and moveSpeed written, so a failed check leaves both partly updated.
        if (!EmptyRow(table, i)) return {false, "0244", -1};
        ++emptyRows;
        // No move may follow an empty row (its dwell time alone is judged by the row's own turn).
        for (int j = i + 1; j < project::kPatternMoves; ++j) {
            const auto& later = table[static_cast<std::size_t>(j)];
            if (later[1] != 0 || later[2] != 0 || later[3] != 0 || later[4] != 0) return {false, "0245", j};
        }
    }
    if (emptyRows == project::kPatternMoves) return {false, "0244", -1};
    return {true, "", -1};
}

PatternScales PatternChartScales(const project::PatternTable& table) {
    PatternScales scales;
    double total = 0;
    double largest = 0;
    for (int i = 0; i < project::kPatternMoves; ++i) {
        const auto& r = table[static_cast<std::size_t>(i)];
        if (r[1] == 0) continue;
        total += r[0] + r[5];
        largest = std::max(largest, std::fabs(r[1]));
    }
    // The total time to three decimals, as its "#.000" text reads back.
    double rounded = 0;
    if (!vb::TryParseNumber(vb::Format(total, "#.000"), rounded)) rounded = 0;
    if (rounded != 0) {
        const double q = rounded / 5;
        // The first table step not below a fifth of the total is taken: 3.2 gives q 0.64, step 1
        // and full scale 5. From q 2000 up the largest step stays, so the full scale ends at
        // 10000.
        double step = 2000;
        if (q < 2000) {
            for (double candidate : kSpeedPatternScaleTable) {
                if (candidate >= q) {
                    step = candidate;
                    break;
                }
            }
        }
        double at = 0;
        for (std::size_t k = 0; k < scales.timeLabels.size(); ++k) {
            scales.timeLabels[k] = vb::CStr(at);
            at += step;
        }
        scales.timeStep = step;
        scales.timeFullScale = 5 * step;
    }
    // The 5 taken off covers the point, three decimals and the leading digit, which leaves the
    // power of ten of that digit. For 3450, digits is 3 and power 1000; 3.45 plus 0.5 rounds to 4,
    // so the full scale is 4000.
    const int digits = static_cast<int>(vb::Format(largest, "####0.000").size()) - 5;
    const double power = std::pow(10.0, digits);
    const double k = static_cast<double>(vb::CLng(largest / power + 0.5));
    scales.speedFullScale = static_cast<double>(vb::CLng(power * k));
    if (scales.speedFullScale != 0) {
        const double full = scales.speedFullScale;
        scales.speedLabels = {vb::CStr(full), vb::CStr(full / 2), "0", vb::CStr(-full / 2), vb::CStr(-full)};
    }
    return scales;
}

PatternChart PatternChartLines(const project::PatternTable& table, double width, double height) {
    PatternChart chart;
    const double a = RoundToEven(width / 5);
    for (int i = 1; i <= 4; ++i) chart.grid.push_back({i * a, height, i * a, 0, true, kBlack});
    const double b = RoundToEven(height / 4);
    for (int i = 1; i <= 3; ++i) chart.grid.push_back({0, i * b, width, i * b, true, i == 2 ? kBlack : kBlue});
    chart.scales = PatternChartScales(table);
    const double zero = height / 2;
    const double fullTime = chart.scales.timeFullScale;
    const double fullSpeed = chart.scales.speedFullScale;
    auto dx = [&](double t) { return fullTime == 0 ? 0.0 : width * t / fullTime; };
    double x = 0;
    double y = zero;
    for (int i = 0; i < project::kPatternMoves; ++i) {
        const auto& r = table[static_cast<std::size_t>(i)];
        // Stopping here agrees with the scales, which skip rows of speed 0, because in a checked
        // table no move follows such a row.
        if (r[1] == 0) break;
        // Speed 2000 on a full scale of 4000, in a picture 200 high, gives swing 50: level is 50,
        // or 150 for speed -2000.
        const double swing = fullSpeed == 0 ? 0.0 : zero * std::fabs(r[1]) / fullSpeed;
        const double level = r[1] >= 0 ? zero - swing : zero + swing;
        const double x2 = x + dx(r[2]);
        const double x3 = x2 + dx(r[3]);
        const double x4 = x3 + dx(r[4]);
        const double x5 = x4 + dx(r[5]);
        chart.moves.push_back({x, y, x2, level, false, kBlack});
        chart.moves.push_back({x2, level, x3, level, false, kBlack});
        chart.moves.push_back({x3, level, x4, zero, false, kBlack});
        chart.moves.push_back({x4, zero, x5, zero, false, kBlack});
        x = x5;
        y = zero;
    }
    return chart;
}

}  // namespace twr::simulation
