// The print layout of the waveform graph `graph2Print_frm`: a page laid out like the graph window
// (channel and trigger headers, file, machine and axis names, scales, the graph picture, time base
// and sampling, the cursor section, the print time) that is never shown. `Graph2PrintPage` is the
// print window the graph object binds: each print loads a fresh page and releases it afterwards.
#pragma once
#include <array>
#include <functional>
#include <memory>

#include "graph/graph_view.h"
#include "graph/gui/form_controls.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Frame;
class Label;
class LineShape;
class OptionButton;
class PictureBox;
class ShapeControl;
}  // namespace twr::forms

namespace twr::graph {

// The cursor read-out block of a printed graph page: the chosen pair and channel, the times at A
// and B and their difference, the values there, the mean, maximum and minimum between the
// cursors, with their captions and units (the printing copies them from the cursor window). The
// labels lblmsec(3..5) beside the times belong to the page's own lblmsec array.
struct PrintedCursorReadOut {
    std::unique_ptr<forms::Frame> fraCursor, fraCh;
    std::array<std::unique_ptr<forms::OptionButton>, 2> optCursor;
    std::array<std::unique_ptr<forms::OptionButton>, 3> optCh;
    std::unique_ptr<forms::Label> lblA, lblB, lblA_B, lblAV, lblMax, lblMin;
    std::unique_ptr<forms::Label> txtA, txtB, txtA_B, txtAV, txtMax, txtMin, txtAVal, txtBVal, txtA_BVal;
    std::array<std::unique_ptr<forms::Label>, 6> lblUnit;
    std::array<std::unique_ptr<forms::Label>, 3> Label1;

    // Makes the block on `page` with its frames' top left corner at (left, top) pixels and places
    // msec(3..5) beside the times.
    void CreateReadOut(forms::Form& page, double left, double top, std::array<std::unique_ptr<forms::Label>, 6>& msec);
};

class graph2Print_frm final : public forms::Form, public PrintedCursorReadOut {
public:
    static constexpr int kClientWidth = 778;  // pixels
    static constexpr int kClientHeight = 742;

    graph2Print_frm();
    ~graph2Print_frm() override;

    std::array<std::unique_ptr<forms::Label>, 3> lblCHn, LblCh, lblCHJK, lblTrig, lblFile, lblYDiv, lblOffset, LblChScl;
    std::array<std::unique_ptr<forms::LineShape>, 3> linCh;
    std::array<std::unique_ptr<forms::ShapeControl>, 5> Shape1;
    std::unique_ptr<forms::Label> lblDig, LblTrgJK, lblFileName, lblHardName, lblHardName2, lblPrintTime;
    std::array<std::unique_ptr<forms::Label>, 4> LblDigital, LblDigJK;
    std::unique_ptr<forms::PictureBox> picTrig, picTrigger, PicScaleBox, PicGraphBox;
    std::unique_ptr<forms::Label> lblTriggrPos;
    std::unique_ptr<forms::LineShape> Line1, Line2, Line5, Line6, Line7, Line8, Line9, lineSampling;
    std::array<std::unique_ptr<forms::Label>, 11> lblCH1Zero, lblCH2Zero, lblCH3Zero;
    std::array<std::unique_ptr<forms::LineShape>, 12> linCh1, linCh2, linCh3;
    std::array<std::unique_ptr<forms::PictureBox>, 2> PicCursorH, PicCursorV;
    std::array<std::unique_ptr<forms::Label>, 2> LblABH, LblABV;
    std::unique_ptr<forms::ShapeControl> Shape2;
    std::array<std::unique_ptr<forms::Label>, 6> lblmsec;
    std::unique_ptr<forms::Label> lblMsecUnit, lblOff, lblXDiv, lblMsDev;
    std::array<std::unique_ptr<forms::Label>, 3> lblSampling;
    std::unique_ptr<forms::CommandButton> BtnChainH, BtnChainV;
    std::array<std::unique_ptr<forms::LineShape>, 3> linChainH, linChainV;

    forms::Label& ZeroLabel(int ch, int k) const;
    forms::LineShape& TickLine(int ch, int n) const;
    PictureBoxSurface& GraphSurface() { return *graphSurface_; }
    PictureBoxSurface& ScaleSurface() { return *scaleSurface_; }

protected:
    void Form_Load() override;

private:
    std::unique_ptr<PictureBoxSurface> graphSurface_, scaleSurface_;
};

// The print window of the graph window's graph object.
class Graph2PrintPage final : public GraphPrintView {
public:
    Graph2PrintPage();
    ~Graph2PrintPage() override;

    // The page of the print in progress (nullptr between prints).
    graph2Print_frm* Page() const { return page_.get(); }
    // Runs just before the page is rendered (tests look at the layout there).
    static std::function<void(graph2Print_frm&)>& BeforePrint();

    // ---- GraphPrintView ----
    void Load() override;
    void Unload() override;
    void SetPageHeight(int twips) override;
    void KeepDrawings() override;
    void PrintPage() override;

    // ---- GraphWindowView ----
    DrawSurface& PicGraph() override;
    DrawSurface& PicScale() override;
    double TriggerMarkWidth() const override;
    void SetTriggerMarkLeft(double left) override;
    void SetTriggerMarkVisible(bool visible) override;
    void SetSamplingCaption(const std::string& caption) override;
    bool LegendLine(int ch, VbColor& color, int& width) const override;
    NamedControls* ControlsByName() override { return controls_.get(); }

private:
    graph2Print_frm& Require() const;
    std::unique_ptr<graph2Print_frm> page_;
    std::unique_ptr<FormControls> controls_;
};

}  // namespace twr::graph
