// Pictures of the graph window: the capture layout puts the cursor read-out into the window's
// own panel and hides the toolbar while the picture is taken; the normal layout puts it back.
#include <array>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/window_capture.h"
#include "graph/cls_graph2.h"
#include "graph/gui/graph2_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"

namespace twr::graph {

namespace {
constexpr double kPanelFontPoints = 7;

// Rounds to whole pixels: at 15 twips per pixel, 100 twips give 7.
int ClientPixels(int twips) {
    return static_cast<int>(std::lround(twips / static_cast<double>(forms::kTwipsPerPixel)));
}
}  // namespace

void graph2_frm::CreateCaptureControls() {
    using forms::TextBox;
    // The form is the owner by name, the frame's container the visual parent. The box itself is
    // set visible, so showing or hiding the frame is enough to show or hide it.
    auto make = [this](const char* name, forms::Frame& frame) {
        auto box = std::make_unique<TextBox>(*this, name, -1, frame.Container());
        box->SetVisible(true);
        return box;
    };
    txtA = make("txtA", *fraCursor3);
    txtB = make("txtB", *fraCursor3);
    txtA_B = make("txtA_B", *fraCursor3);
    txtAVal = make("txtAVal", *fraCursor4);
    txtBVal = make("txtBVal", *fraCursor4);
    txtA_BVal = make("txtA_BVal", *fraCursor4);
    txtAV = make("txtAV", *fraCursor5);
    txtMax = make("txtMax", *fraCursor5);
    txtMin = make("txtMin", *fraCursor5);
    const int w = 60 * forms::kTwipsPerPixel, h = 18 * forms::kTwipsPerPixel;
    for (int i = 0; i < 3; ++i) {
        // Rows start at 14, 34 and 54 pixels. For i = 1 the three calls put txtB, txtBVal and
        // txtMax at 34, each in its own frame.
        const int top = (14 + i * 20) * forms::kTwipsPerPixel;
        PanelTextBoxes()[static_cast<std::size_t>(i)]->Move(40 * forms::kTwipsPerPixel, top, w, h);
        PanelTextBoxes()[static_cast<std::size_t>(i + 3)]->Move(40 * forms::kTwipsPerPixel, top, w, h);
        PanelTextBoxes()[static_cast<std::size_t>(i + 6)]->Move(40 * forms::kTwipsPerPixel, top, w, h);
    }
    // The panel stays hidden until graph2CursorPanelLayout shows it for a picture.
    for (forms::Frame* frame :
         {fraCursor1.get(), fraCursor2.get(), fraCursor3.get(), fraCursor4.get(), fraCursor5.get()})
        frame->SetVisible(false);
}

std::array<forms::TextBox*, 9> graph2_frm::PanelTextBoxes() const {
    // The order matters: CreateCaptureControls uses steps of three to find the boxes of one row,
    // and graph2CursorPanelLayout copies texts by position from a list in the same order.
    return {txtA.get(),      txtB.get(),  txtA_B.get(), txtAVal.get(), txtBVal.get(),
            txtA_BVal.get(), txtAV.get(), txtMax.get(), txtMin.get()};
}

std::vector<forms::Control*> graph2_frm::CaptureHiddenControls() const {
    // Both layouts use this one list, one to hide and one to show. The normal layout makes each
    // entry visible whatever it was before.
    return {BtnGray.get(),        BtnClipboard.get(),   BtnPilesup.get(), BtnReread.get(), BtnWave.get(),
            BtnTrigger.get(),     CmbTrMode.get(),      BtnStop.get(),    BtnStart.get(),  BtnCursor.get(),
            BtnTorque.get(),      BtnFFT.get(),         HScroll1.get(),   BtnQuit.get(),   BtnYOptimaze.get(),
            btnPrevious[0].get(), btnPrevious[1].get(), BtnTune.get()};
}

void graph2_frm::graph2CursorPanelLayout() {
    const bool cursors = m_clsGraph2->CursorBtn();
    // Null when the cursors are off or there is no cursor window; the panel then gets dashes.
    graph2Cursor_frm* readout = cursors ? m_CursorFrm : nullptr;
    // Hidden so that it doesn't cover the picture. It stays loaded, so its captions and texts can
    // still be read below.
    if (readout && readout->IsLoaded()) readout->Hide();
    for (forms::Frame* frame :
         {fraCursor1.get(), fraCursor2.get(), fraCursor3.get(), fraCursor4.get(), fraCursor5.get()})
        frame->SetVisible(true);
    if (app::LanguageCode != "JP")
        for (forms::TextBox* box : PanelTextBoxes()) box->SetFontSize(kPanelFontPoints);
    if (readout) {
        const graph2Cursor_frm& r = *readout;
        fraCursor1->SetCaption(r.fraCursor->Caption());
        for (std::size_t i = 0; i < 2; ++i) {
            optCursor[i]->SetCaption(r.optCursor[i]->Caption());
            optCursor[i]->SetValue(r.optCursor[i]->Value());
        }
        fraCursor2->SetCaption(r.fraCh->Caption());
        for (std::size_t i = 0; i < 3; ++i) {
            optCh[i]->SetCaption(r.optCh[i]->Caption());
            optCh[i]->SetValue(r.optCh[i]->Value());
            // The read-out's elements 0 to 2 go to elements 3 to 5 here; the first three labels of
            // this window are not touched.
            lblmsec[i + 3]->SetCaption(r.lblmsec[i]->Caption());
        }
        lblA->SetCaption(r.lblA->Caption());
        lblB->SetCaption(r.lblB->Caption());
        lblA_B->SetCaption(r.lblA_B->Caption());
        lblAV->SetCaption(r.lblAV->Caption());
        lblMax->SetCaption(r.lblMax->Caption());
        lblMin->SetCaption(r.lblMin->Caption());
        for (std::size_t i = 0; i < 6; ++i) LblUnit[i]->SetCaption(r.lblUnit[i]->Caption());
        const std::array<forms::TextBox*, 9> from{r.txtA.get(),    r.txtB.get(),    r.txtA_B.get(),
                                                  r.txtAVal.get(), r.txtBVal.get(), r.txtA_BVal.get(),
                                                  r.txtAV.get(),   r.txtMax.get(),  r.txtMin.get()};
        const auto to = PanelTextBoxes();
        for (std::size_t i = 0; i < to.size(); ++i) to[i]->SetText(from[i]->Text());
    } else {
        // Only options, units and numbers are reset. The captions of frames and rows keep what
        // they last showed.
        for (auto& option : optCursor) option->SetValue(false);
        for (auto& option : optCh) option->SetValue(false);
        for (std::size_t i = 3; i < 6; ++i) lblmsec[i]->SetCaption("");
        for (auto& unit : LblUnit) unit->SetCaption("");
        for (forms::TextBox* box : PanelTextBoxes()) box->SetText("-");
    }
    for (forms::Control* control : CaptureHiddenControls()) control->SetVisible(false);
    // Lets the pending repaints run, so that the picture shows the changed layout.
    forms::DoEvents();
}

void graph2_frm::graph2CaptureLayout() {
    // Follows the same cursor state as the hiding, so a window the user doesn't have open is not
    // brought up by taking a picture.
    if (m_clsGraph2->CursorBtn() && m_CursorFrm && m_CursorFrm->IsLoaded()) m_CursorFrm->Show();
    for (forms::Frame* frame :
         {fraCursor1.get(), fraCursor2.get(), fraCursor3.get(), fraCursor4.get(), fraCursor5.get()})
        frame->SetVisible(false);
    for (forms::Control* control : CaptureHiddenControls()) control->SetVisible(true);
}

void graph2_frm::BtnClipboard_Click() {
    // Called before the guard exists: the guard undoes a finished layout, whether the capture
    // returns or throws.
    graph2CursorPanelLayout();
    // Restored also when the capture fails.
    struct Restore {
        graph2_frm& w;
        ~Restore() { w.graph2CaptureLayout(); }
    } restore{*this};
    app::CaptureToClipboard(*this, 0, 0, ClientPixels(ScaleWidth()) + 2, ClientPixels(ScaleHeight()));
}

void graph2_frm::SaveJpeg(const std::string& path) {
    // The size is taken before the layout changes anything.
    const int width = ClientPixels(ScaleWidth());
    const int height = ClientPixels(ScaleHeight());
    graph2CursorPanelLayout();
    struct Restore {
        graph2_frm& w;
        ~Restore() { w.graph2CaptureLayout(); }
    } restore{*this};
    // The window is brought to the front and repainted before the capture, so that it isn't taken
    // while another window covers it. The guard already exists here, so an error in these steps
    // also restores the layout.
    Activate();
    forms::DoEvents();
    app::SaveCaptureJpeg(*this, 0, 0, width, height, path);
}

}  // namespace twr::graph
