#include "graph/graph_state.h"

namespace twr::graph {

std::string GraphKind;
std::int16_t GraphMltMode = 0;
std::int32_t SampledXDiv = 0;
bool GraphSelectionChanged = false;

void ResetGraphState() {
    GraphKind.clear();
    GraphMltMode = 0;
    SampledXDiv = 0;
    GraphSelectionChanged = false;
}

}  // namespace twr::graph
