/*
 * Shows the time and value read-out of two graph cursors in a small floating window, and lets the
 * user type the two times. The graph object reached through m_tgtForm holds the cursor positions
 * and the selected channel and cursor kind. Option clicks and activation store a selection there,
 * then call CursorRecalc to fill the boxes. A typed time runs the other way: TimeBox_LostFocus
 * checks it, turns it into a cursor position and recalculates. A timer keeps the window's
 * visibility in step with the cursor button; m_bShown records whether the current showing has been
 * set up.
 */
#include "graph/gui/graph2_cursor_frm.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "graph/cls_graph2.h"
#include "graph/cursor_readout.h"
#include "platform/forms/controls.h"
#include "platform/forms/twips.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr VbColor kWindowBackground = forms::vbWhite;

int Graph2CursorTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }

void Graph2CursorPlace(forms::Control& c, double left, double top, double width, double height) {
    c.Move(Graph2CursorTw(left), Graph2CursorTw(top), Graph2CursorTw(width), Graph2CursorTw(height));
}

// With a null container the control sits on the form itself, otherwise inside the given frame.
template <class T>
std::unique_ptr<T> Graph2CursorMake(forms::Form& f, const char* name, int index, QWidget* container = nullptr) {
    return std::make_unique<T>(f, name, index, container);
}

// A number as the read-out and the time labels show it ("1,250.0"): the digit-group symbols are
// taken out before the number is read.
bool ReadOutNumber(const std::string& text, double& value) {
    std::string plain = text;
    const std::string group = text::LocaleThousandsSymbol();
    // An empty group symbol has to be skipped, since find would match it at every position and the
    // loop would not end. After an erase the search goes on at the same place, because the rest of
    // the text has moved up: "1,250,000" becomes "1250,000", then "1250000".
    if (!group.empty())
        for (std::size_t at = plain.find(group); at != std::string::npos; at = plain.find(group, at))
            plain.erase(at, group.size());
    return vb::TryParseNumber(plain, value);
}

void SetNumber(forms::TextBox& box, double value) { box.SetText(ReadOutText(value)); }

}  // namespace

