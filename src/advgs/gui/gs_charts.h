// The chart routines of the advanced gain search: one frequency-response curve on the F/B
// tuning charts, their points cleared between plots, and a gain-search result chart emptied and
// set up. Run-time failures show "0039" and give false. GUI thread only.
#pragma once
#include <array>
#include <vector>

#include "platform/forms/twips.h"

namespace twr::forms {
class Chart;
}

namespace twr::advgs {

// A frequency response in the math library's layout: angular frequency [rad/s], gain and phase,
// each with its row and column counts in elements 0 and 1 and the values from element 2 on.
using FreqResponseArrays = std::array<std::vector<double>, 3>;

// The gain (kind 0) or the phase (any other kind) over the frequency in Hz into series
// `seriesIndex`, coloured `colour`. Series are added only as far as the index needs and an
// existing one is reused, so a chart cleared (ClearChartSeries) and plotted again keeps its
// series count.
bool PlotFreqResponse(forms::Chart& chart, const FreqResponseArrays& response, int seriesIndex, forms::VbColor colour,
                      int kind);
// The points of every series removed; the series stay.
bool ClearChartSeries(forms::Chart& chart);
// Points removed, both axes' labels in size 7 with dotted grid lines, mouse zoom, panning and the
// legend off.
bool ResetGsChart(forms::Chart& chart);

}  // namespace twr::advgs
