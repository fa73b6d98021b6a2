// The graph window's cursors: two time strips and two value strips over the graph picture,
// switched on and off, laid out, moved within their limits, chained and dragged.
#include <cmath>

#include "graph/cls_graph2.h"
#include "graph/graph_geometry.h"
#include "graph/gui/graph2_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"

namespace twr::graph {

namespace {

constexpr int kStripTwips = 35;  // thickness of a cursor strip

int Tw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
double Px(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }

std::int32_t Near(double value) {
    std::int32_t out = 0;
    if (!TryNear(value, out)) out = value < 0 ? INT32_MIN : INT32_MAX;
    return out;
}

// The place of a control in pixels of its container.
struct Rect {
    double left, top, width, height;
};
Rect Of(const forms::Control& c) { return {Px(c.Left()), Px(c.Top()), Px(c.Width()), Px(c.Height())}; }

}  // namespace

void graph2_frm::CreateCursorControls() {
    using namespace forms;
    for (int k = 0; k < 2; ++k) {
        const char* caption = k == 0 ? "A" : "B";
        LblABH[k] = std::make_unique<Label>(*this, "LblABH", k, PicGraphBox->Widget());
        LblABH[k]->Move(0, 0, Tw(10), Tw(13));
        LblABH[k]->SetCaption(caption);
        LblABV[k] = std::make_unique<Label>(*this, "LblABV", k, PicGraphBox->Widget());
        LblABV[k]->Move(0, 0, Tw(10), Tw(13));
        LblABV[k]->SetCaption(caption);
        PicCursorH[k]->SetScaleMode(vbPixels);
        PicCursorV[k]->SetScaleMode(vbPixels);
        PicCursorH[k]->MouseDown = [this, k](int, int, double x, double y) { PicCursorH_MouseDown(k, x, y); };
        PicCursorH[k]->MouseMove = [this, k](int, int, double x, double) { PicCursorH_MouseMove(k, x); };
        PicCursorH[k]->MouseUp = [this, k](int, int, double, double) { PicCursorH_MouseUp(k); };
        PicCursorV[k]->MouseDown = [this, k](int, int, double x, double y) { PicCursorV_MouseDown(k, x, y); };
        PicCursorV[k]->MouseMove = [this, k](int, int, double, double y) { PicCursorV_MouseMove(k, y); };
        PicCursorV[k]->MouseUp = [this, k](int, int, double, double) { PicCursorV_MouseUp(k); };
    }
    for (int k = 0; k < 3; ++k) {
        linChainH[k] = std::make_unique<LineShape>(*this, "linChainH", k);
        linChainV[k] = std::make_unique<LineShape>(*this, "linChainV", k);
    }
    BtnChainH = std::make_unique<CommandButton>(*this, "BtnChainH", -1);
    BtnChainH->Move(0, 0, Tw(65), Tw(18));
    BtnChainH->Click = [this] { BtnChainH_Click(); };
    BtnChainV = std::make_unique<CommandButton>(*this, "BtnChainV", -1);
    BtnChainV->Move(0, 0, Tw(18), Tw(65));
    BtnChainV->Click = [this] { BtnChainV_Click(); };
}

// ---- switching on and off, and the kind shown

namespace {
void ShowKind(std::array<std::unique_ptr<forms::PictureBox>, 2>& strips,
              std::array<std::unique_ptr<forms::Label>, 2>& labels,
              std::array<std::unique_ptr<forms::LineShape>, 3>& chain, forms::CommandButton& button, bool visible) {
    button.SetVisible(visible);
    for (auto& label : labels) label->SetVisible(visible);
    for (auto& line : chain) line->SetVisible(visible);
    for (auto& strip : strips) strip->SetVisible(visible);
}
}  // namespace

void graph2_frm::BtnCursor_Click() {
    clsGraph2& g = *m_clsGraph2;
    if (g.CursorBtn()) {
        if (m_CursorFrm) m_CursorFrm->Hide();
        m_lGrpSizeH = g.GrpSizeH();
        m_lGrpSizeW = g.GrpSizeW();
        ShowKind(PicCursorH, LblABH, linChainH, *BtnChainH, false);
        ShowKind(PicCursorV, LblABV, linChainV, *BtnChainV, false);
        g.SetCursorBtn(false);
    } else {
        // A picture resized while the cursors were off: both pairs follow it now.
        if (g.GrpSizeW() != m_lGrpSizeW && m_lGrpSizeW != 0)
            for (int n = 0; n < 2; ++n) g.SetCursorPosH(n, g.CurSrChgH(n, m_lGrpSizeW));
        if (g.GrpSizeH() != m_lGrpSizeH && m_lGrpSizeH != 0)
            for (int n = 0; n < 2; ++n) g.SetCursorPosV(n, g.CurSrChgV(n, m_lGrpSizeH));
        // The read-out's units: the scale label's caption without the per-division suffix.
        for (int ch = 0; ch < 3; ++ch) {
            if (g.AChSel(ch) == -1) {
                g.SetUnit(ch, "");
                continue;
            }
            const std::string caption = LblChScl[static_cast<std::size_t>(ch)]->Caption();
            const std::size_t n = m_sDivSuffix.size();
            g.SetUnit(ch, caption.size() > n ? caption.substr(0, caption.size() - n) : std::string());
        }
        if (g.CursorSelHV() != 0)
            CursorV();
        else
            CursorH();
        g.SetCursorBtn(true);
        // The read-out window is shown once the cursors are on, so its activation takes its texts.
        if (m_CursorFrm) {
            m_CursorFrm->Show();
            if (!m_CursorFrm->m_bShown) m_CursorFrm->Activated();
        }
    }
    BtnCursor->SetPicture(g.CurImgData(g.CursorBtn() ? 4 : 5));
}

void graph2_frm::CursorH() {
    ShowKind(PicCursorV, LblABV, linChainV, *BtnChainV, false);
    // The chain button's picture refreshed; the chain itself stays as it is.
    m_clsGraph2->SetChainHOn(!m_clsGraph2->ChainHOn());
    BtnChainH_Click();
    ShowKind(PicCursorH, LblABH, linChainH, *BtnChainH, true);
    CursorHSetup();
}

void graph2_frm::CursorV() {
    ShowKind(PicCursorH, LblABH, linChainH, *BtnChainH, false);
    m_clsGraph2->SetChainVOn(!m_clsGraph2->ChainVOn());
    BtnChainV_Click();
    ShowKind(PicCursorV, LblABV, linChainV, *BtnChainV, true);
    CursorVSetup();
}

// ---- layout

void graph2_frm::CursorHSetup() {
    const clsGraph2& g = *m_clsGraph2;
    const Rect graph = Of(*PicGraphBox);
    for (int n = 0; n < 2; ++n)
        PicCursorH[n]->Move(Tw(graph.left + g.CursorPosH(n)), Tw(graph.top), kStripTwips, Tw(graph.height));
    LblABH[1]->SetHeight(LblABH[0]->Height());
    for (auto& label : LblABH) label->SetTop(Tw(graph.height - Px(label->Height()) - 2));
    const double bar = graph.top + graph.height + 25;
    const forms::LineShape& barLine = *linChainH[2];
    linChainH[2]->SetPoints(barLine.X1(), Tw(bar), barLine.X2(), Tw(bar));
    for (int k = 0; k < 2; ++k) {
        const forms::LineShape& tick = *linChainH[k];
        linChainH[k]->SetPoints(tick.X1(), Tw(graph.top + graph.height), tick.X2(), Tw(bar));
    }
    BtnChainH->SetTop(Tw(bar - Px(BtnChainH->Height()) / 2));
    CursorHMove(0, 0);
}

void graph2_frm::CursorVSetup() {
    const clsGraph2& g = *m_clsGraph2;
    const Rect graph = Of(*PicGraphBox);
    for (int n = 0; n < 2; ++n)
        PicCursorV[n]->Move(Tw(graph.left), Tw(graph.top + g.CursorPosV(n)), Tw(graph.width), kStripTwips);
    LblABV[1]->SetWidth(LblABV[0]->Width());
    for (auto& label : LblABV) label->SetLeft(Tw(graph.width - Px(label->Width()) - 2));
    const double bar = graph.left + graph.width + 15;
    const forms::LineShape& barLine = *linChainV[2];
    linChainV[2]->SetPoints(Tw(bar), barLine.Y1(), Tw(bar), barLine.Y2());
    for (int k = 0; k < 2; ++k) {
        const forms::LineShape& tick = *linChainV[k];
        linChainV[k]->SetPoints(Tw(graph.left + graph.width), tick.Y1(), Tw(bar), tick.Y2());
    }
    BtnChainV->SetLeft(Tw(bar - Px(BtnChainV->Width()) / 2));
    CursorVMove(0, 0);
}

// ---- moving

namespace {
// New positions of a pair after a step of cursor `index`: alone (A between 0 and B, B between A
// and the size), or chained (both by the same step, limits the distance apart).
void MovePair(std::int32_t pos[2], int index, double step, bool both, double size) {
    const std::int32_t whole = Near(size);
    const std::int32_t d = pos[1] - pos[0];
    const int order[2] = {1 - index, index};
    for (int i = both ? 0 : 1; i < 2; ++i) {
        const int c = order[i];
        std::int32_t p = Near(pos[c] + static_cast<double>(step));
        if (c == 0) {
            const std::int32_t upper = both ? Near(size - d) : pos[1];
            if (p < 0)
                p = 0;
            else if (p > upper)
                p = upper;
        } else {
            const std::int32_t lower = both ? d : pos[0];
            if (p < lower)
                p = lower;
            else if (p > whole)
                p = whole;
        }
        pos[c] = p;
    }
}
}  // namespace

void graph2_frm::CursorHMove(std::int16_t index, float step) {
    clsGraph2& g = *m_clsGraph2;
    const Rect graph = Of(*PicGraphBox);
    const int i = index == 0 ? 0 : 1;
    std::int32_t pos[2] = {g.CursorPosH(0), g.CursorPosH(1)};
    MovePair(pos, i, step, !g.KeyInput(i) && g.ChainHOn(), graph.width);
    g.SetCursorPosH(0, pos[0]);
    g.SetCursorPosH(1, pos[1]);

    const double strip = Px(PicCursorH[0]->Width());
    LblABH[0]->SetLeft(Tw(strip + pos[0] - Px(LblABH[0]->Width())));
    PicCursorH[0]->SetLeft(Tw(graph.left + pos[0]));
    const double x0 = graph.left + pos[0] + strip;
    linChainH[0]->SetPoints(Tw(x0), linChainH[0]->Y1(), Tw(x0), linChainH[0]->Y2());
    LblABH[1]->SetLeft(Tw(pos[1]));
    PicCursorH[1]->SetLeft(Tw(graph.left + pos[1]));
    const double x1 = graph.left + pos[1];
    linChainH[1]->SetPoints(Tw(x1), linChainH[1]->Y1(), Tw(x1), linChainH[1]->Y2());
    linChainH[2]->SetPoints(Tw(x0), linChainH[2]->Y1(), Tw(x1), linChainH[2]->Y2());
    BtnChainH->SetLeft(Tw((x1 - x0) / 2 + x0 - Px(BtnChainH->Width()) / 2));
}

void graph2_frm::CursorVMove(std::int16_t index, float step) {
    clsGraph2& g = *m_clsGraph2;
    const Rect graph = Of(*PicGraphBox);
    const int i = index == 0 ? 0 : 1;
    std::int32_t pos[2] = {g.CursorPosV(0), g.CursorPosV(1)};
    MovePair(pos, i, step, g.ChainVOn(), graph.height);
    g.SetCursorPosV(0, pos[0]);
    g.SetCursorPosV(1, pos[1]);

    const double strip = Px(PicCursorV[0]->Height());
    LblABV[0]->SetTop(Tw(strip + pos[0] - Px(LblABV[0]->Height()) - 2));
    PicCursorV[0]->SetTop(Tw(graph.top + pos[0]));
    const double y0 = graph.top + pos[0] + strip;
    linChainV[0]->SetPoints(linChainV[0]->X1(), Tw(y0), linChainV[0]->X2(), Tw(y0));
    LblABV[1]->SetTop(Tw(pos[1] + 2));
    PicCursorV[1]->SetTop(Tw(graph.top + pos[1]));
    const double y1 = graph.top + pos[1];
    linChainV[1]->SetPoints(linChainV[1]->X1(), Tw(y1), linChainV[1]->X2(), Tw(y1));
    linChainV[2]->SetPoints(linChainV[2]->X1(), Tw(y0), linChainV[2]->X2(), Tw(y1));
    BtnChainV->SetTop(Tw((y1 - y0) / 2 + y0 - Px(BtnChainV->Height()) / 2));
}

void graph2_frm::BtnChainH_Click() {
    clsGraph2& g = *m_clsGraph2;
    g.SetChainHOn(!g.ChainHOn());
    BtnChainH->SetPicture(g.CurImgData(g.ChainHOn() ? 0 : 1));
}

void graph2_frm::BtnChainV_Click() {
    clsGraph2& g = *m_clsGraph2;
    g.SetChainVOn(!g.ChainVOn());
    BtnChainV->SetPicture(g.CurImgData(g.ChainVOn() ? 2 : 3));
}

// ---- dragging

void graph2_frm::PicCursorH_MouseDown(int n, double x, double y) {
    m_bDragH[static_cast<std::size_t>(n)] = true;
    m_lDragX = Near(x);
    m_lDragY = Near(y);
}

void graph2_frm::PicCursorH_MouseMove(int n, double x) {
    if (!m_bDragH[static_cast<std::size_t>(n)]) return;
    clsGraph2& g = *m_clsGraph2;
    if (g.ChainHOn()) {
        g.SetKeyInput(0, false);
        g.SetKeyInput(1, false);
    } else {
        g.SetKeyInput(n, false);
    }
    CursorHMove(static_cast<std::int16_t>(n), static_cast<float>(x - m_lDragX));
    if (m_CursorFrm) m_CursorFrm->CursorRecalc(g.HistCurrent() != 0 ? 4 : 1);
}

void graph2_frm::PicCursorH_MouseUp(int n) {
    m_bDragH[static_cast<std::size_t>(n)] = false;
    if (m_CursorFrm) m_CursorFrm->CursorRecalc(m_clsGraph2->HistCurrent() != 0 ? 4 : 2);
}

void graph2_frm::PicCursorV_MouseDown(int n, double x, double y) {
    m_bDragV[static_cast<std::size_t>(n)] = true;
    m_lDragX = Near(x);
    m_lDragY = Near(y);
}

void graph2_frm::PicCursorV_MouseMove(int n, double y) {
    if (!m_bDragV[static_cast<std::size_t>(n)]) return;
    CursorVMove(static_cast<std::int16_t>(n), static_cast<float>(y - m_lDragY));
    if (m_CursorFrm) m_CursorFrm->CursorRecalc(m_clsGraph2->HistCurrent() != 0 ? 4 : 1);
}

void graph2_frm::PicCursorV_MouseUp(int n) {
    m_bDragV[static_cast<std::size_t>(n)] = false;
    if (m_CursorFrm) m_CursorFrm->CursorRecalc(m_clsGraph2->HistCurrent() != 0 ? 4 : 2);
}

// ---- what the read-out window reads of the window

std::string graph2_frm::TimeLabelCaption(int i) const { return lblmsec.at(static_cast<std::size_t>(i))->Caption(); }
double graph2_frm::GraphWidth() const { return graphSurface_->Width(); }
double graph2_frm::GraphScaleWidth() const { return graphSurface_->ScaleWidth(); }
double graph2_frm::GraphScaleHeight() const { return graphSurface_->ScaleHeight(); }

}  // namespace twr::graph
