/*
 * Aggregates the results of all positions and commands and picks the one to recommend.
 * SpreadResults fills the extra last position and last command of the table with maxima; both
 * selectors read only the corner cell where these meet, so it has to run before them. The
 * selectors keep a vector of marks parallel to that cell, -1 for a candidate and 0 for the rest,
 * and narrow it by score or settling time and then by gains. Recommend finally writes the
 * surviving index and its texts to the settings.
 */
#include "advgs/engine/best_result.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "advgs/engine/engine_errors.h"
#include "advgs/engine/gain_grid.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

// The values that are aggregated; a triple missing here is neither reset, raised nor combined.
constexpr GsValueTriple GsResult::*kValues[] = {&GsResult::SettlingTime, &GsResult::InPosBreak, &GsResult::Overshoot,
                                                &GsResult::SimCheck1, &GsResult::SimCheck2};

// Raises Dir1 and Dir2 only, so Combined is stale until it is recomputed. A source shorter than
// the target throws.
void TakeMaxima(std::vector<GsResult>& target, const std::vector<GsResult>& source) {
    for (std::size_t i = 0; i < target.size(); ++i) {
        for (auto member : kValues) {
            GsValueTriple& t = target[i].*member;
            const GsValueTriple& s = source.at(i).*member;
            if (t.Dir1 < s.Dir1) t.Dir1 = s.Dir1;
            if (t.Dir2 < s.Dir2) t.Dir2 = s.Dir2;
        }
    }
}

void ResetDirections(std::vector<GsResult>& cell) {
    for (GsResult& r : cell) {
        // -1.0 means not measured and lies below every measured value, so the first measured one
        // replaces it, and it remains when there is none.
        for (auto member : kValues) {
            (r.*member).Dir1 = -1.0;
            (r.*member).Dir2 = -1.0;
        }
    }
}

// Narrows the flagged results parameter by parameter: smallest VG2, largest VIC, then the
// smallest PG2, PG1, VRF1 and VRF2.
bool BreakTieByGains(const HeaData& settings, std::vector<std::int16_t>& marks) {
    // Each pass sees only the flags the earlier ones left, so the order of the parameters is their
    // priority. On a false return the marks may be partly narrowed and must not be used.
    for (std::int16_t d = 0; d < settings.SearchParamCount; ++d) {
        std::int16_t position = 0;
        if (!MapResultColumns(position, settings, d)) return false;
        if (!GainsOfResultIndex(position, settings, marks)) return false;
    }
    return true;
}

// Recommends the highest flagged index and takes its texts.
void Recommend(HeaData& settings, const std::vector<GsResult>& cell, const std::vector<std::int16_t>& marks,
               bool& found) {
    std::int32_t best = -1;
    for (std::size_t j = 0; j < marks.size(); ++j) {
        if (marks[j] == -1) best = static_cast<std::int32_t>(j);
    }
    // With nothing flagged the index is stored as -1, and the Outcome texts keep what they held.
    settings.RecommendedResult = best;
    found = best != -1;
    if (!found) return;
    const GsResult& r = cell[static_cast<std::size_t>(best)];
    settings.Outcome.InPosition.Value = vb::CStr(r.InPosBreak.Combined);
    settings.Outcome.Overshoot = vb::CStr(r.Overshoot.Combined);
    settings.Outcome.SettlingTime = vb::CStr(r.SettlingTime.Combined);
}

// The range of the measured (not negative) values of the candidates; -1.0 for both when the first
// candidate is not measured and none after it is.
void CandidateRange(const std::vector<GsResult>& cell, const std::vector<std::int16_t>& marks,
                    GsValueTriple GsResult::*member, double& high, double& low) {
    high = -1.0;
    low = -1.0;
    for (std::size_t j = 0; j < cell.size(); ++j) {
        if (marks[j] != -1) continue;
        const double v = (cell[j].*member).Combined;
        // -1.0 also means that no value has been taken yet, so an unmeasured candidate leaves the
        // start open. The values -1, 30, 20 give high 30 and low 20.
        if (high == -1.0) {
            high = v;
            low = v;
        }
        if (v >= 0.0) {
            high = std::max(high, v);
            low = std::min(low, v);
        }
    }
}

}  // namespace

