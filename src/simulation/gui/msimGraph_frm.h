// The simulation graph window `msimGraph_frm`: the result of a machine simulation run in a
// two-channel time graph. Each channel shows one result signal chosen from the channel table of
// Msiminf.dat, with its own value per division and zero line; the time axis shows ten divisions
// and scrolls over the whole result. The window draws and scales through its own graph object in
// the simulation mode.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/cls_graph2.h"
#include "graph/graph_view.h"
#include "graph/gui/form_controls.h"
#include "graph/gui/graph2_cursor_frm.h"
#include "graph/gui/graph_cursor_set.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"
#include "simulation/gui/msimGraphPrint_frm.h"
#include "simulation/sim_channels.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class Label;
class LineShape;
class PictureBox;
class ScrollBar;
}  // namespace twr::forms

namespace twr::simulation {

class msimGraph_frm final : public forms::Form, public graph::GraphWindowView, public graph::GraphCursorOwner {
public:
    static constexpr int kMinWidth = 670;  // outer size in pixels
    static constexpr int kMinHeight = 500;

    msimGraph_frm();
    ~msimGraph_frm() override;

    // ---- controls ----
    std::unique_ptr<forms::PictureBox> PicGraphBox, PicScaleBox, picTrigger;
    // The measuring cursors; their controls go by the window's names below.
    graph::GraphCursorSet m_Cursors;
    std::array<std::unique_ptr<forms::PictureBox>, 2>&PicCursorH = m_Cursors.PicCursorH,
                                                   &PicCursorV = m_Cursors.PicCursorV;
    std::array<std::unique_ptr<forms::Label>, 2>&LblABH = m_Cursors.LblABH, &LblABV = m_Cursors.LblABV;
    std::array<std::unique_ptr<forms::LineShape>, 3>&linChainH = m_Cursors.linChainH, &linChainV = m_Cursors.linChainV;
    std::unique_ptr<forms::CommandButton>&BtnChainH = m_Cursors.BtnChainH, &BtnChainV = m_Cursors.BtnChainV;
    std::unique_ptr<forms::Label> lblTriggrPos, lblCH1, lblCH2;
    std::array<std::unique_ptr<forms::ComboBox>, 2> cboCH, CmbYDiv;
    std::array<std::unique_ptr<forms::Label>, 2> LblChScl;
    std::array<std::unique_ptr<forms::CommandButton>, 2> BtnGraphUp, BtnGraphDown;
    std::unique_ptr<forms::CommandButton> BtnYOptimaze, BtnCursor, BtnGray, BtnClipboard, BtnQuit;
    std::unique_ptr<forms::ComboBox> CmbXDiv;
    std::unique_ptr<forms::Label> lblMsDev, lblMsecUnit, lblFileName;
    std::unique_ptr<forms::ScrollBar> HScroll1;
    std::array<std::unique_ptr<forms::Label>, 3> lblmsec, lblSampling;
    std::array<std::unique_ptr<forms::Label>, 1> lblFile;
    std::unique_ptr<forms::LineShape> lineSampling, Line1;
    std::array<std::unique_ptr<forms::LineShape>, 12> linCh1, linCh2;
    std::array<std::unique_ptr<forms::Label>, 11> lblCH1Zero, lblCH2Zero;

    // ---- window state ----
    std::unique_ptr<graph::clsGraph2> m_clsGraph2;
    bool m_bDrawGraph = true;  // a new simulation result waits for the next activation
    SimChannelTable m_Channel;
    std::vector<std::string> m_sTexts;
    std::string m_sLastXDiv;
    std::array<std::string, 2> m_sLastYDiv;
    std::string m_sDivSuffix;

