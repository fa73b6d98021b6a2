/*
 * Switches a fixed table of named controls between hidden and visible, with the caller's flag as
 * the only state. Lookups go through one helper that raises an error instead of returning null,
 * and the flag changes only after the whole table has been walked.
 */
#include "graph/gui/fft_cursor_panel.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"

namespace twr::graph {

namespace {

// The panel's controls in the order they are hidden and shown.
struct PanelControl {
    const char* name;
    int index;
};
// Index -1 stands for a control looked up by name alone; Shape1 is an array, so each of its two
// elements has an entry.
constexpr PanelControl kPanel[] = {{"FFTCursor", -1}, {"Shape1", 0},   {"Shape1", 1},   {"Label2", -1}, {"Label3", -1},
                                   {"Label4", -1},    {"Label5", -1},  {"Label7", -1},  {"Label8", -1}, {"Label9", -1},
                                   {"Label1", -1},    {"Label10", -1}, {"Picture1", -1}};

forms::Control& FftCursorPanelFind(forms::Form& window, const char* name, int index = -1) {
    forms::Control* c = window.FindControl(name, index);
    if (!c) vb::RaiseVbError(730);
    return *c;
}

}  // namespace

void ToggleFFTCursorPanel(forms::Form& window, std::int16_t& cursorShown) {
    if (cursorShown == 1) {
        for (const PanelControl& c : kPanel) FftCursorPanelFind(window, c.name, c.index).SetVisible(false);
        cursorShown = 0;
        return;
    }
    forms::Control& cursor = FftCursorPanelFind(window, "FFTCursor");
    // The height is set while the bar is still hidden, so it appears at its final size.
    cursor.SetHeight(FftCursorPanelFind(window, "PicGraph").Height());
    for (const PanelControl& c : kPanel) FftCursorPanelFind(window, c.name, c.index).SetVisible(true);
    cursorShown = 1;
    cursor.SetFocus();
}

}  // namespace twr::graph
