// The arithmetic of the cursor read-out: times and values of cursor positions, the position of a
// typed time and the sample of a time. A time base of 0 or a graph picture of no size gives no
// answer (false) instead of a division by zero.
#pragma once
#include <cstdint>
#include <string>

namespace twr::graph {

class clsGraph2;

// The time (ms) of a time cursor at pixel p: TimeDev x GrapgXPos + p x 10 x TimeDev / innerWidth.
bool CursorTimeAt(const clsGraph2& g, double innerWidth, double p, double& t);
// The pixel of a typed time t, for a picture of outer width `outerWidth`, to the nearest whole
// number (halves to even). False when it cannot be computed or does not fit 32 bits.
bool CursorPositionOf(const clsGraph2& g, double outerWidth, double t, std::int32_t& p);
// The sample index of time t in a record of `count` samples: t over the time between the first
// two samples, to the nearest whole number; 0 without two samples or a positive step; never past
// the last sample.
std::int32_t SampleIndexOf(const clsGraph2& g, double t, std::int32_t count);
// The value of channel ch at value-cursor pixel q: Y x Z - q x 10 x Y / innerHeight - offset.
bool CursorValueAt(const clsGraph2& g, int ch, double innerHeight, double q, double& v);
// The value difference of two value-cursor pixels (B - A) x 10 x Y / innerHeight.
bool CursorValueSpan(const clsGraph2& g, int ch, double innerHeight, double qA, double qB, double& v);

// A number as the read-out shows it ("#,##0.0").
std::string ReadOutText(double value);
// "-": a value the read-out cannot give.
inline const char* const kNoReadOut = "-";

}  // namespace twr::graph
