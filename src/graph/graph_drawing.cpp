// clsGraph2: drawing the record on the pictures of its window (grid, digital lanes, analog
// traces with red over-range segments, trigger mark, sampling label and tick captions), in the
// four drawing modes: 1 colour screen, 2 printing, 3 gray display, 4 pile-up layer.
#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <vector>

#include "app/app_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr VbColor kGraphDrawingGridGreen = forms::RGB(0, 128, 0);
constexpr VbColor kGraphDrawingGray128 = forms::RGB(128, 128, 128);
// Pen of the digital lanes in modes 2 and 4 and of the analog traces in mode 4.
constexpr VbColor kGray100 = forms::RGB(100, 100, 100);
constexpr VbColor kGraphDrawingOverRangeRed = forms::RGB(255, 0, 0);

// The default text of a number on a tick label: whole numbers without decimals.
std::string GraphDrawingNumberText(double value) { return vb::CStr(value + 0.0); }

}  // namespace

// Mode 3 can run with buttonMode_[1] off, because DrawGraphFrameGrayModeChange picks the mode from
// its own argument; the pen is then mid gray instead of black.
VbColor clsGraph2::MonochromeColor() const { return buttonMode_[1] ? forms::vbBlack : kGraphDrawingGray128; }

void clsGraph2::DrawGraph() {
    if (!display_) return;
    Show_HistData(histCurrent_, *display_, buttonMode_[1] ? 3 : 1);
}

// The background is set before the grid goes on. The grid is drawn straight on `picture`, so it
// appears even when no display window is bound.
void clsGraph2::DrawGraphFrameGrayModeChange(DrawSurface& picture, bool gray) {
    std::int16_t mode = gray ? 3 : 1;
    picture.SetBackColor(gray ? forms::vbWhite : forms::vbBlack);
    DrawGrid(picture, mode);
    if (display_) Show_HistData(histCurrent_, *display_, mode);
}

// `gray` counts as set only when it is -1; 0, 1 or another value brings the channel colours back.
// Index 3 has digital labels only.
void clsGraph2::DrawGraphGrayModeChange(GraphWindowView& window, std::int16_t gray) {
    for (int i = 0; i < 4; ++i) {
        bool analog = i < 3;
        if (gray == -1) {
            if (analog) {
                window.SetChannelLabelColor(ChannelLabel::lblCH, i, forms::vbWhite);
                window.SetChannelLabelColor(ChannelLabel::LblCh, i, forms::vbWhite);
                window.SetChannelLabelColor(ChannelLabel::lblCHJK, i, forms::vbWhite);
            }
            window.SetChannelLabelColor(ChannelLabel::LblDigital, i, forms::vbWhite);
            window.SetChannelLabelColor(ChannelLabel::LblDigJK, i, forms::vbWhite);
        } else {
            if (analog) {
                VbColor c = AChColorRGB(i);
                window.SetChannelLabelColor(ChannelLabel::lblCH, i, c);
                window.SetChannelLabelColor(ChannelLabel::LblCh, i, c);
                window.SetChannelLabelColor(ChannelLabel::lblCHJK, i, c);
            }
            VbColor d = DChColorRGB(i);
            window.SetChannelLabelColor(ChannelLabel::LblDigital, i, d);
            window.SetChannelLabelColor(ChannelLabel::LblDigJK, i, d);
        }
    }
}

