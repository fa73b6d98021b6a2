#include "graph/folder_state.h"

#include "graph/graph_state.h"

namespace twr::graph {

// The graph state's reset clears the signal tables too.
void ResetFolderState() { ResetGraphState(); }

}  // namespace twr::graph
