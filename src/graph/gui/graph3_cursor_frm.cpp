/*
 * Builds a small dialog window and fills it with text that the torque graph computes. Nothing is
 * calculated here: control positions are fixed in the constructor, captions come from numbered
 * slots of the owner's graph, and values come from TorqueReadOutTexts. The owner must be set in
 * m_tgtForm before the window can show anything, and a timer then decides repeatedly whether it
 * should be visible. Closing it, by button or by unloading, goes back through the owner's
 * BtnCursor_Click so that the markers on the graph go off too.
 */
#include "graph/gui/graph3_cursor_frm.h"

#include <QWidget>
#include <cmath>

#include "app/gui/form_look.h"
#include "graph/cls_graph2.h"
#include "graph/cls_graph3.h"
#include "graph/graph_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/twips.h"

namespace twr::graph {

namespace {

int Graph3CursorTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }

void Graph3CursorPlace(forms::Control& c, double left, double top, double width, double height) {
    c.Move(Graph3CursorTw(left), Graph3CursorTw(top), Graph3CursorTw(width), Graph3CursorTw(height));
}

// The caption of the graph window's sampling-period label, empty without that window.
std::string Graph3CursorSamplingCaption() {
    const Graph2Window* source = LoadedGraph2Window();
    return source ? source->Captions().lblSampling2 : std::string();
}

}  // namespace

graph3Cursor_frm::graph3Cursor_frm() : forms::Form("graph3Cursor_frm", forms::FormKind::Dialog) {
    using namespace forms;
    // Places are given in pixels and turned into twips by Graph3CursorPlace.
    Form& f = *this;
    fraCursor = std::make_unique<Frame>(f, "fraCursor", -1);
    Graph3CursorPlace(*fraCursor, 4, 2, 170, 38);
    fraCh = std::make_unique<Frame>(f, "fraCh", -1);
    Graph3CursorPlace(*fraCh, 180, 2, 170, 38);
    for (int i = 0; i < 2; ++i) {
        // The option buttons sit in the frame's container, so their places count from the frame;
        // the second one starts at 4 + 82 = 86.
        optCursor[i] = std::make_unique<OptionButton>(f, "optCursor", i, fraCursor->Container());
        Graph3CursorPlace(*optCursor[i], 4 + i * 82, 16, 80, 16);
        optCh[i] = std::make_unique<OptionButton>(f, "optCh", i, fraCh->Container());
        Graph3CursorPlace(*optCh[i], 4 + i * 82, 16, 80, 16);
    }
    auto label = [&f](const char* name, int index, double left, double top, double width) {
        auto l = std::make_unique<Label>(f, name, index);
        // The 3 pixels added to the top centre a caption 13 high beside a box 20 high.
        Graph3CursorPlace(*l, left, top + 3, width, 13);
        return l;
    };
    auto box = [&f](const char* name, double left, double top) {
        auto b = std::make_unique<TextBox>(f, name, -1);
        Graph3CursorPlace(*b, left, top, 76, 20);
        b->SetAlignment(1);
        b->SetLocked(true);
        return b;
    };
    // Rows A, B and A-B: speed, torque, then the time of the sample.
    const double rows[3] = {46, 68, 90};
    lblA = label("lblA", -1, 4, rows[0], 40);
    lblB = label("lblB", -1, 4, rows[1], 40);
    lblA_B = label("lblA_B", -1, 4, rows[2], 40);
    txtAVal = box("txtAVal", 46, rows[0]);
    txtBVal = box("txtBVal", 46, rows[1]);
    txtA_BVal = box("txtA_BVal", 46, rows[2]);
    txtA = box("txtA", 168, rows[0]);
    txtB = box("txtB", 168, rows[1]);
    txtA_B = box("txtA_B", 168, rows[2]);
    for (int i = 0; i < 3; ++i) {
        // Slots 3 to 5 of lblUnit belong to the three rows and slot 0 to friction; slots 1 and 2
        // stay null, so a loop over the whole array would hit null pointers.
        lblUnit[3 + i] = label("lblUnit", 3 + i, 124, rows[i], 40);
        lblUnit[3 + i]->SetCaption("r/min");
        lblTorq[i] = label("lblTorq", i, 246, rows[i], 20);
        lblTorq[i]->SetCaption("%");
        Label1[i] = label("Label1", i, 270, rows[i], 40);
        lblmS[i] = label("lblmS", i, 392, rows[i], 80);
    }
    TextAmS = box("TextAmS", 312, rows[0]);
    TextBmS = box("TextBmS", 312, rows[1]);
    TextA_BmS = box("TextA_BmS", 312, rows[2]);
    // The viscous-friction row and its comment.
    lblAV = label("lblAV", -1, 4, 118, 40);
    txtAV = box("txtAV", 46, 118);
    lblUnit[0] = std::make_unique<Label>(f, "lblUnit", 0);
    Graph3CursorPlace(*lblUnit[0], 124, 121, 220, 13);
    lblComent = std::make_unique<Label>(f, "lblComent", -1);
    Graph3CursorPlace(*lblComent, 4, 142, 340, 28);
    lblComent->SetWordWrap(true);
    BtnClose = std::make_unique<CommandButton>(f, "BtnClose", -1);
    Graph3CursorPlace(*BtnClose, 390, 146, 80, 24);
    BtnClose->Click = [this] { BtnClose_Click(); };
    tmrChkActive = std::make_unique<Timer>(f, "tmrChkActive", -1);
    // The tick drives tmrChkActive_Timer, which shows and hides the window as the program and the
    // cursors change state.
    tmrChkActive->SetInterval(100);
    tmrChkActive->TimerEvent = [this] { tmrChkActive_Timer(); };
    SetWidth(forms::PixelsToTwips(480));
    SetHeight(forms::PixelsToTwips(180));
}

