/*
 * Builds the torque characteristic window and connects its controls to the graph object
 * m_clsGraph3, which holds the data, scales and cursor positions and draws through the interface
 * methods at the end. Form_Load runs Setup once per loading, and a later activation takes over a
 * pending recording from the graph window. A changed scale, scroll position or window size follows
 * one path: store the value in the graph, let the cursor markers follow, redraw, and refresh the
 * separate read-out window. Controls keep twips while the layout arithmetic is in pixels. Event
 * handlers report a VbError instead of letting it escape.
 */
#include "graph/gui/graph3_frm.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/gui/minimum_size.h"
#include "app/gui/window_capture.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "app/window_files.h"
#include "graph/graph_window.h"
#include "graph/gui/graph3_cursor_frm.h"
#include "graph/gui/graph3_print_frm.h"
#include "graph/gui/scroll_bar_color.h"
#include "graph/time_base.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

// The pair is both the size the window opens with and the smallest size Form_Resize accepts.
constexpr int kGraph3MinWidth = 730;  // pixels
constexpr int kGraph3MinHeight = 500;
// RegisterTorqueWindow looks up and stores the save and print operations under this number, so
// both calls must use the same one.
constexpr int kTorqueWindowKind = 111;
constexpr forms::VbColor kGraph3ScrollBarCyan = 0xFFFF00;  // RGB(0, 255, 255)
constexpr int kMarkerTwips = 35;                           // thickness of a cursor marker line

// Rounds to the nearest twip, halves away from zero.
int Graph3Tw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
// Keeps the fraction, so a place read in pixels and written back through Graph3Tw lands on the
// same twip; repeated layouts therefore do not drift.
double Graph3Px(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }

void Graph3Place(forms::Control& c, double left, double top, double width, double height) {
    c.Move(Graph3Tw(left), Graph3Tw(top), Graph3Tw(width), Graph3Tw(height));
}
// BoxOf and the matching Put are inverse steps: Places reads with the one and ApplyPlaces writes
// with the other.
ControlBox BoxOf(const forms::Control& c) {
    return {Graph3Px(c.Left()), Graph3Px(c.Top()), Graph3Px(c.Width()), Graph3Px(c.Height())};
}
void Put(forms::Control& c, const ControlBox& b) {
    c.Move(Graph3Tw(b.left), Graph3Tw(b.top), Graph3Tw(b.width), Graph3Tw(b.height));
}
LinePlace PointsOf(const forms::LineShape& l) {
    return {Graph3Px(l.X1()), Graph3Px(l.Y1()), Graph3Px(l.X2()), Graph3Px(l.Y2())};
}
void Put(forms::LineShape& l, const LinePlace& p) {
    l.SetPoints(Graph3Tw(p.x1), Graph3Tw(p.y1), Graph3Tw(p.x2), Graph3Tw(p.y2));
}
void Graph3Line(forms::LineShape& l, double x1, double y1, double x2, double y2) {
    l.SetPoints(Graph3Tw(x1), Graph3Tw(y1), Graph3Tw(x2), Graph3Tw(y2));
}

template <class T, class... A>
std::unique_ptr<T> Graph3Make(forms::Form& f, const char* name, int index, A&&... a) {
    return std::make_unique<T>(f, name, index, std::forward<A>(a)...);
}

// The common end of the handlers' catch blocks: the user sees message 0039 with the error number,
// and the handler then carries on or returns.
void Graph3ReportFailure(const vb::VbError& e) {
    app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
}

// Null when the window is not loaded, so both operations registered below test it.
graph3_frm* LoadedTorqueWindow() { return dynamic_cast<graph3_frm*>(forms::FindLoadedForm("graph3_frm")); }

}  // namespace

void RegisterTorqueWindow() {
    forms::RegisterFormType("graph3_frm", [] { return std::make_unique<graph3_frm>(); });
    app::WindowFileOperations operations;
    // An existing entry is copied first, so that replacing the two operations below keeps whatever
    // else was registered for this window kind.
    if (const app::WindowFileOperations* existing = app::FindWindowFileOperations(kTorqueWindowKind))
        operations = *existing;
    // Saving without a loaded window does nothing, whereas printing without one raises an error
    // for its caller to handle.
    operations.saveJpeg = [](const std::string& path) {
        if (graph3_frm* window = LoadedTorqueWindow()) window->SaveJpeg(path);
    };
    operations.print = [] {
        graph3_frm* window = LoadedTorqueWindow();
        if (!window) vb::RaiseVbError(vb::VbErrObjectNotSet);
        window->Graph3Print();
    };
    app::RegisterWindowFileOperations(kTorqueWindowKind, std::move(operations));
}

// ---------------------------------------------------------------- controls at their designed places

