// What the graph folder reaches of higher folders: the advanced gain search wizard's preset
// request and the gain search's state. Each higher folder's Wire() fills its
// part; a hook left empty writes one log line naming itself when it is called, and the caller goes
// on as noted.
#pragma once
#include <cstdint>
#include <functional>

namespace twr::graph {

struct Hooks {
    // ---- the graph window (graph/graph_window.h); cleared by ResetGraphWindowState ----
    // The wizard window's HeaGpfFlg: -1 asks the graph window to apply the gain-search presets
    // once. Empty: no preset asked (0).
    std::function<std::int16_t()> heaGpfFlg;
    std::function<void(std::int16_t)> setHeaGpfFlg;
    // ---- the wait of a recording for the on-line gain search (graph/monitor_setup.h) ----
    // The gain-search window's AdGsStateFlg: 1 makes the wait give up. Empty: 0.
    std::function<std::int32_t()> adGsStateFlg;
    // PollRunStatus: the amplifier's run status reads 0 (the move has ended). Empty: still running.
    std::function<bool()> pollRunStatus;
    // ---- the run of a recording (graph2_frm::BtnStart_Click) ----
    // SaveMeasurementForHea(kind): after a recording the wizard asked for, saves the graph and
    // registers it with the wizard; -1 asks the graph window to close itself. Empty: 0.
    std::function<std::int16_t(std::int16_t)> saveMeasurementForHea;
};
Hooks& Hooks();

}  // namespace twr::graph
