// A series of the chart control as the program sees it: its kind, its points and their look. The
// header carries no Qt type, so Qt-free routines fill series through a view and the control draws
// them.
#pragma once
#include <string>
#include <vector>

#include "platform/forms/twips.h"

namespace twr::forms {

// A line series joins its points in their order; a point series marks each with its pointer.
enum class ChartSeriesKind { Line, Point };

// Pointer styles of a series (a line series starts without pointers).
constexpr int kPointerCircle = 1;
constexpr int kPointerDiagonalCross = 5;
constexpr int kPointerNone = 9;

// Mouse pointer codes, of a series' pointers and of the whole chart (0 the default pointer).
constexpr int kChartCursorDefault = 0;
constexpr int kChartCursorHandPoint = -21;

// Pen styles of grid lines, the zoom rectangle and the canvas (0 solid, 1 dashed, 2 dotted).
constexpr int kChartPenSolid = 0;
constexpr int kChartPenDash = 1;
constexpr int kChartPenDot = 2;

// A point's colour of its own that is none: the point takes the series' colour.
constexpr VbColor kChartSeriesColor = -1;

struct ChartSeries {
    ChartSeriesKind Kind = ChartSeriesKind::Point;
    // The points: X[i], Y[i]. A point with a value that is not finite is not drawn (it breaks a
    // line).
    std::vector<double> X;
    std::vector<double> Y;
    // Per point, where given (empty, or as long as X): a label, and a colour of the point's own
    // pointer (kChartSeriesColor for none).
    std::vector<std::string> Labels;
    std::vector<VbColor> PointColors;
    // The series' name in the legend.
    std::string Title;
    VbColor Color = vbBlue;
    int PointerStyle = kPointerCircle;
    // Half the pointer's width and height in pixels: the pointer covers the point +- these.
    int PointerWidth = 4;
    int PointerHeight = 4;
    // Outline of the pointer; width 0 draws it in the series colour with a thin pen.
    int OutlineWidth = 0;
    VbColor OutlineColor = vbBlack;
    // The mouse pointer over the series' pointers.
    int Cursor = kChartCursorDefault;
};

}  // namespace twr::forms