graph3_frm::graph3_frm() : forms::Form("graph3_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    // The constructor makes the controls, gives them their designed places and connects the
    // events. Texts, pictures and data wait for Setup, because one instance can be loaded more
    // than once.
    Form& f = *this;
    for (int i = 1; i < 3; ++i) {
        Shape1[i] = Graph3Make<ShapeControl>(f, "Shape1", i);
        Shape1[i]->SetVisible(false);
    }
    PicGraphBox = Graph3Make<PictureBox>(f, "PicGraph", -1);
    PicScaleBox = Graph3Make<PictureBox>(f, "PicScale", -1);
    for (int i = 0; i < 2; ++i) {
        PicCursorH[i] = Graph3Make<PictureBox>(f, "PicCursorH", i);
        PicCursorV[i] = Graph3Make<PictureBox>(f, "PicCursorV", i);
        // The A and B letters are children of the graph picture, so they are placed from its inner
        // corner. The marker boxes belong to the form and need the graph's Left and Top added;
        // CursorHMove and CursorVMove depend on this difference.
        LblABH[i] = Graph3Make<Label>(f, "LblABH", i, PicGraphBox->Widget());
        LblABV[i] = Graph3Make<Label>(f, "LblABV", i, PicGraphBox->Widget());
    }
    lblMsg = Graph3Make<Label>(f, "lblMsg", -1, PicGraphBox->Widget());
    for (int i = 0; i < 11; ++i) lblCH1Zero[i] = Graph3Make<Label>(f, "lblCH1Zero", i, PicScaleBox->Widget());
    for (int i = 0; i < 12; ++i) linCh1[i] = Graph3Make<LineShape>(f, "linCh1", i, PicScaleBox->Widget());
    LineH = Graph3Make<LineShape>(f, "LineH", -1);
    for (int i = 0; i < 11; ++i) LineH1[i] = Graph3Make<LineShape>(f, "LineH1", i);
    for (int i = 0; i < 3; ++i) lblMsec[i] = Graph3Make<Label>(f, "lblMsec", i);
    lblMsecUnit = Graph3Make<Label>(f, "lblMsecUnit", -1);
    HScroll1 = Graph3Make<ScrollBar>(f, "HScroll1", -1);
    HScrollA = Graph3Make<ScrollBar>(f, "HScrollA", -1);
    HScrollB = Graph3Make<ScrollBar>(f, "HScrollB", -1);
    CmbXDiv = Graph3Make<ComboBox>(f, "CmbXDiv", -1, nullptr, 0);
    // The vertical scale has controls for channel 0 alone; handlers and interface methods that
    // take a channel ignore the others.
    CmbYDiv0 = Graph3Make<ComboBox>(f, "CmbYDiv", 0, nullptr, 0);
    lblMsDev = Graph3Make<Label>(f, "lblMsDev", -1);
    LblChScl0 = Graph3Make<Label>(f, "LblChScl", 0);
    BtnGraphUp0 = Graph3Make<CommandButton>(f, "BtnGraphUp", 0);
    BtnGraphDown0 = Graph3Make<CommandButton>(f, "BtnGraphDown", 0);
    BtnYOptimaze = Graph3Make<CommandButton>(f, "BtnYOptimaze", -1);
    BtnClipboard = Graph3Make<CommandButton>(f, "BtnClipboard", -1);
    BtnGray = Graph3Make<CommandButton>(f, "BtnGray", -1);
    BtnCursor = Graph3Make<CommandButton>(f, "BtnCursor", -1);
    BtnChainH = Graph3Make<CommandButton>(f, "BtnChainH", -1);
    BtnChainV = Graph3Make<CommandButton>(f, "BtnChainV", -1);
    BtnJpeg = Graph3Make<CommandButton>(f, "BtnJpeg", -1);
    BtnQuit = Graph3Make<CommandButton>(f, "BtnQuit", -1);
    for (int i = 0; i < 3; ++i) {
        linChainH[i] = Graph3Make<LineShape>(f, "linChainH", i);
        linChainV[i] = Graph3Make<LineShape>(f, "linChainV", i);
    }
    lblCursorA = Graph3Make<Label>(f, "lblCursorA", -1);
    lblCursorB = Graph3Make<Label>(f, "lblCursorB", -1);
    for (int i = 0; i < 2; ++i) {
        BtnCursorLeft[i] = Graph3Make<CommandButton>(f, "BtnCursorLeft", i);
        BtnCursorRight[i] = Graph3Make<CommandButton>(f, "BtnCursorRight", i);
    }
    lblTan = Graph3Make<Label>(f, "lblTan", -1);
    lblRen = Graph3Make<Label>(f, "lblRen", -1);
    Label4 = Graph3Make<Label>(f, "Label4", -1);
    LineTan = Graph3Make<LineShape>(f, "LineTan", -1);
    LineRen = Graph3Make<LineShape>(f, "LineRen", -1);
    Line3 = Graph3Make<LineShape>(f, "Line3", -1);
    lblCH1 = Graph3Make<Label>(f, "lblCH1", -1);
    lblCH2 = Graph3Make<Label>(f, "lblCH2", -1);
    for (int i = 0; i < 2; ++i) {
        LblCh[i] = Graph3Make<Label>(f, "LblCh", i);
        lblCHJK[i] = Graph3Make<Label>(f, "lblCHJK", i);
        Label1[i] = Graph3Make<Label>(f, "Label1", i);
        Label2[i] = Graph3Make<Label>(f, "Label2", i);
        lblClick[i] = Graph3Make<Label>(f, "lblClick", i);
    }
    for (int i = 0; i < 3; ++i) lblFile[i] = Graph3Make<Label>(f, "lblFile", i);
    lblFileName = Graph3Make<Label>(f, "lblFileName", -1);
    lblHardName = Graph3Make<Label>(f, "lblHardName", -1);
    lblHardName2 = Graph3Make<Label>(f, "lblHardName2", -1);
    Line1 = Graph3Make<LineShape>(f, "Line1", -1);
    Line2 = Graph3Make<LineShape>(f, "Line2", -1);
    fraCursor1 = Graph3Make<Frame>(f, "fraCursor1", -1);
    QWidget* panel = fraCursor1->Container();
    for (int i = 0; i < 3; ++i) {
        Label3[i] = Graph3Make<Label>(f, "Label3", i, panel);
        lblTorq[i] = Graph3Make<Label>(f, "lblTorq", i, panel);
        lblmS[i] = Graph3Make<Label>(f, "lblmS", i, panel);
    }
    // Slots 1 and 2 have no label, which is why each loop over lblUnit uses this same list of
    // indexes.
    for (int i : {0, 3, 4, 5}) lblUnit[i] = Graph3Make<Label>(f, "lblUnit", i, panel);
    lblA = Graph3Make<Label>(f, "lblA", -1, panel);
    lblB = Graph3Make<Label>(f, "lblB", -1, panel);
    lblA_B = Graph3Make<Label>(f, "lblA_B", -1, panel);
    lblAV = Graph3Make<Label>(f, "lblAV", -1, panel);
    TextAmS = Graph3Make<TextBox>(f, "TextAmS", -1, panel);
    TextBmS = Graph3Make<TextBox>(f, "TextBmS", -1, panel);
    TextA_BmS = Graph3Make<TextBox>(f, "TextA_BmS", -1, panel);
    txtA = Graph3Make<TextBox>(f, "txtA", -1, panel);
    txtB = Graph3Make<TextBox>(f, "txtB", -1, panel);
    txtA_B = Graph3Make<TextBox>(f, "txtA_B", -1, panel);
    txtAVal = Graph3Make<TextBox>(f, "txtAVal", -1, panel);
    txtBVal = Graph3Make<TextBox>(f, "txtBVal", -1, panel);
    txtA_BVal = Graph3Make<TextBox>(f, "txtA_BVal", -1, panel);
    txtAV = Graph3Make<TextBox>(f, "txtAV", -1, panel);

    // The designed places, for a client area of 722 x 470 pixels.
    const double W = 722, H = 470;
    // The right-hand column and the bottom row are measured from the right and bottom edges: this
    // button starts at 722 - 69 - 2 = 651.
    Graph3Place(*BtnClipboard, W - 69 - 2, 2, 69, 38);
    Graph3Place(*BtnGray, W - 69 - 2, 42, 69, 38);
    Graph3Place(*BtnCursor, W - 69 - 2, 82, 69, 38);
    Graph3Place(*BtnChainH, W - 69 - 2, 122, 69, 30);
    Graph3Place(*BtnChainV, W - 69 - 2, 154, 69, 30);
    Graph3Place(*BtnJpeg, W - 69 - 2, 186, 69, 30);
    Graph3Place(*BtnQuit, W - 101 - 2, H - 21 - 2, 101, 21);
    Graph3Place(*BtnYOptimaze, 2, H - 21 - 2, 126, 21);
    // The channel box holds the CH1 row and three caption lines below it.
    const double s1Height = 72, s1Top = H - 21 - 2 - s1Height - 2;
    // The channel box ends 2 pixels above the bottom buttons: its top is 470 - 21 - 2 - 72 - 2 =
    // 373. The rows beside it are placed from that value.
    Graph3Place(*Shape1[1], 2, s1Top, 250, s1Height);
    Graph3Place(*lblClick[0], 190, s1Top, 4, 4);
    Graph3Place(*lblCH1, 70, s1Top + 7.871, 60, 14);
    Graph3Place(*lblCHJK[0], 132, s1Top + 7.871, 56, 14);
    Graph3Place(*LblCh[0], 70, s1Top + 24, 118, 46);  // three lines
    Graph3Place(*CmbYDiv0, 6, s1Top, 57, 22);
    Graph3Place(*LblChScl0, 6, s1Top + 24, 57, 13);
    Graph3Place(*BtnGraphUp0, 6, s1Top - 18 - 18, 16, 16);
    Graph3Place(*BtnGraphDown0, 6, s1Top - 18, 16, 16);
    Graph3Place(*lblCursorA, 262, s1Top + 7.871, 56, 14);
    Graph3Place(*lblCursorB, 262, s1Top + 25.871, 56, 14);
    for (int i = 0; i < 2; ++i) {
        Graph3Place(*BtnCursorLeft[i], 320, s1Top + 7.871 + i * 18, 16, 16);
        Graph3Place(*BtnCursorRight[i], 338, s1Top + 7.871 + i * 18, 16, 16);
    }
    Graph3Place(*HScrollA, 338, s1Top + 7.871, 116, 16);
    Graph3Place(*HScrollB, 338, s1Top + 23.871, 116, 16);
    Graph3Place(*lblMsDev, W - 101 - 2 - 64 - 5, s1Top + 15.871, 64, 14);
    Graph3Place(*CmbXDiv, W - 101 - 2 - 64 - 5 - 89 - 5, s1Top + 15.871, 89, 22);
    Graph3Place(*Label2[0], 262, s1Top + s1Height - 15 + 2, 250, 13);
    Graph3Place(*Label2[1], 262, s1Top + s1Height - 15 + 15, 350, 13);
    const double graphTop = 120, graphLeft = 60;
    // The graph fills what the other areas leave: 373 - 18 - 120 - 10 = 225 pixels high and 722 -
    // 97 - 2 - 60 - 2 = 561 wide.
    const double graphHeight = s1Top - 18 - graphTop - 10;
    const double graphWidth = W - 97 - 2 - graphLeft - 2;
    Graph3Place(*PicGraphBox, graphLeft, graphTop, graphWidth, graphHeight);
    Graph3Place(*HScroll1, W - 97 - 2, graphTop + graphHeight - 17, 97, 17);
    // The scale strip starts 10 pixels above the graph and ends 10 below it, so that the labels of
    // the outermost ticks are not cut off. Setup applies the same margins again.
    Graph3Place(*PicScaleBox, 0, graphTop - 10, 58, graphHeight + 20);
    for (int i = 1; i <= 11; ++i) {
        // The 10 makes up for the strip's higher start. With a height of 225, tick 1 is at 10,
        // tick 2 at 32.5, which rounds to the even 32, and tick 11 at 235.
        const double y = std::nearbyint((i - 1) * graphHeight / 10 + 10);
        Graph3Line(*linCh1[i], 52, y, 55, y);
        // Half the label height of 13 is taken off to centre the number on its tick.
        Graph3Place(*lblCH1Zero[i - 1], 2, y - 6.5, 48, 13);
    }
    Graph3Line(*linCh1[0], 55, 10, 55, graphHeight + 10);
    for (int i = 0; i < 3; ++i) Graph3Place(*lblMsec[i], graphLeft + i * 100, graphTop + graphHeight + 14, 60, 13);
    Graph3Place(*lblMsecUnit, graphLeft + graphWidth - 30, graphTop + graphHeight + 27, 40, 13);
    Graph3Line(*LineH, graphLeft, graphTop + graphHeight + 12, graphLeft + graphWidth, graphTop + graphHeight + 12);
    for (int i = 0; i < 11; ++i) {
        // Eleven ticks divide the width into ten equal parts, both ends included; at 561 pixels
        // they are 56.1 apart.
        const double x = graphLeft + i * graphWidth / 10, y = graphTop + graphHeight + 12;
        Graph3Line(*LineH1[i], x, y, x, y - 8);
    }
    Graph3Place(*lblTan, W - 69 - 2 - 250, 12, 240, 14);
    Graph3Place(*Label4, W - 69 - 2 - 250, 37, 240, 14);
    Graph3Place(*lblRen, W - 69 - 2 - 250, 62, 240, 14);
    Graph3Line(*LineTan, W - 71 - 250 - 60, 19, W - 71 - 250 - 20, 19);
    Graph3Line(*Line3, W - 71 - 250 - 60, 44, W - 71 - 250 - 20, 44);
    Graph3Line(*LineRen, W - 71 - 250 - 60, 69, W - 71 - 250 - 20, 69);
    for (int i = 0; i < 3; ++i) {
        Graph3Place(*lblFile[i], 4, 4 + i * 18, 58, 14);
        Graph3Line(*(i == 0 ? Line1 : Line2), 64, 18 + i * 18, 300, 18 + i * 18);
    }
    Graph3Place(*lblFileName, 64, 4, 236, 14);
    Graph3Place(*lblHardName, 64, 22, 236, 14);
    Graph3Place(*lblHardName2, 64, 40, 236, 14);
    Graph3Place(*Shape1[2], 4, 58, 8, 30);
    Graph3Place(*Label1[0], 22, 60, 190, 14);
    Graph3Place(*Label1[1], 22, 74, 190, 14);
    Graph3Place(*lblCH2, 214, 60, 50, 14);
    Graph3Place(*lblCHJK[1], 266, 60, 56, 14);
    Graph3Place(*LblCh[1], 214, 74, 118, 46);
    Graph3Place(*lblClick[1], 324, 60, 4, 4);
    Graph3Place(*lblMsg, 10, 10, 300, 16);
    // The panel: rows A, B and A-B of time, speed and torque, and the slope.
    Graph3Place(*fraCursor1, W - 330 - 50, 10, 330, 92);
    Graph3Place(*lblA, 40, 12, 60, 13);
    Graph3Place(*lblB, 126, 12, 60, 13);
    Graph3Place(*lblA_B, 212, 12, 60, 13);
    forms::TextBox* rows[3][3] = {{TextAmS.get(), txtA.get(), txtAVal.get()},
                                  {TextBmS.get(), txtB.get(), txtBVal.get()},
                                  {TextA_BmS.get(), txtA_B.get(), txtA_BVal.get()}};
    forms::Label* units[3][3] = {{lblmS[0].get(), lblUnit[3].get(), lblTorq[0].get()},
                                 {lblmS[1].get(), lblUnit[4].get(), lblTorq[1].get()},
                                 {lblmS[2].get(), lblUnit[5].get(), lblTorq[2].get()}};
    for (int col = 0; col < 3; ++col) {
        Graph3Place(*Label3[col], 4, 27 + col * 16, 34, 14);
        for (int r = 0; r < 3; ++r) {
            Graph3Place(*rows[col][r], 40 + r * 86, 26 + col * 16, 56, 16);
            Graph3Place(*units[col][r], 98 + r * 86, 27 + col * 16, 26, 14);
        }
    }
    Graph3Place(*lblAV, 4, 75, 34, 14);
    Graph3Place(*txtAV, 40, 74, 56, 16);
    Graph3Place(*lblUnit[0], 98, 75, 60, 14);
    // The panel stays hidden in normal use; PrepareCapture shows it so that the cursor values
    // appear inside the captured picture.
    fraCursor1->SetVisible(false);
    BtnJpeg->SetVisible(false);

    HScrollA->Change = [this] { HScrollA_Change(); };
    HScrollB->Change = [this] { HScrollB_Change(); };
    BtnClipboard->Click = [this] { BtnClipboard_Click(); };
    BtnGray->Click = [this] { BtnGray_Click(); };
    BtnYOptimaze->Click = [this] { BtnYOptimaze_Click(); };
    BtnCursor->Click = [this] { BtnCursor_Click(); };
    BtnQuit->Click = [this] { BtnQuit_Click(); };
    CmbXDiv->Click = [this] { CmbXDiv_Click(); };
    CmbXDiv->GotFocus = [this] { CmbXDiv_GotFocus(); };
    CmbXDiv->KeyPress = [this](int& key) { CmbXDiv_KeyPress(key); };
    CmbXDiv->LostFocus = [this] { CmbXDiv_LostFocus(); };
    CmbYDiv0->Click = [this] { CmbYDiv_Click(0); };
    CmbYDiv0->GotFocus = [this] { CmbYDiv_GotFocus(0); };
    CmbYDiv0->KeyPress = [this](int& key) { CmbYDiv_KeyPress(0, key); };
    CmbYDiv0->LostFocus = [this] { CmbYDiv_LostFocus(0); };
    HScroll1->Change = [this] { HScroll1_Change(); };
    // Both bar events lead to the same work, so the graph moves while the thumb is dragged and not
    // just after its release.
    HScroll1->Scroll = [this] { HScroll1_Scroll(); };
    BtnChainH->Click = [this] { BtnChainH_Click(); };
    BtnChainV->Click = [this] { BtnChainV_Click(); };
    for (int i = 0; i < 2; ++i) {
        // An H marker is a thin upright bar that moves sideways, so its width is the line
        // thickness; a V marker lies flat and moves up and down, so its height is.
        PicCursorH[i]->Move(PicCursorH[i]->Left(), PicCursorH[i]->Top(), kMarkerTwips, PicCursorH[i]->Height());
        PicCursorV[i]->Move(PicCursorV[i]->Left(), PicCursorV[i]->Top(), PicCursorV[i]->Width(), kMarkerTwips);
        LblABH[i]->SetCaption(i == 0 ? "A" : "B");
        LblABV[i]->SetCaption(i == 0 ? "A" : "B");
        LblABH[i]->Move(0, 0, Graph3Tw(10), Graph3Tw(13));
        LblABV[i]->Move(0, 0, Graph3Tw(10), Graph3Tw(13));
    }

    graphSurface_ = std::make_unique<PictureBoxSurface>(*PicGraphBox);
    scaleSurface_ = std::make_unique<PictureBoxSurface>(*PicScaleBox);
}

