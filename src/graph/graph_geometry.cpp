// Drawing geometry: rounding of coordinates and the per-column reduction of traces.
#include "graph/graph_geometry.h"

#include <algorithm>
#include <cmath>

namespace twr::graph {

void ColumnReducer::Start(SurfacePoint p) {
    Finish();
    open_ = true;
    column_ = true;
    x_ = p.x;
    first_ = last_ = low_ = high_ = p.y;
}

void ColumnReducer::Add(SurfacePoint p) {
    if (!open_) {
        Start(p);
        return;
    }
    if (p.x == x_) {
        last_ = p.y;
        low_ = std::min(low_, p.y);
        high_ = std::max(high_, p.y);
        return;
    }
    FlushColumn();
    x_ = p.x;
    first_ = last_ = low_ = high_ = p.y;
    column_ = true;
}

void ColumnReducer::Finish() {
    if (!open_) return;
    FlushColumn();
    out_.ends.push_back(out_.points.size());
    open_ = false;
}

void ColumnReducer::Push(std::int32_t x, std::int32_t y) {
    auto& pts = out_.points;
    std::size_t begin = out_.ends.empty() ? 0 : out_.ends.back();
    if (pts.size() > begin && pts.back().x == x && pts.back().y == y) return;
    pts.push_back({x, y});
}

void ColumnReducer::FlushColumn() {
    if (!column_) return;
    column_ = false;
    // First, then the far end nearer to it, then the other end, then the last point: every row
    // between the lowest and the highest point is covered, and the polyline leaves the column
    // where the samples do.
    Push(x_, first_);
    if (first_ - low_ <= high_ - first_) {
        Push(x_, low_);
        Push(x_, high_);
    } else {
        Push(x_, high_);
        Push(x_, low_);
    }
    Push(x_, last_);
}

bool ReduceAnalogTrace(const TimeAxis& axis, const AnalogTrace& trace, PolylineSet& normal, PolylineSet& red) {
    ColumnReducer reduceNormal(normal);
    ColumnReducer reduceRed(red);
    if (trace.count < 2) return true;
    const double* t = trace.time;
    const double* v = trace.value;
    std::int32_t x1 = 0, x2 = 0;
    if (!TryNear(t[0] * axis.ratio + axis.xoffset, x1)) return false;
    std::int32_t lastVisible = -2, lastRed = -2;
    std::int32_t y1 = 0, y2 = 0;
    std::int32_t yOf = -1;  // the sample whose y is in y2
    for (std::int32_t i = 0; i + 1 < trace.count; ++i) {
        if (!TryNear(t[i + 1] * axis.ratio + axis.xoffset, x2)) return false;
        if (x1 <= axis.scaleWidth && x2 >= 0) {
            if (yOf == i) {
                y1 = y2;
            } else if (!TryNear(trace.zeroY - (trace.offset + v[i]) * trace.ppu, y1)) {
                return false;
            }
            if (!TryNear(trace.zeroY - (trace.offset + v[i + 1]) * trace.ppu, y2)) return false;
            yOf = i + 1;
            if (IsOverRangeValue(v[i], v[i + 1])) {
                if (lastRed != i - 1) reduceRed.Start({x1, y1});
                reduceRed.Add({x2, y2});
                lastRed = i;
            } else {
                if (lastVisible != i - 1) reduceNormal.Start({x1, y1});
                reduceNormal.Add({x2, y2});
                lastVisible = i;
            }
        }
        x1 = x2;
    }
    return true;
}

namespace {

constexpr std::uint8_t kHigh = 1;
constexpr std::uint8_t kLow = 2;
constexpr std::uint8_t kEdge = 4;
// Columns kept beyond each side of the picture, so wide pens near the edges look the same.
constexpr std::int32_t kMargin = 16;

void EmitRun(PolylineSet& out, std::uint8_t bits, std::int32_t a, std::int32_t b, const DigitalLane& lane) {
    auto& pts = out.points;
    if (bits & kEdge) {
        // Every column of the run has an edge: a vertical line in each, joined in a zigzag.
        for (std::int32_t c = a; c <= b; ++c) {
            bool down = ((c - a) & 1) == 0;
            pts.push_back({c, down ? lane.yHigh : lane.base});
            pts.push_back({c, down ? lane.base : lane.yHigh});
        }
        out.ends.push_back(pts.size());
        return;
    }
    if (bits & kHigh) {
        pts.push_back({a, lane.yHigh});
        pts.push_back({b, lane.yHigh});
        out.ends.push_back(pts.size());
    }
    if (bits & kLow) {
        pts.push_back({a, lane.base});
        pts.push_back({b, lane.base});
        out.ends.push_back(pts.size());
    }
}

}  // namespace

bool ReduceDigitalLane(const TimeAxis& axis, const DigitalLane& lane, PolylineSet& out,
                       std::vector<std::uint8_t>& columns) {
    if (lane.count < 2) return true;
    const std::int32_t lo = -kMargin;
    const double width = std::clamp(std::ceil(axis.scaleWidth), 0.0, 1.0e6);
    const std::int32_t hi = static_cast<std::int32_t>(width) + kMargin;
    columns.assign(static_cast<std::size_t>(hi - lo + 1), 0);

    bool ok = true;
    const double* t = lane.time;
    std::int32_t x1 = 0, x2 = 0;
    if (!TryNear(t[0] * axis.ratio + axis.xoffset, x1)) return false;
    std::int16_t prev = lane.level[0];
    for (std::int32_t i = 0; i + 1 < lane.count; ++i) {
        if (!TryNear(t[i + 1] * axis.ratio + axis.xoffset, x2)) {
            ok = false;
            break;
        }
        if (x1 <= axis.scaleWidth && x2 >= 0) {
            std::int16_t level = lane.level[i];
            std::int32_t a = std::max(std::min(x1, x2), lo);
            std::int32_t b = std::min(std::max(x1, x2), hi);
            std::uint8_t bit = level == 1 ? kHigh : kLow;
            for (std::int32_t c = a; c <= b; ++c) columns[c - lo] |= bit;
            if (level != prev) {
                prev = level;
                if (x1 >= lo && x1 <= hi) columns[x1 - lo] |= kEdge;
            }
        }
        x1 = x2;
    }

    // Runs of columns that show the same (an edge column shows the whole lane height, whatever
    // levels it also has).
    auto shown = [&](std::int32_t col) -> std::uint8_t {
        std::uint8_t bits = columns[col - lo];
        return (bits & kEdge) ? kEdge : bits;
    };
    std::int32_t c = lo;
    while (c <= hi) {
        std::uint8_t bits = shown(c);
        if (bits == 0) {
            ++c;
            continue;
        }
        std::int32_t end = c;
        while (end + 1 <= hi && shown(end + 1) == bits) ++end;
        EmitRun(out, bits, c, end, lane);
        c = end + 1;
    }
    return ok;
}

}  // namespace twr::graph
