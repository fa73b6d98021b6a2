// clsGraph2::PrintGraph: the graph printed as one page on the print layout window.
#include <string>

#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "graph/print_copy.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_format.h"

namespace twr::graph {

namespace {

constexpr int kGraphPrintPageHeightWithCursors = 11300;  // twips
constexpr int kGraphPrintPageHeightPlain = 8300;

// The texts the display window shows, by window mode (0 the graph window, 1 the machine
// simulation's graph).
void CopyTexts(const NamedControls& d, NamedControls& p, std::int16_t windowMode) {
    const bool full = windowMode == 0;
    if (full) {
        CopyRange(d, p, "lblCHJK", 0, 2);
        CopyRange(d, p, "LblDigJK", 0, 3);
        CopySame(d, p, "LblTrgJK");
    }
    CopySame(d, p, "lblCH1");
    CopySame(d, p, "lblCH2");
    if (full) {
        CopyRange(d, p, "LblCh", 0, 2);
        CopySame(d, p, "lblDig");
        CopyRange(d, p, "LblDigital", 0, 3);
        CopyRange(d, p, "lblTrig", 0, 2);
        p.SetPicture("picTrig", -1, d.Picture("picTrig"));
    } else {
        for (int i = 0; i < 2; ++i) Copy(d, p, "cboCH", i, "LblCh", i);
    }
    CopySame(d, p, "lblFileName");
    if (full) {
        Copy(d, p, "txtHardName", -1, "lblHardName", -1);
        CopySame(d, p, "lblHardName2");
        CopyRange(d, p, "lblFile", 0, 2);
    } else {
        CopySame(d, p, "lblFile", 0);
    }
    const int lastCh = full ? 2 : 1;
    for (int i = 0; i <= lastCh; ++i) Copy(d, p, "CmbYDiv", i, "lblYDiv", i);
    if (full)
        for (int i = 0; i <= 2; ++i) Copy(d, p, "txtOffset", i, "lblOffset", i);
    CopyRange(d, p, "LblChScl", 0, lastCh);
    CopyRange(d, p, "lblmsec", 0, 2);
    CopySame(d, p, "lblMsecUnit");
    CopySame(d, p, "lblMsDev");
    if (full) {
        std::string xdiv = d.Caption("CmbXDiv", 0);
        if (xdiv.empty()) xdiv = d.Caption("CmbXDiv", 1);
        p.SetCaption("lblXDiv", -1, xdiv);
    } else {
        Copy(d, p, "CmbXDiv", -1, "lblXDiv", -1);
    }
    CopyRange(d, p, "lblSampling", 0, 2);
    CopyRange(d, p, "lblCH1Zero", 0, 10);
    CopyRange(d, p, "lblCH2Zero", 0, 10);
    if (full) CopyRange(d, p, "lblCH3Zero", 0, 10);
}

// Shows or hides one kind's cursor marks on the page: strips, labels, chain lines and button.
void GraphPrintShowCursorMarks(NamedControls& p, bool time, bool visible) {
    const char* suffix = time ? "H" : "V";
    for (int k = 0; k < 2; ++k) {
        p.SetVisible(std::string("PicCursor") + suffix, k, visible);
        p.SetVisible(std::string("LblAB") + suffix, k, visible);
    }
    for (int k = 0; k < 3; ++k) p.SetVisible(std::string("linChain") + suffix, k, visible);
    p.SetVisible(std::string("BtnChain") + suffix, -1, visible);
}

// The time cursors placed on the page by the width ratio r of the two graph pictures.
void PlaceTimeCursors(const NamedControls& d, NamedControls& p, double r, const forms::Picture& chainPicture) {
    const ControlBox displayGraph = d.Box("PicGraph");
    const ControlBox pageGraph = p.Box("PicGraph");
    double x[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        p.SetLeft("LblABH", k, d.Box("LblABH", k).left * r);
        p.SetLeft("PicCursorH", k, (d.Box("PicCursorH", k).left - displayGraph.left) * r);
        x[k] = pageGraph.left + p.Box("PicCursorH", k).left;
        double x1, y1, x2, y2;
        p.LinePoints("linChainH", k, x1, y1, x2, y2);
        p.SetLinePoints("linChainH", k, x[k], y1, x[k], y2);
    }
    double x1, y1, x2, y2;
    p.LinePoints("linChainH", 2, x1, y1, x2, y2);
    p.SetLinePoints("linChainH", 2, x[0], y1, x[1], y2);
    p.SetLeft("BtnChainH", -1, x[0] + (x[1] - x[0]) / 2 - p.Box("BtnChainH").width / 2);
    p.SetPicture("BtnChainH", -1, chainPicture);
}

// The value cursors: the mirror image, by the height ratio s.
void PlaceValueCursors(const NamedControls& d, NamedControls& p, double s, const forms::Picture& chainPicture) {
    const ControlBox displayGraph = d.Box("PicGraph");
    const ControlBox pageGraph = p.Box("PicGraph");
    double y[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        p.SetTop("LblABV", k, d.Box("LblABV", k).top * s);
        p.SetTop("PicCursorV", k, (d.Box("PicCursorV", k).top - displayGraph.top) * s);
        y[k] = pageGraph.top + p.Box("PicCursorV", k).top;
        double x1, y1, x2, y2;
        p.LinePoints("linChainV", k, x1, y1, x2, y2);
        p.SetLinePoints("linChainV", k, x1, y[k], x2, y[k]);
    }
    double x1, y1, x2, y2;
    p.LinePoints("linChainV", 2, x1, y1, x2, y2);
    p.SetLinePoints("linChainV", 2, x1, y[1], x2, y[0]);
    p.SetTop("BtnChainV", -1, y[0] + (y[1] - y[0]) / 2 - p.Box("BtnChainV").height / 2);
    p.SetPicture("BtnChainV", -1, chainPicture);
}

// The read-out window's values, captions and choices.
void CopyReadOut(const NamedControls& c, NamedControls& p) {
    for (const char* name : {"txtA", "txtB", "txtA_B", "txtAV", "txtMax", "txtMin", "txtAVal", "txtBVal", "txtA_BVal",
                             "lblA", "lblB", "lblA_B", "lblAV", "lblMax", "lblMin", "fraCursor", "fraCh"})
        CopySame(c, p, name);
    for (int i = 0; i < 3; ++i) Copy(c, p, "lblmsec", i, "lblmsec", 5 - i);
    CopyRange(c, p, "lblUnit", 0, 5);
    CopyRange(c, p, "Label1", 0, 2);
    for (int i = 0; i < 2; ++i) p.SetValue("optCursor", i, c.Value("optCursor", i));
    for (int i = 0; i < 3; ++i) p.SetValue("optCh", i, c.Value("optCh", i));
}

}  // namespace

void clsGraph2::PrintGraph() {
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

    CopyTexts(d, p, windowMode_);

    if (cursorBtn_) {
        const NamedControls* readOut = cursor_ ? cursor_->ControlsByName() : nullptr;
        if (!readOut) vb::RaiseVbError(vb::VbErrObjectNotSet);
        const NamedControls& c = *readOut;
        // The simulation graph's page keeps its designed height, which holds the read-out.
        if (windowMode_ == 0) page.SetPageHeight(kGraphPrintPageHeightWithCursors);
        CopyRange(c, p, "optCursor", 0, 1);
        const bool time = c.Value("optCursor", 0);
        GraphPrintShowCursorMarks(p, time, true);
        GraphPrintShowCursorMarks(p, !time, false);
        // A display graph of no width or height (a minimised window) has no ratio: the page then
        // carries no cursor marks, only the values.
        const ControlBox displayGraph = d.Box("PicGraph");
        const ControlBox pageGraph = p.Box("PicGraph");
        if (time && displayGraph.width > 0) {
            PlaceTimeCursors(d, p, pageGraph.width / displayGraph.width, CurImgData(chainHOn_ ? 0 : 1));
        } else if (!time && displayGraph.height > 0) {
            PlaceValueCursors(d, p, pageGraph.height / displayGraph.height, CurImgData(chainVOn_ ? 2 : 3));
        } else {
            GraphPrintShowCursorMarks(p, time, false);
        }
        CopyReadOut(c, p);
    } else {
        page.SetPageHeight(kGraphPrintPageHeightPlain);
        GraphPrintShowCursorMarks(p, true, false);
        GraphPrintShowCursorMarks(p, false, false);
    }

    p.SetCaption("lblPrintTime", -1, vb::FormatDateTime(vb::LocalNow(), "General Date"));
    p.SetVisible("lblPrintTime", -1, true);

    // The record on display in print mode: the history record shown, else the current record.
    // The screen's history position and sampled time base stay as they are.
    const std::int16_t shownSlot = historyPoint_;
    const std::int32_t sampledXDiv = SampledXDiv;
    if (histCount_ == 0)
        DrawGraphBody(page, 2, true);
    else
        Show_HistData(histCurrent_, page, 2);
    historyPoint_ = shownSlot;
    SampledXDiv = sampledXDiv;

    page.KeepDrawings();
    page.PrintPage();
}

}  // namespace twr::graph