graph3_frm::~graph3_frm() = default;

// ---------------------------------------------------------------- load, activation, unload

void graph3_frm::Form_Load() {
    // The list has entries 0 to 300, emptied at each loading, so a text that is not supplied reads
    // as empty. Reading past the end throws, as access goes through at().
    m_sDspText.assign(301, std::string());
    // Installed at each loading and removed again in Form_Unload, so the two must stay paired.
    InstallScrollBarColor(*this);
    AddScrollBarColor(*this, *HScroll1, kGraph3ScrollBarCyan);
    try {
        // After a successful Setup the hourglass stays on; chgData_Show, reached through the
        // take-over at activation, restores the pointer.
        forms::SetMousePointer(forms::vbHourglass);
        // Any result but -1 closes the window before Setup, so loaded_ remains false.
        if (app::LoadFormTexts(m_sDspText, "6101") != -1) {
            forms::SetMousePointer(forms::vbDefault);
            Unload();
            return;
        }
        Setup();
    } catch (const vb::VbError& e) {
        // A failed Setup leaves the window open but loaded_ false, and Form_Resize then leaves the
        // controls where they are.
        forms::SetMousePointer(forms::vbDefault);
        Graph3ReportFailure(e);
    }
}

void graph3_frm::Setup() {
    // Order matters in Setup: the read-out window must exist before the graph is initialised with
    // it, the graph before data and captions go into it, and loaded_ is set last.
    const auto text = [this](int n) { return m_sDspText.at(static_cast<std::size_t>(n)); };
    // The cursor read-outs of an earlier opening: the window's instance is reused.
    for (forms::TextBox* readOut : {TextAmS.get(), TextBmS.get(), TextA_BmS.get(), txtA.get(), txtB.get(), txtA_B.get(),
                                    txtAVal.get(), txtBVal.get(), txtA_BVal.get(), txtAV.get()})
        readOut->SetText("");
    // A new cursor read-out window, hidden, 1000 twips below and 100 right of the main window's
    // top-left corner.
    if (cursorWindow_ && cursorWindow_->IsLoaded()) cursorWindow_->Unload();
    // The earlier read-out is unloaded first, because this assignment destroys it while
    // m_cursorForm still points at it; the next line renews that pointer.
    cursorWindow_ = std::make_unique<graph3Cursor_frm>();
    m_cursorForm = cursorWindow_.get();
    // Set before loading, because the read-out's activation and timer find no graph without an
    // owner.
    m_cursorForm->m_tgtForm = this;
    m_cursorForm->Load();
    m_cursorForm->Hide();
    // Without a main window both stay 0, and the read-out is placed from the screen origin.
    int mainLeft = 0, mainTop = 0;
    if (const QMdiArea* area = forms::MdiArea(); area && area->window()) {
        mainLeft = forms::PixelsToTwips(area->window()->x());
        mainTop = forms::PixelsToTwips(area->window()->y());
    }
    m_cursorForm->Move(mainLeft + 100, mainTop + 1000);
    SetMarkerColours(false);
    m_clsGraph3.Init(this, &printPage_, m_cursorForm, "GRAPH2_FILE", 0);
    GetGraph2Data();
    // Any resize event this causes is ignored, because loaded_ is still false.
    Move(0, 0, forms::PixelsToTwips(kGraph3MinWidth), forms::PixelsToTwips(kGraph3MinHeight));
    // The form look goes on before the black label grounds below, so that it cannot replace them.
    app::ApplyFormLook(*this, 0);
    // The channel colours (white, green) are read on a dark ground, as on the graph.
    for (forms::Label* l : {lblCH1.get(), lblCH2.get(), LblCh[0].get(), LblCh[1].get()})
        l->SetBackColor(forms::vbBlack);
    if (app::LanguageCode != "JP") {
        for (auto& l : lblCH1Zero) l->SetFontSize(8);
        for (auto& l : lblMsec) l->SetFontSize(8);
        CmbYDiv0->SetFontSize(8);
    }
    // The cursor setup and Form_Resize combine ScaleWidth and ScaleHeight with places in pixels,
    // so these boxes must count in pixels as well.
    for (forms::PictureBox* p : {PicGraphBox.get(), PicScaleBox.get(), PicCursorH[0].get(), PicCursorH[1].get(),
                                 PicCursorV[0].get(), PicCursorV[1].get()})
        p->SetScaleMode(forms::vbPixels);
    PicScaleBox->SetBackColor(BackColor());
    // Repeats the 10-pixel margin above and below the graph for the heights now in force.
    PicScaleBox->Move(PicScaleBox->Left(), PicGraphBox->Top() - Graph3Tw(10), PicScaleBox->Width(),
                      PicGraphBox->Height() + Graph3Tw(20));
    m_clsGraph3.SetGraphDataOK(true);
    m_clsGraph3.DrawGraph();

    const std::string& folder = app::DataFolder;
    // The position in this list is the picture number: 0 and 1 for the H chain on and off, 2 and 3
    // for the V chain, 4 and 5 for the cursor button. The click handlers use these numbers
    // directly.
    const char* cursorPictures[6] = {"graphChainHOn.bmp",  "graphChainHOff.bmp", "graphChainVOn.bmp",
                                     "graphChainVOff.bmp", "graphCurOn.bmp",     "graphCurOff.bmp"};
    for (int i = 0; i < 6; ++i) m_clsGraph3.SetCurImgData(i, forms::LoadPicture(folder + cursorPictures[i]));
    m_clsGraph3.SetButtonImgData(1, true, forms::LoadPicture(folder + "GraphGrayOn.bmp"));
    m_clsGraph3.SetButtonImgData(1, false, forms::LoadPicture(folder + "GraphGrayOff.bmp"));
    BtnClipboard->SetPicture(forms::LoadPicture(folder + "GraphClip.bmp"));
    // Button mode 1 is the gray look; it starts off, with the matching picture.
    m_clsGraph3.SetButtonMode(1, false);
    BtnGray->SetPicture(m_clsGraph3.ButtonImgData(1, false));
    BtnGray->SetCaption("");
    BtnClipboard->SetCaption("");

    SetCaption(text(133));
    // The three file captions are texts 6, 32 and 33.
    for (int i = 0; i < 3; ++i) lblFile[i]->SetCaption(text(i == 0 ? 6 : 31 + i));
    BtnYOptimaze->SetCaption(text(37));
    lblMsecUnit->SetCaption(text(18));
    m_sDivSuffix = text(41);
    // Caption slots 0 to 13 take texts 65 to 78. The read-out window fetches its captions by slot
    // number in TakeTexts, so the slots filled here and read there must be changed together.
    for (int i = 0; i <= 13; ++i) m_clsGraph3.SetCursorCaption(i, text(65 + i));
    m_clsGraph3.SetCursorCaption(14, app::CommonButtonTexts[2]);
    const int more[7] = {90, 91, 93, 78, 136, 137, 138};
    // Continues with slots 15 to 21; slot 18, for example, gets text 78, which slot 13 holds as
    // well.
    for (int i = 0; i < 7; ++i) m_clsGraph3.SetCursorCaption(15 + i, text(more[i]));
    lblTan->SetCaption(text(95));
    lblRen->SetCaption(text(96));
    Label4->SetCaption(text(142));
    lblCursorA->SetCaption(text(128));
    lblCursorB->SetCaption(text(129));
    Label1[0]->SetCaption(text(130));
    Label2[0]->SetCaption(text(131));
    // Without the graph window the label keeps the caption it had.
    if (const Graph2Window* source = LoadedGraph2Window()) lblMsDev->SetCaption(source->Captions().LblChScl0);
    CmbXDiv->Clear();
    lblHardName->SetCaption("");
    lblHardName2->SetCaption("");
    lblMsg->SetVisible(false);
    BtnQuit->SetCaption(app::CommonButtonTexts[2]);

    for (forms::CommandButton* b : {BtnGraphUp0.get(), BtnGraphDown0.get()}) {
        b->SetEnabled(false);
        b->SetVisible(false);
    }
    BtnYOptimaze->SetEnabled(true);
    BtnYOptimaze->SetVisible(true);
    BtnCursor->SetEnabled(true);
    BtnQuit->SetEnabled(true);
    HScroll1->SetEnabled(false);
    HScroll1->SetMin(0);
    HScroll1->SetMax(0);
    HScroll1->SetValue(0);

    // BtnCursor_Click is a toggle. Claiming that the cursors are on makes it run the switch-off
    // branch, which hides markers, chains and letters and disables both cursor bars.
    m_clsGraph3.SetCursorBtn(true);
    BtnCursor_Click();
    m_clsGraph3.BtnGraph(0);
    // Besides filling the list, this applies the default scale, sizes the scroll bar reset above
    // and redraws.
    SideAxis_write();
    // Must follow the filling of the caption slots above; slots 19 to 21 name the three
    // quantities.
    for (int i = 0; i < 3; ++i) Label3[i]->SetCaption(m_clsGraph3.CursorCaption(19 + i));
    lblA->SetCaption(m_clsGraph3.CursorCaption(7));
    lblB->SetCaption(m_clsGraph3.CursorCaption(8));
    lblA_B->SetCaption(m_clsGraph3.CursorCaption(9));
    lblAV->SetCaption(m_clsGraph3.CursorCaption(15));
    for (int i : {0, 3, 4, 5}) lblUnit[i]->SetCaption("");
    for (int i = 0; i < 3; ++i) {
        lblTorq[i]->SetCaption("");
        lblmS[i]->SetCaption("");
    }
    // Last, so that resize events before this point do not lay out a half-prepared window.
    loaded_ = true;
}

