// clsGraph3::PrintGraph: the torque characteristic graph printed as one page on its print layout.
#include <cmath>
#include <string>

#include "graph/cls_graph3.h"
#include "graph/print_copy.h"
#include "graph/torque_data.h"
#include "platform/vbrt/vb_error.h"

namespace twr::graph {

namespace {

constexpr int kPageHeightWithCursors = 11055;  // twips, the cursor table included
constexpr int kPageHeightPlain = 8880;         // ends above the cursor table

void ShowCursorMarks(NamedControls& p, bool visible) {
    for (const char* name : {"PicCursorH", "PicCursorV", "LblABH", "LblABV"})
        for (int k = 0; k < 2; ++k) p.SetVisible(name, k, visible);
    for (const char* name : {"linChainH", "linChainV"})
        for (int k = 0; k < 3; ++k) p.SetVisible(name, k, false);
    p.SetVisible("BtnChainH", -1, false);
    p.SetVisible("BtnChainV", -1, false);
}

// The cursor marks at the same fractions of the page's graph as of the window's: the window's
// marks lie on the window beside its graph, the page's inside it.
void PlaceCursorMarks(const NamedControls& d, NamedControls& p) {
    const ControlBox w = d.Box("PicGraph");
    const ControlBox g = p.Box("PicGraph");
    const double rx = w.width > 0 ? g.width / w.width : 0;
    const double ry = w.height > 0 ? g.height / w.height : 0;
    for (int i = 0; i < 2; ++i) {
        p.SetLeft("PicCursorH", i, (d.Box("PicCursorH", i).left - w.left) * rx);
        p.SetLeft("LblABH", i, d.Box("LblABH", i).left * rx);
        p.SetTop("PicCursorV", i, (d.Box("PicCursorV", i).top - w.top) * ry);
        p.SetTop("LblABV", i, d.Box("LblABV", i).top * ry);
    }
}

}  // namespace

void clsGraph3::PrintGraph() {
    if (!display_ || !print_) vb::RaiseVbError(vb::VbErrObjectNotSet);
    NamedControls* displayControls = display_->ControlsByName();
    if (!displayControls) vb::RaiseVbError(vb::VbErrObjectNotSet);
    const NamedControls& d = *displayControls;

    GraphPrintView& page = *print_;
    page.Load();
    const PageRelease release(page);
    NamedControls* pageControls = page.ControlsByName();
    if (!pageControls) vb::RaiseVbError(vb::VbErrObjectNotSet);
    NamedControls& p = *pageControls;

    // Captions of the window, by name.
    CopyRange(d, p, "lblCHJK", 0, 1);
    CopyRange(d, p, "LblCh", 0, 1);
    for (const char* name : {"lblCH1", "lblCH2", "lblFileName", "lblHardName", "lblHardName2", "lblMsecUnit",
                             "lblMsDev", "lblTan", "lblRen", "Label4"})
        CopySame(d, p, name);
    CopyRange(d, p, "lblFile", 0, 2);
    CopySame(d, p, "LblChScl", 0);
    for (int i = 0; i < 3; ++i) Copy(d, p, "lblMsec", i, "lblmsec", i);
    CopyRange(d, p, "lblCH1Zero", 0, 10);
    CopyRange(d, p, "Label1", 0, 1);
    CopyRange(d, p, "Label2", 0, 1);
    Copy(d, p, "CmbYDiv", 0, "lblYDiv", 0);
    Copy(d, p, "CmbXDiv", -1, "lblXDiv", -1);

    // The third legend entry only with the additional curve segment.
    const bool extra = HasExtraSegment(*this);
    p.SetVisible("Line3", -1, extra);
    p.SetVisible("Label4", -1, extra);

    if (cursorBtn_) {
        const NamedControls* readOut = cursor_ ? cursor_->ControlsByName() : nullptr;
        if (!readOut) vb::RaiseVbError(vb::VbErrObjectNotSet);
        const NamedControls& c = *readOut;
        page.SetPageHeight(kPageHeightWithCursors);
        ShowCursorMarks(p, true);
        PlaceCursorMarks(d, p);
        for (const char* name : {"TextAmS", "TextBmS", "TextA_BmS", "txtA", "txtB", "txtA_B", "txtAV", "txtAVal",
                                 "txtBVal", "txtA_BVal", "lblComent", "lblA", "lblB", "lblA_B", "lblAV"})
            CopySame(c, p, name);
        CopyRange(c, p, "lblmS", 0, 2);
        CopySame(c, p, "lblUnit", 0);
        CopyRange(c, p, "lblUnit", 3, 5);
        CopyRange(c, p, "lblTorq", 0, 2);
        for (int i = 0; i < 3; ++i) Copy(c, p, "Label1", i, "Label3", i);
    } else {
        page.SetPageHeight(kPageHeightPlain);
        ShowCursorMarks(p, false);
    }

    DrawGraphOnForm(page, kPrintMode, true);

    // The speed axis under the graph, its ticks at whole pixels (halves to the even pixel).
    const ControlBox g = p.Box("PicGraph");
    const double y = g.top + g.height + 12;
    p.SetLinePoints("LineH", -1, g.left, y, g.left + g.width, y);
    for (int k = 0; k <= 10; ++k) {
        const double x = std::nearbyint(g.left + g.width * k / 10);
        p.SetLinePoints("LineH1", k, x, y, x, y - 8);
    }

    page.KeepDrawings();
    page.PrintPage();
}

}  // namespace twr::graph
