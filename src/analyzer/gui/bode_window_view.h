// The controls of an analyzer gain/phase window (the analyzer window and its closed-loop window)
// as the shared gain/phase drawing, its scale and cursor controls and the layout reach them. The
// window names its controls as both windows do: Picture1/Picture2 the graphs, Picture5(0..1) the
// cursor bars, Label3/Label4 the frequency labels, Label15/Label16 the scale captions,
// Combo1/Combo2 the value-per-division boxes, Label30 the cursor read-out and CursorShown the
// cursor state. GUI thread only.
#pragma once
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/gui/minimum_size.h"
#include "app/message_service.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/bode_controls.h"
#include "tuning/bode_graph.h"
#include "tuning/bode_layout.h"
#include "tuning/gui/bode_scale_captions.h"

namespace twr::analyzer {

// The scale controls of both graphs, made on the window's client area: the scale captions
// Label15/Label16, the axis titles and units Label17/Label18 and Label20/Label21, the graph
// captions Label12/Label13, the value-per-division boxes Combo1/Combo2, the shift buttons
// Command3/Command4 and the frequency labels Label3/Label4.
template <class W>
void CreateBodeScaleControls(W& w, QWidget* container = nullptr) {
    for (int i = 0; i < 7; ++i) {
        w.Label15[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(w, "Label15", i, container);
        w.Label16[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(w, "Label16", i, container);
    }
    for (int i = 0; i < 6; ++i) {
        w.Label3[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(w, "Label3", i, container);
        w.Label4[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(w, "Label4", i, container);
    }
    w.Label17 = std::make_unique<forms::Label>(w, "Label17", -1, container);
    w.Label18 = std::make_unique<forms::Label>(w, "Label18", -1, container);
    w.Label20 = std::make_unique<forms::Label>(w, "Label20", -1, container);
    w.Label21 = std::make_unique<forms::Label>(w, "Label21", -1, container);
    w.Label12 = std::make_unique<forms::Label>(w, "Label12", -1, container);
    w.Label13 = std::make_unique<forms::Label>(w, "Label13", -1, container);
    w.Combo1 = std::make_unique<forms::ComboBox>(w, "Combo1", -1, container, 0);
    w.Combo2 = std::make_unique<forms::ComboBox>(w, "Combo2", -1, container, 0);
    for (int i = 0; i < 2; ++i) {
        w.Command3[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(w, "Command3", i, container);
        w.Command4[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(w, "Command4", i, container);
    }
}

// The design places of the graphs (from `top`, `height` each with 540 between them, from the
// graph column's left to 50 short of `column`), their cursor bars (hidden) and the scale
// controls: the title and unit column, the scale captions with the value-per-division boxes, the
// shift buttons next to each graph and the frequency labels under it (items 1 to 4 are centred
// on their lines when the axes are drawn, items 0 and 5 stay at the two edges). The layout moves
// them to their rows.
template <class W>
void PlaceBodeGraphs(W& w, int top, int height, int column) {
    constexpr int kGraphLeft = 1750;
    w.Picture1->Move(kGraphLeft, top, column - 50 - kGraphLeft, height);
    w.Picture2->Move(kGraphLeft, top + height + 540, column - 50 - kGraphLeft, height);
    for (forms::PictureBox* bar : {w.Picture5[0].get(), w.Picture5[1].get()}) {
        bar->Move(0, 0, 15, height);
        bar->SetVisible(false);
    }
    for (int i = 0; i < 7; ++i) {
        for (auto* captions : {&w.Label15, &w.Label16}) {
            forms::Label& l = *(*captions)[static_cast<std::size_t>(i)];
            l.Move(820, 0, 540, 195);
            l.SetAlignment(1);
        }
    }
    for (forms::Label* l : {w.Label17.get(), w.Label18.get(), w.Label20.get(), w.Label21.get()})
        l->Move(60, 0, 700, 195);
    w.Label12->Move(60, 0, 700, 255);
    w.Label13->Move(60, 0, 700, 255);
    // The division boxes as wide as the room up to the shift buttons, so their digits clear the
    // drop-down arrow.
    w.Combo1->Move(770, 0, 640, 315);
    w.Combo2->Move(770, 0, 640, 315);
    for (int i = 0; i < 2; ++i) {
        w.Command3[static_cast<std::size_t>(i)]->Move(1420, 480, 300, 240);
        w.Command4[static_cast<std::size_t>(i)]->Move(1420, 0, 300, 240);
        w.Command3[static_cast<std::size_t>(i)]->SetCaption(i == 0 ? "-" : "+");
        w.Command4[static_cast<std::size_t>(i)]->SetCaption(i == 0 ? "-" : "+");
    }
    for (int i = 0; i < 6; ++i) {
        const auto k = static_cast<std::size_t>(i);
        for (auto [labels, pic] : {std::pair{&w.Label3, w.Picture1.get()}, std::pair{&w.Label4, w.Picture2.get()}}) {
            forms::Label& l = *(*labels)[k];
            const int width = i == 5 ? 660 : i == 0 ? 360 : 480;
            const int left = i == 5 ? pic->Left() + pic->Width() - 800 : pic->Left();
            l.Move(left, pic->Top() + pic->Height() + 15, width, 225);
            l.SetAlignment(i == 0 ? 0 : i == 5 ? 1 : 2);
        }
    }
}

// The scale captions and button pictures every Bode window shows the same way.
using tuning::SetButtonPicture;
using tuning::SetScaleCaptions;

// The entry boxes of a window checked as a person leaves one inside the window or presses Enter
// in it (a click into another window leaves the entry unchecked): check(i, cancel) for box i.
template <class Boxes>
void WireEntryChecks(const forms::Form* form, Boxes& boxes, std::size_t count, std::function<void(int, bool&)> check) {
    for (std::size_t k = 0; k < count; ++k) {
        forms::TextBox& box = *boxes[k];
        const int i = static_cast<int>(k);
        box.Validate = [form, i, check](bool& cancel) {
            if (forms::ActiveForm() == form) check(i, cancel);
        };
        box.KeyPress = [i, check](int& key) {
            if (key != 13) return;
            key = 0;
            bool cancel = false;
            check(i, cancel);
        };
    }
}

template <class W>
class BodeWindowView : public tuning::BodeLayoutHost {
public:
    // The scale numbers (zero line and value per division of each graph) are the window's own.
    BodeWindowView(W& w, tuning::BodeWindow kind, std::int32_t& gainZeroY, std::int32_t& gainPerDiv,
                   std::int32_t& phaseZeroY, std::int32_t& phasePerDiv)
        : w_(w),
          kind_(kind),
          gain_(*w.Picture1),
          phase_(*w.Picture2),
          gainZeroY_(gainZeroY),
          gainPerDiv_(gainPerDiv),
          phaseZeroY_(phaseZeroY),
          phasePerDiv_(phasePerDiv) {}
    tuning::BodeWindow Kind() const override { return kind_; }
    graph::DrawSurface& Picture(int graph) override { return graph == 1 ? gain_ : phase_; }
    double PictureLeft(int graph) const override { return Pic(graph).Left(); }
    double PictureHeight(int graph) const override { return Pic(graph).Height(); }
    double AxisLabelWidth(int graph, int item) const override { return Labels(graph)[Item(item)]->Width(); }
    void SetAxisLabelLeft(int graph, int item, double left) override {
        forms::Label& l = *Labels(graph)[Item(item)];
        l.Move(static_cast<int>(std::nearbyint(left)), l.Top(), l.Width(), l.Height());
    }
    void SetCursorHeight(int k, double height) override {
        forms::PictureBox& bar = Bar(k);
        bar.Move(bar.Left(), bar.Top(), bar.Width(), static_cast<int>(std::nearbyint(height)));
    }
    void SetCursorBackColor(int k, forms::VbColor color) override { Bar(k).SetBackColor(color); }
    // BodeGraphHost
    std::string ScaleCaption(int graph, int item) const override { return Caption(graph, item).Caption(); }
    void SetScaleCaption(int graph, int item, const std::string& caption) override {
        Caption(graph, item).SetCaption(caption);
    }
    std::string DivisionText(int graph) const override { return Box(graph).Text(); }
    void SetDivisionText(int graph, const std::string& text) override { Box(graph).SetText(text); }
    void SetDivisionSelLength(int graph, int length) override {
        Box(graph).SetSelStart(0);
        Box(graph).SetSelLength(length);
    }
    void FocusDivisionBox(int graph) override { Box(graph).SetFocus(); }
    double PictureWidth(int graph) const override { return Pic(graph).Width(); }
    double CursorLeft(int k) const override { return Bar(k).Left(); }
    void SetCursorLeft(int k, double left) override { Bar(k).SetLeft(static_cast<int>(std::nearbyint(left))); }
    void SetCursorVisible(int k, bool visible) override { Bar(k).SetVisible(visible); }
    void SetReadoutCaption(int item, const std::string& caption) override {
        if (item >= 0 && item < 3) w_.Label30[static_cast<std::size_t>(item)]->SetCaption(caption);
    }
    std::int32_t& ZeroY(int graph) override { return graph == 1 ? gainZeroY_ : phaseZeroY_; }
    std::int32_t& PerDiv(int graph) override { return graph == 1 ? gainPerDiv_ : phasePerDiv_; }
    // BodeLayoutHost
    bool KeepMinimumSize(int minimumWidth, int minimumHeight) override {
        return app::KeepMinimumSize(w_, minimumWidth, minimumHeight);
    }
    int InnerWidth() const override { return w_.ScaleWidth(); }
    int InnerHeight() const override { return w_.ScaleHeight(); }
    // The controls on the window's client area, by their names.
    tuning::LayoutControls Controls() const override {
        tuning::LayoutControls out;
        for (forms::Control* c : Placed()) out[c->QualifiedName()] = {c->Left(), c->Top(), c->Width(), c->Height()};
        return out;
    }
    void ApplyLayout(const tuning::LayoutControls& places) override {
        for (forms::Control* c : Placed()) {
            const auto at = places.find(c->QualifiedName());
            if (at == places.end()) continue;
            const tuning::LayoutRect& r = at->second;
            if (r.left != c->Left() || r.top != c->Top() || r.width != c->Width() || r.height != c->Height())
                c->Move(r.left, r.top, r.width, r.height);
        }
    }
    // The cursor state: of the page shown on a window that keeps one per page.
    std::int16_t& CursorFlag() override {
        if constexpr (requires { w_.CursorShown[0]; })
            return w_.CursorShown[static_cast<std::size_t>(w_.ShownPage())];
        else
            return w_.CursorShown;
    }

    // The shift buttons and the value-per-division boxes: a value typed, chosen or written from
    // code is taken while `taken` says so; a box the focus leaves is checked while the window is
    // the active one.
    void WireScaleControls(std::function<bool()> taken) {
        for (int i = 0; i < 2; ++i) {
            w_.Command3[static_cast<std::size_t>(i)]->Click = [this, i] { tuning::ShiftGraphScale(*this, 1, i); };
            w_.Command4[static_cast<std::size_t>(i)]->Click = [this, i] { tuning::ShiftGraphScale(*this, 2, i); };
        }
        for (auto [box, graph] : {std::pair{w_.Combo1.get(), 1}, std::pair{w_.Combo2.get(), 2}}) {
            auto apply = [this, taken, graph = graph] {
                if (taken()) tuning::ApplyAxisDivision(*this, graph);
            };
            box->Change = apply;
            box->Click = apply;
            box->Validate = [this, graph = graph](bool& cancel) {
                if (forms::ActiveForm() == &w_ && tuning::ChkAxisDivText(*this, graph) != 0) cancel = true;
            };
        }
    }
    // The cursor bars dragged with the left button while the cursor is shown, the read-out
    // updated at the release. With `keepOffEdge` a bar that reached its graph's right edge is
    // taken back a little, so that it can be grabbed and moved again.
    void WireCursorBars(bool keepOffEdge) {
        for (int k = 0; k < 2; ++k) {
            forms::PictureBox& bar = Bar(k);
            bar.MouseDown = [this](int button, int, double x, double) {
                if (button != 1 || CursorFlag() != 1) return;
                dragging_ = true;
                dragX_ = x;
            };
            bar.MouseMove = [this, keepOffEdge, k](int, int, double x, double) {
                if (CursorFlag() != 1 || !dragging_) return;
                if (keepOffEdge) {
                    forms::PictureBox& line = Bar(k);
                    const int edge = Pic(k == 0 ? 1 : 2).Width();
                    if (line.Left() == edge) line.SetLeft(edge - 10);
                }
                tuning::TrackBodeCursor(*this, k, x, dragX_);
            };
            bar.MouseUp = [this](int, int, double, double) {
                if (!dragging_) return;
                dragging_ = false;
                ShowCursorReadout();
            };
        }
    }
    // The layout for the window's present size (kept to at least the design size), the zero lines
    // read back from the scale captions and both graphs drawn again.
    void LayoutAndDraw(int minimumHeight, int minimumWidth) {
        try {
            tuning::LayoutAnalyzerWindow(*this, minimumHeight, minimumWidth);
            tuning::ReadAxisDivisions(*this);
            tuning::DrawBodeCurves(*this, ZeroY(1), PerDiv(1), 1);
            tuning::DrawBodeCurves(*this, ZeroY(2), PerDiv(2), 2);
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);
        }
        w_.Picture1->Refresh();
        w_.Picture2->Refresh();
    }
    // No drag under way (a window loaded again).
    void EndCursorDrag() { dragging_ = false; }
    // Frequency, gain and phase under the cursor into the read-out.
    void ShowCursorReadout() {
        double gain = 0, phase = 0, freq = 0;
        if (!tuning::ReadBodeCursor(*this, Bar(0).Left(), gain, phase, freq)) return;
        w_.Label30[0]->SetCaption(vb::CStr(freq));
        w_.Label30[1]->SetCaption(vb::CStr(gain));
        w_.Label30[2]->SetCaption(vb::CStr(phase));
    }

protected:
    W& w_;

private:
    // The controls beside the graphs and, where the graphs stand in a frame, those on the
    // window's client area around it.
    std::vector<forms::Control*> Placed() const {
        std::vector<forms::Control*> out;
        const QWidget* graphs = w_.Picture1->Widget()->parentWidget();
        for (forms::Control* c : w_.Controls()) {
            const QWidget* parent = c->Widget() ? c->Widget()->parentWidget() : nullptr;
            if (parent && (parent == graphs || parent == w_.Widget())) out.push_back(c);
        }
        return out;
    }
    forms::PictureBox& Pic(int graph) const { return graph == 1 ? *w_.Picture1 : *w_.Picture2; }
    forms::PictureBox& Bar(int k) const { return *w_.Picture5[k == 1 ? 1 : 0]; }
    forms::Label& Caption(int graph, int item) const {
        return *(graph == 1 ? w_.Label15 : w_.Label16)[static_cast<std::size_t>(std::clamp(item, 0, 6))];
    }
    forms::ComboBox& Box(int graph) const { return graph == 1 ? *w_.Combo1 : *w_.Combo2; }
    const auto& Labels(int graph) const { return graph == 1 ? w_.Label3 : w_.Label4; }
    static std::size_t Item(int item) { return static_cast<std::size_t>(std::clamp(item, 0, 5)); }
    tuning::BodeWindow kind_;
    graph::PictureBoxSurface gain_;
    graph::PictureBoxSurface phase_;
    std::int32_t& gainZeroY_;
    std::int32_t& gainPerDiv_;
    std::int32_t& phaseZeroY_;
    std::int32_t& phasePerDiv_;
    bool dragging_ = false;
    double dragX_ = 0;
};

}  // namespace twr::analyzer
