// A gain/phase window for tests without Qt: two recording pictures and plain members for every
// control the graph routines reach, of any of the five window kinds.
#pragma once
#include <array>
#include <map>
#include <string>
#include <utility>

#include "graph/recording_window.h"
#include "tuning/bode_graph.h"

namespace twr::tuning {

struct RecordingButtons : AnalyzerButtonsView {
    bool speedFeedback = true;
    bool legacyShown = false;
    std::map<int, bool> enabled;  // by command number
    std::array<VbColor, 8> slotColor{};
    bool SpeedFeedbackMeasured() const override { return speedFeedback; }
    bool LegacyFileShown() const override { return legacyShown; }
    void SetCommandEnabled(int command, bool on) override { enabled[command] = on; }
    void SetSlotButtonBackColor(int slot, VbColor color) override {
        slotColor.at(static_cast<std::size_t>(slot)) = color;
    }
};

struct RecordingBodeView : BodeGraphView {
    explicit RecordingBodeView(BodeWindow kind, double width = 6000, double height = 600)
        : kind(kind), pictures{test::RecordingSurface(width, height), test::RecordingSurface(width, height)} {
        for (auto& p : pictures) p.SetBackColor(0x123456);  // the design's colour
    }
    BodeWindow Kind() const override { return kind; }
    graph::DrawSurface& Picture(int graph) override { return pictures.at(static_cast<std::size_t>(graph - 1)); }
    double PictureLeft(int /*graph*/) const override { return pictureLeft; }
    double PictureHeight(int graph) const override {
        return pictures.at(static_cast<std::size_t>(graph - 1)).Height() + 30;
    }
    double AxisLabelWidth(int /*graph*/, int /*item*/) const override { return labelWidth; }
    void SetAxisLabelLeft(int graph, int item, double left) override { labelLeft[{graph, item}] = left; }
    void SetCursorHeight(int k, double h) override { cursorHeight.at(static_cast<std::size_t>(k)) = h; }
    void SetCursorBackColor(int k, VbColor c) override { cursorColor.at(static_cast<std::size_t>(k)) = c; }
    void SetMarkerSwatchColor(int marker, VbColor c) override { swatch[marker] = c; }
    void SetLegendLinesVisible(bool v) override { legendLines = v ? 1 : 0; }
    void SetMarkerFreqText(int marker, const std::string& t) override { markerFreq[marker] = t; }
    void SetMarkerValueText(int marker, int row, const std::string& t) override { markerValue[{marker, row}] = t; }
    AnalyzerButtonsView* AnalyzerButtons() override {
        return kind == BodeWindow::Analyzer || kind == BodeWindow::PrintLayout ? &buttons : nullptr;
    }
    test::RecordingSurface& Pic(int graph) { return pictures.at(static_cast<std::size_t>(graph - 1)); }

    BodeWindow kind;
    std::array<test::RecordingSurface, 2> pictures;
    double pictureLeft = 120;
    double labelWidth = 200;
    std::map<std::pair<int, int>, double> labelLeft;
    std::array<double, 2> cursorHeight{-1, -1};
    std::array<VbColor, 2> cursorColor{-1, -1};
    std::map<int, VbColor> swatch;
    int legendLines = -1;  // -1 never set
    std::map<int, std::string> markerFreq;
    std::map<std::pair<int, int>, std::string> markerValue;
    RecordingButtons buttons;
};

}  // namespace twr::tuning