void clsGraph2::DrawGrid(DrawSurface& picture, std::int16_t mode) {
    VbColor color = kGraphDrawingGray128;
    // Modes 3 and 4 also get the green grid when buttonMode_[0] is on and buttonMode_[1] is off.
    if (mode == 1 || mode == 2 || (!buttonMode_[1] && buttonMode_[0])) color = kGraphDrawingGridGreen;
    picture.SetForeColor(color);
    const double w = picture.ScaleWidth(), h = picture.ScaleHeight();
    std::int32_t right = 0, bottom = 0, x = 0, y = 0;
    if (!TryNear(w, right) || !TryNear(h, bottom)) return;
    // Nine inner lines make ten divisions: a height of 400 puts them at 40, 80 and so on to 360. A
    // position that cannot be converted loses its own line only.
    for (int k = 1; k <= 9; ++k) {
        if (TryNear(k * h / 10, y)) picture.Line(0, y, right, y);
    }
    double pos = 0;
    for (int k = 1; k <= 9; ++k) {
        // This is a running sum, not k * w / 10 as for the rows. The two can round to different
        // pixels when a position falls close to a half.
        pos += w / 10;
        if (TryNear(pos, x)) picture.Line(x, 0, x, bottom);
    }
    // For mode 2 the bottom and right edges are closed with lines one unit inside the picture.
    if (mode == 2 && TryNear(h - 1, y) && TryNear(w - 1, x)) {
        picture.Line(0, y, right, y);
        picture.Line(x, 0, x, bottom);
    }
}

// Both batches are created outside the try block, so they stay alive until the handlers have run.
// StopDrawing and VbError end here and the caller gets no sign of an incomplete drawing;
// exceptions of other types pass through.
void clsGraph2::DrawGraphBody(GraphWindowView& window, std::int16_t mode, bool clear) {
    SurfaceBatch graphBatch(&window.PicGraph());
    SurfaceBatch scaleBatch(&window.PicScale());
    try {
        DrawBody(window, mode, clear);
    } catch (const StopDrawing&) {
        // The drawing ends here, keeping what it drew.
    } catch (const vb::VbError&) {
    }
}

