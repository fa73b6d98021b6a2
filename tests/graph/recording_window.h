// A graph window for tests without Qt: pictures that record the lines drawn on them, and plain
// members in place of the window's combo boxes and labels.
#pragma once
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graph/graph_view.h"

namespace twr::test {

// One line with the pen as it was when the line was drawn. Line fills it by position, so the order
// of the fields must match the braces there.
struct RecordedLine {
    double x1, y1, x2, y2;
    graph::VbColor color;
    int width;
    int style = 0;     // the pen's style (0 solid, 2 dotted)
    int polyline = 0;  // the polyline the line belongs to (1, 2, ... since the last Cls), 0 none
};

// Draws nothing; it keeps the pen, font and print position that the code sets and stamps them on
// each line or text recorded. A test can so check the colour of an early line after the pen has
// changed.
class RecordingSurface : public graph::DrawSurface {
public:
    RecordingSurface(double width, double height) : width_(width), height_(height) {}
    // Lines and the polyline count start again, but printed texts stay, so `prints` covers the
    // surface's whole life.
    void Cls() override {
        ++clears;
        lines.clear();
        polylines = 0;
    }
    void Line(double x1, double y1, double x2, double y2) override {
        lines.push_back({x1, y1, x2, y2, fore_, drawWidth_, drawStyle_, inPolyline_});
    }
    void Polyline(std::span<const graph::SurfacePoint> points, graph::VbColor color) override {
        // The number is set only while the base class draws, so the lines it sends through Line
        // carry it and single lines carry 0.
        inPolyline_ = ++polylines;
        // The qualified name calls the base version; a plain call would come back here without
        // end.
        graph::DrawSurface::Polyline(points, color);
        inPolyline_ = 0;
    }
    graph::VbColor ForeColor() const override { return fore_; }
    void SetForeColor(graph::VbColor color) override { fore_ = color; }
    int DrawWidth() const override { return drawWidth_; }
    void SetDrawWidth(int width) override { drawWidth_ = width; }
    int DrawStyle() const override { return drawStyle_; }
    void SetDrawStyle(int style) override { drawStyle_ = style; }
    graph::VbColor BackColor() const override { return back_; }
    void SetBackColor(graph::VbColor color) override {
        back_ = color;
        // A new background also wipes the picture, so it adds one to `clears` and loses the lines
        // recorded so far. Code that sets the colour after drawing shows up in a test as missing
        // lines.
        Cls();
    }
    // Inner and outer size are the same here: the surface has no border and no scale of its own.
    double ScaleWidth() const override { return width_; }
    double ScaleHeight() const override { return height_; }
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    // Changes only the reported size. What was recorded stays, in the coordinates it was drawn
    // with.
    void Resize(double width, double height) {
        width_ = width;
        height_ = height;
    }

    void SetPrintPosition(double x, double y) override {
        printX_ = x;
        printY_ = y;
    }
    double PrintX() const override { return printX_; }
    double PrintY() const override { return printY_; }
    void Print(const std::string& text) override {
        // The print position does not move on after a text, so two prints in a row without
        // SetPrintPosition are recorded at the same place.
        prints.push_back({text, printX_, printY_, fontName, fontSize, fontBold});
    }
    void SetFontName(const std::string& name) override { fontName = name; }
    void SetFontSize(double points) override { fontSize = points; }
    void SetFontBold(bool bold) override { fontBold = bold; }
    void RemovePicture() override { ++pictureRemovals; }

    struct RecordedText {
        std::string text;
        double x, y;
        std::string fontName;
        double fontSize;
        bool fontBold;
    };
    std::vector<RecordedText> prints;  // every text printed, with its position and font
    std::string fontName;
    double fontSize = 0;
    bool fontBold = false;
    int pictureRemovals = 0;

    int clears = 0;
    int polylines = 0;                // since the last Cls
    std::vector<RecordedLine> lines;  // since the last Cls

private:
    double width_, height_;
    graph::VbColor fore_ = 0;
    graph::VbColor back_ = 0;
    int drawWidth_ = 1;
    int drawStyle_ = 0;
    int inPolyline_ = 0;
    double printX_ = 0, printY_ = 0;
};

// Stands in for the window: the getters hand out public members that a test sets beforehand, and
// the setters store what the graph code asked for, to be read afterwards. Channel and tick indexes
// are not checked, so ch must be 0 to 2.
class RecordingWindow : public graph::GraphWindowView {
public:
    // Only the graph's width can be chosen; the scale is always 60 wide and shares the height.
    explicit RecordingWindow(double width = 1000, double height = 500) : graph(width, height), scale(60, height) {}

    graph::DrawSurface& PicGraph() override { return graph; }
    graph::DrawSurface& PicScale() override { return scale; }
    std::string CmbYDivText(int ch) const override { return yDivText[ch]; }
    bool CmbYDivEnabled(int ch) const override { return yDivEnabled[ch]; }
    std::string CmbXDivUsbText() const override { return xDivUsbText; }
    std::string CmbXDivUsbFirstItem() const override { return xDivUsbFirstItem; }
    double TriggerMarkWidth() const override { return markWidth; }
    void SetTriggerMarkLeft(double left) override { markLeft = left; }
    void SetTriggerMarkVisible(bool visible) override { markVisible = visible; }
    void SetSamplingCaption(const std::string& caption) override { sampling = caption; }
    void SetCmbYDivText(int ch, const std::string& text) override { yDivText[ch] = text; }
    void SetTickCaption(int ch, int k, const std::string& caption) override { ticks[ch][k] = caption; }
    void SetTickBold(int ch, int k, bool bold) override { tickBold[ch][k] = bold; }
    void SetTickLineColor(int ch, int n, graph::VbColor color) override { tickLineColor[ch][n] = color; }
    void SetBtnClipboardEnabled(bool enabled) override { clipboardEnabled = enabled; }
    void SetBtnGrayEnabled(bool enabled) override { grayEnabled = enabled; }
    void SetChannelLabelColor(graph::ChannelLabel label, int index, graph::VbColor color) override {
        // Keeps the last colour per label and index. A label that was never coloured has no entry,
        // and reading it with [] would create one with colour 0.
        labelColors[{label, index}] = color;
    }

    RecordingSurface graph;
    RecordingSurface scale;
    std::array<std::string, 3> yDivText{"100", "100", "100"};
    std::array<bool, 3> yDivEnabled{true, true, true};
    std::string xDivUsbText = "1";
    std::string xDivUsbFirstItem = "1";
    double markWidth = 10;
    double markLeft = -999;
    // An int, so that a mark never touched can be told from one that was hidden (0).
    int markVisible = -1;  // -1: never set
    std::string sampling;
    std::array<std::array<std::string, 11>, 3> ticks;
    std::array<std::array<bool, 11>, 3> tickBold{};
    std::array<std::array<graph::VbColor, 12>, 3> tickLineColor{};  // index 1..11
    int clipboardEnabled = -1;                                      // -1: never set
    int grayEnabled = -1;
    std::map<std::pair<graph::ChannelLabel, int>, graph::VbColor> labelColors;
};

}  // namespace twr::test