void graph3_frm::Form_Activate() {
    // Puts an open read-out back above this window when the user returns to it.
    if (m_clsGraph3.CursorBtn() && m_cursorForm && m_cursorForm->IsLoaded()) m_cursorForm->SetStayOnTop(true);
    app::ShellSetMenuState(5, 0);
    const Graph2Window* source = LoadedGraph2Window();
    // A take-over needs three things: a pending request, a loaded graph window, and its torque
    // button disabled. If one is missing the request is kept, and a later activation tests it
    // again.
    if (!TorqueGraphPending || !source || source->ButtonEnabled(Graph2Button::BtnTorque)) return;
    try {
        TakeOver();
    } catch (const vb::VbError& e) {
        forms::SetMousePointer(forms::vbDefault);
        Graph3ReportFailure(e);
    }
    // Cleared after a failure too, so the same error is not reported again at each activation.
    TorqueGraphPending = false;
}

void graph3_frm::TakeOver() {
    // The default speed scale comes first, because GetGraph2Data starts from the text in that box
    // and may replace it. The vertical scale and the cursor ranges follow, once the data are in
    // the graph.
    SideAxis_write();
    GetGraph2Data();
    m_clsGraph3.BtnGraph(0);
    chgData_Show();
    // Called just when the cursors are on, since the toggle would otherwise switch them on. A new
    // recording thus starts without cursors.
    if (m_clsGraph3.CursorBtn()) BtnCursor_Click();
    m_clsGraph3.DrawGraph();
    // The data come in the normal look: gray mode, its button and the markers back to colour.
    m_clsGraph3.SetButtonMode(1, false);
    m_clsGraph3.DrawGraphFrameGrayModeChange(PicGraph(), false);
    m_clsGraph3.DrawGraphGrayModeChange(*this, false);
    BtnGray->SetPicture(m_clsGraph3.ButtonImgData(1, false));
    SetMarkerColours(false);
}

void graph3_frm::Form_Unload(int&) {
    RemoveScrollBarColor(*this);
    // Enabling the button also blocks the take-over in Form_Activate until the button is disabled
    // for another opening.
    if (Graph2Window* source = LoadedGraph2Window()) source->SetButtonEnabled(Graph2Button::BtnTorque, true);
    app::SelectedFilePath.clear();
    // Unloading the read-out calls back into this window's BtnCursor_Click, so the controls and
    // the graph object must still exist at this point.
    if (cursorWindow_ && cursorWindow_->IsLoaded()) cursorWindow_->Unload();
    m_cursorForm = nullptr;
    app::ShellSetMenuState(0, 0);
    // The same instance can be loaded again; until its next Setup has finished, resizes are
    // ignored.
    loaded_ = false;
}

// ---------------------------------------------------------------- layout

TorqueLayout graph3_frm::Places() const {
    // Starts from the current places in pixels, so whatever LayOutTorqueWindow leaves alone keeps
    // its place. A control added to the layout must be read here and written in ApplyPlaces; if it
    // is missing here, it is moved to default values.
    TorqueLayout t;
    t.BtnClipboard = BoxOf(*BtnClipboard);
    t.BtnGray = BoxOf(*BtnGray);
    t.BtnCursor = BoxOf(*BtnCursor);
    t.BtnQuit = BoxOf(*BtnQuit);
    t.BtnYOptimaze = BoxOf(*BtnYOptimaze);
    for (int i = 1; i < 3; ++i) t.Shape1[i] = BoxOf(*Shape1[i]);
    t.lblClick0 = BoxOf(*lblClick[0]);
    t.lblCH1 = BoxOf(*lblCH1);
    t.lblCHJK0 = BoxOf(*lblCHJK[0]);
    t.LblCh0 = BoxOf(*LblCh[0]);
    for (int i = 0; i < 2; ++i) {
        t.BtnCursorLeft[i] = BoxOf(*BtnCursorLeft[i]);
        t.BtnCursorRight[i] = BoxOf(*BtnCursorRight[i]);
        t.Label1[i] = BoxOf(*Label1[i]);
        t.Label2[i] = BoxOf(*Label2[i]);
    }
    t.lblCursorA = BoxOf(*lblCursorA);
    t.lblCursorB = BoxOf(*lblCursorB);
    t.HScrollA = BoxOf(*HScrollA);
    t.HScrollB = BoxOf(*HScrollB);
    t.CmbYDiv0 = BoxOf(*CmbYDiv0);
    t.LblChScl0 = BoxOf(*LblChScl0);
    t.BtnGraphDown0 = BoxOf(*BtnGraphDown0);
    t.PicGraph = BoxOf(*PicGraphBox);
    t.HScroll1 = BoxOf(*HScroll1);
    t.PicScale = BoxOf(*PicScaleBox);
    for (int i = 0; i < 12; ++i) t.linCh1[i] = PointsOf(*linCh1[i]);
    for (int i = 0; i < 11; ++i) {
        t.lblCH1Zero[i] = BoxOf(*lblCH1Zero[i]);
        t.LineH1[i] = PointsOf(*LineH1[i]);
    }
    for (int i = 0; i < 3; ++i) t.lblMsec[i] = BoxOf(*lblMsec[i]);
    t.lblMsecUnit = BoxOf(*lblMsecUnit);
    t.LineH = PointsOf(*LineH);
    t.lblTan = BoxOf(*lblTan);
    t.lblRen = BoxOf(*lblRen);
    t.Label4 = BoxOf(*Label4);
    t.LineTan = PointsOf(*LineTan);
    t.LineRen = PointsOf(*LineRen);
    t.Line3 = PointsOf(*Line3);
    t.CmbXDiv = BoxOf(*CmbXDiv);
    t.lblMsDev = BoxOf(*lblMsDev);
    t.lblMsg = BoxOf(*lblMsg);
    t.fraCursor1 = BoxOf(*fraCursor1);
    return t;
}

