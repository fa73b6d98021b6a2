/*
 * Lays out the print page of the simulation graph in code and runs it as a print window.
 * msimGraphPrintPage::Load makes a fresh form, callers then draw on its two surfaces and fill its
 * labels, and PrintPage turns the widget into an image for the current printer. Places are written
 * in pixels and become twips on their way to the controls. Drawing and printing go through
 * Require, which raises an error while no page is loaded, whereas LegendLine just answers false.
 */
#include "simulation/gui/msimGraphPrint_frm.h"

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

namespace twr::simulation {

namespace {

// Controls take whole twips, so the result is rounded rather than cut off.
int Tw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
// Divides as double, so a width that is no whole number of pixels keeps its fraction for the
// centring sums.
double Px(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }

void Place(forms::Control& c, double left, double top, double width, double height) {
    c.Move(Tw(left), Tw(top), Tw(width), Tw(height));
}
void Points(forms::LineShape& line, double x1, double y1, double x2, double y2) {
    line.SetPoints(Tw(x1), Tw(y1), Tw(x2), Tw(y2));
}

// Without a container the control sits on the form itself; with one, its place counts from that
// container's corner.
template <class T>
std::unique_ptr<T> Make(forms::Form& f, const char* name, int index, QWidget* container = nullptr) {
    return std::make_unique<T>(f, name, index, container);
}

// Every label made here is 13 pixels high; only the width differs.
std::unique_ptr<forms::Label> MakeLabel(forms::Form& f, const char* name, int index, double left, double top,
                                        double width, const std::string& caption = {}, QWidget* container = nullptr) {
    auto label = Make<forms::Label>(f, name, index, container);
    Place(*label, left, top, width, 13);
    label->SetCaption(caption);
    return label;
}

// Design places in pixels.
constexpr double kGraphLeft = 124, kGraphTop = 50, kGraphWidth = 427, kGraphHeight = 307;

}  // namespace

// Creates all controls at their design places. Whatever depends on measured sizes waits for
// Form_Load.
msimGraphPrint_frm::msimGraphPrint_frm() : forms::Form("msimGraphPrint_frm", forms::FormKind::TopLevel) {
    using namespace forms;
    Form& f = *this;
    lblCH1 = MakeLabel(f, "lblCH1", -1, 8, 10, 25, "CH1");
    lblCH2 = MakeLabel(f, "lblCH2", -1, 210, 10, 25, "CH2");
    for (int i = 0; i < 2; ++i) {
        // The legend line follows its channel name: 166 to 196 for the first channel and 368 to
        // 398 for the second, which ends before the file label at 420.
        const double x = i == 0 ? 36 : 238;
        LblCh[i] = MakeLabel(f, "LblCh", i, x, 10, 125);
        linCh[i] = Make<LineShape>(f, "linCh", i);
        Points(*linCh[i], x + 130, 16, x + 160, 16);
        linCh[i]->SetBorderWidth(2);
        lblYDiv[i] = MakeLabel(f, "lblYDiv", i, i == 0 ? 4 : 64, 378, 56);
        lblYDiv[i]->SetAlignment(1);
        LblChScl[i] = MakeLabel(f, "LblChScl", i, i == 0 ? 4 : 64, 394, 58);
    }
    // LegendLine reads these colours and the border width back, so a change here also changes what
    // it reports.
    linCh[0]->SetBorderColor(forms::RGB(0, 0, 255));
    linCh[1]->SetBorderColor(forms::RGB(255, 0, 0));
    lblFile[0] = MakeLabel(f, "lblFile", 0, 420, 10, 60);
    lblFileName = MakeLabel(f, "lblFileName", -1, 482, 10, 130);
    picTrigger = Make<PictureBox>(f, "picTrigger", -1);
    // Shares the graph's left edge and width, so a mark's position in this strip matches the same
    // x in the graph.
    Place(*picTrigger, kGraphLeft, 36, kGraphWidth, 11);
    lblTriggrPos = MakeLabel(f, "lblTriggrPos", -1, 0, 0, 8, "T", picTrigger->Widget());
    lblTriggrPos->SetVisible(false);
    PicScaleBox = Make<PictureBox>(f, "PicScale", -1);
    // Starts 10 pixels above the graph and is 20 taller, so that the labels on the top and bottom
    // grid lines are not cut in half. Form_Load adds the same 10 to its line positions.
    Place(*PicScaleBox, 0, kGraphTop - 10, 121, kGraphHeight + 20);
    PicGraphBox = Make<PictureBox>(f, "PicGraph", -1);
    Place(*PicGraphBox, kGraphLeft, kGraphTop, kGraphWidth, kGraphHeight);
    Shape2 = Make<ShapeControl>(f, "Shape2", -1, PicGraphBox->Widget());
    for (int k = 0; k < 12; ++k) {
        linCh1[k] = Make<LineShape>(f, "linCh1", k, PicScaleBox->Widget());
        linCh2[k] = Make<LineShape>(f, "linCh2", k, PicScaleBox->Widget());
    }
    for (int k = 0; k < 11; ++k) {
        lblCH1Zero[k] = MakeLabel(f, "lblCH1Zero", k, 4, 0, 44, {}, PicScaleBox->Widget());
        lblCH1Zero[k]->SetAlignment(1);
        lblCH2Zero[k] = MakeLabel(f, "lblCH2Zero", k, 64, 0, 44, {}, PicScaleBox->Widget());
        lblCH2Zero[k]->SetAlignment(1);
    }
    for (int k = 0; k < 3; ++k) {
        lblmsec[k] = MakeLabel(f, "lblmsec", k, 0, kGraphTop + kGraphHeight + 1, 70);
        lblSampling[k] = MakeLabel(f, "lblSampling", k, 0, 410, 60);
    }
    lblmsec[0]->SetAlignment(2);
    lblmsec[1]->SetAlignment(2);
    // The last three must exist before CreateReadOut is handed the array. Their place here is only
    // a start.
    for (int k = 3; k < 6; ++k) lblmsec[static_cast<std::size_t>(k)] = MakeLabel(f, "lblmsec", k, 0, 0, 24);
    // The cursor read-out, printed with the cursors on, at the right below the graph.
    CreateReadOut(f, kClientWidth - 347, 470, lblmsec);
    lblMsecUnit = MakeLabel(f, "lblMsecUnit", -1, 0, kGraphTop + kGraphHeight + 14, 24);
    lblXDiv = MakeLabel(f, "lblXDiv", -1, 300, 378, 60);
    lblXDiv->SetAlignment(1);
    lblMsDev = MakeLabel(f, "lblMsDev", -1, 364, 378, 64);
    // From left to right the order is 0, 2, 1. Slot 2 takes the caption from SetSamplingCaption
    // and is right-aligned towards slot 1.
    Place(*lblSampling[0], 300, 410, 110, 13);
    Place(*lblSampling[2], 412, 410, 50, 13);
    lblSampling[2]->SetAlignment(1);
    Place(*lblSampling[1], 464, 410, 24, 13);
    lblPrintTime = MakeLabel(f, "lblPrintTime", -1, 400, 440, 210);
    // The cursor marks: printed only with the cursors on.
    for (int k = 0; k < 2; ++k) {
        PicCursorH[k] = Make<PictureBox>(f, "PicCursorH", k, PicGraphBox->Widget());
        // The cursors are picture boxes one pixel thick inside the graph picture, so they lie over
        // the drawing without being part of it.
        Place(*PicCursorH[k], 100 + 100 * k, 0, 1, kGraphHeight);
        PicCursorV[k] = Make<PictureBox>(f, "PicCursorV", k, PicGraphBox->Widget());
        Place(*PicCursorV[k], 0, 100 + 100 * k, kGraphWidth, 1);
        LblABH[k] = MakeLabel(f, "LblABH", k, 102 + 100 * k, 2, 10, k == 0 ? "A" : "B", PicGraphBox->Widget());
        LblABV[k] = MakeLabel(f, "LblABV", k, 2, 88 + 100 * k, 10, k == 0 ? "A" : "B", PicGraphBox->Widget());
    }
    for (int k = 0; k < 3; ++k) {
        linChainH[k] = Make<LineShape>(f, "linChainH", k);
        linChainV[k] = Make<LineShape>(f, "linChainV", k);
        Points(*linChainH[k], 0, kGraphTop + kGraphHeight + 25, 0, kGraphTop + kGraphHeight + 35);
        Points(*linChainV[k], kGraphLeft + kGraphWidth + 15, 0, kGraphLeft + kGraphWidth + 25, 0);
    }
    BtnChainH = Make<CommandButton>(f, "BtnChainH", -1);
    Place(*BtnChainH, 250, kGraphTop + kGraphHeight + 28, 67, 18);
    BtnChainV = Make<CommandButton>(f, "BtnChainV", -1);
    Place(*BtnChainV, kGraphLeft + kGraphWidth + 10, 150, 18, 65);
    // These ten start hidden on every fresh page, and no code below shows them.
    for (auto* c : std::initializer_list<forms::Control*>{
             PicCursorH[0].get(), PicCursorH[1].get(), PicCursorV[0].get(), PicCursorV[1].get(), LblABH[0].get(),
             LblABH[1].get(), LblABV[0].get(), LblABV[1].get(), BtnChainH.get(), BtnChainV.get()})
        c->SetVisible(false);
    // Made last, because each surface is built on a picture box that must already exist. Being
    // declared after the boxes, the surfaces are also destroyed before them.
    graphSurface_ = std::make_unique<graph::PictureBoxSurface>(*PicGraphBox);
    scaleSurface_ = std::make_unique<graph::PictureBoxSurface>(*PicScaleBox);
}

msimGraphPrint_frm::~msimGraphPrint_frm() = default;

// Raises the subscript error for a channel other than 0 or 1 or a label outside 0 to 10, instead
// of reading past the arrays.
forms::Label& msimGraphPrint_frm::ZeroLabel(int ch, int k) const {
    if (ch < 0 || ch > 1 || k < 0 || k > 10) throw vb::VbError(vb::VbErrSubscript);
    return ch == 0 ? *lblCH1Zero[static_cast<std::size_t>(k)] : *lblCH2Zero[static_cast<std::size_t>(k)];
}
// Here n runs to 11, one further than the labels, because n = 0 is the upright axis.
forms::LineShape& msimGraphPrint_frm::TickLine(int ch, int n) const {
    if (ch < 0 || ch > 1 || n < 0 || n > 11) throw vb::VbError(vb::VbErrSubscript);
    return ch == 0 ? *linCh1[static_cast<std::size_t>(n)] : *linCh2[static_cast<std::size_t>(n)];
}

void msimGraphPrint_frm::Form_Load() {
    SetWidth(forms::PixelsToTwips(kClientWidth));
    // Only the starting height; SetPageHeight replaces it, and has to come after Load for that.
    SetHeight(kDesignHeight);
    app::ApplyFormLook(*this, -1);
    SetBackColor(forms::vbWhite);
    // Set before the label sizes are read for the centring below.
    if (app::LanguageCode != "JP") {
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k <= 10; ++k) ZeroLabel(ch, k).SetFontSize(8);
        for (int k = 0; k < 3; ++k) lblmsec[static_cast<std::size_t>(k)]->SetFontSize(8);
        for (auto& l : lblYDiv) l->SetFontSize(8);
        lblXDiv->SetFontSize(8);
    }
    for (forms::PictureBox* p : {PicGraphBox.get(), PicScaleBox.get(), picTrigger.get()}) {
        // The scale mode must be pixels before ScaleWidth and ScaleHeight are read, since they
        // answer in the box's own units and Tw expects pixels.
        p->SetScaleMode(forms::vbPixels);
        p->SetBackColor(forms::vbWhite);
    }
    for (int k = 0; k < 2; ++k) {
        PicCursorH[k]->SetBackColor(forms::vbBlack);
        PicCursorV[k]->SetBackColor(forms::vbBlack);
    }
    const double innerHeight = PicGraphBox->ScaleHeight();
    Shape2->Move(0, 0, Tw(PicGraphBox->ScaleWidth()), Tw(innerHeight));
    // Back style 0 is transparent, so the frame does not cover the graph.
    Shape2->SetBackStyle(0);
    // Time labels at the left edge, the middle and the right edge of the graph.
    lblmsec[2]->SetLeft(Tw(kGraphLeft));
    // Centred under the graph: a width of 70 gives 124 + (427 - 70) / 2 = 302.5 pixels.
    lblmsec[0]->SetLeft(Tw(kGraphLeft + (kGraphWidth - Px(lblmsec[0]->Width())) / 2));
    // Centred on the right edge at 551, so half of the label reaches beyond the graph: a width of
    // 70 puts its left at 516, and the unit label then goes to 492.
    lblmsec[1]->SetLeft(Tw(kGraphLeft + kGraphWidth - Px(lblmsec[1]->Width()) / 2));
    lblMsecUnit->SetLeft(Tw(Px(lblmsec[1]->Left()) - 24));
    // The scale strip: eleven grid lines at tenths of the graph's height, the first 10 pixels
    // below the strip's top, the labels centred on them.
    for (int k = 0; k <= 10; ++k) {
        // Halves round to the even neighbour. With an inner height of 307, k = 1 gives 40.7 and is
        // drawn at 41, and k = 5 gives 163.5 and is drawn at 164.
        const double y = std::nearbyint(k * innerHeight / 10 + 10);
        Points(*linCh1[static_cast<std::size_t>(k + 1)], 49, y, 57, y);
        Points(*linCh2[static_cast<std::size_t>(k + 1)], 110, y, 118, y);
        for (forms::Label* l :
             {lblCH1Zero[static_cast<std::size_t>(k)].get(), lblCH2Zero[static_cast<std::size_t>(k)].get()})
            l->SetTop(Tw(y - Px(l->Height()) / 2));
    }
    // Uses the same offset and rounding as the ticks, so the axes end exactly on the first and
    // last of them.
    const double top = std::nearbyint(10), bottom = std::nearbyint(innerHeight + 10);
    Points(*linCh1[0], 50, top, 50, bottom);
    Points(*linCh2[0], 110, top, 110, bottom);
}

