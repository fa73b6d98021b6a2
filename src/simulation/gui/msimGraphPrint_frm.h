// The print layout of the simulation graph `msimGraphPrint_frm`: a page laid out like the graph
// window (channel names with their legend lines, file name, scales, the graph picture, time
// labels, time per division, sample period, the print time) that is never shown.
// `msimGraphPrintPage` is the print window the graph object binds: each print loads a fresh page
// and releases it afterwards.
#pragma once
#include <array>
#include <functional>
#include <memory>

#include "graph/graph_view.h"
#include "graph/gui/form_controls.h"
#include "graph/gui/graph2_print_frm.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class LineShape;
class PictureBox;
class ShapeControl;
}  // namespace twr::forms

namespace twr::simulation {

class msimGraphPrint_frm final : public forms::Form, public graph::PrintedCursorReadOut {
public:
    static constexpr int kClientWidth = 622;     // pixels
    static constexpr int kDesignHeight = 11300;  // twips, with room for the cursor read-out

    msimGraphPrint_frm();
    ~msimGraphPrint_frm() override;

    std::unique_ptr<forms::Label> lblCH1, lblCH2, lblFileName, lblMsecUnit, lblXDiv, lblMsDev, lblPrintTime;
    std::array<std::unique_ptr<forms::Label>, 2> LblCh, lblYDiv, LblChScl, LblABH, LblABV;
    std::array<std::unique_ptr<forms::Label>, 1> lblFile;
    std::array<std::unique_ptr<forms::LineShape>, 2> linCh;
    std::unique_ptr<forms::PictureBox> PicGraphBox, PicScaleBox, picTrigger;
    std::unique_ptr<forms::Label> lblTriggrPos;
    std::unique_ptr<forms::ShapeControl> Shape2;
    std::array<std::unique_ptr<forms::Label>, 11> lblCH1Zero, lblCH2Zero;
    std::array<std::unique_ptr<forms::LineShape>, 12> linCh1, linCh2;
    std::array<std::unique_ptr<forms::Label>, 3> lblSampling;
    // 0..2 the time labels under the graph, 3..5 the units of the cursor times.
    std::array<std::unique_ptr<forms::Label>, 6> lblmsec;
    std::array<std::unique_ptr<forms::PictureBox>, 2> PicCursorH, PicCursorV;
    std::array<std::unique_ptr<forms::LineShape>, 3> linChainH, linChainV;
    std::unique_ptr<forms::CommandButton> BtnChainH, BtnChainV;

    forms::Label& ZeroLabel(int ch, int k) const;
    forms::LineShape& TickLine(int ch, int n) const;
    graph::PictureBoxSurface& GraphSurface() { return *graphSurface_; }
    graph::PictureBoxSurface& ScaleSurface() { return *scaleSurface_; }

protected:
    void Form_Load() override;

private:
    std::unique_ptr<graph::PictureBoxSurface> graphSurface_, scaleSurface_;
};

// The print window of the simulation graph window's graph object.
class msimGraphPrintPage final : public graph::GraphPrintView {
public:
    msimGraphPrintPage();
    ~msimGraphPrintPage() override;

    msimGraphPrint_frm* Page() const { return page_.get(); }
    // Runs just before the page is rendered (tests look at the layout there).
    static std::function<void(msimGraphPrint_frm&)>& BeforePrint();

    void Load() override;
    void Unload() override;
    void SetPageHeight(int twips) override;
    void KeepDrawings() override;
    void PrintPage() override;

    graph::DrawSurface& PicGraph() override;
    graph::DrawSurface& PicScale() override;
    void SetTickCaption(int ch, int k, const std::string& caption) override;
    void SetTickBold(int ch, int k, bool bold) override;
    void SetTickLineColor(int ch, int n, graph::VbColor color) override;
    double TriggerMarkWidth() const override;
    void SetTriggerMarkLeft(double left) override;
    void SetTriggerMarkVisible(bool visible) override;
    void SetSamplingCaption(const std::string& caption) override;
    bool LegendLine(int ch, graph::VbColor& color, int& width) const override;
    graph::NamedControls* ControlsByName() override { return controls_.get(); }

private:
    msimGraphPrint_frm& Require() const;
    std::unique_ptr<msimGraphPrint_frm> page_;
    std::unique_ptr<graph::FormControls> controls_;
};

}  // namespace twr::simulation