void graph3_frm::ApplyPlaces(const TorqueLayout& t) {
    Put(*BtnClipboard, t.BtnClipboard);
    Put(*BtnGray, t.BtnGray);
    Put(*BtnCursor, t.BtnCursor);
    Put(*BtnQuit, t.BtnQuit);
    Put(*BtnYOptimaze, t.BtnYOptimaze);
    for (int i = 1; i < 3; ++i) Put(*Shape1[i], t.Shape1[i]);
    Put(*lblClick[0], t.lblClick0);
    Put(*lblCH1, t.lblCH1);
    Put(*lblCHJK[0], t.lblCHJK0);
    Put(*LblCh[0], t.LblCh0);
    for (int i = 0; i < 2; ++i) {
        Put(*BtnCursorLeft[i], t.BtnCursorLeft[i]);
        Put(*BtnCursorRight[i], t.BtnCursorRight[i]);
        // The step buttons take part in the layout but are hidden again after it.
        BtnCursorLeft[i]->SetVisible(false);
        BtnCursorRight[i]->SetVisible(false);
        Put(*Label1[i], t.Label1[i]);
        Put(*Label2[i], t.Label2[i]);
    }
    Put(*lblCursorA, t.lblCursorA);
    Put(*lblCursorB, t.lblCursorB);
    Put(*HScrollA, t.HScrollA);
    Put(*HScrollB, t.HScrollB);
    // The cursor bars can be used just while the cursors are on, the same rule that
    // BtnCursor_Click applies.
    HScrollA->SetEnabled(m_clsGraph3.CursorBtn());
    HScrollB->SetEnabled(m_clsGraph3.CursorBtn());
    Put(*CmbYDiv0, t.CmbYDiv0);
    Put(*LblChScl0, t.LblChScl0);
    Put(*BtnGraphDown0, t.BtnGraphDown0);
    Put(*PicGraphBox, t.PicGraph);
    Put(*HScroll1, t.HScroll1);
    Put(*PicScaleBox, t.PicScale);
    for (int i = 0; i < 12; ++i) Put(*linCh1[i], t.linCh1[i]);
    for (int i = 0; i < 11; ++i) {
        Put(*lblCH1Zero[i], t.lblCH1Zero[i]);
        Put(*LineH1[i], t.LineH1[i]);
    }
    for (int i = 0; i < 3; ++i) Put(*lblMsec[i], t.lblMsec[i]);
    Put(*lblMsecUnit, t.lblMsecUnit);
    Put(*LineH, t.LineH);
    Put(*lblTan, t.lblTan);
    Put(*lblRen, t.lblRen);
    Put(*Label4, t.Label4);
    Put(*LineTan, t.LineTan);
    Put(*LineRen, t.LineRen);
    Put(*Line3, t.Line3);
    Put(*CmbXDiv, t.CmbXDiv);
    Put(*lblMsDev, t.lblMsDev);
    Put(*lblMsg, t.lblMsg);
    Put(*fraCursor1, t.fraCursor1);
}