graph2Cursor_frm::graph2Cursor_frm() : forms::Form("graph2Cursor_frm", forms::FormKind::Dialog) {
    using namespace forms;
    Form& f = *this;
    fraCursor = Graph2CursorMake<Frame>(f, "fraCursor", -1);
    Graph2CursorPlace(*fraCursor, 4, 2, 128, 38);
    fraCh = Graph2CursorMake<Frame>(f, "fraCh", -1);
    Graph2CursorPlace(*fraCh, 136, 2, 168, 38);
    for (int i = 0; i < 2; ++i) {
        optCursor[i] = Graph2CursorMake<OptionButton>(f, "optCursor", i, fraCursor->Container());
        Graph2CursorPlace(*optCursor[i], 4 + i * 62, 16, 60, 16);
        // This handler may also run when code sets the option, so the click methods check
        // settingOptions_.
        optCursor[i]->Click = [this, i] { optCursor_Click(i); };
    }
    for (int i = 0; i < 3; ++i) {
        optCh[i] = Graph2CursorMake<OptionButton>(f, "optCh", i, fraCh->Container());
        Graph2CursorPlace(*optCh[i], 4 + i * 54, 16, 52, 16);
        optCh[i]->Click = [this, i] { optCh_Click(i); };
    }
    const double rows[3] = {46, 68, 90}, statRows[3] = {118, 140, 162};
    // Three pixels down centres the label, 13 high, on the 20 pixels of the text box in its row.
    auto label = [&](const char* name, int index, double left, double top, double width) {
        auto l = Graph2CursorMake<Label>(f, name, index);
        Graph2CursorPlace(*l, left, top + 3, width, 13);
        return l;
    };
    auto box = [&](const char* name, double left, double top) {
        auto b = Graph2CursorMake<TextBox>(f, name, -1);
        Graph2CursorPlace(*b, left, top, 76, 20);
        b->SetAlignment(1);
        return b;
    };
    lblA = label("lblA", -1, 4, rows[0], 40);
    lblB = label("lblB", -1, 4, rows[1], 40);
    lblA_B = label("lblA_B", -1, 4, rows[2], 40);
    txtA = box("txtA", 46, rows[0]);
    txtB = box("txtB", 46, rows[1]);
    txtA_B = box("txtA_B", 46, rows[2]);
    for (int i = 0; i < 3; ++i) lblmsec[i] = label("lblmsec", i, 124, rows[i], 26);
    for (int i = 0; i < 3; ++i) Label1[i] = label("Label1", i, 154, rows[i], 40);
    txtAVal = box("txtAVal", 196, rows[0]);
    txtBVal = box("txtBVal", 196, rows[1]);
    txtA_BVal = box("txtA_BVal", 196, rows[2]);
    // Units 0 to 2 stand beside the statistics, 3 to 5 beside the cursor values: i = 4 gives left
    // 274 and top 68.
    for (int i = 0; i < 6; ++i)
        lblUnit[i] = label("lblUnit", i, i < 3 ? 124 : 274, i < 3 ? statRows[i] : rows[i - 3], 60);
    lblAV = label("lblAV", -1, 4, statRows[0], 40);
    lblMax = label("lblMax", -1, 4, statRows[1], 40);
    lblMin = label("lblMin", -1, 4, statRows[2], 40);
    txtAV = box("txtAV", 46, statRows[0]);
    txtMax = box("txtMax", 46, statRows[1]);
    txtMin = box("txtMin", 46, statRows[2]);
    BtnClose = Graph2CursorMake<CommandButton>(f, "BtnClose", -1);
    Graph2CursorPlace(*BtnClose, 250, 160, 80, 24);
    BtnClose->Click = [this] { BtnClose_Click(); };
    tmrChkActive = std::make_unique<Timer>(f, "tmrChkActive", -1);
    // Ten checks a second follow the cursor button and the program's activity.
    tmrChkActive->SetInterval(100);
    tmrChkActive->TimerEvent = [this] { tmrChkActive_Timer(); };
    // These seven boxes hold results; only txtA and txtB accept typing.
    for (forms::TextBox* read :
         {txtA_B.get(), txtAVal.get(), txtBVal.get(), txtA_BVal.get(), txtAV.get(), txtMax.get(), txtMin.get()})
        read->SetLocked(true);
    for (int b = 0; b < 2; ++b) {
        forms::TextBox& typed = TimeBox(b);
        // Capturing the reference is enough: it names the text box itself, which also owns this
        // handler.
        typed.GotFocus = [&typed] {
            typed.SetSelStart(0);
            typed.SetSelLength(static_cast<int>(typed.Text().size()));
        };
        // Enter doesn't apply the time itself. It moves the focus to the other box, and the loss
        // of focus then runs TimeBox_LostFocus.
        typed.KeyPress = [this, b](int& key) {
            if (key != 13) return;
            key = 0;
            TimeBox(1 - b).SetFocus();
        };
        typed.LostFocus = [this, b] { TimeBox_LostFocus(b); };
    }
    SetWidth(forms::PixelsToTwips(340));
    SetHeight(forms::PixelsToTwips(190));
}

graph2Cursor_frm::~graph2Cursor_frm() = default;

// Null as long as no graph window is attached, so the other methods test the result before using
// it. A non-null result also means that m_tgtForm is valid.
clsGraph2* graph2Cursor_frm::Graph() const { return m_tgtForm ? &m_tgtForm->Graph() : nullptr; }

forms::TextBox& graph2Cursor_frm::TimeBox(int box) const { return box == 0 ? *txtA : *txtB; }

void graph2Cursor_frm::Form_Load() {
    // The value 2, set before loading, means that there is no third channel to offer. Any other
    // value becomes 3.
    if (m_iCh == 2) {
        optCh[2]->SetVisible(false);
    } else {
        m_iCh = 3;
        optCh[2]->SetEnabled(true);
    }
    BakChg(1);
    app::ApplyFormLook(*this, 0);
    // Set again because applying the form look may have changed the colours of the boxes.
    BakChg(1);
    m_bShown = false;
    // A small window above the program's windows.
    SetStayOnTop(true);
}

void graph2Cursor_frm::Form_Unload(int& /*cancel*/) {
    SetStayOnTop(false);
    if (!m_tgtForm) return;
    // Marked as pressed before the click, so that the handler starts from the cursors-on state
    // however the window came to be closed.
    m_tgtForm->Graph().SetCursorBtn(true);
    m_tgtForm->BtnCursor_Click();
}

void SetCursorCaptions(const clsGraph2& graph, const CursorCaptionControls& controls) {
    // Each control pointer is dereferenced without a test, so the caller has to fill the whole
    // structure.
    const auto set = [&graph](forms::Control* control, int entry) { control->SetCaption(graph.CursorCaption(entry)); };
    set(controls.kind[0], 2);
    set(controls.kind[1], 3);
    set(controls.channelFrame, 4);
    set(controls.channel[0], 5);
    set(controls.channel[1], 6);
    set(controls.channel[2], 15);
    // Entries follow in groups of three: i = 1 takes 8 for the B time label, 11 for the maximum
    // and 17 for the second value label.
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        set(controls.time[k], 7 + i);
        set(controls.statistics[k], 10 + i);
        set(controls.value[k], 16 + i);
    }
}

