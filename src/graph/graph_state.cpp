/*
 * Defines the graph's shared globals and returns them to their start values in one call, which
 * also runs the resets of the related graph modules.
 */
#include "graph/graph_state.h"

#include "graph/fft_handoff.h"
#include "graph/graph_file.h"
#include "graph/graph_window.h"
#include "graph/monitor_setup.h"
#include "graph/signal_tables.h"

namespace twr::graph {

std::string GraphKind;
std::int16_t GraphMltMode = 0;
std::int32_t SampledXDiv = 0;
bool GraphSelectionChanged = false;
std::array<std::int16_t, 15> AnaChAxis{};
std::array<std::int16_t, 16> DigChAxis{};
std::array<std::int16_t, 4> TrigAxis{};

void ResetGraphState() {
    GraphKind.clear();
    GraphMltMode = 0;
    SampledXDiv = 0;
    GraphSelectionChanged = false;
    // With 0 a channel belongs to axis 0 alone; -1 would make GrpDtStre store it for every axis.
    AnaChAxis.fill(0);
    DigChAxis.fill(0);
    TrigAxis.fill(0);
    ResetSignalTables();
    ResetGraphWindowState();
    ResetMonitorSetup();
    ResetGraphFileState();
    ResetFftHandoff();
}

}  // namespace twr::graph