void graph3_frm::Form_Resize() {
    // Ignores resizes during construction, Setup and after unloading.
    if (!loaded_) return;
    // On a false answer the controls stay where they are.
    if (!app::KeepMinimumSize(*this, forms::PixelsToTwips(kGraph3MinWidth), forms::PixelsToTwips(kGraph3MinHeight)))
        return;
    // The frame of the graph box takes part of its height: an outer height of 225 with an inner
    // height of 221 gives 4. The layout receives this difference separately.
    const double border = Graph3Px(PicGraphBox->Height()) - PicGraphBox->ScaleHeight();
    ApplyPlaces(LayOutTorqueWindow(Places(), Graph3Px(ScaleWidth()), Graph3Px(ScaleHeight()), border));
    try {
        if (m_clsGraph3.CursorBtn()) {
            // Marker positions are pixels inside the graph, so a new graph size needs them
            // recomputed before the markers are placed.
            m_clsGraph3.UpdateCpos(*this);
            CursorHSetup();
            CursorVSetup();
        }
        m_clsGraph3.DrawGraph();
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
}

// ---------------------------------------------------------------- take-over

void graph3_frm::GetGraph2Data() {
    const Graph2Window* source = LoadedGraph2Window();
    // Without a graph window or its model, captions and scales stay as they are.
    if (!source || !source->m_clsGraph2) return;
    // The text goes in as the current speed scale and comes back as the one to show; writing it to
    // the box does not by itself apply it to the graph.
    std::string xDiv = CmbXDiv->Text();
    const TorqueCaptions c = graph::GetGraph2Data(*source, m_clsGraph3, xDiv, m_sDspText.at(121));
    CmbXDiv->SetText(xDiv);
    const auto show = [](forms::Label& l, const ColouredCaption& cc) {
        l.SetCaption(cc.text);
        l.SetForeColor(cc.color);
    };
    show(*lblCH1, c.lblCH1);
    show(*lblCH2, c.lblCH2);
    for (int i = 0; i < 2; ++i) {
        show(*lblCHJK[i], c.lblCHJK[i]);
        show(*LblCh[i], c.LblCh[i]);
    }
    lblFileName->SetCaption(c.lblFileName);
    lblHardName->SetCaption(c.lblHardName);
    lblHardName2->SetCaption(c.lblHardName2);
    // Puts the vertical scale into the box, where the graph can read it through CmbYDivText; both
    // callers run BtnGraph(0) afterwards.
    CmbYDiv0->SetText(c.CmbYDiv0);
}

void graph3_frm::SideAxis_write() {
    CmbXDiv->Clear();
    for (const char* item : {"20", "50", "100", "200", "300", "400", "500", "600", "700", "800", "900"})
        CmbXDiv->AddItem(item);
    CmbXDiv->SetText("500");
    // Called directly, so the default of 500 is applied whether or not setting the text raises an
    // event.
    CmbXDiv_Click();
}

void graph3_frm::chgData_Show() {
    forms::SetMousePointer(forms::vbDefault);
    app::ShellSetMenuState(5, 0);
    const std::int32_t n = m_clsGraph3.BuffSize();
    // This ratio converts between sample numbers and bar values. It must be set before the loop,
    // and both cursor bar handlers use it to convert back.
    m_dScrollRatio = ScrollRatio(n);
    // Sets the starting cursor positions for the new recording, which the loop then reads.
    m_clsGraph3.InitCpos(*this);
    forms::ScrollBar* bars[2] = {HScrollA.get(), HScrollB.get()};
    for (int k = 0; k < 2; ++k) {
        forms::ScrollBar& bar = *bars[k];
        bar.SetSmallChange(1);
        bar.SetMin(0);
        // The last sample is n - 1, so 1000 samples end at 999 before scaling. An empty recording
        // gives 0 rather than a negative maximum.
        bar.SetMax(ScrollValue(n > 0 ? n - 1 : 0, m_dScrollRatio));
        // The range is set first, so that the value is placed in the new range and not in that of
        // the previous recording. Setting it may run the bar's Change handler, which stores the
        // position again.
        bar.SetValue(ScrollValue(m_clsGraph3.CursorPos(k), m_dScrollRatio));
    }
    lblHardName2->SetCaption(m_clsGraph3.MotorTypeName());
    // The motor table must be loaded into the graph before the legend is chosen, because the
    // legend depends on what the graph then holds.
    const MotorTableResult result = LoadMotTrq(m_clsGraph3, app::DataFolder + "MOTTRQ.DAT", app::AmplifierType);
    Label1[1]->SetCaption(MotorLabelText(result, m_clsGraph3.MotorTypeName(), Label1[1]->Caption()));
    const bool extra = HasExtraSegment(m_clsGraph3);
    // The third legend entry is shown just when the graph has the extra segment; EndCapture
    // restores it by the same test.
    Line3->SetVisible(extra);
    Label4->SetVisible(extra);
    const LegendNotes notes =
        ChooseLegendNotes(app::AmplifierType, m_clsGraph3.MotorTypeName(), m_clsGraph3.Flg400(), extra);
    Label2[1]->SetCaption(m_sDspText.at(static_cast<std::size_t>(notes.label2)));
    // A text number of 0 means that the caption stays as it is; the label2 number is used without
    // such a test.
    if (notes.lblTan) lblTan->SetCaption(m_sDspText.at(static_cast<std::size_t>(notes.lblTan)));
    if (notes.label4) Label4->SetCaption(m_sDspText.at(static_cast<std::size_t>(notes.label4)));
}

// ---------------------------------------------------------------- scales and scrolling

namespace {
void SelectAll(forms::ComboBox& box) {
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
}
// A refused entry: the last accepted text back, the focus kept in the box and its text selected
// once the focus change that refused it has ended (which takes a selection away).
void Graph3Refuse(forms::ComboBox& box, const std::string& accepted) {
    box.SetText(accepted);
    SelectAll(box);
    box.SetFocus();
    // The box's widget is the context of the queued call, so Qt drops the call if the widget is
    // destroyed before it runs.
    if (QWidget* w = box.Widget())
        QMetaObject::invokeMethod(
            w, [&box] { SelectAll(box); }, Qt::QueuedConnection);
}
bool NonDigit(const std::string& text) {
    // The length is capped before it is narrowed to 16 bits; a text of 40000 characters would
    // otherwise give a length of -25536.
    return app::HasNonDigit(text, static_cast<std::int16_t>(std::min<std::size_t>(text.size(), 32767))) != 0;
}
}  // namespace

void graph3_frm::CmbXDiv_GotFocus() { SelectAll(*CmbXDiv); }

void graph3_frm::CmbXDiv_KeyPress(int& keyAscii) {
    keyAscii = DigitKeyFilter(keyAscii);
    // 13 is the Enter key. It applies the entry as leaving the box would, and is set to 0 so that
    // it is not processed further.
    if (keyAscii != 13) return;
    keyAscii = 0;
    CmbXDiv_LostFocus();
}

void graph3_frm::CmbXDiv_Click() { CmbXDiv_LostFocus(); }

void graph3_frm::ShowSpeedLabels() {
    // The values do not arrive in label order: the first belongs to label 2, the second to label 0
    // and the third to label 1.
    const std::array<std::int32_t, 3> v = TimeLabelValues(m_clsGraph3.TimeDiv(), m_clsGraph3.GraphXPos());
    lblMsec[2]->SetCaption(std::to_string(v[0]));
    lblMsec[0]->SetCaption(std::to_string(v[1]));
    lblMsec[1]->SetCaption(std::to_string(v[2]));
}

void graph3_frm::CursorsFollow() {
    // With the cursors off there is nothing to follow, and the setups below would make the markers
    // visible.
    if (!m_clsGraph3.CursorBtn()) return;
    // First the graph turns the cursors' samples into pixels for the current scale and scroll
    // position; then both setups place the markers from those pixels.
    m_clsGraph3.UpdateCpos(*this);
    CursorHSetup();
    CursorVSetup();
}

void graph3_frm::CmbXDiv_LostFocus() {
    try {
        // Enter, a list choice, leaving the box and SideAxis_write all arrive here, so each way of
        // entering a speed scale gets the same checks.
        std::string text = CmbXDiv->Text();
        // A refused entry returns before the graph is touched, leaving scale and picture as they
        // were.
        if (NonDigit(text)) {
            Graph3Refuse(*CmbXDiv, m_sLastXDiv);
            return;
        }
        text = ClampTimeBaseText(text, 0);
        double v = std::nearbyint(vb::Val(text));  // halves to even
        // An empty text or a zero that gets past the clamp reads as 0; number and text both become
        // 1, so a scale of 0 does not reach the graph.
        if (v < 1) {
            v = 1;
            text = "1";
        }
        if (CmbXDiv->Text() != text) CmbXDiv->SetText(text);
        m_clsGraph3.SetTimeDiv(static_cast<std::int32_t>(v));
        // Asked after the new scale is stored, because the scroll range depends on it.
        const std::int16_t max = m_clsGraph3.HScrollMax();
        HScroll1->SetMin(0);
        // No range means nothing to scroll: the graph goes back to position 0 and the bar
        // disappears.
        if (max < 1) {
            m_clsGraph3.SetGraphXPos(0);
            HScroll1->SetEnabled(false);
            HScroll1->SetVisible(false);
            HScroll1->SetValue(0);
            HScroll1->SetMax(0);
        } else {
            HScroll1->SetMax(max);
            HScroll1->SetEnabled(true);
            HScroll1->SetVisible(true);
            // A coarser scale can shorten the range: position 40 with a new maximum of 25 is
            // pulled back to 25. The graph gets the value first, so a Change event from the bar
            // finds it already set.
            if (m_clsGraph3.GraphXPos() > max) {
                m_clsGraph3.SetGraphXPos(max);
                HScroll1->SetValue(max);
            }
        }
        ShowSpeedLabels();
        // Needs the final scale and scroll position, so it comes after the range has been settled.
        CursorsFollow();
        m_clsGraph3.DrawGraph();
        if (m_clsGraph3.CursorBtn()) {
            // Ends any single-cursor key movement, so chained cursors move together again.
            m_clsGraph3.SetKeyInput(0, false);
            m_clsGraph3.SetKeyInput(1, false);
            if (m_cursorForm) m_cursorForm->CursorRecalc(2);
        }
        // Reached just when the whole update succeeded; after an error the previous text is still
        // the one Graph3Refuse puts back.
        m_sLastXDiv = text;
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
}

void graph3_frm::CmbYDiv_GotFocus(int index) {
    if (index == 0) SelectAll(*CmbYDiv0);
}

void graph3_frm::CmbYDiv_KeyPress(int index, int& keyAscii) {
    keyAscii = DigitKeyFilter(keyAscii);
    if (keyAscii != 13) return;
    keyAscii = 0;
    CmbYDiv_LostFocus(index);
}

void graph3_frm::CmbYDiv_Click(int index) { CmbYDiv_LostFocus(index); }

void graph3_frm::CmbYDiv_LostFocus(int index) {
    if (index != 0) return;
    forms::ComboBox& box = *CmbYDiv0;
    box.SetSelLength(0);
    // Checked whichever window is active: a scale of 0 never reaches the graph, whose cursor
    // coordinates divide by it.
    if (box.Enabled()) {
        if (NonDigit(box.Text())) {
            // Returns before the graph is touched, with the last accepted scale back in the box.
            Graph3Refuse(box, m_sLastYDiv[0]);
            return;
        }
        const std::string held = ClampYScaleText(box.Text());
        // The clamped text must be in the box before BtnGraph runs, because CmbYDivText hands the
        // graph the box's text and not a separate number.
        if (held != box.Text()) box.SetText(held);
    }
    try {
        // The scale is applied first, then the markers move to their new heights, then the graph
        // is redrawn and the read-out refreshed.
        m_clsGraph3.BtnGraph(0);
        CursorsFollow();
        m_clsGraph3.DrawGraph();
        if (m_clsGraph3.CursorBtn() && m_cursorForm) m_cursorForm->CursorRecalc(2);
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
    m_sLastYDiv[0] = box.Text();
}

void graph3_frm::HScroll1_Change() {
    try {
        // The value fits 16 bits because the bar's maximum came from HScrollMax, which is 16 bits
        // itself.
        m_clsGraph3.SetGraphXPos(static_cast<std::int16_t>(HScroll1->Value()));
        ShowSpeedLabels();
        // Clears all four key flags, whereas a new speed scale clears the first two.
        for (int n = 0; n < 4; ++n) m_clsGraph3.SetKeyInput(n, false);
        CursorsFollow();
        m_clsGraph3.DrawGraph();
        if (m_clsGraph3.CursorBtn() && m_cursorForm) m_cursorForm->CursorRecalc(2);
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
}

void graph3_frm::HScroll1_Scroll() { HScroll1_Change(); }

// ---------------------------------------------------------------- cursors

void graph3_frm::BtnCursor_Click() {
    // Stays false unless the switch-on branch completes, so an error halfway leaves the cursors
    // recorded as off.
    bool on = false;
    try {
        if (m_clsGraph3.CursorBtn()) {
            // When the read-out's own close button leads here, the window is already hidden and
            // this has no further effect.
            if (m_cursorForm && m_cursorForm->IsLoaded()) m_cursorForm->Hide();
            for (int i = 0; i < 2; ++i) {
                PicCursorH[i]->SetVisible(false);
                PicCursorV[i]->SetVisible(false);
                LblABH[i]->SetVisible(false);
                LblABV[i]->SetVisible(false);
            }
            for (int i = 0; i < 3; ++i) {
                linChainH[i]->SetVisible(false);
                linChainV[i]->SetVisible(false);
            }
            BtnChainH->SetVisible(false);
            BtnChainV->SetVisible(false);
        } else {
            // The positions are renewed first, since the scales or the scroll position may have
            // changed while the cursors were off.
            m_clsGraph3.UpdateCpos(*this);
            // On before the read-out is shown, so that its activation takes its captions.
            m_clsGraph3.SetCursorBtn(true);
            if (m_cursorForm) m_cursorForm->Show();
            CursorH();
            CursorV();
            on = true;
        }
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
    // Sets the final state for both branches and for a failure; the button picture and the two
    // cursor bars follow from the same value.
    m_clsGraph3.SetCursorBtn(on);
    BtnCursor->SetPicture(m_clsGraph3.CurImgData(on ? 4 : 5));
    HScrollA->SetEnabled(on);
    HScrollB->SetEnabled(on);
}

void graph3_frm::CursorH() {
    // Shows the H pair, hides the V chain and releases the H chain, while CursorV does the mirror
    // image. Run one after the other, as in BtnCursor_Click, they leave both chains released and
    // their parts hidden.
    BtnChainV->SetVisible(false);
    for (auto& l : linChainV) l->SetVisible(false);
    m_clsGraph3.SetChainHOn(false);
    for (int i = 0; i < 2; ++i) {
        LblABH[i]->SetVisible(true);
        PicCursorH[i]->SetVisible(true);
    }
    CursorHSetup();
}

void graph3_frm::CursorV() {
    BtnChainH->SetVisible(false);
    for (auto& l : linChainH) l->SetVisible(false);
    m_clsGraph3.SetChainVOn(false);
    for (int i = 0; i < 2; ++i) {
        LblABV[i]->SetVisible(true);
        PicCursorV[i]->SetVisible(true);
    }
    CursorVSetup();
}

void graph3_frm::CursorHSetup() {
    // The outer box gives the marker's place and length, while the inner width decides whether a
    // cursor is in view.
    const ControlBox graph = BoxOf(*PicGraphBox);
    const double inner = PicGraphBox->ScaleWidth();
    for (int n = 0; n < 2; ++n) {
        // A pixel position inside the graph, counted from 0. With an inner width of 557, position
        // 556 is visible and 557 is hidden.
        const std::int32_t p = m_clsGraph3.CursorPosH(n);
        PicCursorH[n]->Move(Graph3Tw(graph.left + p), Graph3Tw(graph.top), PicCursorH[n]->Width(),
                            Graph3Tw(graph.height));
        // A cursor scrolled out of the graph is hidden, not pinned to the edge.
        PicCursorH[n]->SetVisible(p >= 0 && p < inner);
    }
    LblABH[1]->SetHeight(LblABH[0]->Height());
    // Sets the letters 2 pixels above the lower edge: in a graph 225 high, a letter 13 high starts
    // at 210.
    for (auto& label : LblABH) label->SetTop(Graph3Tw(graph.height - Graph3Px(label->Height()) - 2));
    // The chain's cross line runs 25 pixels below the graph, and its two ticks reach from the
    // graph's lower edge down to it. Just the heights are set here; CursorHMove sets the sideways
    // places.
    const double bar = graph.top + graph.height + 25;
    const forms::LineShape& barLine = *linChainH[2];
    linChainH[2]->SetPoints(barLine.X1(), Graph3Tw(bar), barLine.X2(), Graph3Tw(bar));
    for (int k = 0; k < 2; ++k) {
        const forms::LineShape& tick = *linChainH[k];
        linChainH[k]->SetPoints(tick.X1(), Graph3Tw(graph.top + graph.height), tick.X2(), Graph3Tw(bar));
    }
    BtnChainH->SetTop(Graph3Tw(bar - Graph3Px(BtnChainH->Height()) / 2));
    // A move by 0 changes no position but places markers, letters and chain through the same code
    // as a real move.
    CursorHMove(0, 0);
}

void graph3_frm::CursorVSetup() {
    // The counterpart of CursorHSetup with the axes exchanged: this part sets the sideways places
    // and CursorVMove the heights.
    const ControlBox graph = BoxOf(*PicGraphBox);
    const double inner = PicGraphBox->ScaleHeight();
    for (int n = 0; n < 2; ++n) {
        const std::int32_t p = m_clsGraph3.CursorPosV(n);
        PicCursorV[n]->Move(Graph3Tw(graph.left), Graph3Tw(graph.top + p), Graph3Tw(graph.width),
                            PicCursorV[n]->Height());
        PicCursorV[n]->SetVisible(p >= 0 && p < inner);
    }
    LblABV[1]->SetWidth(LblABV[0]->Width());
    for (auto& label : LblABV) label->SetLeft(Graph3Tw(graph.width - Graph3Px(label->Width()) - 2));
    // The V chain's line stands 15 pixels to the right of the graph, with its button centred on
    // it.
    const double bar = graph.left + graph.width + 15;
    const forms::LineShape& barLine = *linChainV[2];
    linChainV[2]->SetPoints(Graph3Tw(bar), barLine.Y1(), Graph3Tw(bar), barLine.Y2());
    for (int k = 0; k < 2; ++k) {
        const forms::LineShape& tick = *linChainV[k];
        linChainV[k]->SetPoints(Graph3Tw(graph.left + graph.width), tick.Y1(), Graph3Tw(bar), tick.Y2());
    }
    BtnChainV->SetLeft(Graph3Tw(bar - Graph3Px(BtnChainV->Width()) / 2));
    CursorVMove(0, 0);
}

namespace {
// Cursor `index` moved by `step`, the other one first when both move; no limit.
void MoveCursors(std::int32_t pos[2], int index, double step, bool both) {
    // The loop skips the first entry when one cursor moves alone. With positions 100 and 160,
    // index 0, step 5 and both moving, cursor 1 goes to 165 first and then cursor 0 to 105.
    const int order[2] = {1 - index, index};
    for (int i = both ? 0 : 1; i < 2; ++i) {
        const int c = order[i];
        const double p = std::nearbyint(pos[c] + step);  // halves to even
        // Written as a negated range test so that a value that is not a number fails as well;
        // converting such a value to an integer would be undefined. The callers pass a local copy,
        // so the graph's positions are unchanged when this throws.
        if (!(p >= INT32_MIN && p <= INT32_MAX)) throw vb::VbError(vb::VbErrOverflow);
        pos[c] = static_cast<std::int32_t>(p);
    }
}
}  // namespace

void graph3_frm::CursorHMove(std::int16_t index, float dx) {
    try {
        // Thrown inside the try block, so a bad index is reported here and does not reach the
        // caller.
        if (index < 0 || index > 1) throw vb::VbError(vb::VbErrSubscript);
        std::int32_t pos[2] = {m_clsGraph3.CursorPosH(0), m_clsGraph3.CursorPosH(1)};
        // A chain moves both cursors together unless the key flag of the moved one is set; that
        // flag frees it. CursorVMove goes by the chain alone.
        MoveCursors(pos, index, dx, m_clsGraph3.ChainHOn() && !m_clsGraph3.KeyInput(index));
        for (int n = 0; n < 2; ++n) m_clsGraph3.SetCursorPosH(n, pos[n]);
        const double left = Graph3Px(PicGraphBox->Left()), marker = Graph3Px(PicCursorH[0]->Width());
        // Letter A ends at the right edge of its marker and B begins at the left edge of its own.
        // With A at 100, a marker 2 wide and a letter 10 wide, the letter starts at 92.
        LblABH[0]->SetLeft(Graph3Tw(pos[0] + marker - Graph3Px(LblABH[0]->Width())));
        PicCursorH[0]->SetLeft(Graph3Tw(left + pos[0]));
        LblABH[1]->SetLeft(Graph3Tw(pos[1]));
        PicCursorH[1]->SetLeft(Graph3Tw(left + pos[1]));
        // The chain spans the gap between A's right edge and B's left edge. With the graph at 60,
        // positions 100 and 160 and a marker 2 wide, it runs from 162 to 220, and its button is
        // centred on 191.
        const double x0 = left + pos[0] + marker, x1 = left + pos[1];
        const forms::LineShape& a = *linChainH[0];
        const forms::LineShape& b = *linChainH[1];
        const forms::LineShape& bar = *linChainH[2];
        // Just the x values change here; the y values are those CursorHSetup gave the lines.
        linChainH[0]->SetPoints(Graph3Tw(x0), a.Y1(), Graph3Tw(x0), a.Y2());
        linChainH[1]->SetPoints(Graph3Tw(x1), b.Y1(), Graph3Tw(x1), b.Y2());
        linChainH[2]->SetPoints(Graph3Tw(x0), bar.Y1(), Graph3Tw(x1), bar.Y2());
        BtnChainH->SetLeft(Graph3Tw((x0 + x1) / 2 - Graph3Px(BtnChainH->Width()) / 2));
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
}

void graph3_frm::CursorVMove(std::int16_t index, float dy) {
    try {
        if (index < 0 || index > 1) throw vb::VbError(vb::VbErrSubscript);
        std::int32_t pos[2] = {m_clsGraph3.CursorPosV(0), m_clsGraph3.CursorPosV(1)};
        // Both new positions are computed before either is stored, so an overflow leaves the pair
        // as it was.
        MoveCursors(pos, index, dy, m_clsGraph3.ChainVOn());
        for (int n = 0; n < 2; ++n) m_clsGraph3.SetCursorPosV(n, pos[n]);
        const double top = Graph3Px(PicGraphBox->Top()), marker = Graph3Px(PicCursorV[0]->Height());
        // Letter A ends 2 pixels above the lower edge of its marker, and letter B starts 2 pixels
        // below the top of its own.
        LblABV[0]->SetTop(Graph3Tw(pos[0] + marker - Graph3Px(LblABV[0]->Height()) - 2));
        PicCursorV[0]->SetTop(Graph3Tw(top + pos[0]));
        LblABV[1]->SetTop(Graph3Tw(pos[1] + 2));
        PicCursorV[1]->SetTop(Graph3Tw(top + pos[1]));
        // From A's lower edge to B's upper edge; the ticks and the cross line take these heights,
        // and the button their middle.
        const double y0 = top + pos[0] + marker, y1 = top + pos[1];
        const forms::LineShape& a = *linChainV[0];
        const forms::LineShape& b = *linChainV[1];
        const forms::LineShape& bar = *linChainV[2];
        linChainV[0]->SetPoints(a.X1(), Graph3Tw(y0), a.X2(), Graph3Tw(y0));
        linChainV[1]->SetPoints(b.X1(), Graph3Tw(y1), b.X2(), Graph3Tw(y1));
        linChainV[2]->SetPoints(bar.X1(), Graph3Tw(y0), bar.X2(), Graph3Tw(y1));
        BtnChainV->SetTop(Graph3Tw((y0 + y1) / 2 - Graph3Px(BtnChainV->Height()) / 2));
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
}

void graph3_frm::BtnChainH_Click() {
    // Changes just the mode and its picture; the cursors stay where they are until the next move.
    m_clsGraph3.SetChainHOn(!m_clsGraph3.ChainHOn());
    BtnChainH->SetPicture(m_clsGraph3.CurImgData(m_clsGraph3.ChainHOn() ? 0 : 1));
}

void graph3_frm::BtnChainV_Click() {
    m_clsGraph3.SetChainVOn(!m_clsGraph3.ChainVOn());
    BtnChainV->SetPicture(m_clsGraph3.CurImgData(m_clsGraph3.ChainVOn() ? 2 : 3));
}

void graph3_frm::HScrollA_Change() {
    // The sample is stored even with the cursors off, so they appear at that place when they are
    // switched on.
    m_clsGraph3.SetCursorPos(0, ScrollSample(HScrollA->Value(), m_dScrollRatio));
    if (!m_clsGraph3.CursorBtn()) return;
    try {
        CursorsFollow();
        // The read-out depends on the cursor's sample, so it is refreshed after the markers have
        // followed.
        if (m_cursorForm) m_cursorForm->CursorRecalc(2);
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
}

void graph3_frm::HScrollB_Change() {
    m_clsGraph3.SetCursorPos(1, ScrollSample(HScrollB->Value(), m_dScrollRatio));
    if (!m_clsGraph3.CursorBtn()) return;
    try {
        CursorsFollow();
        if (m_cursorForm) m_cursorForm->CursorRecalc(2);
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
}

// ---------------------------------------------------------------- buttons

void graph3_frm::SetMarkerColours(bool gray) {
    // In the gray look both cursors are black; in colour A is white and B light blue.
    const forms::VbColor a = gray ? forms::RGB(0, 0, 0) : forms::RGB(255, 255, 255);
    const forms::VbColor b = gray ? forms::RGB(0, 0, 0) : forms::RGB(150, 150, 255);
    PicCursorH[0]->SetBackColor(a);
    PicCursorV[0]->SetBackColor(a);
    PicCursorH[1]->SetBackColor(b);
    PicCursorV[1]->SetBackColor(b);
}

void graph3_frm::BtnGray_Click() {
    try {
        // The new mode is worked out once, and markers, letters, graph and button picture all
        // follow that one value.
        const bool gray = !m_clsGraph3.ButtonMode(1);
        m_clsGraph3.SetButtonMode(1, gray);
        SetMarkerColours(gray);
        const forms::VbColor text = gray ? forms::RGB(0, 0, 0) : forms::RGB(255, 255, 255);
        for (int i = 0; i < 2; ++i) {
            LblABH[i]->SetForeColor(text);
            LblABV[i]->SetForeColor(text);
        }
        m_clsGraph3.DrawGraphFrameGrayModeChange(PicGraph(), gray);
        m_clsGraph3.DrawGraphGrayModeChange(*this, gray);
        BtnGray->SetPicture(m_clsGraph3.ButtonImgData(1, gray));
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
}

void graph3_frm::BtnYOptimaze_Click() {
    try {
        m_clsGraph3.OptimazeGraph();
        // The optimised scale counts as accepted, so a later refused entry goes back to it and not
        // to the one typed before.
        m_sLastYDiv[0] = CmbYDiv0->Text();
        if (m_clsGraph3.CursorBtn()) {
            // The cursors' heights depend on the vertical scale, so they are computed again.
            m_clsGraph3.UpdateCpos(*this);
            CursorHSetup();
            CursorVSetup();
        }
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
}

void graph3_frm::BtnQuit_Click() { Unload(); }

void graph3_frm::Graph3Print() { m_clsGraph3.PrintGraph(); }

// ---------------------------------------------------------------- pictures

std::array<forms::TextBox*, 10> graph3_frm::PanelTextBoxes() const {
    // These boxes must keep the names of the read-out's boxes, because PrepareCapture copies by
    // name. The order is free here, since both users treat the boxes alike.
    return {TextAmS.get(), TextBmS.get(), TextA_BmS.get(), txtA.get(),      txtB.get(),
            txtA_B.get(),  txtAVal.get(), txtBVal.get(),   txtA_BVal.get(), txtAV.get()};
}

void graph3_frm::PrepareCapture() {
    // Changes what is visible for the time of the capture; a call must be followed by EndCapture,
    // which restores the buttons and the legend.
    fraCursor1->SetVisible(true);
    // With the cursors on, the panel takes the values from the read-out window, which is hidden so
    // that it does not cover the picture.
    if (m_clsGraph3.CursorBtn() && m_cursorForm && m_cursorForm->IsLoaded()) {
        // The read-out window's captions and values, copied by name into the panel.
        m_cursorForm->Hide();
        NamedControls& from = *m_cursorForm->ControlsByName();
        const auto copy = [this, &from](const char* name, int index) {
            // An index of -1 stands for a control that is not part of an array. Text boxes go
            // through the same call as labels.
            namedControls_.SetCaption(name, index, from.Caption(name, index));
        };
        for (const char* name : {"lblA", "lblB", "lblA_B", "lblAV"}) copy(name, -1);
        for (int i : {0, 3, 4, 5}) copy("lblUnit", i);
        for (int i = 0; i < 3; ++i) {
            copy("lblTorq", i);
            copy("lblmS", i);
        }
        for (forms::TextBox* box : PanelTextBoxes()) copy(box->Name().c_str(), -1);
    } else {
        // Without cursors there is nothing to report: units are blank and each value shows a dash.
        for (int i : {0, 3, 4, 5}) lblUnit[i]->SetCaption("");
        for (int i = 0; i < 3; ++i) {
            lblTorq[i]->SetCaption("");
            lblmS[i]->SetCaption("");
        }
        for (forms::TextBox* box : PanelTextBoxes()) box->SetText("-");
    }
    const Graph2Window* source = LoadedGraph2Window();
    // The same test the read-out makes when it loads, so the friction row appears in the picture
    // under the same condition.
    const bool slope = source && source->m_clsGraph2 && source->m_clsGraph2->AChSel(1) == kFrictionTorqueCode;
    lblAV->SetVisible(slope);
    txtAV->SetVisible(slope);
    lblUnit[0]->SetVisible(slope);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             BtnClipboard.get(), BtnGray.get(), BtnCursor.get(), BtnQuit.get(), BtnYOptimaze.get(), LineTan.get(),
             lblTan.get(), LineRen.get(), lblRen.get(), Line3.get(), Label4.get()})
        c->SetVisible(false);
    // Lets the hidden and shown controls be repainted before the window is captured.
    forms::DoEvents();
}

void graph3_frm::EndCapture() {
    // Brings back the read-out that PrepareCapture hid, provided the cursors are still on.
    if (m_clsGraph3.CursorBtn() && m_cursorForm) m_cursorForm->Show();
    fraCursor1->SetVisible(false);
    for (forms::Control* c : std::initializer_list<forms::Control*>{BtnClipboard.get(), BtnGray.get(), BtnCursor.get(),
                                                                    BtnQuit.get(), BtnYOptimaze.get(), LineTan.get(),
                                                                    lblTan.get(), LineRen.get(), lblRen.get()})
        c->SetVisible(true);
    // These two are not simply shown again like the rest, because they belong to a legend entry
    // that not every graph has.
    const bool extra = HasExtraSegment(m_clsGraph3);
    Line3->SetVisible(extra);
    Label4->SetVisible(extra);
}

void graph3_frm::BtnClipboard_Click() {
    // Emptied first, so that after a failed capture the clipboard does not still offer an earlier
    // content.
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->clear();
    PrepareCapture();
    try {
        app::CaptureToClipboard(*this, 0, 0, static_cast<int>(Graph3Px(ScaleWidth()) + 2),
                                static_cast<int>(Graph3Px(ScaleHeight())));
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
    // Runs after a reported error as well, so the buttons return in either case.
    EndCapture();
}

void graph3_frm::SaveJpeg(const std::string& path) {
    const int width = static_cast<int>(Graph3Px(ScaleWidth())), height = static_cast<int>(Graph3Px(ScaleHeight()));
    PrepareCapture();
    // The window is brought forward and given time to repaint before its picture is taken.
    if (Window()) Window()->activateWindow();
    forms::DoEvents();
    try {
        app::SaveCaptureJpeg(*this, 0, 0, width, height, path);
    } catch (const vb::VbError& e) {
        Graph3ReportFailure(e);
    }
    EndCapture();
}

// ---------------------------------------------------------------- drawing interface

std::string graph3_frm::CmbYDivText(int ch) const { return ch == 0 ? CmbYDiv0->Text() : std::string(); }
// Another channel reads as disabled with an empty text, and writes to it are ignored, because just
// channel 0 has a scale here.
bool graph3_frm::CmbYDivEnabled(int ch) const { return ch == 0 && CmbYDiv0->Enabled(); }
void graph3_frm::SetCmbYDivText(int ch, const std::string& text) {
    if (ch == 0) CmbYDiv0->SetText(text);
}
void graph3_frm::SetTickCaption(int ch, int k, const std::string& caption) {
    // The constructor makes labels 0 to 10; an index outside the array throws std::out_of_range,
    // which the VbError handlers in this window do not catch.
    if (ch == 0) lblCH1Zero.at(static_cast<std::size_t>(k))->SetCaption(caption);
}
void graph3_frm::SetTickBold(int ch, int k, bool bold) {
    if (ch == 0) lblCH1Zero.at(static_cast<std::size_t>(k))->SetFontBold(bold);
}
void graph3_frm::SetTickLineColor(int ch, int n, VbColor color) {
    if (ch == 0) linCh1.at(static_cast<std::size_t>(n))->SetBorderColor(color);
}
void graph3_frm::SetChannelLabelColor(ChannelLabel label, int index, VbColor color) {
    // A channel without labels is skipped quietly, unlike a bad tick number above.
    if (index < 0 || index > 1) return;
    const auto i = static_cast<std::size_t>(index);
    switch (label) {
    case ChannelLabel::lblCH: (index == 0 ? lblCH1 : lblCH2)->SetForeColor(color); break;
    case ChannelLabel::LblCh: LblCh[i]->SetForeColor(color); break;
    case ChannelLabel::lblCHJK: lblCHJK[i]->SetForeColor(color); break;
    // This window has no labels of these two kinds, so nothing is coloured.
    case ChannelLabel::LblDigital:
    case ChannelLabel::LblDigJK: break;
    }
}
void graph3_frm::SetBtnClipboardEnabled(bool enabled) { BtnClipboard->SetEnabled(enabled); }
void graph3_frm::SetBtnGrayEnabled(bool enabled) { BtnGray->SetEnabled(enabled); }

forms::LineShape& graph3_frm::LegendLine(TorqueLegendLine line) const {
    // LineRen is returned after the switch, so the method yields a valid line on each path, even
    // for a value outside the listed ones.
    switch (line) {
    case TorqueLegendLine::Line3: return *Line3;
    case TorqueLegendLine::LineTan: return *LineTan;
    case TorqueLegendLine::LineRen: break;
    }
    return *LineRen;
}
void graph3_frm::SetLegendLineColor(TorqueLegendLine line, VbColor color) { LegendLine(line).SetBorderColor(color); }
void graph3_frm::SetLegendLineWidth(TorqueLegendLine line, int width) { LegendLine(line).SetBorderWidth(width); }
void graph3_frm::SetLegendLineDotted(TorqueLegendLine line, bool dotted) {
    LegendLine(line).SetBorderStyle(dotted ? forms::LineShape::kDotted : forms::LineShape::kSolid);
}

}  // namespace twr::graph
