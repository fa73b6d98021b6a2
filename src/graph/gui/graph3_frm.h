// The torque characteristic window `graph3_frm`: the operating points of the graph window's
// record (speed against torque) over the continuous and short-time regions of the recording's
// motor. It takes the record when it is activated after the graph window's torque button, lays
// itself out at every size and copies its picture to the clipboard or a JPEG file.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/cls_graph3.h"
#include "graph/graph_view.h"
#include "graph/gui/form_controls.h"
#include "graph/gui/graph3_print_frm.h"
#include "graph/gui/picture_box_surface.h"
#include "graph/torque_data.h"
#include "graph/torque_readout.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class Frame;
class Label;
class LineShape;
class PictureBox;
class ScrollBar;
class ShapeControl;
class TextBox;
}  // namespace twr::forms

namespace twr::graph {

// Registers the torque window with the window factory and its picture save (window kind 111).
void RegisterTorqueWindow();

class graph3Cursor_frm;

class graph3_frm final : public forms::Form, public GraphWindowView, public TorqueCursorOwner {
public:
    graph3_frm();
    ~graph3_frm() override;

    // ---- controls ----
    std::unique_ptr<forms::PictureBox> PicGraphBox, PicScaleBox;
    std::array<std::unique_ptr<forms::PictureBox>, 2> PicCursorH, PicCursorV;
    std::array<std::unique_ptr<forms::Label>, 2> LblABH, LblABV;
    std::unique_ptr<forms::Label> lblMsg;
    std::array<std::unique_ptr<forms::Label>, 11> lblCH1Zero;
    std::array<std::unique_ptr<forms::LineShape>, 12> linCh1;
    std::unique_ptr<forms::LineShape> LineH;
    std::array<std::unique_ptr<forms::LineShape>, 11> LineH1;
    std::array<std::unique_ptr<forms::Label>, 3> lblMsec;
    std::unique_ptr<forms::Label> lblMsecUnit;
    std::unique_ptr<forms::ScrollBar> HScroll1, HScrollA, HScrollB;
    std::unique_ptr<forms::ComboBox> CmbXDiv, CmbYDiv0;
    std::unique_ptr<forms::Label> lblMsDev, LblChScl0;
    std::unique_ptr<forms::CommandButton> BtnGraphUp0, BtnGraphDown0, BtnYOptimaze, BtnClipboard, BtnGray, BtnCursor;
    std::unique_ptr<forms::CommandButton> BtnChainH, BtnChainV, BtnJpeg, BtnQuit;
    std::array<std::unique_ptr<forms::LineShape>, 3> linChainH, linChainV;
    std::unique_ptr<forms::Label> lblCursorA, lblCursorB;
    std::array<std::unique_ptr<forms::CommandButton>, 2> BtnCursorLeft, BtnCursorRight;
    std::unique_ptr<forms::Label> lblTan, lblRen, Label4;
    std::unique_ptr<forms::LineShape> LineTan, LineRen, Line3;
    std::array<std::unique_ptr<forms::ShapeControl>, 3> Shape1;  // 1 and 2
    std::unique_ptr<forms::Label> lblCH1, lblCH2;
    std::array<std::unique_ptr<forms::Label>, 2> LblCh, lblCHJK, Label1, Label2, lblClick;
    std::array<std::unique_ptr<forms::Label>, 3> lblFile;
    std::unique_ptr<forms::Label> lblFileName, lblHardName, lblHardName2;
    std::unique_ptr<forms::LineShape> Line1, Line2;
    // The cursor read-out panel of the pictures.
    std::unique_ptr<forms::Frame> fraCursor1;
    std::array<std::unique_ptr<forms::Label>, 3> Label3, lblTorq, lblmS;
    std::array<std::unique_ptr<forms::Label>, 6> lblUnit;  // 0 and 3..5
    std::unique_ptr<forms::Label> lblA, lblB, lblA_B, lblAV;
    std::unique_ptr<forms::TextBox> TextAmS, TextBmS, TextA_BmS, txtA, txtB, txtA_B, txtAVal, txtBVal, txtA_BVal, txtAV;