// ---------------------------------------------------------------- the print window

msimGraphPrintPage::msimGraphPrintPage() = default;
// A page still loaded goes through its normal unload before it is freed.
msimGraphPrintPage::~msimGraphPrintPage() { Unload(); }

// One hook for all print pages of the process. It starts empty and stays set until it is replaced,
// so whoever sets it has to clear it again.
std::function<void(msimGraphPrint_frm&)>& msimGraphPrintPage::BeforePrint() {
    static std::function<void(msimGraphPrint_frm&)> hook;
    return hook;
}

// Turns a call made before Load or after Unload into the object-not-set error, in place of a null
// access.
msimGraphPrint_frm& msimGraphPrintPage::Require() const {
    if (!page_) vb::RaiseVbError(vb::VbErrObjectNotSet);
    return *page_;
}

// Drops any earlier page first, so captions and drawings of one print cannot show up in the next.
void msimGraphPrintPage::Load() {
    Unload();
    page_ = std::make_unique<msimGraphPrint_frm>();
    controls_ = std::make_unique<graph::FormControls>(*page_);
    page_->Load();
}

void msimGraphPrintPage::Unload() {
    // Released first, because it was built on the page that goes next.
    controls_.reset();
    if (!page_) return;
    // The member is already empty while the page unloads, so a call that comes back in meanwhile
    // finds no page and cannot unload it twice.
    std::unique_ptr<msimGraphPrint_frm> page = std::move(page_);
    if (page->IsLoaded()) page->Unload();
}