void clsGraph2::DrawBody(GraphWindowView& window, std::int16_t mode, bool clear) {
    DrawSurface& pic = window.PicGraph();
    DrawSurface& scale = window.PicScale();
    // Without `clear` the pictures keep their content and no grid is drawn, so the traces go on
    // top of what is already there.
    if (clear) {
        pic.Cls();
        scale.Cls();
        pic.SetDrawWidth(1);
        pic.SetDrawStyle(0);
        DrawGrid(pic, mode);
    }
    // With no record the cleared picture and its grid remain, and GraphSelectionChanged keeps its
    // value.
    if (!graphDataOK_ || buffSize_ <= 0) return;
    GraphSelectionChanged = false;

    // Ten divisions of TimeDev milliseconds fill the width; division GrapgXPos is the first shown.
    if (timeDev_ == 0) throw StopDrawing{};
    // A time t in ms lands at t * ratio + xoffset, rounded only after the sum. With a width of
    // 500, timeDev_ 10 and grapgXPos_ 2, ratio is 5 and xoffset is -100, so 20 ms falls at 0 and
    // 120 ms at 500.
    TimeAxis axis;
    axis.scaleWidth = pic.ScaleWidth();
    axis.ratio = axis.scaleWidth / (static_cast<double>(timeDev_) * 10);
    axis.xoffset = -static_cast<double>(grapgXPos_) * timeDev_ * axis.ratio;
    // Settings are read from the display window even when the drawing goes to another one;
    // `window` serves for both when no display is bound.
    GraphWindowView& bound = display_ ? *display_ : window;
    const auto& times = rec_.timeSum;

    if (windowMode_ == 0) {
        // The trigger mark, with the factor between the sampled time base and the base entry.
        if (SampledXDiv == 0) {
            std::int32_t entry = 0;
            if (!TryNear(vb::Val(bound.CmbXDivUsbText()), entry)) throw StopDrawing{};
            SampledXDiv = entry;
        }
        std::int32_t factor = 0;
        if (app::AmplifierType == 25) {
            // One unselected channel is enough to change the divisor from 160 to 256.
            double n = 160;
            for (int ch = 0; ch < 3; ++ch) {
                if (aChSel_[ch] == -1) {
                    n = 256;
                    break;
                }
            }
            // Adding 0.99999999 before cutting the decimals rounds up. With n = 160, 1600 samples
            // give 10 and 1601 give 11.
            double f = vb::Fix(buffSize_ / n + 0.99999999);
            if (f > 32767) throw StopDrawing{};
            factor = static_cast<std::int32_t>(f);
        } else {
            double first = vb::Val(bound.CmbXDivUsbFirstItem());
            // The check on `first` must precede the division. A factor that rounds to 0 passes
            // here and is refused below, where a trigger mark would divide by it.
            if (first == 0 || !TryNear(SampledXDiv / first, factor) || factor < -32768 || factor > 32767)
                throw StopDrawing{};
        }
        if (graphTrigPos_ == -1) {
            window.SetTriggerMarkVisible(false);
        } else {
            // These checks guard the division by `factor` and the read of the last time stamp
            // below.
            if (factor == 0 || times.size() < static_cast<std::size_t>(buffSize_)) throw StopDrawing{};
            std::int32_t mark = 0, left = 0;
            double last = times[static_cast<std::size_t>(buffSize_) - 1];
            // graphTrigPos_ acts as a percentage of the record's length, since it is divided by 10
            // twice. With ratio 5, a last time of 100 ms, position 50 and factor 2, the mark is
            // 500 * 5 / 10 / 2 = 125; an xoffset of -100 then puts it at 25.
            if (!TryNear(axis.ratio * last * (graphTrigPos_ / 10.0) / 10 / factor, mark)) throw StopDrawing{};
            double xt = mark + axis.xoffset;
            if (!TryNear(xt + 5, left)) throw StopDrawing{};
            window.SetTriggerMarkLeft(left - window.TriggerMarkWidth() / 2);
            window.SetTriggerMarkVisible(true);
        }
    }

    // This must come before the tick captions: in window mode 0 it can refresh graphYDiv_ from the
    // combo texts, and the captions are computed from graphYDiv_. A stop inside it leaves the
    // sampling and tick captions as they were.
    DrawTraces(window, mode, axis);
    pic.SetDrawWidth(1);

    // The sampling interval; a record of one sample has none and the drawing ends here.
    if (buffSize_ < 2 || times.size() < 2) throw StopDrawing{};
    window.SetSamplingCaption(vb::Format(times[1] - times[0], "0.00"));

    // Tick captions of the bound window: tick k names the value drawn on division line k.
    const int channels = windowMode_ == 0 ? 3 : 2;
    for (int ch = 0; ch < channels; ++ch) {
        if (!bound.CmbYDivEnabled(ch)) continue;
        for (int k = 0; k <= 10; ++k)
            bound.SetTickCaption(ch, k,
                                 GraphDrawingNumberText(-graphYDiv_[ch] * (k - graphZeroPos_[ch]) - aOffset_[ch]));
    }
    (void)scale;
}

