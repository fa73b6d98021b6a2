/*
 * Converts between cursor pixels of the graph picture and the times, sample indexes and channel
 * values they stand for, reading scales and positions from the graph object on each call. The
 * picture spans 10 divisions each way: with T = 2 and innerWidth = 500, pixel 250 lies 10 ms right
 * of the edge.
 */
#include "graph/cursor_readout.h"

#include <cmath>

#include "graph/cls_graph2.h"
#include "graph/graph_geometry.h"
#include "platform/vbrt/vb_format.h"

namespace twr::graph {

bool CursorTimeAt(const clsGraph2& g, double innerWidth, double p, double& t) {
    const double T = g.TimeDev();
    if (T == 0 || !(innerWidth > 0)) return false;
    t = T * g.GrapgXPos() + p * 10 * T / innerWidth;
    return std::isfinite(t);
}

bool CursorPositionOf(const clsGraph2& g, double outerWidth, double t, std::int32_t& p) {
    const double T = g.TimeDev();
    if (T == 0 || !(outerWidth > 0)) return false;
    return TryNear((t - T * g.GrapgXPos()) * outerWidth / (10 * T), p);
}

std::int32_t SampleIndexOf(const clsGraph2& g, double t, std::int32_t count) {
    if (count < 2) return 0;
    const double dt = g.TimeSum(1) - g.TimeSum(0);
    if (!(dt > 0)) return 0;
    const double n = t / dt;
    if (!(n > 0)) return 0;
    // The last sample is the starting answer, so a time far past the record never reaches the
    // 32-bit rounding.
    std::int32_t i = count - 1;
    if (n < count - 1) TryNear(n, i);
    return i;
}

bool CursorValueAt(const clsGraph2& g, int ch, double innerHeight, double q, double& v) {
    if (!(innerHeight > 0)) return false;
    const double Y = g.GraphYDiv(ch);
    v = Y * g.GraphZeroPos(ch) - q * 10 * Y / innerHeight - g.AOffset(ch);
    return std::isfinite(v);
}

bool CursorValueSpan(const clsGraph2& g, int ch, double innerHeight, double qA, double qB, double& v) {
    if (!(innerHeight > 0)) return false;
    // Zero position and offset cancel out in a difference.
    v = (qB - qA) * 10 * g.GraphYDiv(ch) / innerHeight;
    return std::isfinite(v);
}

std::string ReadOutText(double value) { return vb::Format(value, "#,##0.0"); }

}  // namespace twr::graph
