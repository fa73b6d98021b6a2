/*
 * Runs the two measuring cursors A and B of a graph picture, as vertical lines placed along its
 * width (H) or horizontal lines placed along its height (V). Positions, chain flags and the on/off
 * state live in the clsGraph2 object; the controls here only show them. CreateStrips has to run
 * before CreateMarks. Toggle then shows one kind through ShowH or ShowV, SetupH or SetupV fits it
 * to the graph box, and MoveH or MoveV limits each step through MovePair and places strips,
 * letters and chain. Drags end in the same move functions and report through the read-out
 * callback.
 */
#include "graph/gui/graph_cursor_set.h"

#include <QMdiArea>
#include <QWidget>
#include <cmath>

#include "graph/cls_graph2.h"
#include "graph/graph_geometry.h"
#include "graph/gui/graph2_cursor_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr int kStripTwips = 35;  // thickness of a cursor strip

int GraphCursorSetTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
double GraphCursorSetPx(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }

std::int32_t Near(double value) {
    std::int32_t out = 0;
    // A value that TryNear refuses is pinned to the end of the range given by its sign, so an
    // extreme coordinate cannot wrap around.
    if (!TryNear(value, out)) out = value < 0 ? INT32_MIN : INT32_MAX;
    return out;
}

// The place of a control in pixels of its container.
struct Rect {
    double left, top, width, height;
};
Rect Of(const forms::Control& c) {
    return {GraphCursorSetPx(c.Left()), GraphCursorSetPx(c.Top()), GraphCursorSetPx(c.Width()),
            GraphCursorSetPx(c.Height())};
}

// Switches one kind as a whole, but only its visibility: positions and chain flag stay as they
// are.
void ShowKind(std::array<std::unique_ptr<forms::PictureBox>, 2>& strips,
              std::array<std::unique_ptr<forms::Label>, 2>& labels,
              std::array<std::unique_ptr<forms::LineShape>, 3>& chain, forms::CommandButton& button, bool visible) {
    button.SetVisible(visible);
    for (auto& label : labels) label->SetVisible(visible);
    for (auto& line : chain) line->SetVisible(visible);
    for (auto& strip : strips) strip->SetVisible(visible);
}