void msimGraphPrintPage::SetPageHeight(int twips) { Require().SetHeight(twips); }

// Only the two pictures that are drawn on need this; the rest of the page consists of controls.
void msimGraphPrintPage::KeepDrawings() {
    msimGraphPrint_frm& page = Require();
    page.PicGraphBox->Refresh();
    page.PicScaleBox->Refresh();
}

void msimGraphPrintPage::PrintPage() {
    msimGraphPrint_frm& page = Require();
    // Runs before the image is taken, so a change the hook makes to the page is printed too.
    if (BeforePrint()) BeforePrint()(page);
    const QImage image = forms::GrabWidget(page.Widget());
    std::string error;
    // A failed print becomes error 482, with the printer's own text if it gave one and the
    // standard text otherwise.
    if (!forms::PrintImage(image, forms::CurrentPrinter(), &error))
        throw vb::VbError(482, error.empty() ? vb::VbErrorText(482) : error);
}

graph::DrawSurface& msimGraphPrintPage::PicGraph() { return Require().GraphSurface(); }
graph::DrawSurface& msimGraphPrintPage::PicScale() { return Require().ScaleSurface(); }
// The page has two channels and silently skips higher ones. A negative channel is not skipped and
// ends in the subscript error of ZeroLabel.
void msimGraphPrintPage::SetTickCaption(int ch, int k, const std::string& caption) {
    if (ch < 2) Require().ZeroLabel(ch, k).SetCaption(caption);
}
void msimGraphPrintPage::SetTickBold(int ch, int k, bool bold) {
    if (ch < 2) Require().ZeroLabel(ch, k).SetFontBold(bold);
}
// Here n counts as in TickLine, so the tick beside label k is n = k + 1.
void msimGraphPrintPage::SetTickLineColor(int ch, int n, graph::VbColor color) {
    if (ch < 2) Require().TickLine(ch, n).SetBorderColor(color);
}
// In pixels, the same unit that SetTriggerMarkLeft takes, so a caller can centre the mark with the
// two.
double msimGraphPrintPage::TriggerMarkWidth() const { return Px(Require().lblTriggrPos->Width()); }
void msimGraphPrintPage::SetTriggerMarkLeft(double left) { Require().lblTriggrPos->SetLeft(Tw(left)); }
// The argument is ignored: the mark stays off the printed page whatever is asked.
void msimGraphPrintPage::SetTriggerMarkVisible(bool /*visible*/) { Require().lblTriggrPos->SetVisible(false); }
void msimGraphPrintPage::SetSamplingCaption(const std::string& caption) {
    Require().lblSampling[2]->SetCaption(caption);
}

// Does not raise an error without a page or for another channel; it returns false and leaves
// `color` and `width` as the caller set them.
bool msimGraphPrintPage::LegendLine(int ch, graph::VbColor& color, int& width) const {
    if (ch < 0 || ch > 1 || !page_) return false;
    const forms::LineShape& line = *page_->linCh[static_cast<std::size_t>(ch)];
    color = line.BorderColor();
    width = line.BorderWidth();
    return true;
}

}  // namespace twr::simulation