    // Refills both channel lists from the channel table (showAll: the codes from 50 too).
    void AnalogCboSet(bool showAll);
    void cboCH_Click(int i);
    void cboCH_KeyDown(int i, int keyCode, int shift);
    void CmbXDiv_LostFocus();
    void CmbYDiv_LostFocus(int i);
    void HScroll1_Change();
    void BtnGraphUp_Click(int i);
    void BtnGraphDown_Click(int i);
    void BtnYOptimaze_Click();
    void BtnGray_Click();
    void BtnClipboard_Click();
    // ---- the cursors ----
    void BtnCursor_Click() override;
    // Shows the time (value) cursors and hides the other kind.
    void CursorH() override;
    void CursorV() override;
    // Lays out one kind's bars, letters, chain lines and chain button for the graph's size.
    void CursorHSetup();
    void CursorVSetup();
    // Moves time (value) cursor index (0 A, 1 B) by step pixels within the limits.
    void CursorHMove(std::int16_t index, float step) override;
    void CursorVMove(std::int16_t index, float step);
    void BtnChainH_Click();
    void BtnChainV_Click();
    // Mouse events of the bars PicCursorH(n) and PicCursorV(n), positions in the bar's pixels.
    void PicCursorH_MouseDown(int n, double x, double y);
    void PicCursorH_MouseMove(int n, double x);
    void PicCursorH_MouseUp(int n);
    void PicCursorV_MouseDown(int n, double x, double y);
    void PicCursorV_MouseMove(int n, double y);
    void PicCursorV_MouseUp(int n);
    // The window's own cursor read-out window (null before the load).
    graph::graph2Cursor_frm* CursorWindow() const { return cursorWindow_.get(); }
    void BtnQuit_Click();
    void Form_Resize() override;
    void Form_Deactivate() override;
    // Prints the graph as one page (the File menu's Print); failures reach the caller.
    void Graph2Print();
    msimGraphPrintPage& PrintPage() { return printPage_; }
    graph::NamedControls* ControlsByName() override { return &namedControls_; }

    // ---- GraphWindowView ----
    std::string CmbYDivText(int ch) const override;
    bool CmbYDivEnabled(int ch) const override;
    void SetCmbYDivText(int ch, const std::string& text) override;
    double TriggerMarkWidth() const override;
    void SetTriggerMarkLeft(double left) override;
    void SetTriggerMarkVisible(bool visible) override;
    void SetSamplingCaption(const std::string& caption) override;
    void SetTickCaption(int ch, int k, const std::string& caption) override;
    void SetTickBold(int ch, int k, bool bold) override;
    void SetTickLineColor(int ch, int n, graph::VbColor color) override;
    void SetChannelLabelColor(graph::ChannelLabel label, int index, graph::VbColor color) override;
    void SetBtnClipboardEnabled(bool enabled) override;
    void SetBtnGrayEnabled(bool enabled) override;
    graph::DrawSurface& PicGraph() override { return *graphSurface_; }
    graph::DrawSurface& PicScale() override { return *scaleSurface_; }

    // ---- GraphCursorOwner ----
    graph::clsGraph2& Graph() override { return *m_clsGraph2; }
    std::string TimeLabelCaption(int i) const override;
    double GraphWidth() const override;
    double GraphScaleWidth() const override;
    double GraphScaleHeight() const override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    bool Setup();
    bool LoadChannelList();
    void ForwardGraphBtn(int ch);
    void ShowTimeLabels();
    void SelectWhole(forms::ComboBox& box);
    void ScaleLayout();
    // After a redraw with the cursors on: the read-out recomputed, the typed times forgotten first
    // when typedTimesToo.
    void CursorsRedrawn(bool typedTimesToo);
    forms::Label& ZeroLabel(int ch, int k) const;
    forms::LineShape& TickLine(int ch, int n) const;
    std::unique_ptr<graph::PictureBoxSurface> graphSurface_, scaleSurface_;
    graph::FormControls namedControls_{*this};
    msimGraphPrintPage printPage_;
    std::unique_ptr<graph::graph2Cursor_frm> cursorWindow_;
    bool setupComplete_ = false;
};

// Registers the simulation graph window with the window factory.
void RegisterGraphWindow();

}  // namespace twr::simulation
