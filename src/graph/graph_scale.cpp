// clsGraph2: fitting the Y scales to the data, zero-line steps and the tick labels of a scale.
#include <algorithm>
#include <cmath>

#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr double kLargestYDiv = 900000;
constexpr VbColor kBlack = 0x000000;
constexpr VbColor kRed = 0x0000FF;  // 0x00BBGGRR

// The nearest whole number, halves to even (the rounding mode of the program).
double GraphScaleNearest(double value) { return std::nearbyint(value); }

// Value per division of a division count r: the 1-2-5 steps up to 10, then multiples of 5.
double StepOf(double r) {
    if (r > 10) return std::ceil(r / 5) * 5;
    if (r > 5) return 10;
    if (r > 2) return 5;
    if (r > 1) return 2;
    return 1;
}

// A value per division from one extreme of the data alone (the zero line at an edge).
double EdgeStep(double extreme) {
    double s = GraphScaleNearest(std::fabs(extreme) * 1.2 / 10 + 0.9);
    return s <= 0 ? 1 : s;
}

std::string GraphScaleNumberText(double value) { return vb::CStr(value + 0.0); }

}  // namespace

void clsGraph2::OptimazeGraph() {
    for (int ch = 0; ch < 3; ++ch) {
        if (aChSel_[ch] == -1) continue;
        const auto& a = rec_.ach[ch];
        if (a.size() == 0) continue;
        double max = a[0], min = a[0];
        const std::size_t n = std::min<std::size_t>(buffSize_ > 0 ? static_cast<std::size_t>(buffSize_) : 0, a.size());
        for (std::size_t i = 0; i < n; ++i) {
            max = MaxVariant(max, a[i]);
            min = MinVariant(min, a[i]);
        }
        double s = StepOf(GraphScaleNearest(std::fabs(max - min) * 1.2 / 10 + 0.9));
        double z = GraphScaleNearest((min + (max - min) / 2) / s) + 5;
        if (z < 0) {
            z = 0;
            s = EdgeStep(MinVariant(max, min));
        } else if (z > 10) {
            z = 10;
            s = EdgeStep(MaxVariant(max, min));
        }
        graphZeroPos_[ch] = static_cast<std::int16_t>(z);
        if (display_) display_->SetCmbYDivText(ch, GraphScaleNumberText(s > kLargestYDiv ? kLargestYDiv : s));
        BtnGraph(static_cast<std::int16_t>(ch));
    }
    DrawGraph();
    RecalcCursors();
}

void clsGraph2::UpDownGraph(std::int16_t ch, std::int16_t direction) {
    if (ch < 0 || ch > 3) vb::RaiseVbError(vb::VbErrSubscript);
    std::int16_t low = 0, high = 10;
    if (ch == 3) {
        low = 1;
        high = dChSel_[3] != -1 ? 16 : dChSel_[2] != -1 ? 17 : dChSel_[1] != -1 ? 18 : 19;
    }
    std::int16_t& z = graphZeroPos_[ch];
    if (direction == 0) {
        if (z - 1 >= low) --z;
    } else if (direction == 1) {
        if (z + 1 <= high) ++z;
    }
    BtnGraph(ch);
    DrawGraph();
    if (ch != 3) RecalcCursors();
}

void clsGraph2::BtnGraph(std::int16_t ch) {
    if (!(ch == 0 || ch == 1 || (ch == 2 && windowMode_ == 0)) || !display_) return;
    GraphWindowView& w = *display_;
    graphYDiv_[ch] = 0;
    const bool enabled = w.CmbYDivEnabled(ch);
    if (enabled) {
        double value = 0;
        if (!vb::TryParseNumber(w.CmbYDivText(ch), value)) value = 0;
        graphYDiv_[ch] = value;
    }
    for (int k = 0; k <= 10; ++k) {
        w.SetTickCaption(ch, k,
                         enabled ? GraphScaleNumberText(-graphYDiv_[ch] * (k - graphZeroPos_[ch])) : std::string());
        w.SetTickBold(ch, k, false);
        w.SetTickLineColor(ch, k + 1, kBlack);
    }
    const int z = graphZeroPos_[ch];
    if (z < 0 || z > 10) return;  // a zero line off the scale has no tick
    w.SetTickCaption(ch, z, "0");
    w.SetTickBold(ch, z, true);
    w.SetTickLineColor(ch, z + 1, kRed);
}

void clsGraph2::RecalcCursors() {
    if (cursorBtn_ && cursor_) cursor_->CursorRecalc(2);
}

}  // namespace twr::graph