bool SpreadResults(const HeaData& settings, GsResultTable& table) {
    return RunEngineStep([&] {
        const int positions = settings.PositionCount;
        const int commands = settings.CommandCount;
        const std::size_t n = table.Cell(0, 0).size();
        // All sizes are checked before the first write, so a mismatch raises with the table
        // unchanged. The loops include the aggregate cells, which must exist already.
        for (int p = 0; p <= positions; ++p) {
            for (int c = 0; c <= commands; ++c) {
                if (table.Cell(p, c).size() != n) vb::RaiseVbError(vb::VbErrSubscript);
            }
        }
        const std::vector<GsResult>& first = table.Cell(0, 0);
        for (int c = 0; c <= commands; ++c) {
            for (std::size_t i = 0; i < n; ++i) table.Cell(positions, c)[i].GraphFileName = first[i].GraphFileName;
        }
        for (int p = 0; p <= positions; ++p) {
            for (std::size_t i = 0; i < n; ++i) table.Cell(p, commands)[i].GraphFileName = first[i].GraphFileName;
        }
        // The aggregates are rebuilt from the individual cells alone, so a value that became
        // smaller lowers them too.
        for (int c = 0; c <= commands; ++c) ResetDirections(table.Cell(positions, c));
        // Stops before the last position, because the loop above has already reset the corner
        // cell.
        for (int p = 0; p < positions; ++p) ResetDirections(table.Cell(p, commands));
        // With 2 positions and 3 commands the individual cells are (0..1, 0..2). Cell (2, 3) takes
        // the maxima of all six, (2, c) those over the positions and (p, 3) those over the
        // commands.
        for (int p = 0; p < positions; ++p) {
            for (int c = 0; c < commands; ++c) TakeMaxima(table.Cell(positions, commands), table.Cell(p, c));
        }
        for (int p = 0; p < positions; ++p) {
            for (int c = 0; c < commands; ++c) TakeMaxima(table.Cell(positions, c), table.Cell(p, c));
        }
        for (int p = 0; p < positions; ++p) {
            for (int c = 0; c < commands; ++c) TakeMaxima(table.Cell(p, commands), table.Cell(p, c));
        }
        // Runs last, since it needs the finished maxima, and covers the individual cells as well.
        // A direction not measured drops out: -1 and 5 combine to 5, while -1 and -1 stay -1.
        for (int p = 0; p <= positions; ++p) {
            for (int c = 0; c <= commands; ++c) {
                for (GsResult& r : table.Cell(p, c)) {
                    for (auto member : kValues) {
                        GsValueTriple& v = r.*member;
                        v.Combined = std::max(v.Dir1, v.Dir2);
                    }
                }
            }
        }
    });
}

bool ScoreResult(double& score, double maxSettle, double minSettle, double maxOvershoot, double minOvershoot,
                 double settle, double overshoot) {
    double s = 0.0;
    // Each quantity is scaled to 0..100 within its range and the two are added, so lower is
    // better. Settling 30 in 20..40 gives 50, overshoot 2 in 0..8 gives 25, together 75. A range
    // of zero width adds nothing, which avoids dividing by zero.
    if (maxSettle != minSettle) s = (settle - minSettle) / (maxSettle - minSettle) * 100.0;
    if (maxOvershoot != minOvershoot) s += (overshoot - minOvershoot) / (maxOvershoot - minOvershoot) * 100.0;
    // A score that is not finite is reported here, and the caller's variable stays untouched.
    if (!std::isfinite(s)) {
        ShowEngineFailure(std::isnan(s) ? vb::VbErrInvalidCall : vb::VbErrOverflow);
        return false;
    }
    score = s;
    return true;
}

