// The graph window's cursors: its cursor set under the window's own member names, and what the
// read-out window reads of the window.
#include "graph/cls_graph2.h"
#include "graph/gui/graph2_frm.h"

namespace twr::graph {

// The scale captions are read afresh at each call, in channel order, because loading a file can
// replace them through ShowLoadedYScale. Graph2Load calls this too, right after it sets the graph
// object's cursor flag.
void graph2_frm::BtnCursor_Click() {
    std::vector<std::string> captions;
    for (const auto& label : LblChScl) captions.push_back(label->Caption());
    m_Cursors.Toggle(m_CursorFrm, captions, m_sDivSuffix, *BtnCursor);
}

void graph2_frm::CursorH() { m_Cursors.ShowH(); }
void graph2_frm::CursorV() { m_Cursors.ShowV(); }
void graph2_frm::CursorHSetup() { m_Cursors.SetupH(); }
void graph2_frm::CursorVSetup() { m_Cursors.SetupV(); }
// Index and step are passed on unchecked, so the limits that hold for them are those m_Cursors
// keeps.
void graph2_frm::CursorHMove(std::int16_t index, float step) { m_Cursors.MoveH(index, step); }
void graph2_frm::CursorVMove(std::int16_t index, float step) { m_Cursors.MoveV(index, step); }
void graph2_frm::BtnChainH_Click() { m_Cursors.ChainHClick(); }
void graph2_frm::BtnChainV_Click() { m_Cursors.ChainVClick(); }
void graph2_frm::PicCursorH_MouseDown(int n, double x, double y) { m_Cursors.MouseDownH(n, x, y); }
void graph2_frm::PicCursorH_MouseMove(int n, double x) { m_Cursors.MouseMoveH(n, x); }
void graph2_frm::PicCursorH_MouseUp(int n) { m_Cursors.MouseUpH(n); }
void graph2_frm::PicCursorV_MouseDown(int n, double x, double y) { m_Cursors.MouseDownV(n, x, y); }
void graph2_frm::PicCursorV_MouseMove(int n, double y) { m_Cursors.MouseMoveV(n, y); }
void graph2_frm::PicCursorV_MouseUp(int n) { m_Cursors.MouseUpV(n); }

// Labels 0, 1 and 2 stand at the middle, right edge and left edge of the graph. An index outside
// the array, a negative one included, makes at() throw.
std::string graph2_frm::TimeLabelCaption(int i) const { return lblmsec.at(static_cast<std::size_t>(i))->Caption(); }
// This and the next two read the surface the constructor makes over PicGraphBox, so they need it
// to exist.
double graph2_frm::GraphWidth() const { return graphSurface_->Width(); }
double graph2_frm::GraphScaleWidth() const { return graphSurface_->ScaleWidth(); }
double graph2_frm::GraphScaleHeight() const { return graphSurface_->ScaleHeight(); }

}  // namespace twr::graph
