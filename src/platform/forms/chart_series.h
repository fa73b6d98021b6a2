// A point series of the chart control as the program sees it: its points and the look of its
// pointer. The header carries no Qt type, so Qt-free routines fill series through a view and the
// control draws them.
#pragma once
#include <vector>

#include "platform/forms/twips.h"

namespace twr::forms {

// Pointer styles of a point series.
constexpr int kPointerCircle = 1;
constexpr int kPointerDiagonalCross = 5;
constexpr int kPointerNone = 9;

// Mouse cursor codes of a series (0 the chart's own cursor).
constexpr int kChartCursorDefault = 0;
constexpr int kChartCursorHandPoint = -21;

struct ChartPointSeries {
    std::vector<double> X;
    std::vector<double> Y;
    VbColor Color = vbBlue;
    int PointerStyle = kPointerCircle;
    // Half the pointer's width and height in pixels: the pointer covers the point +- these.
    int PointerWidth = 4;
    int PointerHeight = 4;
    // Outline of the pointer; width 0 draws it in the series colour with a thin pen.
    int OutlineWidth = 0;
    VbColor OutlineColor = vbBlack;
    int Cursor = kChartCursorDefault;
};

}  // namespace twr::forms
