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

constexpr int kMinWidth = 735;  // outer size in pixels
constexpr int kMinHeight = 500;

bool AxisMode() { return GraphMltMode != 0 || app::AmplifierType == 12 || app::AmplifierType == 13; }

// Control geometry in pixels.
double Px(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }
int Tw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
double L(const forms::Control& c) { return Px(c.Left()); }
double T(const forms::Control& c) { return Px(c.Top()); }
double W(const forms::Control& c) { return Px(c.Width()); }
double H(const forms::Control& c) { return Px(c.Height()); }
void SetL(forms::Control& c, double x) { c.Move(Tw(x), c.Top(), c.Width(), c.Height()); }
void SetT(forms::Control& c, double y) { c.Move(c.Left(), Tw(y), c.Width(), c.Height()); }
void SetLT(forms::Control& c, double x, double y) { c.Move(Tw(x), Tw(y), c.Width(), c.Height()); }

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
        if (AxisMode()) {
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
        if (AxisMode() && !r.trgAxis.empty()) {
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
    if (!app::KeepMinimumSize(*this, forms::PixelsToTwips(kMinWidth), forms::PixelsToTwips(kMinHeight))) return;
    clsGraph2& g = *m_clsGraph2;
    const double innerW = Px(ScaleWidth()), innerH = Px(ScaleHeight());
    const auto atRight = [&](forms::Control& c) { SetL(c, innerW - W(c) - 2); };
    const auto atBottom = [&](forms::Control& c) { SetT(c, innerH - H(c) - 2); };
    const double oldW = std::round(W(*PicGraphBox)), oldH = std::round(H(*PicGraphBox));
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
    SetT(*BtnTune, T(*BtnYOptimaze));
    for (int i = 0; i < 3; ++i) {
        SetT(*LblChScl[i], T(*BtnYOptimaze) - H(*LblChScl[i]) - 2);
        SetT(*txtOffset[i], T(*LblChScl[i]) - H(*txtOffset[i]) - 2);
        SetT(*CmbYDiv[i], T(*txtOffset[i]) - H(*CmbYDiv[i]) - 2);
        SetT(*BtnGraphDown[i], T(*CmbYDiv[i]) - H(*BtnGraphDown[i]) - 2);
    }
    SetT(*lblOffset, T(*LblChScl[0]) - H(*lblOffset) - 2);
    // Upper right buttons.
    for (forms::Control* c :
         {static_cast<forms::Control*>(BtnPilesup.get()), static_cast<forms::Control*>(BtnReread.get()),
          static_cast<forms::Control*>(BtnTorque.get()), static_cast<forms::Control*>(BtnFFT.get())})
        atRight(*c);
    // The tuning button stays in the right column under the FFT button, beside the graph.
    atRight(*BtnTuning);
    SetL(*BtnGray, L(*BtnPilesup) - W(*BtnGray) - 2);
    SetL(*BtnClipboard, L(*BtnReread) - W(*BtnClipboard) - 2);
    // The graph picture.
    const double graphH = T(*BtnGraphDown[0]) - T(*PicGraphBox) - 10;
    PicGraphBox->Move(PicGraphBox->Left(), PicGraphBox->Top(), PicGraphBox->Width(), Tw(graphH));
    g.SetGrpSizeH(static_cast<std::int32_t>(std::lround(H(*PicGraphBox))));
    SetT(*HScroll1, T(*PicGraphBox) + H(*PicGraphBox) + H(*HScroll1) + 40);
    atRight(*HScroll1);
    PicGraphBox->Move(PicGraphBox->Left(), PicGraphBox->Top(), Tw(L(*HScroll1) - L(*PicGraphBox) - 2),
                      PicGraphBox->Height());
    g.SetGrpSizeW(static_cast<std::int32_t>(std::lround(W(*PicGraphBox))));
    const double graphL = L(*PicGraphBox), graphT = T(*PicGraphBox), graphW = W(*PicGraphBox);
    const double graphHNow = H(*PicGraphBox);
    // Scale strip and grid ticks at tenths of the graph's height.
    PicScaleBox->Move(PicScaleBox->Left(), Tw(graphT - 10), PicScaleBox->Width(), Tw(graphHNow + 20));
    const double stripTop = T(*PicScaleBox);
    const double inner = PicGraphBox->ScaleHeight();  // pixels (the set-up sets the scale mode)
    for (int i = 1; i <= 11; ++i) {
        const double y = vb::Round((i - 1) * inner / 10 + 10);
        for (int ch = 0; ch < 3; ++ch) {
            forms::LineShape& tick = TickLine(ch, i);
            tick.SetPoints(tick.X1(), Tw(stripTop + y), tick.X2(), Tw(stripTop + y));
            forms::Label& zero = ZeroLabel(ch, i - 1);
            SetT(zero, stripTop + y - H(zero) / 2);
        }
    }
    for (int ch = 0; ch < 3; ++ch) {
        forms::LineShape& axis = TickLine(ch, 0);
        axis.SetPoints(axis.X1(), TickLine(ch, 1).Y1(), axis.X2(), TickLine(ch, 11).Y1());
    }
    // Time labels.
    SetL(*lblmsec[2], graphL);
    SetL(*lblmsec[0], graphL + (graphW - W(*lblmsec[0])) / 2);
    SetL(*lblmsec[1], graphL + graphW - W(*lblmsec[1]) / 2);
    SetL(*lblMsecUnit, L(*lblmsec[1]));
    for (int i : {2, 0, 1}) SetT(*lblmsec[i], graphT + graphHNow + 1);
    SetT(*lblMsecUnit, T(*lblmsec[1]) + H(*lblmsec[1]));
    // Sampling read-out.
    for (auto& s : lblSampling) atBottom(*s);
    SetL(*lblSampling[1], L(*BtnQuit) - W(*lblSampling[1]) - 20);
    SetL(*lblSampling[2], L(*lblSampling[1]) - W(*lblSampling[2]) - 15);
    SetL(*lblSampling[0], L(*lblSampling[2]) - W(*lblSampling[0]));
    const double lineY = T(*lblSampling[2]) + H(*lblSampling[2]);
    lineSampling->SetPoints(lblSampling[2]->Left(), Tw(lineY), lblSampling[2]->Left() + lblSampling[2]->Width(),
                            Tw(lineY));
    // Time per division.
    for (auto& c : CmbXDiv) SetT(*c, T(*lblSampling[0]) - H(*c) - 2);
    SetLT(*lblMsDev, L(*BtnQuit) - W(*lblMsDev) - 5, T(*lblSampling[0]) - H(*lblMsDev) - 2);
    for (auto& c : CmbXDiv) SetL(*c, L(*lblMsDev) - W(*c) - 5);
    SetLT(*CmbXDivUsb, L(*CmbXDiv[0]), T(*CmbXDiv[0]) - H(*CmbXDivUsb) - 2);
    SetLT(*lblMsDivUsb, L(*lblMsDev), T(*CmbXDiv[0]) - H(*lblMsDivUsb) - 2);
    // The message in the middle of the graph.
    SetLT(*lblMsg, (graphW - W(*lblMsg)) / 2, (graphHNow - H(*lblMsg)) / 2);
    // The active cursor pair keeps its place in proportion.
    m_Cursors.KeepPlace(oldW, graphW, oldH, graphHNow);
    txtHistory->SetText(g.HistCount() != 0 ? std::to_string(g.HistCurrent()) : std::string());
    picTrigger->Move(picTrigger->Left(), picTrigger->Top(), PicGraphBox->Width(), picTrigger->Height());
    // The cursor panel frames (shown only while the window is captured).
    SetLT(*fraCursor1, innerW - W(*fraCursor1) - W(*fraCursor2) - 5, graphT - H(*fraCursor1) - H(*fraCursor3) - 5);
    SetLT(*fraCursor2, innerW - W(*fraCursor2) - 5, T(*fraCursor1));
    SetLT(*fraCursor3, L(*fraCursor1) - 40, graphT - H(*fraCursor3) - 2);
    SetLT(*fraCursor4, innerW - W(*fraCursor4) - 10, T(*fraCursor3));
    SetLT(*fraCursor5, L(*fraCursor4) + 80, graphT + 5);
    g.DrawGraph();
}

}  // namespace twr::graph
