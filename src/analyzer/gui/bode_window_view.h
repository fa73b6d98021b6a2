// The controls of an analyzer gain/phase window (the analyzer window and its closed-loop window)
// as the shared gain/phase drawing, its scale and cursor controls and the layout reach them. The
// window names its controls as both windows do: Picture1/Picture2 the graphs, Picture5(0..1) the
// cursor bars, Label3/Label4 the frequency labels, Label15/Label16 the scale captions,
// Combo1/Combo2 the value-per-division boxes, Label30 the cursor read-out and CursorShown the
// cursor state. GUI thread only.
#pragma once
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/gui/minimum_size.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "tuning/bode_layout.h"

namespace twr::analyzer {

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
    std::int16_t& CursorFlag() override { return w_.CursorShown; }

protected:
    W& w_;

private:
    std::vector<forms::Control*> Placed() const {
        std::vector<forms::Control*> out;
        for (forms::Control* c : w_.Controls())
            if (c->Widget() && c->Widget()->parentWidget() == w_.Picture1->Widget()->parentWidget()) out.push_back(c);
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
};

}  // namespace twr::analyzer
