/*
 * Builds the graph's printed page as a form full of controls and prints a picture of that form.
 * The graph2Print_frm constructor creates the controls at pixel design places, and Form_Load then
 * sets fonts and colours and realigns labels, strips and ticks from the boxes' measured sizes.
 * Graph2PrintPage owns one such form: Load creates it, callers draw through its two surfaces and
 * set a few captions and marks, PrintPage grabs and prints it, and Unload frees it. Most page
 * calls raise the object-not-set error when no form is loaded. Places are written in pixels and
 * stored in twips, so numbers cross between the two at nearly every step.
 */
#include "graph/gui/graph2_print_frm.h"

#include <QImage>
#include <QWidget>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"

namespace twr::graph {

namespace {

// Rounds to the nearest twip instead of cutting off, so fractional pixel places such as 35.2 or
// 2.33 keep their fraction as closely as whole twips allow.
int Graph2PrintTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
// Divides as double: an integer division would drop the part of a pixel that Form_Load needs when
// it centres labels.
double Graph2PrintPx(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }

void Graph2PrintPlace(forms::Control& c, double left, double top, double width, double height) {
    c.Move(Graph2PrintTw(left), Graph2PrintTw(top), Graph2PrintTw(width), Graph2PrintTw(height));
}
// Takes two end points, not a corner and a size as Graph2PrintPlace does.
void Points(forms::LineShape& line, double x1, double y1, double x2, double y2) {
    line.SetPoints(Graph2PrintTw(x1), Graph2PrintTw(y1), Graph2PrintTw(x2), Graph2PrintTw(y2));
}

// Index -1 is passed for a control that stands alone, 0 and up for a member of an indexed group
// sharing one name.
template <class T>
std::unique_ptr<T> Graph2PrintMake(forms::Form& f, const char* name, int index, QWidget* container = nullptr) {
    return std::make_unique<T>(f, name, index, container);
}

// A label with its design caption.
std::unique_ptr<forms::Label> MakeLabel(forms::Form& f, const char* name, int index, double left, double top,
                                        double width, const std::string& caption = {}, QWidget* container = nullptr) {
    auto label = Graph2PrintMake<forms::Label>(f, name, index, container);
    // The height is fixed at 13 pixels, one line of text. Taller or wrapping labels, such as LblCh
    // at 27, are made with Graph2PrintMake and placed on their own.
    Graph2PrintPlace(*label, left, top, width, 13);
    label->SetCaption(caption);
    return label;
}

}  // namespace

// Builds the cursor read-out with its frames' top left corner at (left, top). The page keeps
// owning msec; its labels 3 to 5 must already exist, because they are only placed here, not
// created.
void PrintedCursorReadOut::CreateReadOut(forms::Form& page, double left, double top,
                                         std::array<std::unique_ptr<forms::Label>, 6>& msec) {
    forms::Form& f = page;
    // The design places below are those of a block whose frames start at (424, 528).
    const double dx = left - 424, dy = top - 528;
    // This lambda and the next hide the namespace functions of the same names and shift each place
    // from the design block to the wanted one. With left 100 and top 600, dx is -324 and dy is 72,
    // so lblA goes from (432, 570) to (108, 642).
    const auto Graph2PrintPlace = [dx, dy](forms::Control& c, double x, double y, double w, double h) {
        ::twr::graph::Graph2PrintPlace(c, x + dx, y + dy, w, h);
    };
    const auto MakeLabel = [dx, dy, &f](const char* name, int index, double x, double y, double w) {
        return ::twr::graph::MakeLabel(f, name, index, x + dx, y + dy, w);
    };
    fraCursor = Graph2PrintMake<forms::Frame>(f, "fraCursor", -1);
    Graph2PrintPlace(*fraCursor, 424, 528, 128, 36);
    fraCh = Graph2PrintMake<forms::Frame>(f, "fraCh", -1);
    Graph2PrintPlace(*fraCh, 556, 528, 168, 36);
    // The option buttons sit inside the frames, so their places count from the frame's corner. The
    // qualified call bypasses the shifting lambda; with the shift they would move twice, once with
    // the frame and once by themselves.
    for (int i = 0; i < 2; ++i) {
        optCursor[i] = Graph2PrintMake<forms::OptionButton>(f, "optCursor", i, fraCursor->Container());
        ::twr::graph::Graph2PrintPlace(*optCursor[i], 4 + i * 60, 14, 58, 16);
    }
    for (int i = 0; i < 3; ++i) {
        optCh[i] = Graph2PrintMake<forms::OptionButton>(f, "optCh", i, fraCh->Container());
        ::twr::graph::Graph2PrintPlace(*optCh[i], 4 + i * 54, 14, 52, 16);
    }
    const double rows[3] = {570, 590, 610}, statRows[3] = {638, 658, 678};
    lblA = MakeLabel("lblA", -1, 432, rows[0], 42);
    lblB = MakeLabel("lblB", -1, 432, rows[1], 42);
    lblA_B = MakeLabel("lblA_B", -1, 432, rows[2], 42);
    txtA = MakeLabel("txtA", -1, 476, rows[0], 72);
    txtB = MakeLabel("txtB", -1, 476, rows[1], 72);
    txtA_B = MakeLabel("txtA_B", -1, 476, rows[2], 72);
    // The order runs backwards: msec[5] goes to the first row, msec[4] to the second and msec[3]
    // to the third.
    for (int i = 0; i < 3; ++i) Graph2PrintPlace(*msec[5 - i], 552, rows[i], 24, 13);
    for (int i = 0; i < 3; ++i) Label1[i] = MakeLabel("Label1", i, 580, rows[i], 48);
    txtAVal = MakeLabel("txtAVal", -1, 631, rows[0], 72);
    txtBVal = MakeLabel("txtBVal", -1, 631, rows[1], 72);
    txtA_BVal = MakeLabel("txtA_BVal", -1, 631, rows[2], 72);
    // All six unit labels are created before any is placed, since the two groups are used out of
    // order: 3 to 5 stand beside the upper rows, 0 to 2 beside the average, maximum and minimum
    // rows further down.
    for (int i = 0; i < 6; ++i) lblUnit[i] = Graph2PrintMake<forms::Label>(f, "lblUnit", i);
    for (int i = 0; i < 3; ++i) Graph2PrintPlace(*lblUnit[3 + i], 707, rows[i], 60, 13);
    lblAV = MakeLabel("lblAV", -1, 428, statRows[0], 46);
    lblMax = MakeLabel("lblMax", -1, 428, statRows[1], 46);
    lblMin = MakeLabel("lblMin", -1, 428, statRows[2], 46);
    txtAV = MakeLabel("txtAV", -1, 476, statRows[0], 72);
    txtMax = MakeLabel("txtMax", -1, 476, statRows[1], 72);
    txtMin = MakeLabel("txtMin", -1, 476, statRows[2], 72);
    for (int i = 0; i < 3; ++i) Graph2PrintPlace(*lblUnit[i], 552, statRows[i], 60, 13);
    // Alignment 1 is right-justified, so the digits of the values line up against the units.
    for (forms::Label* value : {txtA.get(), txtB.get(), txtA_B.get(), txtAVal.get(), txtBVal.get(), txtA_BVal.get(),
                                txtAV.get(), txtMax.get(), txtMin.get()})
        value->SetAlignment(1);
}

// Containers are created before the controls inside them, because each child is handed its
// container's widget at construction. The places set here are starting values; Form_Load
// recomputes those that depend on the graph box's real size.
graph2Print_frm::graph2Print_frm() : forms::Form("graph2Print_frm", forms::FormKind::TopLevel) {
    using namespace forms;
    Form& f = *this;

    // Channel headers.
    const double headX[3] = {20, 96, 172}, nameX[3] = {21, 96, 172}, legendX[3] = {44, 120, 196},
                 axisX[3] = {66, 140, 216}, frameX[3] = {16, 92, 168};
    const char* heads[3] = {"lblCH1", "lblCH2", "lblCH3"};
    // Shape1 is not numbered in channel order: boxes 1, 2 and 4 frame the three channels, 3 frames
    // the digital channels and 0 the trigger.
    const int frameOf[3] = {1, 2, 4};
    for (int i = 0; i < 5; ++i) Shape1[i] = Graph2PrintMake<ShapeControl>(f, "Shape1", i);
    for (int i = 0; i < 3; ++i) {
        Graph2PrintPlace(*Shape1[frameOf[i]], frameX[i], 8, 73, 65);
        lblCHn[i] = MakeLabel(f, heads[i], -1, headX[i], 16, 24, "CH" + std::to_string(i + 1));
        LblCh[i] = Graph2PrintMake<Label>(f, "LblCh", i);
        Graph2PrintPlace(*LblCh[i], nameX[i], 40, 61, 27);
        LblCh[i]->SetWordWrap(true);
        linCh[i] = Graph2PrintMake<LineShape>(f, "linCh", i);
        Points(*linCh[i], legendX[i], 20, legendX[i] + 16, 20);
        lblCHJK[i] = MakeLabel(f, "lblCHJK", i, axisX[i], 16, 24);
    }
    // The legend lines give each analog trace its pen on paper.
    linCh[0]->SetBorderColor(vbBlack);
    // All three pens are black, so on paper the traces differ only by width: 1, 2 and 3.
    // LegendLine hands these values on, so changing them here changes what its callers get.
    linCh[0]->SetBorderWidth(1);
    linCh[1]->SetBorderColor(RGB(0, 0, 0));
    linCh[1]->SetBorderWidth(2);
    linCh[2]->SetBorderColor(RGB(0, 0, 0));
    linCh[2]->SetBorderWidth(3);

    // Digital channels and trigger.
    Graph2PrintPlace(*Shape1[3], 244, 8, 125, 65);
    lblDig = MakeLabel(f, "lblDig", -1, 248, 12, 46);
    const double digY[4] = {12, 28, 44, 60};
    for (int i = 0; i < 4; ++i) {
        LblDigital[i] = MakeLabel(f, "LblDigital", i, 296, digY[i], 44);
        LblDigJK[i] = MakeLabel(f, "LblDigJK", i, 340, digY[i], 26);
    }
    Graph2PrintPlace(*Shape1[0], 372, 8, 127, 65);
    lblTrig[2] = MakeLabel(f, "lblTrig", 2, 376, 12, 84);
    // Made by hand because it needs 30 pixels of height for wrapped text, which MakeLabel does not
    // give.
    lblTrig[0] = Graph2PrintMake<Label>(f, "lblTrig", 0);
    Graph2PrintPlace(*lblTrig[0], 376, 26, 84, 30);
    lblTrig[0]->SetWordWrap(true);
    lblTrig[1] = MakeLabel(f, "lblTrig", 1, 398, 58, 62);
    picTrig = Graph2PrintMake<PictureBox>(f, "picTrig", -1);
    Graph2PrintPlace(*picTrig, 461, 36, 34, 34);
    LblTrgJK = MakeLabel(f, "LblTrgJK", -1, 465, 16, 30);

    // File, machine and axis names; print time.
    const double fileY[3] = {16, 36, 56};
    for (int i = 0; i < 3; ++i) lblFile[i] = MakeLabel(f, "lblFile", i, 500, fileY[i], 36);
    lblFileName = MakeLabel(f, "lblFileName", -1, 536, 16, 203);
    lblHardName = MakeLabel(f, "lblHardName", -1, 536, 36, 203);
    lblHardName2 = MakeLabel(f, "lblHardName2", -1, 536, 56, 116);
    Line1 = Graph2PrintMake<LineShape>(f, "Line1", -1);
    Points(*Line1, 536, 28, 739, 28);
    Line6 = Graph2PrintMake<LineShape>(f, "Line6", -1);
    Points(*Line6, 536, 48, 739, 48);
    Line2 = Graph2PrintMake<LineShape>(f, "Line2", -1);
    Points(*Line2, 536, 68, 652, 68);
    // The print time ends at the page's right edge, however long the date format makes it.
    lblPrintTime = MakeLabel(f, "lblPrintTime", -1, kClientWidth - 2 - 160, 0, 160);
    lblPrintTime->SetAlignment(1);

    // Trigger position strip, scale strip and graph picture.
    picTrigger = Graph2PrintMake<PictureBox>(f, "picTrigger", -1);
    Graph2PrintPlace(*picTrigger, 160, 80, 565, 11);
    lblTriggrPos = Graph2PrintMake<Label>(f, "lblTriggrPos", -1, picTrigger->Widget());
    Graph2PrintPlace(*lblTriggrPos, 0, 0, 7, 11);
    // The mark stays hidden until SetTriggerMarkVisible shows it. It is a child of the strip, so
    // SetTriggerMarkLeft counts from the strip's left edge.
    lblTriggrPos->SetVisible(false);
    PicScaleBox = Graph2PrintMake<PictureBox>(f, "PicScale", -1);
    Graph2PrintPlace(*PicScaleBox, 8, 92, 181, 361);
    // Each channel has a column in the scale strip: right-aligned labels 36.7 wide, then ticks
    // about 4 pixels further right. For the first channel the label ends at 46.7 and the tick runs
    // from 50.7 to 56.7.
    const double zeroX[3] = {10, 68.7, 127.3}, tickX[3] = {50.7, 109.3, 168};
    for (int ch = 0; ch < 3; ++ch) {
        auto& zeros = ch == 0 ? lblCH1Zero : ch == 1 ? lblCH2Zero : lblCH3Zero;
        auto& ticks = ch == 0 ? linCh1 : ch == 1 ? linCh2 : linCh3;
        const char* zeroName = ch == 0 ? "lblCH1Zero" : ch == 1 ? "lblCH2Zero" : "lblCH3Zero";
        const char* tickName = ch == 0 ? "linCh1" : ch == 1 ? "linCh2" : "linCh3";
        for (int k = 0; k <= 10; ++k) {
            zeros[k] = Graph2PrintMake<Label>(f, zeroName, k, PicScaleBox->Widget());
            Graph2PrintPlace(*zeros[k], zeroX[ch], k * 35.2, 36.7, 12);
            zeros[k]->SetAlignment(1);
        }
        // Twelve lines per channel: 1 to 11 are the ticks, and 0 is the vertical axis, which gets
        // no points until Form_Load knows where the ticks end up.
        for (int n = 0; n <= 11; ++n) {
            ticks[n] = Graph2PrintMake<LineShape>(f, tickName, n, PicScaleBox->Widget());
            if (n > 0) Points(*ticks[n], tickX[ch], 10 + (n - 1) * 35.2, tickX[ch] + 6, 10 + (n - 1) * 35.2);
        }
    }
    PicGraphBox = Graph2PrintMake<PictureBox>(f, "PicGraph", -1);
    Graph2PrintPlace(*PicGraphBox, 200, 96, 527, 353);
    Shape2 = Graph2PrintMake<ShapeControl>(f, "Shape2", -1, PicGraphBox->Widget());
    for (int k = 0; k < 2; ++k) {
        // The PicCursorH strips stand upright over the graph's full height and the PicCursorV
        // strips lie across its full width. Both are children of the graph box, so their places
        // count from its corner.
        PicCursorH[k] = Graph2PrintMake<PictureBox>(f, "PicCursorH", k, PicGraphBox->Widget());
        Graph2PrintPlace(*PicCursorH[k], 0, 0, 2.33, 353);
        PicCursorV[k] = Graph2PrintMake<PictureBox>(f, "PicCursorV", k, PicGraphBox->Widget());
        Graph2PrintPlace(*PicCursorV[k], 0, 0, 527, 2.33);
        LblABH[k] = MakeLabel(f, "LblABH", k, 0, 336, 10, k == 0 ? "A" : "B", PicGraphBox->Widget());
        LblABV[k] = MakeLabel(f, "LblABV", k, 512, 0, 10, k == 0 ? "A" : "B", PicGraphBox->Widget());
    }

    // Time labels, channel scales, time base and sampling.
    for (int i = 0; i < 6; ++i) lblmsec[i] = Graph2PrintMake<Label>(f, "lblmsec", i);
    Graph2PrintPlace(*lblmsec[2], 200, 452, 60, 13);
    Graph2PrintPlace(*lblmsec[0], 280, 452, 60, 13);
    Graph2PrintPlace(*lblmsec[1], 712, 452, 60, 13);
    lblMsecUnit = MakeLabel(f, "lblMsecUnit", -1, 716, 464, 40);
    const double yDivX[3] = {15, 75, 135}, sclX[3] = {3, 63, 123};
    for (int i = 0; i < 3; ++i) {
        lblYDiv[i] = MakeLabel(f, "lblYDiv", i, yDivX[i], 464, 50);
        lblOffset[i] = MakeLabel(f, "lblOffset", i, yDivX[i], 478, 50);
        LblChScl[i] = MakeLabel(f, "LblChScl", i, sclX[i], 500, 58);
    }
    lblOff = MakeLabel(f, "lblOff", -1, 184, 478, 40);
    Line7 = Graph2PrintMake<LineShape>(f, "Line7", -1);
    Points(*Line7, 15, 492, 65, 492);
    Line8 = Graph2PrintMake<LineShape>(f, "Line8", -1);
    Points(*Line8, 75, 492, 125, 492);
    Line9 = Graph2PrintMake<LineShape>(f, "Line9", -1);
    Points(*Line9, 135, 492, 185, 492);
    lblXDiv = MakeLabel(f, "lblXDiv", -1, 416, 492, 88);
    lblXDiv->SetAlignment(1);
    Line5 = Graph2PrintMake<LineShape>(f, "Line5", -1);
    Points(*Line5, 416, 506, 504, 506);
    lblMsDev = MakeLabel(f, "lblMsDev", -1, 508, 492, 56);
    lblSampling[0] = MakeLabel(f, "lblSampling", 0, 568, 492, 70);
    lblSampling[2] = MakeLabel(f, "lblSampling", 2, 640, 492, 56);
    lblSampling[2]->SetAlignment(1);
    lblSampling[1] = MakeLabel(f, "lblSampling", 1, 700, 492, 40);
    lineSampling = Graph2PrintMake<LineShape>(f, "lineSampling", -1);
    Points(*lineSampling, 640, 506, 696, 506);

    // Cursor chain marks.
    BtnChainH = Graph2PrintMake<CommandButton>(f, "BtnChainH", -1);
    Graph2PrintPlace(*BtnChainH, 392, 464, 65, 18);
    BtnChainV = Graph2PrintMake<CommandButton>(f, "BtnChainV", -1);
    Graph2PrintPlace(*BtnChainV, 732, 196, 18, 65);
    // Ticks from the graph's edge to the bar through the chain button's middle.
    for (int k = 0; k < 3; ++k) {
        linChainH[k] = Graph2PrintMake<LineShape>(f, "linChainH", k);
        linChainV[k] = Graph2PrintMake<LineShape>(f, "linChainV", k);
    }
    // The ticks start on the graph's corners: its bottom is 96 + 353 = 449 and its right edge 200
    // + 527 = 727. They end at the middle of the chain buttons, 464 + 18 / 2 = 473 down and 732 +
    // 18 / 2 = 741 across.
    for (int k = 0; k < 2; ++k) {
        Points(*linChainH[k], 200, 449, 200, 473);
        Points(*linChainV[k], 727, 96, 741, 96);
    }
    // The bars joining the ticks start with no length, at the outer end of the ticks.
    Points(*linChainH[2], 200, 473, 200, 473);
    Points(*linChainV[2], 741, 96, 741, 96);

    // Cursor read-out.
    CreateReadOut(f, 424, 528, lblmsec);

    // The surfaces are built on references to the two picture boxes, so this must follow the
    // creation of both.
    graphSurface_ = std::make_unique<PictureBoxSurface>(*PicGraphBox);
    scaleSurface_ = std::make_unique<PictureBoxSurface>(*PicScaleBox);
}

graph2Print_frm::~graph2Print_frm() = default;

// k runs from 0 to 10; at() throws for anything beyond. A channel other than 0 or 1 is not
// rejected but falls through to the third.
forms::Label& graph2Print_frm::ZeroLabel(int ch, int k) const {
    const auto& a = ch == 0 ? lblCH1Zero : ch == 1 ? lblCH2Zero : lblCH3Zero;
    return *a.at(static_cast<std::size_t>(k));
}

// n is 0 for the vertical axis and 1 to 11 for the ticks from top to bottom. The channel is chosen
// as in ZeroLabel.
forms::LineShape& graph2Print_frm::TickLine(int ch, int n) const {
    const auto& a = ch == 0 ? linCh1 : ch == 1 ? linCh2 : linCh3;
    return *a.at(static_cast<std::size_t>(n));
}

// The order matters: look and fonts come first, then the scale modes, and only then the geometry,
// which reads sizes back from the controls.
void graph2Print_frm::Form_Load() {
    SetWidth(forms::PixelsToTwips(kClientWidth));
    SetHeight(forms::PixelsToTwips(kClientHeight));
    // The system font and look, on a white page.
    app::ApplyFormLook(*this, -1);
    // Set after ApplyFormLook so that white wins over any back colour the look may bring.
    SetBackColor(forms::vbWhite);
    if (app::LanguageCode != "JP") {
        for (int ch = 0; ch < 3; ++ch)
            for (int k = 0; k <= 10; ++k) ZeroLabel(ch, k).SetFontSize(8);
        for (auto& label : lblmsec) label->SetFontSize(8);
        for (int i = 0; i < 3; ++i) {
            lblYDiv[i]->SetFontSize(8);
            lblOffset[i]->SetFontSize(8);
        }
    }
    // With pixel scale modes, ScaleWidth and ScaleHeight report pixels. The geometry below relies
    // on that when it passes them to Graph2PrintTw, so these calls must stay ahead of it.
    PicGraphBox->SetScaleMode(forms::vbPixels);
    PicScaleBox->SetScaleMode(forms::vbPixels);
    picTrigger->SetScaleMode(forms::vbPixels);
    // Walks the form's controls by type, so option buttons and frames added later turn white
    // without being named here.
    for (forms::Control* c : Controls()) {
        if (auto* option = dynamic_cast<forms::OptionButton*>(c)) option->SetBackColor(forms::vbWhite);
        if (auto* frame = dynamic_cast<forms::Frame*>(c)) frame->SetBackColor(forms::vbWhite);
    }
    PicScaleBox->SetBackColor(forms::vbWhite);
    picTrigger->SetBackColor(forms::vbWhite);
    PicGraphBox->SetBackColor(forms::vbWhite);
    // The cursor strips in black: white strips would not show on paper.
    for (int k = 0; k < 2; ++k) {
        PicCursorH[k]->SetBackColor(forms::vbBlack);
        PicCursorV[k]->SetBackColor(forms::vbBlack);
    }

    const double graphLeft = Graph2PrintPx(PicGraphBox->Left()), graphTop = Graph2PrintPx(PicGraphBox->Top());
    const double graphWidth = Graph2PrintPx(PicGraphBox->Width());
    // The height inside the box's border, where the drawing lies, as opposed to the outer Height
    // used for the strips.
    const double innerHeight = PicGraphBox->ScaleHeight();
    Shape2->Move(0, 0, Graph2PrintTw(PicGraphBox->ScaleWidth()), Graph2PrintTw(innerHeight));
    // Back style 0 is transparent: the shape outlines the graph area without covering it.
    Shape2->SetBackStyle(0);

    // Time labels at the left edge, the middle and the right edge of the graph.
    lblmsec[2]->SetLeft(Graph2PrintTw(graphLeft));
    // Centres the label under the graph. With the design sizes that is 200 + (527 - 60) / 2 =
    // 433.5.
    lblmsec[0]->SetLeft(Graph2PrintTw(graphLeft + (graphWidth - Graph2PrintPx(lblmsec[0]->Width())) / 2));
    // Here the label's middle, not its right end, sits on the graph's right edge: 200 + 527 - 30 =
    // 697. The unit label below takes the same left.
    const double rightLeft = graphLeft + graphWidth - Graph2PrintPx(lblmsec[1]->Width()) / 2;
    lblmsec[1]->SetLeft(Graph2PrintTw(rightLeft));
    lblMsecUnit->SetLeft(Graph2PrintTw(rightLeft));

    // The scale strip 10 pixels above the graph and 20 taller; the trigger strip over its width.
    Graph2PrintPlace(*PicScaleBox, Graph2PrintPx(PicScaleBox->Left()), graphTop - 10,
                     Graph2PrintPx(PicScaleBox->Width()), Graph2PrintPx(PicGraphBox->Height()) + 20);
    // Sharing the graph's left and width lets a mark's place in the strip correspond to the same
    // distance across the graph.
    Graph2PrintPlace(*picTrigger, graphLeft, Graph2PrintPx(picTrigger->Top()), graphWidth,
                     Graph2PrintPx(picTrigger->Height()));

    // Eleven ticks at tenths of the graph's inner height, the first 10 pixels below the strip's top.
    for (int ch = 0; ch < 3; ++ch) {
        for (int i = 1; i <= 11; ++i) {
            // Rounded to whole pixels. For an inner height of 350, tick 1 is at 10, tick 2 at 45
            // and tick 11 at 360. The added 10 matches the strip starting 10 pixels above the
            // graph.
            const double y = std::nearbyint((i - 1) * innerHeight / 10 + 10);
            forms::LineShape& tick = TickLine(ch, i);
            // Only the heights change; the left and right ends keep the constructor's values.
            tick.SetPoints(tick.X1(), Graph2PrintTw(y), tick.X2(), Graph2PrintTw(y));
        }
        // The axis joins the right ends of the ticks, from the first to the last. It reads their
        // points, so it must follow the loop that moves them.
        forms::LineShape& axis = TickLine(ch, 0);
        const int x = TickLine(ch, 1).X2();
        axis.SetPoints(x, TickLine(ch, 1).Y1(), x, TickLine(ch, 11).Y1());
    }

    // No axis-name row for amplifier types 12 and 13.
    if (app::AmplifierType == 12 || app::AmplifierType == 13) {
        lblFile[2]->SetVisible(false);
        lblHardName2->SetVisible(false);
        Line2->SetVisible(false);
    }
}

// ---------------------------------------------------------------- the print window of the graph

Graph2PrintPage::Graph2PrintPage() = default;
// Goes through Unload so that a loaded form is unloaded before it is destroyed.
Graph2PrintPage::~Graph2PrintPage() { Unload(); }

// One hook shared by all pages, set by assigning through the returned reference. It is empty until
// then, and PrintPage skips an empty hook.
std::function<void(graph2Print_frm&)>& Graph2PrintPage::BeforePrint() {
    static std::function<void(graph2Print_frm&)> hook;
    return hook;
}

// The common guard of the methods that need a form: raises the object-not-set error instead of
// following a null pointer.
graph2Print_frm& Graph2PrintPage::Require() const {
    if (!page_) vb::RaiseVbError(vb::VbErrObjectNotSet);
    return *page_;
}

// Starts from nothing each time: a second call drops the earlier form with its drawings and
// captions. controls_ is built on the new form, so the form has to exist first.
void Graph2PrintPage::Load() {
    Unload();
    page_ = std::make_unique<graph2Print_frm>();
    controls_ = std::make_unique<FormControls>(*page_);
    page_->Load();
}

// controls_ goes first because it was built on the form. The form is then moved out of page_
// before its own Unload runs, so a call coming back here meanwhile finds no page and returns.
// Calling this with nothing loaded does nothing.
void Graph2PrintPage::Unload() {
    controls_.reset();
    if (!page_) return;
    std::unique_ptr<graph2Print_frm> page = std::move(page_);
    if (page->IsLoaded()) page->Unload();
}

// Takes twips, unlike the trigger mark methods below, which work in pixels.
void Graph2PrintPage::SetPageHeight(int twips) { Require().SetHeight(twips); }

void Graph2PrintPage::KeepDrawings() {
    // A picture box keeps what was drawn on it; the page only needs repainting.
    graph2Print_frm& page = Require();
    page.PicGraphBox->Refresh();
    page.PicScaleBox->Refresh();
}

void Graph2PrintPage::PrintPage() {
    graph2Print_frm& page = Require();
    // Runs before the form is grabbed, so whatever the hook changes on the page appears in print.
    if (BeforePrint()) BeforePrint()(page);
    const QImage image = forms::GrabWidget(page.Widget());
    std::string error;
    // A failed print raises error 482, the printer error, with the printing layer's own message
    // or, if that is empty, the standard text for 482.
    if (!forms::PrintImage(image, forms::CurrentPrinter(), &error))
        throw vb::VbError(482, error.empty() ? vb::VbErrorText(482) : error);
}

// The surface belongs to the form, so the reference is valid only until the next Load or Unload.
DrawSurface& Graph2PrintPage::PicGraph() { return Require().GraphSurface(); }
DrawSurface& Graph2PrintPage::PicScale() { return Require().ScaleSurface(); }
// Returned in pixels, the unit SetTriggerMarkLeft takes, so a caller can subtract half of it to
// centre the mark.
double Graph2PrintPage::TriggerMarkWidth() const { return Graph2PrintPx(Require().lblTriggrPos->Width()); }
void Graph2PrintPage::SetTriggerMarkLeft(double left) { Require().lblTriggrPos->SetLeft(Graph2PrintTw(left)); }
void Graph2PrintPage::SetTriggerMarkVisible(bool visible) { Require().lblTriggrPos->SetVisible(visible); }
void Graph2PrintPage::SetSamplingCaption(const std::string& caption) { Require().lblSampling[2]->SetCaption(caption); }

// Does not raise when no page is loaded: it returns false then, as for a channel outside 0 to 2,
// and leaves color and width untouched. For ch 1 on a page with its initial pens it gives black
// and width 2.
bool Graph2PrintPage::LegendLine(int ch, VbColor& color, int& width) const {
    if (ch < 0 || ch > 2 || !page_) return false;
    const forms::LineShape& line = *page_->linCh[static_cast<std::size_t>(ch)];
    color = line.BorderColor();
    width = line.BorderWidth();
    return true;
}

}  // namespace twr::graph
