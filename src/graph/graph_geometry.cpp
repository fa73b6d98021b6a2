// Drawing geometry: rounding of coordinates and the per-column reduction of traces.
#include "graph/graph_geometry.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void ColumnReducer::Column(bool start, std::int32_t x, std::int32_t first, std::int32_t low, std::int32_t high,
                           std::int32_t last) {
    if (start || !open_) {
        Finish();
        open_ = true;
    } else {
        FlushColumn();
    }
    column_ = true;
    x_ = x;
    first_ = first;
    low_ = low;
    high_ = high;
    last_ = last;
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

bool BuildColumnRuns(const TimeAxis& axis, const double* time, std::int32_t count, ColumnRuns& runs) {
    runs.valid = false;
    runs.count = count;
    runs.first = 0;
    runs.last = -1;
    runs.runX.clear();
    runs.runStart.clear();
    if (count < 2) {
        runs.x.clear();
        return true;
    }
    runs.x.resize(static_cast<std::size_t>(count));
    std::int32_t* x = runs.x.data();
    // Every column at once, without a branch per sample: out-of-range positions are only noted
    // (and held in range, so the conversion stays defined), the order is checked afterwards.
    constexpr double kRound = 6755399441055744.0;
    int outside = 0;
    std::int32_t i = 0;
#if defined(__SSE2__)
    {
        // Two at a time; the conversion rounds to the nearest, ties to even, as TryNear does.
        const __m128d ratio = _mm_set1_pd(axis.ratio), offset = _mm_set1_pd(axis.xoffset);
        const __m128d low = _mm_set1_pd(-2147483648.5), high = _mm_set1_pd(2147483647.5);
        __m128d bad = _mm_setzero_pd();
        for (; i + 1 < count; i += 2) {
            __m128d d = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(time + i), ratio), offset);
            const __m128d out = _mm_or_pd(_mm_cmpngt_pd(d, low), _mm_cmpnlt_pd(d, high));
            bad = _mm_or_pd(bad, out);
            d = _mm_andnot_pd(out, d);  // held in range so the conversion stays defined
            _mm_storel_epi64(reinterpret_cast<__m128i*>(x + i), _mm_cvtpd_epi32(d));
        }
        outside = _mm_movemask_pd(bad) != 0;
    }
#endif
    for (; i < count; ++i) {
        double d = time[i] * axis.ratio + axis.xoffset;
        const bool fits = (d > -2147483648.5) & (d < 2147483647.5);
        outside |= !fits;
        d = fits ? d : 0.0;
        x[i] = static_cast<std::int32_t>((d + kRound) - kRound);
    }
    if (outside) return false;
    int backwards = 0;
    std::int32_t k = 1;
#if defined(__SSE2__)
    {
        __m128i back = _mm_setzero_si128();
        for (; k + 3 < count; k += 4) {
            const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k - 1));
            back = _mm_or_si128(back, _mm_cmplt_epi32(cur, before));
        }
        backwards = _mm_movemask_epi8(back) != 0;
    }
#endif
    for (; k < count; ++k) backwards |= x[k] < x[k - 1];
    if (backwards) return true;
    // The segments drawn: from the first that reaches x 0 to the last that starts within the width.
    std::int32_t first = 0;
    while (first < count - 1 && x[first + 1] < 0) ++first;
    std::int32_t last = count - 2;
    while (last >= first && x[last] > axis.scaleWidth) --last;
    runs.first = first;
    runs.last = last;
    if (last >= first) {
        runs.runX.push_back(x[first]);
        runs.runStart.push_back(first);
        std::int32_t k = first + 1;
        const std::int32_t end = last + 1;
        while (k <= end) {
#if defined(__SSE2__)
            // Four samples still in the same column are passed over at once.
            if (k + 3 <= end) {
                const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k));
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(cur, _mm_set1_epi32(x[k - 1]))) == 0xFFFF) {
                    k += 4;
                    continue;
                }
            }
#endif
            if (x[k] != x[k - 1]) {
                runs.runX.push_back(x[k]);
                runs.runStart.push_back(k);
            }
            ++k;
        }
    }
    runs.valid = true;
    return true;
}