bool SelectBestResult(HeaData& settings, const GsResultTable& table, bool& found) {
    found = false;
    try {
        const std::vector<GsResult>& cell = table.Cell(settings.PositionCount, settings.CommandCount);
        std::vector<std::int16_t> marks(cell.size(), 0);
        for (std::size_t j = 0; j < cell.size(); ++j) {
            const GsResult& r = cell[j];
            // The in-position value must be exactly 0, so an unmeasured -1 is refused, whereas the
            // two checks accept -1 as well as 0.
            if (r.InPosBreak.Combined == 0.0 && r.SimCheck1.Combined <= 0.0 && r.SimCheck2.Combined <= 0.0)
                marks[j] = -1;
        }
        double maxOvershoot = -1.0, minOvershoot = -1.0, maxSettle = -1.0, minSettle = -1.0;
        CandidateRange(cell, marks, &GsResult::Overshoot, maxOvershoot, minOvershoot);
        CandidateRange(cell, marks, &GsResult::SettlingTime, maxSettle, minSettle);
        // When neither quantity has a range, scoring and tie-break are skipped and the highest
        // flagged index, if there is one, is recommended.
        if (!(maxSettle == -1.0 && maxOvershoot == -1.0)) {
            std::vector<double> scores(cell.size(), 0.0);
            bool seeded = false;
            double bestScore = 0.0;
            for (std::size_t j = 0; j < cell.size(); ++j) {
                if (!ScoreResult(scores[j], maxSettle, minSettle, maxOvershoot, minOvershoot,
                                 cell[j].SettlingTime.Combined, cell[j].Overshoot.Combined)) {
                    return false;
                }
                // A separate flag marks the first score, because 0 is itself a valid score and
                // could not serve as "none yet".
                if (marks[j] == -1 && (!seeded || scores[j] < bestScore)) {
                    bestScore = scores[j];
                    seeded = true;
                }
            }
            for (std::size_t j = 0; j < cell.size(); ++j) {
                // Exact comparison works because bestScore is a copy of one of these scores; equal
                // scores stay flagged for the tie-break.
                if (marks[j] == -1 && scores[j] != bestScore) marks[j] = 0;
            }
            if (!BreakTieByGains(settings, marks)) return false;
        }
        Recommend(settings, cell, marks, found);
        // True means only that the selection ran; whether a result was recommended is told by
        // found.
        return true;
    } catch (const std::exception&) {
        // Recommend sets found before it converts the texts, so it has to be taken back if a
        // conversion throws.
        found = false;
        return false;
    }
}

bool SelectBestOnGsResult(HeaData& settings, const GsResultTable& table, bool& found) {
    found = false;
    try {
        const std::vector<GsResult>& cell = table.Cell(settings.PositionCount, settings.CommandCount);
        double limit = 0.0;
        // A target overshoot that is not a number ends the selection before the settings are
        // touched.
        if (!vb::TryParseNumber(settings.Target.Overshoot, limit)) return false;
        std::vector<std::int16_t> marks(cell.size(), 0);
        double best = -1.0;
        for (std::size_t j = 0; j < cell.size(); ++j) {
            const GsResult& r = cell[j];
            // Here the overshoot is a limit, not part of a score, and a value equal to it passes.
            // With limit 10 and (settling, overshoot) of (30, 5), (20, 12) and (25, 10), the
            // second is refused and the third wins with 25.
            if (r.InPosBreak.Combined != 0.0 || r.SettlingTime.Combined < 0.0 || r.Overshoot.Combined > limit) continue;
            marks[j] = -1;
            // A negative best can mean "none yet", because negative settling times were skipped
            // above.
            if (best < 0.0 || r.SettlingTime.Combined < best) best = r.SettlingTime.Combined;
        }
        for (std::size_t j = 0; j < cell.size(); ++j) {
            if (marks[j] == -1 && cell[j].SettlingTime.Combined != best) marks[j] = 0;
        }
        if (!BreakTieByGains(settings, marks)) return false;
        Recommend(settings, cell, marks, found);
        return true;
    } catch (const std::exception&) {
        found = false;
        return false;
    }
}

}  // namespace twr::advgs
