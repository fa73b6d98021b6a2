// The print layout of the torque characteristic graph `graph3Print_frm`: a page laid out like
// the torque characteristic window (file, machine and axis names, legend, channel boxes, scales,
// the graph picture with its cursor marks, the cursor table) that is never shown.
// `Graph3PrintPage` is the print window the graph object binds: each print loads a fresh page
// and releases it afterwards.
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
class Label;
class LineShape;
class PictureBox;
class ShapeControl;
}  // namespace twr::forms

namespace twr::graph {

class graph3Print_frm final : public forms::Form {
public:
    static constexpr int kClientWidthTwips = 11670;

    graph3Print_frm();
    ~graph3Print_frm() override;

    std::array<std::unique_ptr<forms::Label>, 3> lblFile, lblmsec, Label3, lblTorq, lblmS;
    std::unique_ptr<forms::Label> lblFileName, lblHardName, lblHardName2, lblPrintTime;
    std::unique_ptr<forms::LineShape> Line1, Line6, Line2, LineTan, Line3, LineRen, Line5, LineH;
    std::unique_ptr<forms::Label> lblTan, Label4, lblRen;
    std::array<std::unique_ptr<forms::ShapeControl>, 3> Shape1;  // 1 and 2
    std::unique_ptr<forms::ShapeControl> Shape2;
    std::unique_ptr<forms::Label> lblCH1, lblCH2, lblMsecUnit, lblXDiv, lblMsDev;
    std::array<std::unique_ptr<forms::Label>, 2> lblCHJK, LblCh, Label1, Label2;
    std::array<std::unique_ptr<forms::LineShape>, 2> linCh;
    std::unique_ptr<forms::PictureBox> PicScaleBox, PicGraphBox;
    std::array<std::unique_ptr<forms::Label>, 11> lblCH1Zero;
    std::array<std::unique_ptr<forms::LineShape>, 12> linCh1;
    std::array<std::unique_ptr<forms::LineShape>, 11> LineH1;
    std::array<std::unique_ptr<forms::PictureBox>, 2> PicCursorH, PicCursorV;
    std::array<std::unique_ptr<forms::Label>, 2> LblABH, LblABV;
    std::array<std::unique_ptr<forms::Label>, 1> lblYDiv, LblChScl;
    std::unique_ptr<forms::CommandButton> BtnChainH, BtnChainV;
    std::array<std::unique_ptr<forms::LineShape>, 3> linChainH, linChainV;
    // The cursor table: row names, read-outs (labels on paper), units.
    std::unique_ptr<forms::Label> lblA, lblB, lblA_B, lblAV, lblComent;
    std::unique_ptr<forms::Label> TextAmS, TextBmS, TextA_BmS, txtAVal, txtBVal, txtA_BVal, txtA, txtB, txtA_B, txtAV;
    std::array<std::unique_ptr<forms::Label>, 6> lblUnit;  // 0 and 3..5

    PictureBoxSurface& GraphSurface() { return *graphSurface_; }
    PictureBoxSurface& ScaleSurface() { return *scaleSurface_; }

protected:
    void Form_Load() override;

private:
    std::unique_ptr<PictureBoxSurface> graphSurface_, scaleSurface_;
};

// The print window of the torque characteristic window's graph object.
class Graph3PrintPage final : public GraphPrintView {
public:
    Graph3PrintPage();
    ~Graph3PrintPage() override;

    // The page of the print in progress (nullptr between prints).
    graph3Print_frm* Page() const { return page_.get(); }
    // Runs just before the page is rendered (tests look at the layout there).
    static std::function<void(graph3Print_frm&)>& BeforePrint();

    // ---- GraphPrintView ----
    void Load() override;
    void Unload() override;
    void SetPageHeight(int twips) override;
    void KeepDrawings() override;
    void PrintPage() override;

    // ---- GraphWindowView ----
    DrawSurface& PicGraph() override;
    DrawSurface& PicScale() override;
    bool LegendLine(int ch, VbColor& color, int& width) const override;
    void SetLegendLineColor(TorqueLegendLine line, VbColor color) override;
    void SetLegendLineWidth(TorqueLegendLine line, int width) override;
    void SetLegendLineDotted(TorqueLegendLine line, bool dotted) override;
    NamedControls* ControlsByName() override { return controls_.get(); }

private:
    graph3Print_frm& Require() const;
    forms::LineShape& Legend(TorqueLegendLine line) const;
    std::unique_ptr<graph3Print_frm> page_;
    std::unique_ptr<FormControls> controls_;
};

}  // namespace twr::graph
