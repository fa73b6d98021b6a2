// A gain/phase window for tests without Qt: two recording pictures and plain members for every
// control the graph routines reach, of any of the five window kinds.
#pragma once
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>

#include "graph/recording_window.h"
#include "tuning/bode_layout.h"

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

struct RecordingBodeView : BodeLayoutHost {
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
    // BodeGraphHost
    std::string ScaleCaption(int graph, int item) const override {
        return captions.at(G(graph)).at(static_cast<std::size_t>(item));
    }
    void SetScaleCaption(int graph, int item, const std::string& c) override {
        captions.at(G(graph)).at(static_cast<std::size_t>(item)) = c;
    }
    std::string DivisionText(int graph) const override { return box.at(G(graph)); }
    void SetDivisionText(int graph, const std::string& t) override {
        box.at(G(graph)) = t;
        ++boxWrites.at(G(graph));
    }
    void SetDivisionSelLength(int graph, int length) override { selLength.at(G(graph)) = length; }
    void FocusDivisionBox(int graph) override { focused = graph; }
    double PictureWidth(int graph) const override { return pictures.at(G(graph)).Width(); }
    double CursorLeft(int k) const override { return cursorLeft.at(static_cast<std::size_t>(k)); }
    void SetCursorLeft(int k, double left) override { cursorLeft.at(static_cast<std::size_t>(k)) = left; }
    void SetCursorVisible(int k, bool v) override { cursorVisible.at(static_cast<std::size_t>(k)) = v; }
    void SetReadoutCaption(int item, const std::string& c) override { readout.at(static_cast<std::size_t>(item)) = c; }
    void SetCursorTab(int t) override { tab = t; }
    std::int32_t& ZeroY(int graph) override { return zeroY.at(G(graph)); }
    std::int32_t& PerDiv(int graph) override { return perDiv.at(G(graph)); }

    // BodeLayoutHost: the window's controls are `controls`; Picture1 and Picture2 resize the
    // recording pictures (their outer size 30 more than the drawing).
    bool KeepMinimumSize(int w, int h) override {
        if (minimized) return false;
        innerWidth = std::max(innerWidth, w);
        innerHeight = std::max(innerHeight, h);
        return true;
    }
    int InnerWidth() const override { return innerWidth; }
    int InnerHeight() const override { return innerHeight; }
    LayoutControls Controls() const override { return controls; }
    void ApplyLayout(const LayoutControls& places) override {
        controls = places;
        ++layouts;
        for (int graph = 1; graph <= 2; ++graph) {
            const auto it = controls.find(graph == 1 ? "Picture1" : "Picture2");
            if (it != controls.end()) Pic(graph).Resize(it->second.width, it->second.height - 30);
        }
    }
    std::int16_t& CursorFlag() override { return cursorFlag; }

    test::RecordingSurface& Pic(int graph) { return pictures.at(static_cast<std::size_t>(graph - 1)); }
    static std::size_t G(int graph) { return static_cast<std::size_t>(graph - 1); }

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
    std::array<std::array<std::string, 7>, 2> captions{
        {{"80", "60", "40", "20", "0", "-20", "-40"}, {"135", "90", "45", "0", "-45", "-90", "-135"}}};
    std::array<std::string, 2> box{"20", "45"};
    std::array<int, 2> boxWrites{};
    std::array<int, 2> selLength{-1, -1};
    int focused = 0;
    std::array<double, 2> cursorLeft{0, 0};
    std::array<bool, 2> cursorVisible{false, false};
    std::array<std::string, 3> readout{"a", "b", "c"};
    int tab = -1;
    std::array<std::int32_t, 2> zeroY{400, 200};
    std::array<std::int32_t, 2> perDiv{20, 45};
    bool minimized = false;
    int innerWidth = 9400, innerHeight = 7300;
    LayoutControls controls;
    int layouts = 0;
    std::int16_t cursorFlag = 0;
};

}  // namespace twr::tuning