    // ---- window state ----
    clsGraph3 m_clsGraph3;
    std::vector<std::string> m_sDspText;  // block "6101", text n at n
    std::string m_sDivSuffix;             // the scale-unit suffix (text 41)
    std::array<std::string, 1> m_sLastYDiv;
    std::string m_sLastXDiv;                   // the last accepted text of CmbXDiv
    graph3Cursor_frm* m_cursorForm = nullptr;  // the cursor read-out window
    double m_dScrollRatio = 1;                 // scroll value / ratio = sample

    // ---- operations ----
    // The picture of the window with the cursor read-out panel, as a JPEG file.
    void SaveJpeg(const std::string& path);
    void BtnClipboard_Click();
    void BtnGray_Click();
    void BtnYOptimaze_Click();
    void BtnQuit_Click();
    void BtnCursor_Click() override;
    void HScrollA_Change();
    void HScrollB_Change();
    // The speed scale box: whole numbers 1 to 9999999 r/min per division.
    void CmbXDiv_GotFocus();
    void CmbXDiv_KeyPress(int& keyAscii);
    void CmbXDiv_Click();
    void CmbXDiv_LostFocus();
    // The torque scale box CmbYDiv(index): whole numbers 1 to 900000 % per division.
    void CmbYDiv_GotFocus(int index);
    void CmbYDiv_KeyPress(int index, int& keyAscii);
    void CmbYDiv_Click(int index);
    void CmbYDiv_LostFocus(int index);
    // The speed axis scrolled (both do the same).
    void HScroll1_Change();
    void HScroll1_Scroll();
    // The markers of the vertical (H) or horizontal (V) lines shown and placed.
    void CursorH();
    void CursorV();
    void CursorHSetup();
    void CursorVSetup();
    // A cursor (or both when chained) moved by an offset in pixels, the markers placed.
    void CursorHMove(std::int16_t index, float dx);
    void CursorVMove(std::int16_t index, float dy);
    void BtnChainH_Click();
    void BtnChainV_Click();
    clsGraph3& Graph3() override { return m_clsGraph3; }
    // File > Print with this window active: the graph printed on one page.
    void Graph3Print();
    void PrepareCapture();
    void EndCapture();
    // The take-over routines: the graph window's record, the side axis list, newly taken data.
    void GetGraph2Data();
    void SideAxis_write();
    void chgData_Show();
    // The ten read-out boxes of the panel.
    std::array<forms::TextBox*, 10> PanelTextBoxes() const;
    // The places of the laid-out controls now (pixels).
    TorqueLayout Places() const;

    // ---- GraphWindowView ----
    DrawSurface& PicGraph() override { return *graphSurface_; }
    DrawSurface& PicScale() override { return *scaleSurface_; }
    std::string CmbYDivText(int ch) const override;
    bool CmbYDivEnabled(int ch) const override;
    void SetCmbYDivText(int ch, const std::string& text) override;
    void SetTickCaption(int ch, int k, const std::string& caption) override;
    void SetTickBold(int ch, int k, bool bold) override;
    void SetTickLineColor(int ch, int n, VbColor color) override;
    void SetChannelLabelColor(ChannelLabel label, int index, VbColor color) override;
    void SetBtnClipboardEnabled(bool enabled) override;
    void SetBtnGrayEnabled(bool enabled) override;
    void SetLegendLineColor(TorqueLegendLine line, VbColor color) override;
    void SetLegendLineWidth(TorqueLegendLine line, int width) override;
    void SetLegendLineDotted(TorqueLegendLine line, bool dotted) override;
    NamedControls* ControlsByName() override { return &namedControls_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int& cancel) override;

private:
    void Setup();
    void TakeOver();
    void ApplyPlaces(const TorqueLayout& t);
    void SetMarkerColours(bool gray);
    // lblMsec(0..2) from TimeDiv and GraphXPos.
    void ShowSpeedLabels();
    // The markers placed again and the read-out recomputed, after a change of the scale.
    void CursorsFollow();
    std::unique_ptr<graph3Cursor_frm> cursorWindow_;
    FormControls namedControls_{*this};
    Graph3PrintPage printPage_;
    forms::LineShape& LegendLine(TorqueLegendLine line) const;
    std::unique_ptr<PictureBoxSurface> graphSurface_, scaleSurface_;
    bool loaded_ = false;
};

}  // namespace twr::graph
