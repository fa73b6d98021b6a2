// Drawing geometry of the graph, without Qt: the rounding of picture coordinates and the
// reduction of long traces to what the pixel columns of a picture can show.
//
// A trace of tens of thousands of samples on a picture a thousand pixels wide puts dozens of
// segments into every pixel column. Drawn one by one they only paint, in each column, the pixels
// between the lowest and the highest point the trace reaches there; so the reduction keeps, per
// column, the first, lowest, highest and last point, joined to the next column by the same
// segment that joins the samples. Every column then shows the same vertical extent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/draw_surface.h"

namespace twr::graph {

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4). False when the value
// is not a number or does not fit 32 bits (the conversion would overflow).
inline bool TryNear(double value, std::int32_t& out) {
    if (!(value > -2147483648.5 && value < 2147483647.5)) return false;
    // Adding and taking away 1.5 * 2^52 leaves the value rounded by the FPU's default mode,
    // which is to the nearest, ties to even.
    constexpr double kRound = 6755399441055744.0;
    double shifted = value + kRound;
    out = static_cast<std::int32_t>(shifted - kRound);
    return true;
}

// Columns x1 .. x2 each drawn from yTop to yBottom (a block of digital edges).
struct ColumnBlock {
    std::int32_t x1, x2, yTop, yBottom;
};

// Polylines kept one after the other: polyline k runs from ends[k-1] (or 0) to ends[k]; and
// blocks of full-height columns.
struct PolylineSet {
    std::vector<SurfacePoint> points;
    std::vector<std::size_t> ends;
    std::vector<ColumnBlock> blocks;

    void Clear() {
        points.clear();
        ends.clear();
        blocks.clear();
    }
    std::size_t Count() const { return ends.size(); }
    std::span<const SurfacePoint> Polyline(std::size_t k) const {
        std::size_t begin = k == 0 ? 0 : ends[k - 1];
        return {points.data() + begin, ends[k] - begin};
    }
};

// Collects the points of polylines and keeps, of every run of points in one pixel column, the
// first, the lowest, the highest and the last.
class ColumnReducer {
public:
    explicit ColumnReducer(PolylineSet& out) : out_(out) {}
    ~ColumnReducer() { Finish(); }
    // Starts a new polyline at p (finishing the one before).
    void Start(SurfacePoint p);
    // Continues the polyline to p.
    void Add(SurfacePoint p);
    // Ends the polyline being collected.
    void Finish();
    // A whole pixel column at once, from what its points are known to reach: continues the
    // polyline (or starts a new one when `start` is true).
    void Column(bool start, std::int32_t x, std::int32_t first, std::int32_t low, std::int32_t high,
                std::int32_t last);

private:
    void FlushColumn();
    void Push(std::int32_t x, std::int32_t y);
    PolylineSet& out_;
    bool open_ = false;
    bool column_ = false;
    std::int32_t x_ = 0, first_ = 0, last_ = 0, low_ = 0, high_ = 0;
};

// Mapping of one record to picture coordinates.
struct TimeAxis {
    double ratio = 0;       // pixels per millisecond
    double xoffset = 0;     // x of time 0
    double scaleWidth = 0;  // segments wholly right of this (or left of 0) are skipped
};

// The pixel column of every sample of one record, and the runs of samples that share a column
// over the segments that are drawn. Every trace of the record uses them, so the x of a sample is
// computed once per redraw, and a trace only looks at its values column by column. Valid when
// the columns never go back (time stamps in order), which is what the readers store.
struct ColumnRuns {
    bool valid = false;          // false: the traces are reduced sample by sample
    std::int32_t count = 0;      // samples of the record
    std::vector<std::int32_t> x; // column of each sample
    std::int32_t first = 0;      // the segments drawn: first .. last (none when last < first)
    std::int32_t last = -1;
    std::vector<std::int32_t> runX;      // column of each run
    std::vector<std::int32_t> runStart;  // first sample of each run; the next run's start ends it
                                         // (the last run ends at sample last + 1)
};

// Computes the runs for samples 0 .. count-1. False when a column does not fit 32 bits.
bool BuildColumnRuns(const TimeAxis& axis, const double* time, std::int32_t count, ColumnRuns& runs);

// An analog trace: samples 0 .. count-1 drawn as segments; y = zeroY - (offset + value) * ppu.
struct AnalogTrace {
    const double* time = nullptr;
    const double* value = nullptr;
    std::int32_t count = 0;
    double zeroY = 0;
    double ppu = 0;
    double offset = 0;
};

// The over-range marker values the sample readers store for samples beyond the measuring range.
inline bool IsOverRangeValue(double a, double b) {
    return a == 32767.0 || a == -32768.0 || b == 32767.0 || b == -32768.0;
}

// Reduces an analog trace: `red` gets the runs of over-range segments, `normal` the rest of the
// visible trace. With valid column runs of the record (for `trace.count` samples) the columns are
// taken from them; the result is the same. False when a coordinate does not fit 32 bits: the sets then
// hold the trace up to the segment before.
bool ReduceAnalogTrace(const TimeAxis& axis, const AnalogTrace& trace, PolylineSet& normal, PolylineSet& red,
                       const ColumnRuns* runs = nullptr);

// A digital lane: sample i is high when level[i] is 1; drawn at yHigh, else at base, with an edge
// (a vertical line from yHigh to base) at the start of each drawn segment whose level value
// differs from the last one seen.
struct DigitalLane {
    const double* time = nullptr;
    const std::int16_t* level = nullptr;
    std::int32_t count = 0;
    std::int32_t base = 0;
    std::int32_t yHigh = 0;
};

// Reduces a digital lane to horizontal runs (polylines) and blocks of edge columns; `columns` is scratch
// space kept by the caller between calls. False as for ReduceAnalogTrace.
bool ReduceDigitalLane(const TimeAxis& axis, const DigitalLane& lane, PolylineSet& out,
                       std::vector<std::uint8_t>& columns, const ColumnRuns* runs = nullptr);

}  // namespace twr::graph
