// Spreading a search's results over the cells for all positions and all commands, and the choice
// of the gain set to recommend from the cell of all positions and all commands. GUI thread only.
#pragma once
#include "advgs/records/hea_records.h"

namespace twr::advgs {

// Rebuilds the cells for all positions and all commands (each directional value the largest over
// the cells it covers, the graph file names those of cell (0, 0)) and every cell's combined
// values (the larger of the two directions). False after "0039".
bool SpreadResults(const HeaData& settings, GsResultTable& table);

// The score of one result: settling time and overshoot, each scaled to 0..100 over its range (an
// empty range adds 0). False after "0039" when the score is no finite number.
bool ScoreResult(double& score, double maxSettle, double minSettle, double maxOvershoot, double minOvershoot,
                 double settle, double overshoot);

// Off-line choice: a result without in-position break and with both simulation checks passed,
// scored lowest, ties broken by the gains. Sets RecommendedResult (-1 when none) and the Outcome
// texts; false after a failure, with RecommendedResult and the texts unchanged.
bool SelectBestResult(HeaData& settings, const GsResultTable& table, bool& found);
// On-line choice: the shortest measured settling time of a result without in-position break whose
// overshoot stays within Target.Overshoot; nothing when none qualifies. False without a message
// when Target.Overshoot is no number.
bool SelectBestOnGsResult(HeaData& settings, const GsResultTable& table, bool& found);

}  // namespace twr::advgs
