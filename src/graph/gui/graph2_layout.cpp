// The graph window's activation (the cursor read-out kept on top, the menus, and on the first
// activation the communication object and the restore of the stored channel and trigger
// choice) and its layout at every size.
#include <QWidget>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/minimum_size.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/station_selection.h"
#include "graph/amp_identity.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/gui/graph2_frm.h"

#include "app/gui/minimum_size.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr int kGraph2LayoutMinWidth = 735;  // outer size in pixels
constexpr int kGraph2LayoutMinHeight = 500;

bool Graph2LayoutAxisMode() { return GraphMltMode != 0 || app::AmplifierType == 12 || app::AmplifierType == 13; }

// Control geometry in pixels.
double Graph2LayoutPx(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }
int Graph2LayoutTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
double L(const forms::Control& c) { return Graph2LayoutPx(c.Left()); }
double Graph2LayoutT(const forms::Control& c) { return Graph2LayoutPx(c.Top()); }
double Graph2LayoutW(const forms::Control& c) { return Graph2LayoutPx(c.Width()); }
double Graph2LayoutH(const forms::Control& c) { return Graph2LayoutPx(c.Height()); }
void SetL(forms::Control& c, double x) { c.Move(Graph2LayoutTw(x), c.Top(), c.Width(), c.Height()); }
void SetT(forms::Control& c, double y) { c.Move(c.Left(), Graph2LayoutTw(y), c.Width(), c.Height()); }
void SetLT(forms::Control& c, double x, double y) {
    c.Move(Graph2LayoutTw(x), Graph2LayoutTw(y), c.Width(), c.Height());
}

// The station's position in the axis list; -1 when it is not there.
int AxisPosition(const std::vector<std::string>& stations, const std::string& key) {
    for (std::size_t i = 0; i < stations.size(); ++i)
        if (stations[i] == key) return static_cast<int>(i);
    return -1;
}

// Kind and unit of the first axis-list entry with this axis number (untouched when none).
void AxisKindOf(const graph2_frm& w, std::int16_t axis, std::int16_t& kind, std::int16_t& unit) {
    for (std::size_t i = 0; i < w.m_AxStation.size(); ++i) {
        if (w.m_AxStation[i].empty() || vb::Val(w.m_AxStation[i]) != axis) continue;
        kind = static_cast<std::int16_t>(vb::Val(w.m_AxKind[i]));
        unit = static_cast<std::int16_t>(vb::Val(w.m_AxUnit[i]));
        return;
    }
}

}  // namespace