namespace {

// A trace whose columns come from the record's runs: the normal polylines are the stretches
// between over-range samples, each reduced column by column from its lowest and highest value.
// The lowest and highest of v[a..b] (a <= b), and whether one of them is not a number; two
// samples at a time where the processor has the instructions for it.
struct ValueRange {
    double low, high;
    bool notNumber;
};
ValueRange RangeOf(const double* v, std::int32_t a, std::int32_t b) {
    ValueRange r{v[a], v[a], v[a] != v[a]};
    std::int32_t i = a + 1;
#if defined(__SSE2__)
    if (b - i >= 3) {
        __m128d lo = _mm_set1_pd(v[a]), hi = lo, nan = _mm_setzero_pd();
        __m128d lo2 = lo, hi2 = lo;
        for (; i + 3 <= b; i += 4) {
            const __m128d x = _mm_loadu_pd(v + i), y = _mm_loadu_pd(v + i + 2);
            lo = _mm_min_pd(lo, x);
            hi = _mm_max_pd(hi, x);
            lo2 = _mm_min_pd(lo2, y);
            hi2 = _mm_max_pd(hi2, y);
            nan = _mm_or_pd(nan, _mm_or_pd(_mm_cmpunord_pd(x, x), _mm_cmpunord_pd(y, y)));
        }
        lo = _mm_min_pd(lo, lo2);
        hi = _mm_max_pd(hi, hi2);
        double l[2], h[2];
        _mm_storeu_pd(l, lo);
        _mm_storeu_pd(h, hi);
        r.low = std::min(l[0], l[1]);
        r.high = std::max(h[0], h[1]);
        r.notNumber |= _mm_movemask_pd(nan) != 0;
    }
#endif
    for (; i <= b; ++i) {
        r.low = std::min(r.low, v[i]);
        r.high = std::max(r.high, v[i]);
        r.notNumber |= v[i] != v[i];
    }
    return r;
}

bool ReduceAnalogByRuns(const AnalogTrace& trace, const ColumnRuns& runs, const std::vector<std::int32_t>& markers,
                        const std::vector<ValueRange>& ranges, ColumnReducer& reduceNormal, ColumnReducer& reduceRed) {
    const double* v = trace.value;
    const std::int32_t* xs = runs.x.data();
    const std::int32_t endPoint = runs.last + 1;
    auto yOf = [&](double value, std::int32_t& y) { return TryNear(trace.zeroY - (trace.offset + value) * trace.ppu, y); };

    // Over-range samples: their two segments are red.
    std::int32_t lastRed = -2;
    for (std::int32_t m : markers) {
        for (std::int32_t i = std::max(m - 1, runs.first); i <= std::min(m, runs.last); ++i) {
            if (i <= lastRed) continue;
            std::int32_t y1 = 0, y2 = 0;
            if (!yOf(v[i], y1) || !yOf(v[i + 1], y2)) return false;
            if (lastRed != i - 1) reduceRed.Start({xs[i], y1});
            reduceRed.Add({xs[i + 1], y2});
            lastRed = i;
        }
    }

    // The stretches of points between the markers, each a polyline when it holds a segment.
    std::size_t run = 0;
    const std::size_t runCount = runs.runX.size();
    auto runEnd = [&](std::size_t k) { return k + 1 < runCount ? runs.runStart[k + 1] - 1 : endPoint; };
    std::int32_t from = runs.first;
    for (std::size_t next = 0; next <= markers.size(); ++next) {
        std::int32_t to = next < markers.size() ? markers[next] - 1 : endPoint;
        if (to > from) {
            while (runEnd(run) < from) ++run;
            bool start = true;
            for (std::size_t k = run; k < runCount && runs.runStart[k] <= to; ++k) {
                std::int32_t a = std::max(runs.runStart[k], from), b = std::min(runEnd(k), to);
                double lowValue = ranges[k].low, highValue = ranges[k].high;
                if (a != runs.runStart[k] || b != runEnd(k)) {
                    // Part of the column (next to an over-range sample).
                    lowValue = highValue = v[a];
                    for (std::int32_t i = a + 1; i <= b; ++i) {
                        lowValue = std::min(lowValue, v[i]);
                        highValue = std::max(highValue, v[i]);
                    }
                }
                std::int32_t yFirst = 0, yLast = 0, yA = 0, yB = 0;
                if (!yOf(v[a], yFirst) || !yOf(v[b], yLast) || !yOf(lowValue, yA) || !yOf(highValue, yB)) return false;
                reduceNormal.Column(start, runs.runX[k], yFirst, std::min(yA, yB), std::max(yA, yB), yLast);
                start = false;
            }
            reduceNormal.Finish();
        }
        if (next < markers.size()) from = markers[next] + 1;
    }
    return true;
}

}  // namespace