void graph2Cursor_frm::TakeTexts() {
    const clsGraph2& g = *Graph();
    // Captions 0 (the title), 1, 13 and 14 appear only in this window.
    SetCaption(g.CursorCaption(0));
    fraCursor->SetCaption(g.CursorCaption(1));
    for (auto& unit : lblmsec) unit->SetCaption(g.CursorCaption(13));
    BtnClose->SetCaption(g.CursorCaption(14));
    // The braces follow the member order of CursorCaptionControls: kinds, channel frame, channels,
    // times, statistics, values.
    SetCursorCaptions(g, {{optCursor[0].get(), optCursor[1].get()},
                          fraCh.get(),
                          {optCh[0].get(), optCh[1].get(), optCh[2].get()},
                          {lblA.get(), lblB.get(), lblA_B.get()},
                          {lblAV.get(), lblMax.get(), lblMin.get()},
                          {Label1[0].get(), Label1[1].get(), Label1[2].get()}});
}

void graph2Cursor_frm::Form_Activate() {
    if (Window()) Window()->raise();
    Activated();
}

void graph2Cursor_frm::Activated() {
    clsGraph2* g = Graph();
    // An activation while the cursors are off must not fill or change anything.
    if (!g || !g->CursorBtn()) return;
    // The texts are taken once for each showing, since the timer resets m_bShown when it hides the
    // window.
    if (!m_bShown) {
        TakeTexts();
        g->SetKeyInput(0, false);
        g->SetKeyInput(1, false);
        m_bShown = true;
    }
    // Typed times are dropped, so the recalculation below starts from the cursor positions and not
    // from old text in the boxes.
    g->SetKeyInput(0, false);
    g->SetKeyInput(1, false);
    // Channel and kind come before the recalculation: both decide what it reads, and SetCursorHV
    // empties boxes that it then fills.
    SetCursorCh(g->CursorSelCh());
    SetCursorHV(g->CursorSelHV());
    CursorRecalc(2);
}

void graph2Cursor_frm::SetCursorCh(std::int16_t ch) {
    clsGraph2* g = Graph();
    if (!g) return;
    g->SetCursorSelCh(ch);
    if (ch >= 0 && ch <= 2) {
        // While the flag is set, optCh_Click returns at once; without it, each SetValue could come
        // back into this method.
        settingOptions_ = true;
        for (int i = 0; i < 3; ++i) optCh[i]->SetValue(i == ch);
        settingOptions_ = false;
    }
    // A channel outside 0..2 has no unit.
    const std::string unit = ch >= 0 && ch <= 2 ? g->Unit(ch) : std::string();
    for (auto& label : lblUnit) label->SetCaption(unit);
}

void graph2Cursor_frm::SetCursorHV(std::int16_t kind) {
    clsGraph2* g = Graph();
    if (!g) return;
    g->SetCursorSelHV(kind);
    // Everything that belongs to times and statistics. Statistics are taken between two times, so
    // they have no meaning for the value cursors.
    forms::Control* timeSide[] = {
        lblA.get(),   txtA.get(),   lblmsec[0].get(), lblB.get(),   txtB.get(),   lblmsec[1].get(),
        lblA_B.get(), txtA_B.get(), lblmsec[2].get(), lblAV.get(),  txtAV.get(),  lblUnit[0].get(),
        lblMax.get(), txtMax.get(), lblUnit[1].get(), lblMin.get(), txtMin.get(), lblUnit[2].get()};
    if (kind == 0) {
        settingOptions_ = true;
        optCursor[0]->SetValue(true);
        optCursor[1]->SetValue(false);
        settingOptions_ = false;
        for (forms::Control* c : timeSide) c->SetEnabled(true);
        // Emptied only for a moment: the callers in this window run CursorRecalc next.
        txtA->SetText("");
        txtB->SetText("");
        txtA_B->SetText("");
        m_tgtForm->CursorH();
    } else if (kind == 1) {
        settingOptions_ = true;
        optCursor[0]->SetValue(false);
        optCursor[1]->SetValue(true);
        settingOptions_ = false;
        for (forms::Control* c : timeSide) c->SetEnabled(false);
        for (forms::TextBox* b : {txtA.get(), txtB.get(), txtA_B.get(), txtAV.get(), txtMax.get(), txtMin.get()})
            b->SetText("");
        // The value read-outs stay enabled: only the time side goes.
        m_tgtForm->CursorV();
    }
}

