#include "advgs/gui/gs_charts.h"

#include <exception>

#include "advgs/records/value_ranges.h"
#include "platform/forms/chart.h"

namespace twr::advgs {

namespace gs_charts {

constexpr double kRadPerHz = 6.283185308;
constexpr int kResultLabelSize = 7;

}  // namespace gs_charts

bool PlotFreqResponse(forms::Chart& chart, const FreqResponseArrays& response, int seriesIndex, forms::VbColor colour,
                      int kind) {
    try {
        if (seriesIndex < 0) return false;
        while (chart.SeriesCount() <= seriesIndex) chart.AddSeries(forms::ChartSeriesKind::Line);
        const std::vector<double>& frequency = response[0];
        const std::vector<double>& values = kind == 0 ? response[1] : response[2];
        for (std::size_t i = 2; i < frequency.size(); ++i) {
            chart.AddXY(seriesIndex, frequency[i] / gs_charts::kRadPerHz, values.at(i));
        }
        chart.SetSeriesColor(seriesIndex, colour);
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool ClearChartSeries(forms::Chart& chart) {
    for (int s = 0; s < chart.SeriesCount(); ++s) chart.ClearSeries(s);
    return true;
}

bool ResetGsChart(forms::Chart& chart) {
    ClearChartSeries(chart);
    chart.SetAxisLabelFontSize(forms::ChartAxis::Bottom, gs_charts::kResultLabelSize);
    chart.SetAxisGridVisible(forms::ChartAxis::Bottom, true);
    chart.SetAxisGridPenStyle(forms::ChartAxis::Bottom, forms::kChartPenDot);
    chart.SetAxisLabelFontSize(forms::ChartAxis::Left, gs_charts::kResultLabelSize);
    chart.SetAxisGridPenStyle(forms::ChartAxis::Left, forms::kChartPenDot);
    chart.SetZoomEnabled(false);
    chart.SetPanEnabled(false);
    chart.SetLegendVisible(false);
    return true;
}

}  // namespace twr::advgs
