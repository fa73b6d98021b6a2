// Process-wide state of the waveform graph windows that the graph class and the graph windows
// share. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::graph {

// Kind of the graph on display: "GRAPH2_FILE" (two-channel kind) or "GRAPH3_FILE" (three-channel
// kind); a new graph object starts in the kind the last one was set to.
extern std::string GraphKind;
// Multi-axis mode of the graph window: 0 off, 1 the host project's stations, 2 the axes behind a
// motion board. Set when the graph window loads.
extern std::int16_t GraphMltMode;
// Fast-sampling time-base entry with which the record on display was taken; 0 while none.
extern std::int32_t SampledXDiv;
// The channel, trigger or time-base selection changed since valid data were last drawn.
extern bool GraphSelectionChanged;

// Axis of each channel in axis mode, written by the channel and trigger dialogs.
// AnaChAxis: words ch, ch+3, ch+6, ch+9, ch+12 of analog channel ch (0..2): axis number (-1 no
// axis), position in the axis list, amplifier type code, signal code (-1 channel off), unit code.
extern std::array<std::int16_t, 15> AnaChAxis;
// DigChAxis: words ch, ch+4, ch+8, ch+12 of digital channel ch (0..3): axis number (-1 no axis),
// position in the axis list, amplifier type code, unit code.
extern std::array<std::int16_t, 16> DigChAxis;
// TrigAxis: axis number (-1 none), position in the trigger dialog's axis list, amplifier type
// code, unit code of the trigger source.
extern std::array<std::int16_t, 4> TrigAxis;

inline constexpr const char* kGraph2Kind = "GRAPH2_FILE";
inline constexpr const char* kGraph3Kind = "GRAPH3_FILE";

// Puts the values of this header (and the signal tables, the graph windows' shared state and
// settings tables) back to their state at program start.
void ResetGraphState();

}  // namespace twr::graph