// The lanes of the selected digital channels, then the traces of the selected analog channels.
// Each is prepared in order (pens, levels, scale, how many samples there are), the reduced ones
// are computed side by side on worker threads (they only read the record), and then everything
// is painted in order; whatever ends the drawing ends it after what was painted before.
void clsGraph2::DrawTraces(GraphWindowView& window, std::int16_t mode, const TimeAxis& axis) {
    DrawSurface& pic = window.PicGraph();
    GraphWindowView& bound = display_ ? *display_ : window;
    const auto& times = rec_.timeSum;
    const double h = pic.ScaleHeight();

    // The pixel columns of the record's samples, shared by its traces.
    columnRuns_.valid = false;
    if (reduceTraces_) {
        auto samples = std::min<std::int64_t>(buffSize_, static_cast<std::int64_t>(times.size()));
        if (!BuildColumnRuns(axis, times.data(), static_cast<std::int32_t>(samples), columnRuns_))
            columnRuns_.valid = false;
    }

    // traceJobs_ never shrinks here and may hold jobs of an earlier drawing past this count, so
    // loops must end at jobCount and not at its size.
    std::size_t jobCount = 0;
    // Growing the vector can move its elements, so a returned reference holds only until the next
    // call.
    auto next = [&]() -> TraceJob& {
        if (traceJobs_.size() <= jobCount) traceJobs_.resize(jobCount + 1);
        TraceJob& job = traceJobs_[jobCount++];
        // Resets the other fields to their defaults while moving the three buffers across, so
        // their memory is reused from one drawing to the next.
        job = TraceJob{std::move(job.lines), std::move(job.red), std::move(job.columns)};
        job.lines.Clear();
        job.red.Clear();
        return job;
    };
    for (int ch = 0; ch < 4; ++ch) {
        if (dChSel_[ch] == -1) continue;
        TraceJob& job = next();
        job.digital = true;
        job.ch = ch;
        const double divH = h / 10;
        // Lanes lie half a division apart and are 0.4 of a division high. With a height of 400 and
        // graphZeroPos_[3] = 10, channel 0 has its base at 200 and its high level at 184, and
        // channel 1 has its base at 220.
        if (!TryNear(divH * (graphZeroPos_[3] + ch) / 2, job.base) || !TryNear(job.base - 0.4 * divH, job.yHigh) ||
            ch >= rec_.dchChannels) {
            // The unusable job stays in the list as its last entry, so the paint loop stops there
            // after painting the lanes before it.
            job.usable = false;
            break;
        }
        // Limits the reads to what each array holds. The painter compares this with buffSize_
        // afterwards to notice a shortfall.
        job.available = std::min<std::int64_t>(
            {buffSize_, static_cast<std::int64_t>(times.size()), static_cast<std::int64_t>(rec_.dchSamples)});
    }
    // A lane that cannot be drawn ends the drawing there: the analog traces are not reached.
    const bool lanesUsable =
        std::all_of(traceJobs_.begin(), traceJobs_.begin() + jobCount, [](const TraceJob& job) { return job.usable; });
    if (lanesUsable && windowMode_ == 0 &&
        std::any_of(aChSel_.begin(), aChSel_.end(), [](std::int16_t sel) { return sel != -1; })) {
        // All three scales are refreshed as soon as one analog channel is selected, including
        // those of unselected channels.
        for (int i = 0; i < 3; ++i) graphYDiv_[i] = vb::Val(bound.CmbYDivText(i));
    }
    for (int ch = 0; ch < 3 && lanesUsable; ++ch) {
        if (aChSel_[ch] == -1) continue;
        TraceJob& job = next();
        job.ch = ch;
        // A scale of 0 is treated like 1000 per division, which avoids dividing by zero. With
        // height 400 and 2 per division this gives 20 pixels per unit; with the zero line at 5,
        // zeroY is 200 and a value of 3 is drawn at 140.
        job.ppu = graphYDiv_[ch] == 0 ? h / 10000 : h / (graphYDiv_[ch] * 10);
        job.zeroY = h / 10 * graphZeroPos_[ch];
        job.available = std::min<std::int64_t>(
            {buffSize_, static_cast<std::int64_t>(times.size()), static_cast<std::int64_t>(rec_.ach[ch].size())});
    }

    if (reduceTraces_) {
        // Runs on worker threads, so it writes only to the job it is given. An exception to throw
        // later is recorded as job.ok = false instead, and the painter acts on it in paint order.
        auto reduce = [&](TraceJob& job) {
            if (!job.usable) return;
            if (job.digital) {
                // The channels lie one after another in `dch`, dchSamples values each. The check
                // on job.usable above keeps a channel the record does not have from reaching this
                // offset.
                const std::int16_t* level = rec_.dch.data() + static_cast<std::size_t>(job.ch) * rec_.dchSamples;
                DigitalLane lane{times.data(), level, job.available, job.base, job.yHigh};
                // An empty lane counts as ok without a call; the painter still stops at it,
                // because its length differs from buffSize_.
                job.ok = job.available < 1 || ReduceDigitalLane(axis, lane, job.lines, job.columns, &columnRuns_);
            } else {
                AnalogTrace trace{times.data(),  rec_.ach[job.ch].data(),
                                  job.available, job.zeroY,
                                  job.ppu,       static_cast<double>(aOffset_[job.ch])};
                job.ok = ReduceAnalogTrace(axis, trace, job.lines, job.red, &columnRuns_);
            }
        };
        // Long records are worth a thread per trace; the first runs here.
        std::vector<std::future<void>> workers;
        // The workers hold references into traceJobs_, so no job may be added from here until they
        // have finished.
        if (parallelReduction_ && columnRuns_.count > 20000) {
            for (std::size_t k = 1; k < jobCount; ++k)
                workers.push_back(std::async(std::launch::async, reduce, std::ref(traceJobs_[k])));
        } else {
            for (std::size_t k = 1; k < jobCount; ++k) reduce(traceJobs_[k]);
        }
        if (jobCount > 0) reduce(traceJobs_[0]);
        // get() waits for each worker and rethrows an exception from it. Should something throw
        // earlier, the destructors of these std::async futures still wait, so no thread outlives
        // the locals it refers to.
        for (auto& w : workers) w.get();
    }

    for (std::size_t k = 0; k < jobCount; ++k) {
        TraceJob& job = traceJobs_[k];
        if (!job.usable) throw StopDrawing{};
        if (job.digital) {
            PaintDigitalLane(window, job, mode, axis);
        } else {
            PaintAnalogTrace(window, job, mode, axis);
        }
    }
}