void graph2Cursor_frm::BakChg(std::int16_t mode) {
    // Mode 1 gives the two time boxes the white of an input field; other modes make them look like
    // the locked results.
    const VbColor typed = mode == 1 ? kWindowBackground : forms::vbButtonFaceRgb;
    txtA->SetBackColor(typed);
    txtB->SetBackColor(typed);
    for (forms::TextBox* b :
         {txtA_B.get(), txtAV.get(), txtMax.get(), txtMin.get(), txtAVal.get(), txtBVal.get(), txtA_BVal.get()})
        b->SetBackColor(forms::vbButtonFaceRgb);
}

void graph2Cursor_frm::optCursor_Click(int k) {
    // Ignores changes made by code and the option that is being switched off, so one choice by the
    // user is handled once.
    if (settingOptions_ || !optCursor[k]->Value()) return;
    clsGraph2* g = Graph();
    if (!g) return;
    g->SetKeyInput(0, false);
    g->SetKeyInput(1, false);
    // Option 0 is the time cursors, where typing is possible, so it maps to mode 1; option 1 maps
    // to mode 2.
    BakChg(k == 0 ? 1 : 2);
    SetCursorHV(static_cast<std::int16_t>(k));
    CursorRecalc(2);
}

void graph2Cursor_frm::optCh_Click(int ch) {
    if (settingOptions_ || !optCh[ch]->Value()) return;
    SetCursorCh(static_cast<std::int16_t>(ch));
    CursorRecalc(2);
}

void graph2Cursor_frm::CursorRecalc(std::int16_t mode) {
    // Mode 1 asks for no recalculation. Mode 4 reads the history buffer, the remaining modes the
    // current data.
    if (mode == 1) return;
    clsGraph2* g = Graph();
    if (!g) return;
    const bool history = mode == 4;
    const double innerWidth = m_tgtForm->GraphScaleWidth();
    const double innerHeight = m_tgtForm->GraphScaleHeight();
    forms::TextBox* values[] = {txtAV.get(), txtMax.get(), txtMin.get(), txtAVal.get(), txtBVal.get(), txtA_BVal.get()};

    if (g->CursorSelHV() == 0) {
        double t[2] = {0, 0};
        bool known = true;
        for (int k = 0; k < 2; ++k) {
            // A typed time is read from its box, so it isn't replaced by the slightly different
            // time of the nearest pixel. Otherwise the time comes from the cursor position. The
            // call stands before "&& known", so the second time is still worked out when the first
            // has failed.
            if (g->KeyInput(k))
                known = ReadOutNumber(TimeBox(k).Text(), t[k]) && known;
            else
                known = CursorTimeAt(*g, innerWidth, g->CursorPosH(k), t[k]) && known;
        }
        if (!known) {
            // No time base or no picture: nothing can be read out.
            for (forms::TextBox* b : {txtA.get(), txtB.get(), txtA_B.get()}) b->SetText(kNoReadOut);
            for (forms::TextBox* b : values) b->SetText(kNoReadOut);
            return;
        }
        SetNumber(*txtA, t[0]);
        SetNumber(*txtB, t[1]);
        // Times are subtracted as B minus A, the values further down as A minus B. With A at 1.5
        // and B at 4 this shows 2.5.
        SetNumber(*txtA_B, t[1] - t[0]);
        // Channel 0 is used when no option is set.
        int ch = 0;
        for (int i = 0; i < 3; ++i)
            if (optCh[i]->Value()) ch = i;
        if (g->GraphDataOK() && g->AChSel(ch) != -1) {
            // The number of samples must come from the same buffer as the values: the history
            // entry at the current point, or the live buffer.
            const std::int32_t count = history ? g->HistBuffSize(g->m_HistoryPoint()) : g->BuffSize();
            const std::int32_t iA = SampleIndexOf(*g, t[0], count);
            const std::int32_t iB = SampleIndexOf(*g, t[1], count);
            double max = 0, min = 0, rms = 0;
            // Fills the three results by reference for the samples between the two indices; the
            // last argument is true for current data and false for history.
            g->ReCalc(static_cast<std::int16_t>(ch), iA, iB, max, min, rms, !history);
            SetNumber(*txtAV, rms);
            SetNumber(*txtMax, max);
            SetNumber(*txtMin, min);
            const double vA = history ? g->AChHist(ch, iA) : g->ACh(ch, iA);
            const double vB = history ? g->AChHist(ch, iB) : g->ACh(ch, iB);
            SetNumber(*txtAVal, vA);
            SetNumber(*txtBVal, vB);
            SetNumber(*txtA_BVal, vA - vB);
        } else {
            for (forms::TextBox* b : values) b->SetText(kNoReadOut);
        }
        return;
    }

    const std::int16_t sel = g->CursorSelCh();
    // A stored channel outside 0 to 2 falls back to 0, so the calls below get a valid index.
    const int ch = sel >= 0 && sel <= 2 ? sel : 0;
    double vA = 0, vB = 0, span = 0;
    // The tests stop at the first failure, and then all three boxes show the empty read-out, never
    // a mix of new and old numbers.
    if (g->AChSel(ch) != -1 && CursorValueAt(*g, ch, innerHeight, g->CursorPosV(0), vA) &&
        CursorValueAt(*g, ch, innerHeight, g->CursorPosV(1), vB) &&
        CursorValueSpan(*g, ch, innerHeight, g->CursorPosV(0), g->CursorPosV(1), span)) {
        SetNumber(*txtAVal, vA);
        SetNumber(*txtBVal, vB);
        SetNumber(*txtA_BVal, span);
    } else {
        for (forms::TextBox* b : {txtAVal.get(), txtBVal.get(), txtA_BVal.get()}) b->SetText(kNoReadOut);
    }
}