graph3Cursor_frm::~graph3Cursor_frm() = default;

// Null until an owner is set, so callers test the result before using it.
clsGraph3* graph3Cursor_frm::Graph() const { return m_tgtForm ? &m_tgtForm->Graph3() : nullptr; }

std::array<forms::TextBox*, 10> graph3Cursor_frm::ReadOutBoxes() const {
    // CursorRecalc pairs box i with text i, so a changed order here would put torque values into
    // speed boxes.
    return {txtAVal.get(), txtBVal.get(), txtA_BVal.get(), txtA.get(),    txtB.get(),
            txtA_B.get(),  txtAV.get(),   TextAmS.get(),   TextBmS.get(), TextA_BmS.get()};
}

void graph3Cursor_frm::Form_Load() {
    for (forms::TextBox* b : ReadOutBoxes()) b->SetBackColor(forms::vbButtonFaceRgb);
    app::ApplyFormLook(*this, 0);
    // Cleared so that the first activation after loading fetches the captions.
    m_bShown = false;
    // The friction row belongs to the friction-equivalent torque, decided once here.
    const Graph2Window* source = LoadedGraph2Window();
    // Without the graph window or its model the friction row stays hidden.
    const bool friction = source && source->m_clsGraph2 && source->m_clsGraph2->AChSel(1) == kFrictionTorqueCode;
    for (forms::Control* c :
         {static_cast<forms::Control*>(lblAV.get()), static_cast<forms::Control*>(txtAV.get()),
          static_cast<forms::Control*>(lblUnit[0].get()), static_cast<forms::Control*>(lblComent.get())})
        c->SetVisible(friction);
}

void graph3Cursor_frm::Form_Activate() {
    if (Window()) Window()->raise();
    Activated();
}

void graph3Cursor_frm::TakeTexts() {
    // Uses the graph without a null test; Activated, its caller, has made that test.
    const clsGraph3& g = *Graph();
    SetCaption(g.CursorCaption(0));
    fraCursor->SetCaption(g.CursorCaption(1));
    optCursor[0]->SetCaption(g.CursorCaption(2));
    optCursor[1]->SetCaption(g.CursorCaption(3));
    fraCh->SetCaption(g.CursorCaption(4));
    optCh[0]->SetCaption(g.CursorCaption(5));
    optCh[1]->SetCaption(g.CursorCaption(6));
    lblA->SetCaption(g.CursorCaption(7));
    lblB->SetCaption(g.CursorCaption(8));
    lblA_B->SetCaption(g.CursorCaption(9));
    BtnClose->SetCaption(g.CursorCaption(14));
    lblAV->SetCaption(g.CursorCaption(15));
    lblComent->SetCaption(g.CursorCaption(17));
    for (int i = 0; i < 3; ++i) {
        lblmS[i]->SetCaption(g.CursorCaption(18));
        Label1[i]->SetCaption(g.CursorCaption(19 + i));
    }
}

void graph3Cursor_frm::Activated() {
    // Done before the tests, so the window goes on top even when there is no owner or the cursors
    // are off.
    SetStayOnTop(true);
    clsGraph3* g = Graph();
    if (!g || !g->CursorBtn()) return;
    if (!m_bShown) {
        TakeTexts();
        // A set key flag keeps the owner's CursorHMove from moving both chained cursors, so the
        // flags are cleared when a new showing begins.
        for (int n = 0; n < 4; ++n) g->SetKeyInput(n, false);
        m_bShown = true;
    }
    // Renewed at each activation with the cursors on, unlike the other captions, because it
    // depends on the rated speed of the data.
    lblUnit[0]->SetCaption(FrictionUnitCaption(g->CursorCaption(16), g->RatedRev()));
    CursorRecalc(2);
}

void graph3Cursor_frm::CursorRecalc(std::int16_t mode) {
    if (mode == 1) return;
    const clsGraph3* g = Graph();
    if (!g) return;
    const std::array<std::string, 10> texts = TorqueReadOutTexts(*g, Graph3CursorSamplingCaption());
    const std::array<forms::TextBox*, 10> boxes = ReadOutBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetText(texts[i]);
}

void graph3Cursor_frm::BtnClose_Click() {
    Hide();
    // This is a toggle: with the cursors on it switches them off and hides the markers.
    if (m_tgtForm) m_tgtForm->BtnCursor_Click();
}

void graph3Cursor_frm::tmrChkActive_Timer() {
    clsGraph3* g = Graph();
    if (!g) return;
    // The decision is made from three states: program active, cursors on, and already shown.
    switch (ReadOutWindowTick(forms::ProgramActive(), g->CursorBtn(), m_bShown)) {
    case ReadOutWindowStep::Nothing: break;
    case ReadOutWindowStep::Show:
        Show();
        // Shown again while it was the active window: its activation still runs.
        if (!m_bShown) Activated();
        break;
    case ReadOutWindowStep::Hide:
        // Cleared even when the window is already invisible, so the next showing takes its
        // captions again.
        m_bShown = false;
        if (Visible()) Hide();
        break;
    }
}

void graph3Cursor_frm::Form_Unload(int& /*cancel*/) {
    SetStayOnTop(false);
    if (!m_tgtForm) return;
    // Forcing the flag on makes the toggle below take its switch-off branch whatever the state was
    // before.
    m_tgtForm->Graph3().SetCursorBtn(true);
    m_tgtForm->BtnCursor_Click();
}

}  // namespace twr::graph