void clsGraph2::PaintDigitalLane(GraphWindowView& window, const TraceJob& job, std::int16_t mode,
                                 const TimeAxis& axis) {
    DrawSurface& pic = window.PicGraph();
    DrawSurface& scale = window.PicScale();
    const int ch = job.ch;
    // The pen of the mode, on both pictures.
    VbColor color = DChColorRGB(ch);
    switch (mode) {
    case 2: color = kGray100; break;
    case 3:
        color = MonochromeColor();
        // With one colour for all lanes, the line width from 1 to 4 tells the channels apart.
        pic.SetDrawWidth(ch + 1);
        break;
    case 4:
        color = kGray100;
        pic.SetDrawWidth(1);
        break;
    default: break;
    }
    pic.SetForeColor(color);
    scale.SetForeColor(color);

    const auto& times = rec_.timeSum;
    const std::int16_t* level = rec_.dch.data() + static_cast<std::size_t>(ch) * rec_.dchSamples;
    if (reduceTraces_) {
        for (std::size_t k = 0; k < job.lines.Count(); ++k) pic.Polyline(job.lines.Polyline(k), color);
        for (const ColumnBlock& b : job.lines.blocks) pic.FillColumns(b.x1, b.x2, b.yTop, b.yBottom, color);
        // Checked after painting, so the part that was reduced before a failure still shows.
        if (!job.ok) throw StopDrawing{};
    } else if (job.available >= 1) {
        std::int16_t prev = level[0];
        std::int32_t x1 = 0, x2 = 0;
        if (!TryNear(times[0] * axis.ratio + axis.xoffset, x1)) throw StopDrawing{};
        for (std::int32_t i = 0; i + 1 < job.available; ++i) {
            if (!TryNear(times[i + 1] * axis.ratio + axis.xoffset, x2)) throw StopDrawing{};
            if (x1 <= axis.scaleWidth && x2 >= 0) {
                // Level 1 is drawn high and other values at the base. For levels 0, 0, 1, 1 the
                // first two segments run at the base, and the third runs high with a vertical edge
                // at its start. The last sample only ends a segment.
                std::int32_t y = level[i] == 1 ? job.yHigh : job.base;
                pic.Line(x1, y, x2, y);
                if (level[i] != prev) {
                    prev = level[i];
                    pic.Line(x1, job.yHigh, x1, job.base);
                }
            }
            // Must stay outside the visibility test, or the first visible segment would start at
            // an old position.
            x1 = x2;
        }
    }
    // A record longer than its arrays ends the drawing after what they hold.
    if (job.available != buffSize_) throw StopDrawing{};

    // The lane marker on the scale strip: a triangle pointing right, its tip on the right edge.
    const std::int32_t m = job.base + 10;
    // The marker is reached only by a lane drawn to its end. With a strip width of 40 and a base
    // of 200, its corners are (34, 207) and (34, 213) and its tip is (40, 210).
    const double w = scale.Width();
    std::int32_t back = 0, tip = 0;
    if (!TryNear(w - 6, back) || !TryNear(w, tip)) throw StopDrawing{};
    scale.Line(back, m - 3, tip, m);
    scale.Line(back, m + 3, tip, m);
    scale.Line(back, m - 3, back, m + 3);
}

