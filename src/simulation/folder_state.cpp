#include "simulation/folder_state.h"

#include "platform/state/state_resets.h"
#include "simulation/simulation_run.h"
#include "simulation/simulation_state.h"

namespace twr::simulation {

SimulationState simulationState;

void ResetSimulationState() { simulationState = {}; }

void ResetFolderState() {
    ResetSimulationState();
    ResetSimulationResults();
}

}  // namespace twr::simulation

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_simulation, twr::state::kRankSimulation, "simulation",
                twr::simulation::ResetFolderState)
