// The runs around the off-line grid search: the PG1 pre-search, which picks the centre of the PG1
// range from a fixed ladder of PG1 values, and the PG1 step-down check, which lowers the chosen
// PG1 until both simulation checks pass with every searched parameter at its upper end; the
// choice of the simulated graph's analog channels; the position and command chosen in the
// wizard's lists. Each ladder value's (or step's) simulations run at once on the pool and are
// walked in the loop's order. GUI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "advgs/records/sim_inputs.h"
#include "graph/graph_file.h"

namespace twr::advgs {

// The PG1 pre-search. -1 finished (the first PG1 row of search.GainRows may hold the new
// centre); 0 stopped by an error (already reported).
std::int16_t RunOfflineSearch(HeaData& search, const std::vector<HeaMachineData>& machines,
                              const HeaMotorConstants& motor, const std::vector<graph::GraphFileRecord>& commandFiles,
                              double startPg1);

// The PG1 step-down check of the chosen gain set. -1 finished (every PG1 row of chosen.GainRows
// holds the final PG1; also when PG1 is not searched); 0 no chosen result, a PG1 that became 0,
// a step-down that never passed ("0452", the chosen PG1 put back) or an error.
std::int16_t RunOfflineSearchAll(HeaData& chosen, const HeaData& search, const std::vector<HeaMachineData>& machines,
                                 const HeaMotorConstants& motor,
                                 const std::vector<graph::GraphFileRecord>& commandFiles);

// `first` followed by "|" and the entry of every channel-table row whose code no analog channel
// of the record uses. -1; 0 when the table cannot be read.
std::int16_t ListFreeAnalogChannels(const HeaData& settings, std::string& list, const std::string& first);
// Analog channel `channel` (0..2) takes code, name and scale of the last table row whose entry is
// `listName`; no such row leaves it. -1; 0 when the table cannot be read.
std::int16_t AssignAnalogChannel(HeaData& settings, std::int16_t channel, const std::string& listName);
// The position and command of the list indices of the two lists: the first entry stands for all
// (the count), entry k for k - 1. -1.
std::int16_t GetSelectedPosCmd(std::int16_t positionListIndex, std::int16_t commandListIndex, std::int16_t& position,
                               std::int16_t& command, const HeaData& settings);

}  // namespace twr::advgs
