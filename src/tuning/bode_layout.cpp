/*
 * Computes new rectangles for a gain/phase window's controls, then applies them and redraws. The
 * placement works on a copy in one direction: the right-hand column and bottom panel come from the
 * inner size, the graphs take the room those leave, and labels, captions, buttons and boxes hang
 * on the finished graphs. Later steps read rectangles set earlier, so their order matters. The
 * cursor bars move last, because their limit, BodePicWidth, comes from the redraw.
 */
#include "tuning/bode_layout.h"

#include <cmath>

#include "tuning/analyzer_result.h"

namespace twr::tuning {

namespace {

std::string Item(const char* name, int index) { return std::string(name) + "(" + std::to_string(index) + ")"; }

// Working copy of the rectangles. Right, Left and Top ignore a name the window lacks, while
// operator[] and Bottom go through at() and throw std::out_of_range, so test Has before using
// them. Nothing is added or removed, which keeps references into the map valid.
class Placer {
public:
    Placer(const LayoutControls& now, int w, int h) : out_(now), w_(w), h_(h) {}
    bool Has(const std::string& n) const { return out_.count(n) != 0; }
    LayoutRect& operator[](const std::string& n) { return out_.at(n); }
    // At the right edge with margin m (measured with the control's own width).
    void Right(const std::string& n, int m) {
        if (Has(n)) out_.at(n).left = w_ - out_.at(n).width - m;
    }
    void Left(const std::string& n, int left) {
        if (Has(n)) out_.at(n).left = left;
    }
    void Top(const std::string& n, int top) {
        if (Has(n)) out_.at(n).top = top;
    }
    int Bottom(const std::string& n) const { return out_.at(n).top + out_.at(n).height; }
    LayoutControls Result() const { return out_; }
    int W() const { return w_; }
    int H() const { return h_; }

private:
    LayoutControls out_;
    int w_, h_;
};

}  // namespace

LayoutControls PlaceBodeWindow(BodeWindow kind, int innerWidth, int innerHeight, const LayoutControls& now) {
    Placer p(now, innerWidth, innerHeight);
    const int W = innerWidth, H = innerHeight;
    const bool analyzer = kind == BodeWindow::Analyzer, vloop = kind == BodeWindow::VelocityLoop;
    // The references to both graphs further down need these two entries; without them the places
    // come back unchanged.
    if (!p.Has("Picture1") || !p.Has("Picture2")) return p.Result();
    if (analyzer) {
        for (const char* n : {"Picture6", "Picture7", "SSTab1", "SSTab2"}) p.Right(n, 2);
        if (p.Has("Picture7")) p["Picture7"].top = H - p["Picture7"].height;
        if (p.Has("SSTab1"))
            for (int k = 0; k < 3; ++k) {
                const std::string n = Item("Picture4", k);
                if (!p.Has(n)) continue;
                // The items share one place inside the tab, 50 in from each side, and keep their
                // own heights.
                p[n] = {p["SSTab1"].left + 50, p["SSTab1"].top + 550, p["SSTab1"].width - 100, p[n].height};
            }
        if (p.Has("SSTab2"))
            for (int k = 0; k < 2; ++k) {
                const std::string n = Item("Picture3", k);
                if (!p.Has(n)) continue;
                p[n] = {p["SSTab2"].left + 50, p["SSTab2"].top + 350, p["SSTab2"].width - 100,
                        p["SSTab2"].height - 500};
            }
        // The station's caption and its title keep their place over the right-hand column.
        if (p.Has("SSTab1") && p.Has("Label2(1)")) {
            if (p.Has("Label1(1)")) p.Left("Label1(1)", p["SSTab1"].left + 480);
            p.Left("Label2(1)", p["SSTab1"].left + 1740);
        }
        if (p.Has("Picture6")) {
            p.Left("Label11", p["Picture6"].left);
            p.Left("Label33", p["Picture6"].left);
        }
        if (p.Has("Picture7") && p.Has("Command14"))
            p["Command14"] = {p["Picture7"].left + 3250, p["Picture7"].top - 600, p["Command14"].width,
                              p["Command14"].height};
    } else if (p.Has("Picture7")) {
        p.Right("Picture7", 2);
        p["Picture7"].top = H - p["Picture7"].height - 10;
    }
    if (vloop && p.Has("SSTab1")) {
        LayoutRect& tab = p["SSTab1"];
        tab.width = W - tab.left - 2550;
        tab.height = H - tab.top - 45;
        if (p.Has("Picture9")) {
            p["Picture9"].width = tab.width - 30;
            p["Picture9"].height = tab.height - 325;
            if (p.Has("Label9")) {
                p["Label9"].width = p["Picture9"].width;
                p["Label9"].height = p["Picture9"].height;
            }
        }
    }
    // Two graphs of one height, the phase graph 540 below the gain graph.
    LayoutRect& g1 = p["Picture1"];
    LayoutRect& g2 = p["Picture2"];
    int graphHeight = g1.height;
    // Two heights and the 540 gap must fill the room under g1.top. With Picture7 at 8000 and
    // g1.top at 300 this gives (8000 - 870 - 300 - 540) / 2 = 3145, so the phase graph runs from
    // 3985 to 7130, 870 above Picture7. On the velocity-loop window 1080 covers the gap and
    // another 540 at the bottom.
    if (vloop && p.Has("Picture9"))
        graphHeight = (p["Picture9"].height - g1.top - 1080) / 2;
    else if (!vloop && p.Has("Picture7"))
        graphHeight = (p["Picture7"].top - 870 - g1.top - 540) / 2;
    g1.height = g2.height = graphHeight;
    g2.top = g1.top + graphHeight + 540;
    if (kind == BodeWindow::ClosedLoop && p.Has("Picture3(1)")) {
        LayoutRect& readout = p["Picture3(1)"];
        readout.top = p.Bottom("Picture2") - readout.height;
        p.Right("Picture3(1)", 20);
        const int width = p.Has("Picture6") ? p["Picture6"].width : readout.width;
        // One width for the whole column lines up the left edges even where the controls' own
        // widths differ.
        auto column = [&](const char* n, int above) {
            if (!p.Has(n)) return;
            p[n].top = readout.top - above;
            p[n].left = W - width - 2;
        };
        column("Picture6", 2 + (p.Has("Picture6") ? p["Picture6"].height : 0));
        column("Picture4", 750);
        column("Picture8", 1500);
    }
    if (vloop) {
        // This column is stacked from the bottom up: Picture7, placed earlier, then Picture3(1)
        // 230 above it, then Command12 45 above that.
        for (const char* n : {"Command7", "Picture10", "Picture8", "Picture3(1)", "Command12"}) p.Right(n, 15);
        if (p.Has("Picture3(1)") && p.Has("Picture7"))
            p["Picture3(1)"].top = p["Picture7"].top - 230 - p["Picture3(1)"].height;
        if (p.Has("Command12") && p.Has("Picture3(1)"))
            p["Command12"].top = p["Picture3(1)"].top - 45 - p["Command12"].height;
    }
    // Two graphs of one width.
    int graphWidth = g1.width;
    // The graphs end 50 short of the right-hand column: a tab at 9000 and g1.left 700 give 8250, a
    // right edge of 8950.
    if (analyzer && p.Has("SSTab1"))
        graphWidth = p["SSTab1"].left - 50 - g1.left;
    else if (kind == BodeWindow::ClosedLoop && p.Has("Picture3(1)"))
        graphWidth = p["Picture3(1)"].left - 50 - g1.left;
    else if (vloop && p.Has("Picture9"))
        graphWidth = p["Picture9"].width - 800;
    g1.width = g2.width = graphWidth;

    // Frequency labels, scale captions and titles.
    for (int graph = 1; graph <= 2; ++graph) {
        const LayoutRect& g = graph == 1 ? g1 : g2;
        const char* labels = graph == 1 ? "Label3" : "Label4";
        // The frequency numbers stand just below their graph, clear of its edge.
        const int top = g.top + g.height + 5;
        for (int k = 0; k <= 5; ++k) {
            const std::string n = Item(labels, k);
            if (!p.Has(n)) continue;
            // Item 5 drops one label height below the numbers and starts 800 before the graph's
            // right edge. Items 1 to 4 get no left here, as DrawBodeAxes centres them on their
            // frequencies.
            p[n].top = k == 5 ? top + p[n].height : top;
            if (k == 0) p[n].left = g.left;
            if (k == 5) p[n].left = g.left + g.width - 800;
        }
    }
    // Seven captions span six divisions, the last 165 above the lower edge. Height 3165 gives 500,
    // so with g.top 300 they stand at 300, 800 and on to 3300. Rounding each product keeps errors
    // from adding up.
    const double spacing = (g1.height - 165) / 6.0;
    for (int graph = 1; graph <= 2; ++graph) {
        const LayoutRect& g = graph == 1 ? g1 : g2;
        const char* captions = graph == 1 ? "Label15" : "Label16";
        for (int k = 0; k <= 6; ++k) p.Top(Item(captions, k), static_cast<int>(std::nearbyint(g.top + k * spacing)));
        auto midway = [&](const char* title, int a, int b) {
            const std::string na = Item(captions, a), nb = Item(captions, b);
            if (p.Has(title) && p.Has(na) && p.Has(nb)) p[title].top = (p[na].top + p[nb].top) / 2;
        };
        // Must follow the placing of the captions: tops of 1300 and 1800 put the title at 1550.
        midway(graph == 1 ? "Label17" : "Label20", 2, 3);
        midway(graph == 1 ? "Label18" : "Label21", 3, 4);
    }
    // Shift buttons and value-per-division boxes.
    p.Top("Command3(1)", g1.top + g1.height + 15);
    p.Top("Command4(1)", g2.top + g2.height + 15);
    if (p.Has("Command4(0)")) p["Command4(0)"].top = g2.top - p["Command4(0)"].height;
    p.Top("Combo1", g1.top + g1.height + 195);
    p.Top("Label12", g1.top + g1.height + 195);
    p.Top("Combo2", g2.top + g2.height + 240);
    p.Top("Label13", g2.top + g2.height + 240);
    return p.Result();
}

void LayoutAnalyzerWindow(BodeLayoutHost& host, int minimumHeight, int minimumWidth) {
    if (!host.KeepMinimumSize(minimumWidth, minimumHeight)) return;
    // Read before the layout is applied, because the cursor ratios below need the old widths.
    const double oldWidth1 = host.PictureWidth(1), oldWidth2 = host.PictureWidth(2);
    host.ApplyLayout(PlaceBodeWindow(host.Kind(), host.InnerWidth(), host.InnerHeight(), host.Controls()));
    DrawBodeAxes(host, 1);
    DrawBodeAxes(host, 2);
    // The cursor keeps its relative place, inside the drawing.
    const double ratio1 = oldWidth1 > 0 ? host.PictureWidth(1) / oldWidth1 : 1;
    const double ratio2 = oldWidth2 > 0 ? host.PictureWidth(2) / oldWidth2 : 1;
    // A picture widened from 4000 to 6000 moves its bar from 1000 to 1500; an old width of 0
    // leaves the bar where it was.
    host.SetCursorLeft(0, std::nearbyint(host.CursorLeft(0) * ratio1));
    host.SetCursorLeft(1, std::nearbyint(host.CursorLeft(1) * ratio2));
    if (host.CursorLeft(0) > BodePicWidth - 30)
        for (int k = 0; k < 2; ++k) host.SetCursorLeft(k, BodePicWidth - 30);
    if (host.CursorFlag() == 1) {
        std::int16_t hidden = 0;
        // The toggle starts from a flag of 0, so it shows the panel again with a new read-out
        // instead of hiding it; the flag it leaves is then stored.
        ToggleBodeCursorPanel(host, hidden);
        host.CursorFlag() = hidden;
    }
}

}  // namespace twr::tuning
