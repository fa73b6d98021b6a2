// The layout of the gain/phase windows when they are resized (the analyzer, closed-loop and
// velocity-loop windows): the minimum size, the right-hand column, two graphs of equal size with
// the phase graph 540 below the gain graph, the labels, captions, buttons and boxes lined up with
// them, both axes redrawn and the cursor kept in place. The placement is a computation on the
// controls' rectangles (twips) that the window then applies. GUI thread only.
#pragma once
#include <map>
#include <string>

#include "tuning/bode_controls.h"

namespace twr::tuning {

struct LayoutRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const LayoutRect&) const = default;
};
// The window's controls by name, an array item with its index: "Picture1", "Label3(0)" ...
using LayoutControls = std::map<std::string, LayoutRect>;

// The new places of the controls of a window of `kind` with the inner size innerWidth x
// innerHeight; controls the window lacks are left out, the others keep what is not moved.
LayoutControls PlaceBodeWindow(BodeWindow kind, int innerWidth, int innerHeight, const LayoutControls& now);

// A resizable gain/phase window as its layout reaches it.
class BodeLayoutHost : public BodeGraphHost {
public:
    // The minimum-size rule (app::KeepMinimumSize): false while this or the main window is
    // minimised.
    virtual bool KeepMinimumSize(int minimumWidth, int minimumHeight) = 0;
    virtual int InnerWidth() const = 0;
    virtual int InnerHeight() const = 0;
    virtual LayoutControls Controls() const = 0;
    virtual void ApplyLayout(const LayoutControls& places) = 0;
    // The cursor flag of the window (of its current tab on the velocity-loop window).
    virtual std::int16_t& CursorFlag() = 0;
};

// Lays the window out (sizes in twips): nothing while minimised; the minimum size; the controls
// placed; both axes drawn; the cursor bars at their relative place, never beyond the drawing
// width - 30, and shown again with a fresh read-out when they were shown.
void LayoutAnalyzerWindow(BodeLayoutHost& host, int minimumHeight, int minimumWidth);

}  // namespace twr::tuning