bool ReduceAnalogTrace(const TimeAxis& axis, const AnalogTrace& trace, PolylineSet& normal, PolylineSet& red,
                       const ColumnRuns* runs) {
    ColumnReducer reduceNormal(normal);
    ColumnReducer reduceRed(red);
    if (trace.count < 2) return true;
    if (runs && runs->valid && runs->count == trace.count) {
        if (runs->last < runs->first) return true;
        // Each column's range of values; the over-range markers are looked for only in columns
        // that reach their values, and a value that cannot be drawn leaves it to the samples.
        const double* v = trace.value;
        const std::size_t runCount = runs->runX.size();
        std::vector<ValueRange> ranges(runCount);
        std::vector<std::int32_t> markers;
        bool drawable = true;
        for (std::size_t k = 0; k < runCount && drawable; ++k) {
            const std::int32_t a = runs->runStart[k];
            const std::int32_t b = k + 1 < runCount ? runs->runStart[k + 1] - 1 : runs->last + 1;
            ranges[k] = RangeOf(v, a, b);
            const ValueRange& r = ranges[k];
            drawable = !r.notNumber && r.low > -1e300 && r.high < 1e300;
            if (drawable && (r.high >= 32767.0 || r.low <= -32768.0)) {
                for (std::int32_t i = a; i <= b; ++i)
                    if (v[i] == 32767.0 || v[i] == -32768.0) markers.push_back(i);
            }
        }
        if (drawable) return ReduceAnalogByRuns(trace, *runs, markers, ranges, reduceNormal, reduceRed);
    }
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

bool MarkLaneBySamples(const TimeAxis& axis, const DigitalLane& lane, std::vector<std::uint8_t>& columns,
                       std::int32_t lo, std::int32_t hi);
void EmitLane(const DigitalLane& lane, const std::vector<std::uint8_t>& columns, std::int32_t lo, std::int32_t hi,
              PolylineSet& out);

void EmitRun(PolylineSet& out, std::uint8_t bits, std::int32_t a, std::int32_t b, const DigitalLane& lane) {
    auto& pts = out.points;
    if (bits & kEdge) {
        // Every column of the run has an edge: a vertical line in each.
        out.blocks.push_back({a, b, lane.yHigh, lane.base});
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

namespace {

// A lane whose columns come from the record's runs: each run's segments mark its column with
// their levels and edges, and its last segment carries its level on to the next run's column.
void MarkLaneByRuns(const DigitalLane& lane, const ColumnRuns& runs, std::vector<std::uint8_t>& columns,
                    std::int32_t lo, std::int32_t hi) {
    const std::int16_t* level = lane.level;
    const std::size_t runCount = runs.runX.size();
    auto mark = [&](std::int32_t a, std::int32_t b, std::uint8_t bit) {
        a = std::max(a, lo);
        b = std::min(b, hi);
        for (std::int32_t c = a; c <= b; ++c) columns[c - lo] |= bit;
    };
    for (std::size_t k = 0; k < runCount; ++k) {
        // Segments starting in this run: samples a .. b (the record's last drawn one at most).
        std::int32_t a = runs.runStart[k];
        std::int32_t b = std::min(k + 1 < runCount ? runs.runStart[k + 1] - 1 : runs.last + 1, runs.last);
        if (b < a) continue;
        const std::int32_t x = runs.runX[k];
        // The level seen last is the previous sample's, or sample 0's before the first drawn.
        bool high = level[a] == 1, low = level[a] != 1;
        bool edge = level[a] != (a == runs.first ? level[0] : level[a - 1]);
        std::int32_t i = a + 1;
#if defined(__SSE2__)
        if (b - i >= 7) {
            // Eight samples at a time: any high, all high, all the same as the one before.
            const __m128i one = _mm_set1_epi16(1);
            __m128i anyHigh = _mm_setzero_si128(), allHigh = _mm_set1_epi16(-1), allSame = allHigh;
            for (; i + 7 <= b; i += 8) {
                const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(level + i));
                const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(level + i - 1));
                const __m128i isHigh = _mm_cmpeq_epi16(cur, one);
                anyHigh = _mm_or_si128(anyHigh, isHigh);
                allHigh = _mm_and_si128(allHigh, isHigh);
                allSame = _mm_and_si128(allSame, _mm_cmpeq_epi16(cur, before));
            }
            high |= _mm_movemask_epi8(anyHigh) != 0;
            low |= _mm_movemask_epi8(allHigh) != 0xFFFF;
            edge |= _mm_movemask_epi8(allSame) != 0xFFFF;
        }
#endif
        for (; i <= b; ++i) {
            high |= level[i] == 1;
            low |= level[i] != 1;
            edge |= level[i] != level[i - 1];
        }
        if (x >= lo && x <= hi) {
            columns[x - lo] |= (high ? kHigh : 0) | (low ? kLow : 0) | (edge ? kEdge : 0);
        }
        // The run's last segment reaches on to the next sample's column.
        mark(x + 1, runs.x[b + 1], level[b] == 1 ? kHigh : kLow);
    }
}

}  // namespace

bool ReduceDigitalLane(const TimeAxis& axis, const DigitalLane& lane, PolylineSet& out,
                       std::vector<std::uint8_t>& columns, const ColumnRuns* runs) {
    if (lane.count < 2) return true;
    const std::int32_t lo = -kMargin;
    const double width = std::clamp(std::ceil(axis.scaleWidth), 0.0, 1.0e6);
    const std::int32_t hi = static_cast<std::int32_t>(width) + kMargin;
    columns.assign(static_cast<std::size_t>(hi - lo + 1), 0);

    bool ok = true;
    if (runs && runs->valid && runs->count == lane.count) {
        MarkLaneByRuns(lane, *runs, columns, lo, hi);
    } else {
        ok = MarkLaneBySamples(axis, lane, columns, lo, hi);
    }
    EmitLane(lane, columns, lo, hi, out);
    return ok;
}

namespace {

bool MarkLaneBySamples(const TimeAxis& axis, const DigitalLane& lane, std::vector<std::uint8_t>& columns,
                       std::int32_t lo, std::int32_t hi) {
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
    return ok;
}

void EmitLane(const DigitalLane& lane, const std::vector<std::uint8_t>& columns, std::int32_t lo, std::int32_t hi,
              PolylineSet& out) {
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
}

}  // namespace

}  // namespace twr::graph