void graph2_frm::Form_Activate() {
    if (!m_clsGraph2) return;
    try {
        // The cursor read-out stays above the windows while the cursors show.
        if (m_CursorFrm && m_clsGraph2->CursorBtn()) m_CursorFrm->SetStayOnTop(true);
        m_clsGraph2->MenuSetting();
        if (m_iActivated) return;
        if (FirstActivation()) m_iActivated = true;
    } catch (const vb::VbError& e) {
        forms::SetMousePointer(forms::vbDefault);
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

// The first activation's steps; false leaves them to be tried again at the next activation.
bool graph2_frm::FirstActivation() {
    // The communication object.
    if (comm::CurrentStationKey.empty() || !app::IsOnline || GraphMltMode == 0) {
        m_CurComm = comm::CurrentComm;
    } else {
        // A station that is not in the axis list selects nothing: tried again next time.
        if (AxisPosition(m_AxStation, comm::CurrentStationKey) < 0) return false;
        // The window's own objects, then the axis of the selected station; objects that did not
        // open are tried again next time (the open reported why).
        if (!comm::OpenStations(m_StationSet)) return false;
        SelectCurrentAxis();
    }
    GraphSetRecord& r = AxGraphSet.At(m_iSetNo);
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        r.chValid = 0;
        r.trgValid = 0;
    }
    if (!r.trgMode.empty()) CmbTrMode->SetText(r.trgMode);
    if (r.chValid != 0 && app::IsOnline && !m_bAnaOK) {
        const std::int16_t first = static_cast<std::int16_t>(vb::Val("&H" + text::Mid(m_sMoniCmd[1], 4, 2)));
        if (LoadSignalTables() == 0 || !m_CurComm || ReadAnalogDataCodes(m_CurComm.Get(), first) == 0) {
            // m_bAnaOK stays 0: the next dialog or Start reads again.
            GraphButtonEnable(0);
            if (GraphMltMode != 0) CloseWindowStations();
        } else {
            SignalTablesReady = true;
            m_bAnaOK = true;
        }
    }
    clsGraph2& g = *m_clsGraph2;
    if (r.chValid == 1) {
        if (!SignalTablesReady) {
            m_bWaveOK = false;
            m_bTrigOK = false;
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            g.SetAChColor(c, r.aChColor[static_cast<std::size_t>(c)]);
            g.SetAChSel(c, r.aChSel[static_cast<std::size_t>(c)]);
        }
        for (int c = 0; c < 4; ++c) {
            g.SetDChColor(c, r.dChColor[static_cast<std::size_t>(c)]);
            g.SetDChSel(c, r.dChSel[static_cast<std::size_t>(c)]);
        }
        g.SetSeiteiNo(r.seiteiNo);
        g.SetSeiteiP(r.seiteiP);
        g.SetSeiteiV(r.seiteiV);
        g.SetOverSNo(r.overSNo);
        g.SetOverST(r.overST);
        if (Graph2LayoutAxisMode()) {
            for (std::size_t c = 0; c < 3; ++c) {
                AnaChAxis[c] = static_cast<std::int16_t>(vb::Val(r.aChAxis[c]));
                AnaChAxis[3 + c] = static_cast<std::int16_t>(vb::Val(r.aChAxisPos[c]));
                AxisKindOf(*this, AnaChAxis[c], AnaChAxis[6 + c], AnaChAxis[12 + c]);
                AnaChAxis[9 + c] = r.aChSel[c];
            }
            for (std::size_t c = 0; c < 4; ++c) {
                DigChAxis[c] = static_cast<std::int16_t>(vb::Val(r.dChAxis[c]));
                DigChAxis[4 + c] = static_cast<std::int16_t>(vb::Val(r.dChAxisPos[c]));
                AxisKindOf(*this, DigChAxis[c], DigChAxis[8 + c], DigChAxis[12 + c]);
            }
        }
        reload_wave();
    }
    if (r.trgValid == 1) {
        if (Graph2LayoutAxisMode() && !r.trgAxis.empty()) {
            TrigAxis[0] = static_cast<std::int16_t>(vb::Val(r.trgAxis));
            TrigAxis[1] = static_cast<std::int16_t>(vb::Val(r.trgAxisPos));
            // The trigger's code and level factor come from its own axis's tables.
            AxisKindOf(*this, TrigAxis[0], TrigAxis[2], TrigAxis[3]);
        }
        g.SetTrigSrc(static_cast<std::int16_t>(vb::Val(r.trgSrc)));
        g.SetTrigLev(r.trgLevFlag != 0);
        g.SetTrigLevVal(r.trgLevel);
        g.SetTrigUp(r.trgEdge != 0);  // -1 rising, 0 falling
        g.SetTrigPos(static_cast<std::int16_t>(vb::Val(r.trgPos)));
        reload_trigger();
    }
    return true;
}

void graph2_frm::Form_Resize() {
    if (!m_clsGraph2 || !setupComplete_) return;
    if (!app::KeepMinimumSize(*this, forms::PixelsToTwips(kGraph2LayoutMinWidth),
                              forms::PixelsToTwips(kGraph2LayoutMinHeight)))
        return;
    clsGraph2& g = *m_clsGraph2;
    const double innerW = Graph2LayoutPx(ScaleWidth()), innerH = Graph2LayoutPx(ScaleHeight());
    const auto atRight = [&](forms::Control& c) { SetL(c, innerW - Graph2LayoutW(c) - 2); };
    const auto atBottom = [&](forms::Control& c) { SetT(c, innerH - Graph2LayoutH(c) - 2); };
    const double oldW = std::round(Graph2LayoutW(*PicGraphBox)), oldH = std::round(Graph2LayoutH(*PicGraphBox));
    // Right column.
    for (forms::Control* c :
         {static_cast<forms::Control*>(BtnWave.get()), static_cast<forms::Control*>(BtnTrigger.get()),
          static_cast<forms::Control*>(CmbTrMode.get()), static_cast<forms::Control*>(BtnStart.get()),
          static_cast<forms::Control*>(BtnCursor.get())})
        atRight(*c);
    SetL(*BtnStop, L(*BtnWave));
    // Bottom row and the stack of each channel's controls.
    atRight(*BtnQuit);
    atBottom(*BtnQuit);
    atBottom(*BtnYOptimaze);
    SetT(*BtnTune, Graph2LayoutT(*BtnYOptimaze));
    for (int i = 0; i < 3; ++i) {
        SetT(*LblChScl[i], Graph2LayoutT(*BtnYOptimaze) - Graph2LayoutH(*LblChScl[i]) - 2);
        SetT(*txtOffset[i], Graph2LayoutT(*LblChScl[i]) - Graph2LayoutH(*txtOffset[i]) - 2);
        SetT(*CmbYDiv[i], Graph2LayoutT(*txtOffset[i]) - Graph2LayoutH(*CmbYDiv[i]) - 2);
        SetT(*BtnGraphDown[i], Graph2LayoutT(*CmbYDiv[i]) - Graph2LayoutH(*BtnGraphDown[i]) - 2);
    }
    SetT(*lblOffset, Graph2LayoutT(*LblChScl[0]) - Graph2LayoutH(*lblOffset) - 2);
    // Upper right buttons.
    for (forms::Control* c :
         {static_cast<forms::Control*>(BtnPilesup.get()), static_cast<forms::Control*>(BtnReread.get()),
          static_cast<forms::Control*>(BtnTorque.get()), static_cast<forms::Control*>(BtnFFT.get())})
        atRight(*c);
    // The tuning button stays in the right column under the FFT button, beside the graph.
    atRight(*BtnTuning);
    SetL(*BtnGray, L(*BtnPilesup) - Graph2LayoutW(*BtnGray) - 2);
    SetL(*BtnClipboard, L(*BtnReread) - Graph2LayoutW(*BtnClipboard) - 2);
    // The graph picture.
    const double graphH = Graph2LayoutT(*BtnGraphDown[0]) - Graph2LayoutT(*PicGraphBox) - 10;
    PicGraphBox->Move(PicGraphBox->Left(), PicGraphBox->Top(), PicGraphBox->Width(), Graph2LayoutTw(graphH));
    g.SetGrpSizeH(static_cast<std::int32_t>(std::lround(Graph2LayoutH(*PicGraphBox))));
    SetT(*HScroll1, Graph2LayoutT(*PicGraphBox) + Graph2LayoutH(*PicGraphBox) + Graph2LayoutH(*HScroll1) + 40);
    atRight(*HScroll1);
    PicGraphBox->Move(PicGraphBox->Left(), PicGraphBox->Top(), Graph2LayoutTw(L(*HScroll1) - L(*PicGraphBox) - 2),
                      PicGraphBox->Height());
    g.SetGrpSizeW(static_cast<std::int32_t>(std::lround(Graph2LayoutW(*PicGraphBox))));
    const double graphL = L(*PicGraphBox), graphT = Graph2LayoutT(*PicGraphBox), graphW = Graph2LayoutW(*PicGraphBox);
    const double graphHNow = Graph2LayoutH(*PicGraphBox);
    // Scale strip and grid ticks at tenths of the graph's height.
    PicScaleBox->Move(PicScaleBox->Left(), Graph2LayoutTw(graphT - 10), PicScaleBox->Width(),
                      Graph2LayoutTw(graphHNow + 20));
    const double stripTop = Graph2LayoutT(*PicScaleBox);
    const double inner = PicGraphBox->ScaleHeight();  // pixels (the set-up sets the scale mode)
    for (int i = 1; i <= 11; ++i) {
        const double y = vb::Round((i - 1) * inner / 10 + 10);
        for (int ch = 0; ch < 3; ++ch) {
            forms::LineShape& tick = TickLine(ch, i);
            tick.SetPoints(tick.X1(), Graph2LayoutTw(stripTop + y), tick.X2(), Graph2LayoutTw(stripTop + y));
            forms::Label& zero = ZeroLabel(ch, i - 1);
            SetT(zero, stripTop + y - Graph2LayoutH(zero) / 2);
        }
    }
    for (int ch = 0; ch < 3; ++ch) {
        forms::LineShape& axis = TickLine(ch, 0);
        axis.SetPoints(axis.X1(), TickLine(ch, 1).Y1(), axis.X2(), TickLine(ch, 11).Y1());
    }
    // Time labels.
    SetL(*lblmsec[2], graphL);
    SetL(*lblmsec[0], graphL + (graphW - Graph2LayoutW(*lblmsec[0])) / 2);
    SetL(*lblmsec[1], graphL + graphW - Graph2LayoutW(*lblmsec[1]) / 2);
    SetL(*lblMsecUnit, L(*lblmsec[1]));
    for (int i : {2, 0, 1}) SetT(*lblmsec[i], graphT + graphHNow + 1);
    SetT(*lblMsecUnit, Graph2LayoutT(*lblmsec[1]) + Graph2LayoutH(*lblmsec[1]));
    // Sampling read-out.
    for (auto& s : lblSampling) atBottom(*s);
    SetL(*lblSampling[1], L(*BtnQuit) - Graph2LayoutW(*lblSampling[1]) - 20);
    SetL(*lblSampling[2], L(*lblSampling[1]) - Graph2LayoutW(*lblSampling[2]) - 15);
    SetL(*lblSampling[0], L(*lblSampling[2]) - Graph2LayoutW(*lblSampling[0]));
    const double lineY = Graph2LayoutT(*lblSampling[2]) + Graph2LayoutH(*lblSampling[2]);
    lineSampling->SetPoints(lblSampling[2]->Left(), Graph2LayoutTw(lineY),
                            lblSampling[2]->Left() + lblSampling[2]->Width(), Graph2LayoutTw(lineY));
    // Time per division.
    for (auto& c : CmbXDiv) SetT(*c, Graph2LayoutT(*lblSampling[0]) - Graph2LayoutH(*c) - 2);
    SetLT(*lblMsDev, L(*BtnQuit) - Graph2LayoutW(*lblMsDev) - 5,
          Graph2LayoutT(*lblSampling[0]) - Graph2LayoutH(*lblMsDev) - 2);
    for (auto& c : CmbXDiv) SetL(*c, L(*lblMsDev) - Graph2LayoutW(*c) - 5);
    SetLT(*CmbXDivUsb, L(*CmbXDiv[0]), Graph2LayoutT(*CmbXDiv[0]) - Graph2LayoutH(*CmbXDivUsb) - 2);
    SetLT(*lblMsDivUsb, L(*lblMsDev), Graph2LayoutT(*CmbXDiv[0]) - Graph2LayoutH(*lblMsDivUsb) - 2);
    // The message in the middle of the graph.
    SetLT(*lblMsg, (graphW - Graph2LayoutW(*lblMsg)) / 2, (graphHNow - Graph2LayoutH(*lblMsg)) / 2);
    // The active cursor pair keeps its place in proportion.
    m_Cursors.KeepPlace(oldW, graphW, oldH, graphHNow);
    txtHistory->SetText(g.HistCount() != 0 ? std::to_string(g.HistCurrent()) : std::string());
    picTrigger->Move(picTrigger->Left(), picTrigger->Top(), PicGraphBox->Width(), picTrigger->Height());
    // The cursor panel frames (shown only while the window is captured).
    SetLT(*fraCursor1, innerW - Graph2LayoutW(*fraCursor1) - Graph2LayoutW(*fraCursor2) - 5,
          graphT - Graph2LayoutH(*fraCursor1) - Graph2LayoutH(*fraCursor3) - 5);
    SetLT(*fraCursor2, innerW - Graph2LayoutW(*fraCursor2) - 5, Graph2LayoutT(*fraCursor1));
    SetLT(*fraCursor3, L(*fraCursor1) - 40, graphT - Graph2LayoutH(*fraCursor3) - 2);
    SetLT(*fraCursor4, innerW - Graph2LayoutW(*fraCursor4) - 10, Graph2LayoutT(*fraCursor3));
    SetLT(*fraCursor5, L(*fraCursor4) + 80, graphT + 5);
    g.DrawGraph();
}

}  // namespace twr::graph
