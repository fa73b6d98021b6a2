#include "graph/folder_state.h"

#include "graph/graph_state.h"
#include "platform/state/state_resets.h"

namespace twr::graph {

// The graph state's reset clears the signal tables too.
void ResetFolderState() { ResetGraphState(); }

}  // namespace twr::graph

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_graph, twr::state::kRankGraph, "graph", twr::graph::ResetFolderState)
