// The graph window's toolbar on the waveform on display: zero lines, Y fit, gray and pile-up
// display, the history buttons, the trigger-mode and division-count lists, the cursor keys and
// the deactivation.
#include <QWidget>
#include <string>

#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shell.h"
#include "app/startup.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "graph/gui/graph2_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"

namespace twr::graph {

namespace {

void ReportToolbarError(const vb::VbError& e) {
    app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
}

constexpr int kAltOnly = 4;  // the modifier state of Alt alone
constexpr std::int16_t kCancel = 2;
constexpr int kKeyF9 = 120;
// The Parameters menu (column 6) and its tuning entry (row 2) of the main window.
constexpr int kParametersColumn = 6;
constexpr int kTuningRow = 2;

}  // namespace

void graph2_frm::BtnGraphUp_Click(int index) { m_clsGraph2->UpDownGraph(static_cast<std::int16_t>(index), 0); }

void graph2_frm::BtnGraphDown_Click(int index) { m_clsGraph2->UpDownGraph(static_cast<std::int16_t>(index), 1); }

// After the fit the texts of the three Y division lists are copied to m_sLastYDiv, so the
// remembered values match what the fit left on display.
void graph2_frm::BtnYOptimaze_Click() {
    m_clsGraph2->OptimazeGraph();
    for (std::size_t i = 0; i < 3; ++i) m_sLastYDiv[i] = CmbYDiv[i]->Text();
}

// The new state is the opposite of ButtonMode(1), read once at the start. The cursor colour,
// channel bars, both redraws and the button picture use that one value, so they agree even if a
// draw call changes the mode.
void graph2_frm::BtnGray_Click() {
    try {
        clsGraph2& g = *m_clsGraph2;
        const bool gray = !g.ButtonMode(1);
        const VbColor colour = gray ? forms::vbBlack : forms::vbWhite;
        m_Cursors.SetColor(colour);
        lblMsg->SetForeColor(colour);
        for (std::size_t i = 0; i < 3; ++i) {
            lblChBar[i]->SetVisible(gray);
            linChBar[i]->SetVisible(gray);
        }
        g.DrawGraphFrameGrayModeChange(*graphSurface_, gray);
        g.DrawGraphGrayModeChange(*this, gray ? -1 : 0);
        BtnGray->SetPicture(g.ButtonImgData(1, gray));
    } catch (const vb::VbError& e) {
        ReportToolbarError(e);
    }
}

// Switching off clears the overlay count and redraws at once. Switching on draws nothing here: the
// count starts at 1 when the history already holds a record and at 0 when it is empty.
void graph2_frm::BtnPilesup_Click() {
    try {
        clsGraph2& g = *m_clsGraph2;
        const bool on = !g.ButtonMode(0);
        if (!on) {
            g.SetButtonMode(0, false);
            g.SetOvWrCount(0);
            g.DrawGraph();
        } else {
            g.SetButtonMode(0, true);
            g.SetOvWrCount(g.HistCount() >= 1 ? 1 : 0);
        }
        BtnPilesup->SetPicture(g.ButtonImgData(0, on));
    } catch (const vb::VbError& e) {
        ReportToolbarError(e);
    }
}

// Index 0 steps to a higher history number and index 1 to a lower one, within 0 to HistCount() -
// 1. With 3 records and number 2 shown, index 0 does nothing because 2 + 1 < 3 fails; index 1
// shows number 1.
void graph2_frm::btnPrevious_Click(int index) {
    clsGraph2& g = *m_clsGraph2;
    const std::int16_t mode = g.ButtonMode(1) ? 3 : 1;
    std::int16_t current = g.HistCurrent();
    bool moved = false;
    if (index == 0 && current + 1 < g.HistCount()) {
        ++current;
        moved = true;
    } else if (index == 1 && current > 0) {
        --current;
        moved = true;
    }
    if (moved) {
        g.SetHistCurrent(current);
        txtHistory->SetText(std::to_string(current));
        g.Show_HistData(current, *this, mode);
    }
    // These updates run even when no step was possible. The Y fit is enabled for history number 0
    // alone.
    HistoryButtonEnable();
    if (m_CursorFrm) m_CursorFrm->CursorRecalc(4);
    BtnYOptimaze->SetEnabled(g.HistCurrent() == 0);
}

// A new trigger mode stops the running measurement, unless a stop has already been requested.
void graph2_frm::CmbTrMode_Click() {
    if (!m_bStopReq) BtnStop_Click();
}

// Compares the list with m_iLastXDivUsb, the last accepted choice. With an empty history a new
// choice is simply remembered. With records present the user must agree to lose them, and Cancel
// puts the old choice back.
void graph2_frm::CmbXDivUsb_Check() {
    if (app::MonitorExMode != 1) return;
    clsGraph2& g = *m_clsGraph2;
    const int index = CmbXDivUsb->ListIndex();
    if (g.HistCount() == 0) {
        m_iLastXDivUsb = static_cast<std::int16_t>(index);
        return;
    }
    if (index == m_iLastXDivUsb) return;
    if (app::ShowMessage("9704", "", app::kStyleOkCancelExclamation, 0) == kCancel) {
        CmbXDivUsb->SetListIndexQuiet(m_iLastXDivUsb);
        return;
    }
    // The choice is accepted before the old data go. The history, the data flag and SampledXDiv
    // are reset first, so that the final DrawGraph works on the cleared state.
    m_iLastXDivUsb = static_cast<std::int16_t>(index);
    g.Clear_HistData();
    txtHistory->SetText("");
    HistoryButtonEnable();
    BtnStop_Click();
    g.SetGraphDataOK(false);
    SampledXDiv = 0;
    GraphSelectionChanged = true;
    ClrBtnE();
    g.DrawGraph();
}

// ---- keys of the cursor strips and of the graph picture

void graph2_frm::EnableKeyFocus() {
    // A plain Qt widget takes no keyboard focus by default. Form_KeyDown finds the target of a key
    // by hasFocus(), so without this policy the arrow keys would not reach the strips or the
    // graph.
    for (int k = 0; k < 2; ++k) {
        PicCursorH[k]->Widget()->setFocusPolicy(Qt::StrongFocus);
        PicCursorV[k]->Widget()->setFocusPolicy(Qt::StrongFocus);
    }
    PicGraphBox->Widget()->setFocusPolicy(Qt::StrongFocus);
}

void graph2_frm::PicCursorH_KeyDown(int keyCode, int shift) {
    if (!m_clsGraph2->CursorBtn()) return;
    float step = 0;
    if (keyCode == forms::vbKeyRight)
        step = 1;
    else if (keyCode == forms::vbKeyLeft)
        step = -1;
    else
        return;
    // The first argument is 1 for Alt alone. Alt together with another modifier gives 0, like no
    // modifier.
    CursorHMove(shift == kAltOnly ? 1 : 0, step);
    if (m_CursorFrm) m_CursorFrm->CursorRecalc(2);
}

// Down is the positive step and Up the negative one; other keys are ignored.
void graph2_frm::PicCursorV_KeyDown(int keyCode, int shift) {
    if (!m_clsGraph2->CursorBtn()) return;
    float step = 0;
    if (keyCode == forms::vbKeyDown)
        step = 1;
    else if (keyCode == forms::vbKeyUp)
        step = -1;
    else
        return;
    CursorVMove(shift == kAltOnly ? 1 : 0, step);
    if (m_CursorFrm) m_CursorFrm->CursorRecalc(2);
}

// The option in the cursor window decides which pair of arrow keys works on the graph. Without a
// cursor window the vertical handler is used, so Left and Right do nothing.
void graph2_frm::PicGraph_KeyDown(int keyCode, int shift) {
    if (!m_clsGraph2->CursorBtn()) return;
    const bool timeAxis = m_CursorFrm && m_CursorFrm->optCursor[0]->Value();
    if (timeAxis)
        PicCursorH_KeyDown(keyCode, shift);
    else
        PicCursorV_KeyDown(keyCode, shift);
}

void graph2_frm::BtnTuning_Click() { app::ShellRunMenuCommand(kParametersColumn, kTuningRow); }

// The record goes to the torque characteristic window, which takes it at its activation; the
// button stays off until new data come.
void graph2_frm::BtnTorque_Click() {
    const clsGraph2& g = *m_clsGraph2;
    if (!g.GraphDataOK() || !TorqueChannelsSelected(g, lblCHJK[0]->Caption(), lblCHJK[1]->Caption())) return;
    BtnTorque->SetEnabled(false);
    // The flag must be set before Activate(), because the other window takes the record when it is
    // activated.
    TorqueGraphPending = true;
    if (forms::Form* torque = forms::ShowForm("graph3_frm")) torque->Activate();
}

void graph2_frm::Form_KeyDown(int& keyCode, int shift) {
    // The arrow keys of the cursor strips and of the graph picture, whichever has the focus.
    const auto focused = [](const forms::Control& c) { return c.Widget() && c.Widget()->hasFocus(); };
    // The first focused control takes the key and ends the handler, so Alt+F9 is considered when
    // neither a strip nor the graph picture has the focus.
    for (int k = 0; k < 2; ++k) {
        if (focused(*PicCursorH[k])) return PicCursorH_KeyDown(keyCode, shift);
        if (focused(*PicCursorV[k])) return PicCursorV_KeyDown(keyCode, shift);
    }
    if (focused(*PicGraphBox)) return PicGraph_KeyDown(keyCode, shift);
    if (keyCode != kKeyF9 || shift != kAltOnly) return;
    if (GraphMltMode == 0 || app::SpecialSetActive) return;
    // keyCode is a reference; zero tells the caller that the key has been used.
    keyCode = 0;
    if (forms::Form* multi = forms::ShowForm("graphMltAx_frm")) multi->Activate();
}

void graph2_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

}  // namespace twr::graph
