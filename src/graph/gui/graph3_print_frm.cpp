/*
 * Builds the page of a torque print as a form in fixed twip coordinates and prints it as one
 * image. The constructor creates the controls at their design places; Form_Load then derives the
 * final places from the real size of the graph picture, in numbered steps that build on each
 * other. Graph3PrintPage owns at most one such page: Load makes it, drawing goes through the two
 * surfaces and the legend setters, PrintPage grabs the widget for the printer, and Unload drops
 * it. Calls that cannot work without a page go through Require, which raises a VB error when none
 * is loaded.
 */
#include "graph/gui/graph3_print_frm.h"

#include <QImage>
#include <QWidget>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "graph/cls_graph2.h"
#include "graph/graph_window.h"
#include "graph/torque_readout.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"

namespace twr::graph {

namespace {

// Halves round away from zero, as std::lround does, so a place computed in fractions of a pixel
// still ends on a whole twip.
int Graph3PrintTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
double Graph3PrintPx(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }

constexpr int kLabelHeight = 195;  // twips
constexpr int kMarkTwips = 35;     // thickness of a cursor mark

// A label at its design place (twips).
std::unique_ptr<forms::Label> Lab(forms::Form& f, const char* name, int index, int left, int top, int width,
                                  int height = kLabelHeight, QWidget* container = nullptr) {
    // The place counts from the container, or from the form when none is given. Controls outside a
    // control array carry index -1. The caller owns the control.
    auto l = std::make_unique<forms::Label>(f, name, index, container);
    l->Move(left, top, width, height);
    return l;
}
std::unique_ptr<forms::LineShape> Ln(forms::Form& f, const char* name, int index, int x1, int y1, int x2, int y2,
                                     QWidget* container = nullptr) {
    auto l = std::make_unique<forms::LineShape>(f, name, index, container);
    l->SetPoints(x1, y1, x2, y2);
    return l;
}

}  // namespace

// The order of creation matters: the picture boxes must exist before the labels, lines and marks
// that use their widgets as container, and before the surfaces that wrap them.
graph3Print_frm::graph3Print_frm() : forms::Form("graph3Print_frm", forms::FormKind::TopLevel) {
    using namespace forms;
    Form& f = *this;
    // Header: file name, machine name and axis name rows.
    const char* values[3] = {"lblFileName", "lblHardName", "lblHardName2"};
    std::unique_ptr<Label>* valueLabels[3] = {&lblFileName, &lblHardName, &lblHardName2};
    std::unique_ptr<LineShape>* underlines[3] = {&Line1, &Line6, &Line2};
    const char* underlineNames[3] = {"Line1", "Line6", "Line2"};
    // Rows are 300 twips apart and each underline lies 180 below the top of its row: row 1 starts
    // at 540 and is underlined at 720. The arrays above give the order, not the names: the middle
    // row has Line6.
    for (int i = 0; i < 3; ++i) {
        lblFile[i] = Lab(f, "lblFile", i, 2160, 240 + i * 300, 1000);
        *valueLabels[i] = Lab(f, values[i], -1, 3180, 240 + i * 300, 1730);
        *underlines[i] = Ln(f, underlineNames[i], -1, 3180, 420 + i * 300, 4920, 420 + i * 300);
    }
    // Legend: short-time region, additional curve segment, continuous region.
    LineTan = Ln(f, "LineTan", -1, 6930, 240, 7170, 240);
    Line3 = Ln(f, "Line3", -1, 6930, 600, 7170, 600);
    LineRen = Ln(f, "LineRen", -1, 6930, 960, 7170, 960);
    lblTan = Lab(f, "lblTan", -1, 7290, 120, 4200);
    Label4 = Lab(f, "Label4", -1, 7290, 480, 4200);
    lblRen = Lab(f, "lblRen", -1, 7290, 840, 4200);
    // The channel boxes.
    for (int i = 1; i < 3; ++i) Shape1[i] = std::make_unique<ShapeControl>(f, "Shape1", i);
    // The channel boxes are wider than the window's: the signal names print on up to three lines.
    Shape1[2]->Move(285, 120, 1700, 1110);
    lblCH2 = Lab(f, "lblCH2", -1, 390, 240, 600);
    lblCHJK[1] = Lab(f, "lblCHJK", 1, 1050, 240, 300);
    LblCh[1] = Lab(f, "LblCh", 1, 390, 540, 1560, 660);
    // Shape1 is filled at 1 and 2 only; element 0 stays null, so a loop over the array must start
    // at 1.
    Shape1[1]->Move(1800, 7245, 1700, 975);
    lblCH1 = Lab(f, "lblCH1", -1, 1860, 7365, 650);
    lblCHJK[0] = Lab(f, "lblCHJK", 0, 2550, 7365, 300);
    LblCh[0] = Lab(f, "LblCh", 0, 1900, 7560, 1560, 640);
    for (int i = 0; i < 2; ++i) {
        LblCh[i]->SetWordWrap(true);
        // These two lines only hold a pen: Form_Load hides them, and Graph3PrintPage::LegendLine
        // reads their colour and width.
        linCh[i] = Ln(f, "linCh", i, 0, 0, 240, 0);
        // Provisional places. Form_Load puts both caption pairs beside the channel boxes, working
        // from the sizes given here.
        Label1[i] = Lab(f, "Label1", i, 1500 + i * 1800, 960, 1740);
        Label2[i] = Lab(f, "Label2", i, 3000, 7500 + i * 240, 7000);
    }
    // The pen of every boundary on paper.
    linCh[1]->SetBorderColor(vbBlack);
    linCh[1]->SetBorderWidth(1);
    // The vertical scale strip and the graph.
    PicScaleBox = std::make_unique<PictureBox>(f, "PicScale", -1);
    PicScaleBox->Move(120, 1380, 915, 5415);
    // Wide enough for "10000" in 9 points, short of the tick marks.
    for (int k = 0; k < 11; ++k) lblCH1Zero[k] = Lab(f, "lblCH1Zero", k, 60, k * 528, 600, 195, PicScaleBox->Widget());
    for (int i = 0; i < 12; ++i) linCh1[i] = Ln(f, "linCh1", i, 680, 0, i == 0 ? 680 : 800, 0, PicScaleBox->Widget());
    PicGraphBox = std::make_unique<PictureBox>(f, "PicGraph", -1);
    PicGraphBox->Move(1080, 1440, 9825, 5295);
    Shape2 = std::make_unique<ShapeControl>(f, "Shape2", -1, PicGraphBox->Widget());
    for (int i = 0; i < 2; ++i) {
        PicCursorH[i] = std::make_unique<PictureBox>(f, "PicCursorH", i, PicGraphBox->Widget());
        PicCursorH[i]->Move(0, 0, kMarkTwips, 5295);
        PicCursorV[i] = std::make_unique<PictureBox>(f, "PicCursorV", i, PicGraphBox->Widget());
        PicCursorV[i]->Move(0, 0, 9825, kMarkTwips);
        LblABH[i] = Lab(f, "LblABH", i, 0, 0, 150, 195, PicGraphBox->Widget());
        LblABV[i] = Lab(f, "LblABV", i, 0, 0, 150, 195, PicGraphBox->Widget());
        LblABH[i]->SetCaption(i == 0 ? "A" : "B");
        LblABV[i]->SetCaption(i == 0 ? "A" : "B");
    }
    // The horizontal axis.
    LineH = Ln(f, "LineH", -1, 1080, 6900, 10905, 6900);
    for (int k = 0; k < 11; ++k) LineH1[k] = Ln(f, "LineH1", k, 1080, 6900, 1080, 6780);
    // The index does not follow the axis: Form_Load puts 2 at the left end, 0 in the middle and 1
    // at the right end.
    for (int i = 0; i < 3; ++i) lblmsec[i] = Lab(f, "lblmsec", i, 1080, 7020, 900, 195);
    lblMsecUnit = Lab(f, "lblMsecUnit", -1, 10000, 7215, 900, 195);
    // The scales per division.
    lblYDiv[0] = Lab(f, "lblYDiv", 0, 390, 6960, 660);
    LblChScl[0] = Lab(f, "LblChScl", 0, 300, 7260, 1200);
    lblXDiv = Lab(f, "lblXDiv", -1, 6240, 7620, 1300);
    lblMsDev = Lab(f, "lblMsDev", -1, 7620, 7620, 1500);
    Line5 = Ln(f, "Line5", -1, 6300, 7860, 7560, 7860);
    // Chains: on the layout, never printed.
    BtnChainH = std::make_unique<CommandButton>(f, "BtnChainH", -1);
    BtnChainV = std::make_unique<CommandButton>(f, "BtnChainV", -1);
    for (int i = 0; i < 3; ++i) {
        linChainH[i] = Ln(f, "linChainH", i, 0, 0, 0, 0);
        linChainV[i] = Ln(f, "linChainV", i, 0, 0, 0, 0);
    }
    // The cursor table: rows A, B, A-B.
    const int rows[3] = {8550, 8850, 9150};
    lblA = Lab(f, "lblA", -1, 5040, rows[0] + 60, 900);
    lblB = Lab(f, "lblB", -1, 5040, rows[1] + 60, 900);
    lblA_B = Lab(f, "lblA_B", -1, 5040, rows[2] + 60, 900);
    // Alignment 1 sets the text to the right, so the numbers of a column line up. Names and units
    // beside a box start 60 twips lower, which brings their 195-twip height near the middle of the
    // 300-twip box.
    const auto box = [&f](const char* name, int left, int top) {
        auto b = Lab(f, name, -1, left, top, 1095, 300);
        b->SetAlignment(1);
        return b;
    };
    TextAmS = box("TextAmS", 6000, rows[0]);
    TextBmS = box("TextBmS", 6000, rows[1]);
    TextA_BmS = box("TextA_BmS", 6000, rows[2]);
    txtAVal = box("txtAVal", 8160, rows[0]);
    txtBVal = box("txtBVal", 8160, rows[1]);
    txtA_BVal = box("txtA_BVal", 8160, rows[2]);
    txtA = box("txtA", 9840, rows[0]);
    txtB = box("txtB", 9840, rows[1]);
    txtA_B = box("txtA_B", 9840, rows[2]);
    for (int i = 0; i < 3; ++i) {
        lblmS[i] = Lab(f, "lblmS", i, 7110, rows[i] + 60, 285);
        Label3[i] = Lab(f, "Label3", i, 7410, rows[i] + 60, 735);
        // The table uses units 3 to 5 and the friction row unit 0; elements 1 and 2 stay null.
        lblUnit[3 + i] = Lab(f, "lblUnit", 3 + i, 9300, rows[i] + 60, 525);
        lblTorq[i] = Lab(f, "lblTorq", i, 10980, rows[i] + 60, 600);
    }
    // The viscous-friction row and its comment.
    lblAV = Lab(f, "lblAV", -1, 5040, 9630, 900);
    txtAV = box("txtAV", 6000, 9570);
    lblUnit[0] = Lab(f, "lblUnit", 0, 7140, 9630, 3000);
    lblComent = Lab(f, "lblComent", -1, 5160, 10080, 5775, 495);
    lblComent->SetWordWrap(true);
    lblPrintTime = Lab(f, "lblPrintTime", -1, 9000, 240, 2500);
    lblPrintTime->SetVisible(false);

    // The surfaces work on the picture boxes, so they are built after them and, being declared
    // last in the class, are destroyed before them.
    graphSurface_ = std::make_unique<PictureBoxSurface>(*PicGraphBox);
    scaleSurface_ = std::make_unique<PictureBoxSurface>(*PicScaleBox);
}

// Defined here because destroying the unique_ptr members needs the complete control types, which
// the header only declares.
graph3Print_frm::~graph3Print_frm() = default;

void graph3Print_frm::Form_Load() {
    SetWidth(kClientWidthTwips);
    // 1. The system font and look, on a white page.
    app::ApplyFormLook(*this, -1);
    SetBackColor(forms::vbWhite);
    // 2.
    if (app::LanguageCode != "JP") {
        for (auto& l : lblCH1Zero) l->SetFontSize(8);
        for (auto& l : lblmsec) l->SetFontSize(8);
    }
    // 3.
    PicGraphBox->SetScaleMode(forms::vbPixels);
    // Pixel mode has to be set before ScaleWidth and ScaleHeight are read below, as the later
    // steps count them in pixels.
    PicScaleBox->SetScaleMode(forms::vbPixels);
    // Both pictures copy the form's colour, so the form must already be white at this point.
    PicGraphBox->SetBackColor(BackColor());
    PicScaleBox->SetBackColor(BackColor());
    // Cursor marks in black: white ones would not show on paper.
    for (int i = 0; i < 2; ++i) {
        PicCursorH[i]->SetBackColor(forms::vbBlack);
        PicCursorV[i]->SetBackColor(forms::vbBlack);
    }
    // 4. A frame around the graph.
    const double innerWidth = PicGraphBox->ScaleWidth(), innerHeight = PicGraphBox->ScaleHeight();
    Shape2->Move(0, 0, Graph3PrintTw(innerWidth), Graph3PrintTw(innerHeight));
    // Back style 0 is transparent, so the shape shows as a frame and does not cover the graph.
    Shape2->SetBackStyle(0);
    for (int i = 0; i < 2; ++i) {
        PicCursorH[i]->Move(0, 0, kMarkTwips, Graph3PrintTw(innerHeight));
        PicCursorV[i]->Move(0, 0, Graph3PrintTw(innerWidth), kMarkTwips);
    }
    // 5. Speed labels at the left end, the middle and the right end.
    const double graphLeft = Graph3PrintPx(PicGraphBox->Left()), graphWidth = Graph3PrintPx(PicGraphBox->Width());
    lblmsec[2]->SetLeft(Graph3PrintTw(graphLeft));
    lblmsec[0]->SetLeft(Graph3PrintTw((graphWidth - Graph3PrintPx(lblmsec[0]->Width())) / 2 + graphLeft));
    // Centres the right-hand label on the right edge of the graph, so half of it sticks out: with
    // the design sizes, 1080 + 9825 - 450 = 10455 twips. The unit label shares this left edge one
    // row lower.
    const double rightLeft = graphLeft + graphWidth - Graph3PrintPx(lblmsec[1]->Width()) / 2;
    lblmsec[1]->SetLeft(Graph3PrintTw(rightLeft));
    lblMsecUnit->SetLeft(Graph3PrintTw(rightLeft));
    // 6.
    PicScaleBox->Move(PicScaleBox->Left(), PicGraphBox->Top() - Graph3PrintTw(10), PicScaleBox->Width(),
                      PicGraphBox->Height() + Graph3PrintTw(20));
    // 7. Eleven ticks at whole pixels (halves to the even pixel).
    for (int i = 1; i <= 11; ++i) {
        // The 10 added here matches the 10 pixels by which step 6 starts the strip above the
        // graph, so tick 1 meets the graph's top edge. With an inner height of 353, tick 6 falls
        // on 186.5 and goes to 186, and tick 11 lands on 363. Change both offsets together.
        const int y = Graph3PrintTw(std::nearbyint((i - 1) * innerHeight / 10 + 10));
        linCh1[i]->SetPoints(linCh1[i]->X1(), y, linCh1[i]->X2(), y);
    }
    // Follows the loop because the rule takes its ends from the first and last tick.
    linCh1[0]->SetPoints(linCh1[0]->X1(), linCh1[1]->Y1(), linCh1[0]->X2(), linCh1[11]->Y1());
    // 8. Axis captions beside the channel boxes.
    const forms::ShapeControl& v = *Shape1[2];
    const forms::ShapeControl& h = *Shape1[1];
    // Captions are aligned to the bottom of their box. The second of each pair is placed from the
    // first, so the first has to be moved before it.
    Label1[0]->Move(v.Left() + v.Width() + Graph3PrintTw(30), v.Top() + v.Height() - Label1[0]->Height());
    Label1[1]->Move(Label1[0]->Left() + Label1[0]->Width() + Graph3PrintTw(5), Label1[0]->Top());
    Label2[0]->Move(h.Left() + h.Width() + Graph3PrintTw(10), h.Top() + h.Height() - Label2[0]->Height());
    Label2[1]->Move(Label2[0]->Left(), Label2[0]->Top() + Label2[0]->Height());
    // 9. No axis-name row for types 12 and 13.
    if (app::AmplifierType == 12 || app::AmplifierType == 13) {
        lblFile[2]->SetVisible(false);
        lblHardName2->SetVisible(false);
        Line2->SetVisible(false);
    }
    // 10. The viscous-friction row for the friction-equivalent torque.
    const Graph2Window* source = LoadedGraph2Window();
    // Without a loaded graph window or its graph object the test is false and the row is hidden.
    // It is settled once per page, while loading.
    const bool friction = source && source->m_clsGraph2 && source->m_clsGraph2->AChSel(1) == kFrictionTorqueCode;
    for (forms::Control* c :
         {static_cast<forms::Control*>(lblAV.get()), static_cast<forms::Control*>(txtAV.get()),
          static_cast<forms::Control*>(lblUnit[0].get()), static_cast<forms::Control*>(lblComent.get())})
        c->SetVisible(friction);
    // 11.
    linCh[0]->SetVisible(false);
    linCh[1]->SetVisible(false);
}

// ---------------------------------------------------------------- the print window of the graph

Graph3PrintPage::Graph3PrintPage() = default;
// Closes a page that is still open when the graph object goes away in the middle of a print.
Graph3PrintPage::~Graph3PrintPage() { Unload(); }

std::function<void(graph3Print_frm&)>& Graph3PrintPage::BeforePrint() {
    // One hook serves all Graph3PrintPage objects. It is empty until a caller assigns to it
    // through the returned reference.
    static std::function<void(graph3Print_frm&)> hook;
    return hook;
}

graph3Print_frm& Graph3PrintPage::Require() const {
    // The reference handed out is good only until the next Load or Unload, since both destroy the
    // page.
    if (!page_) vb::RaiseVbError(vb::VbErrObjectNotSet);
    return *page_;
}

void Graph3PrintPage::Load() {
    // A page left from an earlier print is dropped first, so none of its drawing or visibility
    // settings carry over.
    Unload();
    page_ = std::make_unique<graph3Print_frm>();
    controls_ = std::make_unique<FormControls>(*page_);
    page_->Load();
}

void Graph3PrintPage::Unload() {
    // The name lookup was built on the page, so it has to go before the page does.
    controls_.reset();
    if (!page_) return;
    // Moving the pointer out makes page_ null before the form's own unload runs, so a call
    // arriving meanwhile finds no page instead of a half-closed one. The local deletes the form on
    // return.
    std::unique_ptr<graph3Print_frm> page = std::move(page_);
    if (page->IsLoaded()) page->Unload();
}

void Graph3PrintPage::SetPageHeight(int twips) { Require().SetHeight(twips); }

void Graph3PrintPage::KeepDrawings() {
    graph3Print_frm& page = Require();
    // Has to come before PrintPage, which grabs the page without refreshing the pictures itself.
    page.PicGraphBox->Refresh();
    page.PicScaleBox->Refresh();
}

void Graph3PrintPage::PrintPage() {
    graph3Print_frm& page = Require();
    // The hook runs before the grab, so whatever it changes on the page is printed.
    if (BeforePrint()) BeforePrint()(page);
    const QImage image = forms::GrabWidget(page.Widget());
    std::string error;
    // A failure raises error 482 with the printer's own text, or the standard text if that is
    // empty. The page stays loaded either way; releasing it is left to the caller.
    if (!forms::PrintImage(image, forms::CurrentPrinter(), &error))
        throw vb::VbError(482, error.empty() ? vb::VbErrorText(482) : error);
}

DrawSurface& Graph3PrintPage::PicGraph() { return Require().GraphSurface(); }
DrawSurface& Graph3PrintPage::PicScale() { return Require().ScaleSurface(); }

bool Graph3PrintPage::LegendLine(int ch, VbColor& color, int& width) const {
    // A channel other than 0 or 1, or no page, gives false and leaves colour and width untouched;
    // unlike PicGraph or the legend setters, this raises no error.
    if (ch < 0 || ch > 1 || !page_) return false;
    const forms::LineShape& line = *page_->linCh[static_cast<std::size_t>(ch)];
    color = line.BorderColor();
    width = line.BorderWidth();
    return true;
}

forms::LineShape& Graph3PrintPage::Legend(TorqueLegendLine line) const {
    graph3Print_frm& page = Require();
    switch (line) {
    case TorqueLegendLine::Line3: return *page.Line3;
    case TorqueLegendLine::LineTan: return *page.LineTan;
    // Leaves the switch so that the final return serves LineRen and also a value outside the
    // enumeration.
    case TorqueLegendLine::LineRen: break;
    }
    return *page.LineRen;
}
void Graph3PrintPage::SetLegendLineColor(TorqueLegendLine line, VbColor color) { Legend(line).SetBorderColor(color); }
void Graph3PrintPage::SetLegendLineWidth(TorqueLegendLine line, int width) { Legend(line).SetBorderWidth(width); }
void Graph3PrintPage::SetLegendLineDotted(TorqueLegendLine line, bool dotted) {
    Legend(line).SetBorderStyle(dotted ? forms::LineShape::kDotted : forms::LineShape::kSolid);
}

}  // namespace twr::graph
