// The measuring cursors of a time graph window: two time strips and two value strips over the
// graph picture, their "A"/"B" letters, the chain marks below (right of) the graph and the two
// chain buttons. The set owns these controls and does their switching on and off, placing,
// moving within the limits, chaining and dragging; the positions and switches live in the
// window's graph object. The graph window and the simulation graph window each own one set and
// call it under their own member names.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph/graph_view.h"

namespace twr::forms {
class CommandButton;
class Form;
class Label;
class LineShape;
class PictureBox;
}  // namespace twr::forms

namespace twr::graph {

class graph2Cursor_frm;

// The unit of a channel for the cursor read-out: its per-division scale caption without the
// per-division suffix ("r/min/Div" without "/Div" is "r/min"); empty when the caption is no
// longer than the suffix.
std::string UnitFromScaleCaption(const std::string& caption, const std::string& suffix);

// A new cursor read-out window for `owner` with `channels` analog channels, loaded, hidden and
// placed 100 twips right of and 1000 twips below the main window's corner.
std::unique_ptr<graph2Cursor_frm> NewCursorWindow(GraphCursorOwner& owner, std::int16_t channels);

class GraphCursorSet {
public:
    // The strips, made where the window makes its controls so that they lie over the graph.
    void CreateStrips(forms::Form& form);
    // The letters (inside `graphBox`), the chain lines and the chain buttons, and the mouse and
    // click handling of all of them. `owner` gives the graph object; `readOut` is told 1 while a
    // strip is dragged and 2 when it is released.
    void CreateMarks(forms::Form& form, forms::PictureBox& graphBox, GraphCursorOwner& owner,
                     std::function<void(std::int16_t mode)> readOut);

    // Drags ended, the remembered graph size forgotten (the window's load).
    void Reset();

    // The cursor button: off (the graph size remembered, every cursor control hidden, the read-out
    // window hidden) or on (the positions rescaled once when the graph was resized meanwhile, the
    // units from `scaleCaptions` (a channel without a signal gets none), the active pair shown,
    // then the read-out window). `button` shows the on or off picture.
    void Toggle(graph2Cursor_frm* window, const std::vector<std::string>& scaleCaptions, const std::string& suffix,
                forms::CommandButton& button);

    // Shows the time (value) pair and hides the other; the chain picture refreshed, the pair laid out.
    void ShowH();
    void ShowV();
    // Lays out the time (value) pair for the graph picture's size, without moving it.
    void SetupH();
    void SetupV();
    // Moves cursor `index` (0 A, 1 B) of the time (value) pair by `step` pixels within the graph:
    // alone A stays in [0, B] and B in [A, size]; chained both move and keep their distance. A
    // time cursor whose time was typed moves alone.
    void MoveH(std::int16_t index, float step);
    void MoveV(std::int16_t index, float step);
    void ChainHClick();
    void ChainVClick();
    // Mouse events of strip n, positions in the strip's pixels.
    void MouseDownH(int n, double x, double y);
    void MouseMoveH(int n, double x);
    void MouseUpH(int n);
    void MouseDownV(int n, double x, double y);
    void MouseMoveV(int n, double y);
    void MouseUpV(int n);
    // After the graph was resized from oldSize to newSize (width for the time pair, height for
    // the value pair): with the cursors on, the active pair keeps its relative place.
    void KeepPlace(double oldW, double newW, double oldH, double newH);
    // The strips' ground and the letters' colour (white on the black graph, black on the gray one).
    void SetColor(VbColor colour);

    std::array<std::unique_ptr<forms::PictureBox>, 2> PicCursorH, PicCursorV;
    std::array<std::unique_ptr<forms::Label>, 2> LblABH, LblABV;
    std::array<std::unique_ptr<forms::LineShape>, 3> linChainH, linChainV;
    std::unique_ptr<forms::CommandButton> BtnChainH, BtnChainV;

    std::array<bool, 2> dragH{}, dragV{};  // strip n is being dragged
    std::int32_t downX = 0, downY = 0;     // the mouse at the last press on a strip
    std::int32_t savedW = 0, savedH = 0;   // the graph size when the cursors were last switched off

private:
    clsGraph2& Graph() const { return owner_->Graph(); }
    GraphCursorOwner* owner_ = nullptr;
    forms::PictureBox* graphBox_ = nullptr;
    std::function<void(std::int16_t)> readOut_;
};

}  // namespace twr::graph