void clsGraph2::PaintAnalogTrace(GraphWindowView& window, const TraceJob& job, std::int16_t mode,
                                 const TimeAxis& axis) {
    DrawSurface& pic = window.PicGraph();
    const int ch = job.ch;
    VbColor color = AChColorRGB(ch);
    int width = 1;
    switch (mode) {
    case 2:
        // A legend line that cannot be read does not end the drawing; the trace is then painted
        // with width 1.
        if (!window.LegendLine(ch, color, width)) width = 1;
        break;
    case 3:
        color = MonochromeColor();
        // Black traces differ by width, 1 to 3; the mid gray ones all have width 1.
        width = buttonMode_[1] ? ch + 1 : 1;
        break;
    case 4: color = kGray100; break;
    default: break;
    }
    pic.SetForeColor(color);
    pic.SetDrawWidth(width);

    if (reduceTraces_) {
        for (std::size_t k = 0; k < job.lines.Count(); ++k) pic.Polyline(job.lines.Polyline(k), color);
        // The red lines go on last and so lie over the ordinary ones where they meet.
        for (std::size_t k = 0; k < job.red.Count(); ++k) pic.Polyline(job.red.Polyline(k), kGraphDrawingOverRangeRed);
        if (!job.ok) throw StopDrawing{};
    } else if (job.available >= 2) {
        const double* t = rec_.timeSum.data();
        const double* v = rec_.ach[ch].data();
        const double offset = aOffset_[ch];
        std::int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        if (!TryNear(t[0] * axis.ratio + axis.xoffset, x1)) throw StopDrawing{};
        for (std::int32_t i = 0; i + 1 < job.available; ++i) {
            if (!TryNear(t[i + 1] * axis.ratio + axis.xoffset, x2)) throw StopDrawing{};
            if (x1 <= axis.scaleWidth && x2 >= 0) {
                // Heights are converted for visible segments only, so a value that cannot be
                // converted stops the drawing only if it would be seen. A time that cannot be
                // converted stops it anywhere up to that point.
                if (!TryNear(job.zeroY - (offset + v[i]) * job.ppu, y1) ||
                    !TryNear(job.zeroY - (offset + v[i + 1]) * job.ppu, y2))
                    throw StopDrawing{};
                // The test gets the stored values without the offset, so moving a trace does not
                // change which segments are red. The whole segment between the two samples takes
                // the colour.
                if (IsOverRangeValue(v[i], v[i + 1])) {
                    VbColor pen = pic.ForeColor();
                    pic.SetForeColor(kGraphDrawingOverRangeRed);
                    pic.Line(x1, y1, x2, y2);
                    pic.SetForeColor(pen);
                } else {
                    pic.Line(x1, y1, x2, y2);
                }
            }
            x1 = x2;
        }
    }
    // As with the lanes, a trace shorter than buffSize_ is painted as far as it goes, and the
    // traces after it are not painted.
    if (job.available != buffSize_) throw StopDrawing{};
    pic.SetDrawWidth(1);
}

}  // namespace twr::graph