// New positions of a pair after a step of cursor `index`: alone (A between 0 and B, B between A
// and the size), or chained (both by the same step, limits the distance apart).
void MovePair(std::int32_t pos[2], int index, double step, bool both, double size) {
    const std::int32_t whole = Near(size);
    // Taken before the loop overwrites the pair, since the chained limits need the old distance.
    const std::int32_t d = pos[1] - pos[0];
    const int order[2] = {1 - index, index};
    // Alone, the loop starts at 1 and touches only the stepped cursor; chained, it moves the other
    // one first. With size 500, A at 100 and B at 300, a step of 250 on A alone stops at B's 300.
    // Chained, A stops at 500 - 200 = 300 and B at 500, so the distance of 200 survives at the
    // edge.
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
            // Chained, B may not fall below the distance, because A would then lie under 0: a step
            // of -150 from 100 and 300 gives 0 and 200.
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

std::string UnitFromScaleCaption(const std::string& caption, const std::string& suffix) {
    // Cuts by length only and does not compare the ending: "rpm/DIV" with the suffix "/DIV" gives
    // "rpm". A caption no longer than the suffix gives an empty unit.
    return caption.size() > suffix.size() ? caption.substr(0, caption.size() - suffix.size()) : std::string();
}

std::unique_ptr<graph2Cursor_frm> NewCursorWindow(GraphCursorOwner& owner, std::int16_t channels) {
    auto window = std::make_unique<graph2Cursor_frm>();
    // The window keeps a plain pointer, so the owner must outlive it. Owner and channels are set
    // before Load, so they are in place while the window loads.
    window->m_tgtForm = &owner;
    window->m_iCh = channels;
    window->Load();
    // The window is ready but hidden; Toggle shows it when the cursors are switched on.
    window->Hide();
    int mainLeft = 0, mainTop = 0;
    // Without an MDI area the offset below counts from 0, 0 instead of from the main window's
    // corner.
    if (const QMdiArea* area = forms::MdiArea(); area && area->window()) {
        mainLeft = forms::PixelsToTwips(area->window()->x());
        mainTop = forms::PixelsToTwips(area->window()->y());
    }
    window->Move(mainLeft + 100, mainTop + 1000);
    return window;
}

// ---- the controls

void GraphCursorSet::CreateStrips(forms::Form& form) {
    for (int i = 0; i < 2; ++i) {
        // Created without a container, so the strips lie on the form and are placed in its
        // coordinates, not in those of the graph box.
        PicCursorH[i] = std::make_unique<forms::PictureBox>(form, "PicCursorH", i);
        PicCursorV[i] = std::make_unique<forms::PictureBox>(form, "PicCursorV", i);
    }
}

void GraphCursorSet::CreateMarks(forms::Form& form, forms::PictureBox& graphBox, GraphCursorOwner& owner,
                                 std::function<void(std::int16_t mode)> readOut) {
    using namespace forms;
    // Owner and graph box are kept by address and must live as long as this set is used.
    owner_ = &owner;
    graphBox_ = &graphBox;
    readOut_ = std::move(readOut);
    for (int k = 0; k < 2; ++k) {
        const char* caption = k == 0 ? "A" : "B";
        // The letters are children of the graph box, so their places count from its corner, unlike
        // those of the strips.
        LblABH[k] = std::make_unique<Label>(form, "LblABH", k, graphBox.Widget());
        LblABH[k]->Move(0, 0, GraphCursorSetTw(10), GraphCursorSetTw(13));
        LblABH[k]->SetCaption(caption);
        LblABV[k] = std::make_unique<Label>(form, "LblABV", k, graphBox.Widget());
        LblABV[k]->Move(0, 0, GraphCursorSetTw(10), GraphCursorSetTw(13));
        LblABV[k]->SetCaption(caption);
        // Uses the strips made by CreateStrips. Pixel mode makes the mouse coordinates arrive in
        // pixels, the unit the drag code works in.
        PicCursorH[k]->SetScaleMode(vbPixels);
        PicCursorV[k]->SetScaleMode(vbPixels);
        // The handlers capture this, so the set must stay at its address while the strips and
        // buttons can fire.
        PicCursorH[k]->MouseDown = [this, k](int, int, double x, double y) { MouseDownH(k, x, y); };
        PicCursorH[k]->MouseMove = [this, k](int, int, double x, double) { MouseMoveH(k, x); };
        PicCursorH[k]->MouseUp = [this, k](int, int, double, double) { MouseUpH(k); };
        PicCursorV[k]->MouseDown = [this, k](int, int, double x, double y) { MouseDownV(k, x, y); };
        PicCursorV[k]->MouseMove = [this, k](int, int, double, double y) { MouseMoveV(k, y); };
        PicCursorV[k]->MouseUp = [this, k](int, int, double, double) { MouseUpV(k); };
    }
    for (int k = 0; k < 3; ++k) {
        linChainH[k] = std::make_unique<LineShape>(form, "linChainH", k);
        linChainV[k] = std::make_unique<LineShape>(form, "linChainV", k);
    }
    BtnChainH = std::make_unique<CommandButton>(form, "BtnChainH", -1);
    BtnChainH->Move(0, 0, GraphCursorSetTw(65), GraphCursorSetTw(18));
    BtnChainH->Click = [this] { ChainHClick(); };
    BtnChainV = std::make_unique<CommandButton>(form, "BtnChainV", -1);
    BtnChainV->Move(0, 0, GraphCursorSetTw(18), GraphCursorSetTw(65));
    BtnChainV->Click = [this] { ChainVClick(); };
}

void GraphCursorSet::Reset() {
    dragH = {false, false};
    dragV = {false, false};
    downX = downY = 0;
    // A saved size of 0 means nothing is remembered, and Toggle then leaves the positions alone.
    savedW = savedH = 0;
}

void GraphCursorSet::SetColor(VbColor colour) {
    for (int k = 0; k < 2; ++k) {
        PicCursorH[k]->SetBackColor(colour);
        PicCursorV[k]->SetBackColor(colour);
        LblABH[k]->SetForeColor(colour);
        LblABV[k]->SetForeColor(colour);
    }
}

// ---- switching on and off, and the kind shown

void GraphCursorSet::Toggle(graph2Cursor_frm* window, const std::vector<std::string>& scaleCaptions,
                            const std::string& suffix, forms::CommandButton& button) {
    clsGraph2& g = Graph();
    if (g.CursorBtn()) {
        if (window) window->Hide();
        // KeepPlace does nothing while the cursors are off, so the size is remembered here for the
        // next switch-on to catch up with.
        savedH = g.GrpSizeH();
        savedW = g.GrpSizeW();
        // Both kinds are hidden without asking which one is showing.
        ShowKind(PicCursorH, LblABH, linChainH, *BtnChainH, false);
        ShowKind(PicCursorV, LblABV, linChainV, *BtnChainV, false);
        g.SetCursorBtn(false);
    } else {
        // A picture resized while the cursors were off: both pairs follow it now.
        if (g.GrpSizeW() != savedW && savedW != 0)
            for (int n = 0; n < 2; ++n) g.SetCursorPosH(n, g.CurSrChgH(n, savedW));
        // Width and height are checked apart: a graph that only grew taller leaves the H pair
        // alone.
        if (g.GrpSizeH() != savedH && savedH != 0)
            for (int n = 0; n < 2; ++n) g.SetCursorPosV(n, g.CurSrChgV(n, savedH));
        for (std::size_t ch = 0; ch < scaleCaptions.size(); ++ch) {
            const int c = static_cast<int>(ch);
            // A channel whose selection is -1 gets an empty unit; the others take theirs from the
            // caption of their scale.
            g.SetUnit(c, g.AChSel(c) == -1 ? std::string() : UnitFromScaleCaption(scaleCaptions[ch], suffix));
        }
        if (g.CursorSelHV() != 0)
            ShowV();
        else
            ShowH();
        g.SetCursorBtn(true);
        // The read-out window is shown once the cursors are on, so its activation takes its texts.
        if (window) {
            window->Show();
            // If m_bShown is still false after Show, the activation is run by hand.
            if (!window->m_bShown) window->Activated();
        }
    }
    // Read after the switch, so picture 4 goes with cursors on and picture 5 with cursors off.
    button.SetPicture(g.CurImgData(g.CursorBtn() ? 4 : 5));
}

void GraphCursorSet::ShowH() {
    ShowKind(PicCursorV, LblABV, linChainV, *BtnChainV, false);
    // The chain button's picture refreshed; the chain itself stays as it is.
    Graph().SetChainHOn(!Graph().ChainHOn());
    ChainHClick();
    ShowKind(PicCursorH, LblABH, linChainH, *BtnChainH, true);
    SetupH();
}

void GraphCursorSet::ShowV() {
    ShowKind(PicCursorH, LblABH, linChainH, *BtnChainH, false);
    // The same double flip as in ShowH: a chain that is on is set off here, then ChainVClick sets
    // it on again and loads picture 2.
    Graph().SetChainVOn(!Graph().ChainVOn());
    ChainVClick();
    ShowKind(PicCursorV, LblABV, linChainV, *BtnChainV, true);
    SetupV();
}

void GraphCursorSet::ChainHClick() {
    clsGraph2& g = Graph();
    g.SetChainHOn(!g.ChainHOn());
    BtnChainH->SetPicture(g.CurImgData(g.ChainHOn() ? 0 : 1));
}

void GraphCursorSet::ChainVClick() {
    clsGraph2& g = Graph();
    g.SetChainVOn(!g.ChainVOn());
    BtnChainV->SetPicture(g.CurImgData(g.ChainVOn() ? 2 : 3));
}

// ---- layout

void GraphCursorSet::SetupH() {
    // Settles the vertical places, which depend only on the graph box; the horizontal ones follow
    // the cursors and are left to MoveH.
    const clsGraph2& g = Graph();
    const Rect graph = Of(*graphBox_);
    for (int n = 0; n < 2; ++n)
        PicCursorH[n]->Move(GraphCursorSetTw(graph.left + g.CursorPosH(n)), GraphCursorSetTw(graph.top), kStripTwips,
                            GraphCursorSetTw(graph.height));
    LblABH[1]->SetHeight(LblABH[0]->Height());
    for (auto& label : LblABH) label->SetTop(GraphCursorSetTw(graph.height - GraphCursorSetPx(label->Height()) - 2));
    // The chain bar runs 25 pixels below the graph. The lines are given back their own x values
    // for now.
    const double bar = graph.top + graph.height + 25;
    const forms::LineShape& barLine = *linChainH[2];
    linChainH[2]->SetPoints(barLine.X1(), GraphCursorSetTw(bar), barLine.X2(), GraphCursorSetTw(bar));
    for (int k = 0; k < 2; ++k) {
        const forms::LineShape& tick = *linChainH[k];
        linChainH[k]->SetPoints(tick.X1(), GraphCursorSetTw(graph.top + graph.height), tick.X2(),
                                GraphCursorSetTw(bar));
    }
    BtnChainH->SetTop(GraphCursorSetTw(bar - GraphCursorSetPx(BtnChainH->Height()) / 2));
    // A step of 0 leaves positions that are in range unchanged but places letters, chain and
    // button along the width; without it they would keep the x of the last move.
    MoveH(0, 0);
}

void GraphCursorSet::SetupV() {
    const clsGraph2& g = Graph();
    const Rect graph = Of(*graphBox_);
    for (int n = 0; n < 2; ++n)
        PicCursorV[n]->Move(GraphCursorSetTw(graph.left), GraphCursorSetTw(graph.top + g.CursorPosV(n)),
                            GraphCursorSetTw(graph.width), kStripTwips);
    LblABV[1]->SetWidth(LblABV[0]->Width());
    for (auto& label : LblABV) label->SetLeft(GraphCursorSetTw(graph.width - GraphCursorSetPx(label->Width()) - 2));
    // Mirror of SetupH: the bar stands 15 pixels right of the graph, and MoveV supplies the
    // heights.
    const double bar = graph.left + graph.width + 15;
    const forms::LineShape& barLine = *linChainV[2];
    linChainV[2]->SetPoints(GraphCursorSetTw(bar), barLine.Y1(), GraphCursorSetTw(bar), barLine.Y2());
    for (int k = 0; k < 2; ++k) {
        const forms::LineShape& tick = *linChainV[k];
        linChainV[k]->SetPoints(GraphCursorSetTw(graph.left + graph.width), tick.Y1(), GraphCursorSetTw(bar),
                                tick.Y2());
    }
    BtnChainV->SetLeft(GraphCursorSetTw(bar - GraphCursorSetPx(BtnChainV->Width()) / 2));
    MoveV(0, 0);
}

void GraphCursorSet::KeepPlace(double oldW, double newW, double oldH, double newH) {
    clsGraph2& g = Graph();
    if (!g.CursorBtn()) return;
    if (g.CursorSelHV() != 0) {
        // An old size of 0 gives the ratio 1 instead of a division by zero. When the height goes
        // from 200 to 300, a cursor at 100 moves to 150. The graph box must already have its new
        // size, because SetupV reads it.
        const double ratio = oldH > 0 ? newH / oldH : 1;
        for (int k = 0; k < 2; ++k) g.SetCursorPosV(k, vb::CLng(g.CursorPosV(k) * ratio));
        SetupV();
    } else {
        const double ratio = oldW > 0 ? newW / oldW : 1;
        for (int k = 0; k < 2; ++k) g.SetCursorPosH(k, vb::CLng(g.CursorPosH(k) * ratio));
        SetupH();
    }
}

// ---- moving

void GraphCursorSet::MoveH(std::int16_t index, float step) {
    clsGraph2& g = Graph();
    const Rect graph = Of(*graphBox_);
    // An index other than 0 counts as B.
    const int i = index == 0 ? 0 : 1;
    std::int32_t pos[2] = {g.CursorPosH(0), g.CursorPosH(1)};
    // A set KeyInput flag makes the cursor move alone even with the chain on. MoveV has no such
    // exception.
    MovePair(pos, i, step, !g.KeyInput(i) && g.ChainHOn(), graph.width);
    g.SetCursorPosH(0, pos[0]);
    g.SetCursorPosH(1, pos[1]);

    const double strip = GraphCursorSetPx(PicCursorH[0]->Width());
    // Letter A ends at the right edge of its strip and letter B starts at the left edge of its
    // own, so the two point away from each other. Only the form-based places add graph.left.
    LblABH[0]->SetLeft(GraphCursorSetTw(strip + pos[0] - GraphCursorSetPx(LblABH[0]->Width())));
    PicCursorH[0]->SetLeft(GraphCursorSetTw(graph.left + pos[0]));
    // The chain spans the gap between the strips, from the right edge of A to the left edge of B.
    const double x0 = graph.left + pos[0] + strip;
    linChainH[0]->SetPoints(GraphCursorSetTw(x0), linChainH[0]->Y1(), GraphCursorSetTw(x0), linChainH[0]->Y2());
    LblABH[1]->SetLeft(GraphCursorSetTw(pos[1]));
    PicCursorH[1]->SetLeft(GraphCursorSetTw(graph.left + pos[1]));
    const double x1 = graph.left + pos[1];
    linChainH[1]->SetPoints(GraphCursorSetTw(x1), linChainH[1]->Y1(), GraphCursorSetTw(x1), linChainH[1]->Y2());
    linChainH[2]->SetPoints(GraphCursorSetTw(x0), linChainH[2]->Y1(), GraphCursorSetTw(x1), linChainH[2]->Y2());
    // Centres the button on the bar: with x0 at 100, x1 at 300 and a width of 65 it starts at
    // 167.5 pixels.
    BtnChainH->SetLeft(GraphCursorSetTw((x1 - x0) / 2 + x0 - GraphCursorSetPx(BtnChainH->Width()) / 2));
}

void GraphCursorSet::MoveV(std::int16_t index, float step) {
    clsGraph2& g = Graph();
    const Rect graph = Of(*graphBox_);
    const int i = index == 0 ? 0 : 1;
    std::int32_t pos[2] = {g.CursorPosV(0), g.CursorPosV(1)};
    MovePair(pos, i, step, g.ChainVOn(), graph.height);
    g.SetCursorPosV(0, pos[0]);
    g.SetCursorPosV(1, pos[1]);

    const double strip = GraphCursorSetPx(PicCursorV[0]->Height());
    // Letter A stands above its line and letter B below its own, each 2 pixels clear.
    LblABV[0]->SetTop(GraphCursorSetTw(strip + pos[0] - GraphCursorSetPx(LblABV[0]->Height()) - 2));
    PicCursorV[0]->SetTop(GraphCursorSetTw(graph.top + pos[0]));
    const double y0 = graph.top + pos[0] + strip;
    linChainV[0]->SetPoints(linChainV[0]->X1(), GraphCursorSetTw(y0), linChainV[0]->X2(), GraphCursorSetTw(y0));
    LblABV[1]->SetTop(GraphCursorSetTw(pos[1] + 2));
    PicCursorV[1]->SetTop(GraphCursorSetTw(graph.top + pos[1]));
    const double y1 = graph.top + pos[1];
    linChainV[1]->SetPoints(linChainV[1]->X1(), GraphCursorSetTw(y1), linChainV[1]->X2(), GraphCursorSetTw(y1));
    linChainV[2]->SetPoints(linChainV[2]->X1(), GraphCursorSetTw(y0), linChainV[2]->X2(), GraphCursorSetTw(y1));
    BtnChainV->SetTop(GraphCursorSetTw((y1 - y0) / 2 + y0 - GraphCursorSetPx(BtnChainV->Height()) / 2));
}

// ---- dragging

void GraphCursorSet::MouseDownH(int n, double x, double y) {
    dragH[static_cast<std::size_t>(n)] = true;
    // The grab point inside the strip. H and V share these two fields, so they hold the most
    // recent press only.
    downX = Near(x);
    downY = Near(y);
}

void GraphCursorSet::MouseMoveH(int n, double x) {
    if (!dragH[static_cast<std::size_t>(n)]) return;
    clsGraph2& g = Graph();
    // A drag clears the key flags, since a set flag would keep MoveH from honouring the chain.
    // Chained, both cursors move, so both flags go.
    if (g.ChainHOn()) {
        g.SetKeyInput(0, false);
        g.SetKeyInput(1, false);
    } else {
        g.SetKeyInput(n, false);
    }
    // The mouse position counts from the strip, which follows the pointer, so this is the step
    // since the last move, not since the press: grabbed at 1 and now at 6, the strip moves 5 and
    // the pointer is at 1 again.
    MoveH(static_cast<std::int16_t>(n), static_cast<float>(x - downX));
    if (readOut_) readOut_(1);
}

void GraphCursorSet::MouseUpH(int n) {
    dragH[static_cast<std::size_t>(n)] = false;
    // Mode 2 reports the end of a drag, mode 1 each move during it. An empty callback is skipped.
    if (readOut_) readOut_(2);
}

void GraphCursorSet::MouseDownV(int n, double x, double y) {
    dragV[static_cast<std::size_t>(n)] = true;
    downX = Near(x);
    downY = Near(y);
}

void GraphCursorSet::MouseMoveV(int n, double y) {
    if (!dragV[static_cast<std::size_t>(n)]) return;
    // Works like the H drag but along the height, and leaves the key flags alone because MoveV
    // does not look at them.
    MoveV(static_cast<std::int16_t>(n), static_cast<float>(y - downY));
    if (readOut_) readOut_(1);
}

void GraphCursorSet::MouseUpV(int n) {
    dragV[static_cast<std::size_t>(n)] = false;
    if (readOut_) readOut_(2);
}

}  // namespace twr::graph