void graph2Cursor_frm::TimeBox_LostFocus(int box) {
    clsGraph2* g = Graph();
    if (!g) return;
    forms::TextBox& own = TimeBox(box);
    forms::TextBox& other = TimeBox(1 - box);
    double left = 0, right = 0;
    // The visible time range is read from the graph's own labels, 2 for the left edge and 1 for
    // the right. If either can't be read, no typed time is accepted.
    const bool edges =
        ReadOutNumber(m_tgtForm->TimeLabelCaption(2), left) && ReadOutNumber(m_tgtForm->TimeLabelCaption(1), right);
    double value = 0;
    if (!ReadOutNumber(own.Text(), value) || !edges || value < left || value > right) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        // The rejected text is selected and gets the focus back, so the user can type over it.
        own.SetSelStart(0);
        own.SetSelLength(static_cast<int>(own.Text().size()));
        own.SetFocus();
        return;
    }
    double otherValue = 0;
    // Ends without a message: the fault lies in the other box, which reports it when it loses the
    // focus itself.
    if (!ReadOutNumber(other.Text(), otherValue) || otherValue < left || otherValue > right) return;
    double a = box == 0 ? value : otherValue;
    double b = box == 0 ? otherValue : value;
    // Keeps A from passing B by moving only the box just typed in: with B at 3, typing 5 in A
    // gives 3; with A at 3, typing 1 in B also gives 3.
    if (a >= b) {
        if (box == 0)
            a = b;
        else
            b = a;
    }
    const double typed = box == 0 ? a : b;
    // Without a time base or a picture width the typed time has no place: nothing moves.
    std::int32_t position = 0;
    // Worked out before any state changes, so a failure leaves the cursor and the typed flag as
    // they were.
    if (!CursorPositionOf(*g, m_tgtForm->GraphWidth(), typed, position)) return;
    // Flag and text must both be set before CursorRecalc, which reads the time from the box when
    // the flag is true.
    g->SetKeyInput(box, true);
    SetNumber(own, typed);
    g->SetCursorPosH(box, position);
    m_tgtForm->CursorHMove(static_cast<std::int16_t>(box), 0);
    CursorRecalc(2);
}

void graph2Cursor_frm::BtnClose_Click() {
    // The window disappears first; the button handler of the graph window then deals with the
    // cursors themselves.
    Hide();
    if (m_tgtForm) m_tgtForm->BtnCursor_Click();
}

void graph2Cursor_frm::tmrChkActive_Timer() {
    clsGraph2* g = Graph();
    if (!g) return;
    try {
        // When the user changes to another program, the floating window is hidden so that it
        // doesn't stay above it. Clearing m_bShown makes the check below show it again on return.
        if (!forms::ProgramActive()) {
            if (g->CursorBtn()) {
                m_bShown = false;
                if (Visible()) Hide();
            }
            return;
        }
        if (g->CursorBtn()) {
            if (!m_bShown) {
                Show();
                // Shown again while it was the active window: its activation still runs.
                if (!m_bShown) Activated();
            }
        } else if (m_bShown) {
            // The cursors were switched off elsewhere, so the window follows. Resetting the flag
            // makes the next showing take its texts again.
            m_bShown = false;
            if (Visible()) Hide();
        }
    } catch (...) {
        // The check runs again at the next tick.
    }
}

}  // namespace twr::graph
