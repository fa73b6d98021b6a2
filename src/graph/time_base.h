// The graph window's entry boxes without Qt: the key filter of its number boxes, the limits of
// the time base and the Y scale, the time labels under the graph and the hand-over of a Y scale
// to the graph.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::graph {

class clsGraph2;

// A key of a box that takes whole numbers: digits, Enter (13) and Backspace (8) pass; any other
// key is dropped (0).
int DigitKeyFilter(int keyAscii);

// Limits of a typed time per division (the whole width of ten divisions for type 25's list 1).
inline constexpr std::int32_t kTimeBaseLimit = 9999999;
inline constexpr std::int32_t kTimeBaseLimit25 = 10000000;
inline constexpr std::int32_t kMaxDivisions = 32767;
inline constexpr std::int32_t kYScaleLimit = 900000;

// A time-base text held to its limits: above the limit the limit, below 1 or empty "1";
// otherwise unchanged.
std::string ClampTimeBaseText(const std::string& text, std::int16_t ampType);
// The smallest whole time per division that keeps at most 32767 divisions over data that end
// at lastTime ms; empty when `value` already does.
std::string TimeBaseForDivisionLimit(double value, double lastTime);
// A Y-scale text held to 1..900000 ("1" for anything not above 1).
std::string ClampYScaleText(const std::string& text);

// The times under the left edge, the middle and the right edge of the graph: T x P, + 5T, + 10T
// (32-bit; VbError 6 when one leaves that range).
std::array<std::int32_t, 3> TimeLabelValues(std::int32_t timeDev, std::int16_t position);

// Passes a Y-scale box's channel to the graph (its scale taken from the box, labels rewritten).
void ForwardGraphBtn(clsGraph2& graph, std::int16_t index);

}  // namespace twr::graph
