/*
 * Lays out the analyzer's result as a white page, copies the texts from the open analyzer window,
 * draws both graphs again at page size and sends an image of the page to the printer.
 * PrintAnalyzerPage controls the whole course: it saves the shared drawing state, loads a
 * temporary prtmacana_frm, grabs its widget and prints the picture. In between, Form_Load calls
 * Init for the texts and then the shared Bode drawing, which reaches the page's controls through
 * GraphView. The analyzer window must be loaded throughout, as the page has no data of its own.
 */
#include "analyzer/gui/prtmacana_frm.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

#include "analyzer/gui/macana_frm.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_controls.h"
#include "tuning/bode_graph.h"

namespace twr::analyzer {

namespace {

constexpr int kRow = 255;       // twips, a line of text on the page
constexpr int kScaleRow = 225;  // the scale captions and frequency labels
// Both graphs span 1500 to 10380 twips. The file name, the notice and the comment line end at the
// same right edge, so a change of left or width has to be carried over to them.
constexpr int kPrtmacanaGraphLeft = 1500;
constexpr int kGraphWidth = 8880;
constexpr int kGraphHeight = 2400;
constexpr int kGainTop = 840;
constexpr int kPhaseTop = 4020;

macana_frm* PrtmacanaAnalyzerWindow() { return dynamic_cast<macana_frm*>(forms::FindLoadedForm("macana_frm")); }

// Creates and places one label of the page. Single controls are given index -1, items of a control
// array their own index.
std::unique_ptr<forms::Label> Lab(forms::Form& f, const char* name, int index, int left, int top, int width,
                                  int height = kRow) {
    auto l = std::make_unique<forms::Label>(f, name, index);
    l->Move(left, top, width, height);
    return l;
}

// The drawing state the analyzer window's cursor and layout read (the picture size and the
// curve coordinates of the last drawing): drawing the page must leave the window's own.
struct SharedDrawing {
    // These initialisers copy the shared values when the object is made; the destructor puts them
    // back on every way out of the scope, an exception included.
    std::int32_t height = tuning::BodePicHeight;
    std::int32_t width = tuning::BodePicWidth;
    std::vector<double> x = tuning::CurveX;
    std::vector<double> gainY = tuning::GainCurveY;
    std::vector<double> phaseY = tuning::PhaseCurveY;
    ~SharedDrawing() {
        tuning::BodePicHeight = height;
        tuning::BodePicWidth = width;
        tuning::CurveX = std::move(x);
        tuning::GainCurveY = std::move(gainY);
        tuning::PhaseCurveY = std::move(phaseY);
    }
};

}  // namespace

// The page's controls as the gain/phase drawing and the scale reading reach them. The page has
// no value-per-division boxes and no cursor; the result buttons the drawing switches are the
// analyzer window's.
class prtmacana_frm::GraphView final : public tuning::BodeGraphHost {
public:
    // Binds the two drawing surfaces to the picture boxes, so Picture1 and Picture2 must exist
    // before a GraphView is made.
    explicit GraphView(prtmacana_frm& w) : w_(w), gain_(*w.Picture1), phase_(*w.Picture2) {}
    tuning::BodeWindow Kind() const override { return tuning::BodeWindow::PrintLayout; }
    graph::DrawSurface& Picture(int graph) override { return graph == 1 ? gain_ : phase_; }
    double PictureLeft(int graph) const override { return Pic(graph).Left(); }
    double PictureHeight(int graph) const override { return Pic(graph).Height(); }
    double AxisLabelWidth(int graph, int item) const override { return Axis(graph, item).Width(); }
    void SetAxisLabelLeft(int graph, int item, double left) override {
        // Label positions are whole twips; the computed position is rounded, not cut off.
        Axis(graph, item).SetLeft(static_cast<int>(std::nearbyint(left)));
    }
    void SetMarkerFreqText(int marker, const std::string& text) override {
        (marker == 1 ? w_.Text4 : w_.Text3)->SetCaption(text);
    }
    void SetMarkerValueText(int marker, int row, const std::string& text) override {
        // Only rows 2 and 3, gain and phase, have a value label for each marker. The row is also
        // the index into Label7 (marker 1) or Label6 (the other).
        if (row != 2 && row != 3) return;
        const auto k = static_cast<std::size_t>(row);
        (marker == 1 ? *w_.Label7[k] : *w_.Label6[k]).SetCaption(text);
    }
    tuning::AnalyzerButtonsView* AnalyzerButtons() override {
        macana_frm* analyzer = PrtmacanaAnalyzerWindow();
        // Null when the analyzer window is not loaded; the page then has no buttons to offer.
        return analyzer ? &analyzer->ResultButtons() : nullptr;
    }
    // BodeGraphHost
    std::string ScaleCaption(int graph, int item) const override { return Scale(graph, item).Caption(); }
    void SetScaleCaption(int graph, int item, const std::string& caption) override {
        Scale(graph, item).SetCaption(caption);
    }
    // The drawing code asks for division boxes and a cursor through the same interface as for the
    // other windows. The page answers with empty values and ignores the setters.
    std::string DivisionText(int /*graph*/) const override { return {}; }
    void SetDivisionText(int /*graph*/, const std::string& /*text*/) override {}
    void SetDivisionSelLength(int /*graph*/, int /*length*/) override {}
    void FocusDivisionBox(int /*graph*/) override {}
    double PictureWidth(int graph) const override { return Pic(graph).Width(); }
    double CursorLeft(int /*k*/) const override { return 0; }
    void SetCursorLeft(int /*k*/, double /*left*/) override {}
    void SetCursorVisible(int /*k*/, bool /*visible*/) override {}
    void SetReadoutCaption(int /*item*/, const std::string& /*caption*/) override {}
    // Zero line and value per division are the page's own members. Scale reading and drawing can
    // change them through these references without touching the analyzer window's scale.
    std::int32_t& ZeroY(int graph) override { return graph == 1 ? w_.GainZeroY : w_.PhaseZeroY; }
    std::int32_t& PerDiv(int graph) override { return graph == 1 ? w_.GainPerDiv : w_.PhasePerDiv; }

private:
    forms::PictureBox& Pic(int graph) const { return graph == 1 ? *w_.Picture1 : *w_.Picture2; }
    forms::Label& Axis(int graph, int item) const {
        // An item outside 0 to 5 falls on the nearest end label instead of reading past the array.
        return *(graph == 1 ? w_.Label3 : w_.Label4)[static_cast<std::size_t>(std::clamp(item, 0, 5))];
    }
    forms::Label& Scale(int graph, int item) const {
        return *(graph == 1 ? w_.Label15 : w_.Label16)[static_cast<std::size_t>(std::clamp(item, 0, 6))];
    }
    prtmacana_frm& w_;
    graph::PictureBoxSurface gain_;
    graph::PictureBoxSurface phase_;
};

prtmacana_frm::prtmacana_frm() : Form("prtmacana_frm", forms::FormKind::TopLevel) {
    Form& f = *this;
    // Identification along the top, the notice at the right.
    Label1[0] = Lab(f, "Label1", 0, 120, 120, 900);
    Label2[0] = Lab(f, "Label2", 0, 1080, 120, 5300);
    Label1[1] = Lab(f, "Label1", 1, 6500, 120, 1000);
    Label2[1] = Lab(f, "Label2", 1, 7560, 120, 2820);
    Label11 = Lab(f, "Label11", -1, 6500, 480, 3880);
    Label11->SetAlignment(1);
    // The graphs, each with its title above the scale column, its scale captions beside it, the
    // frequency labels below it and the value per division below the scale column.
    Picture1 = std::make_unique<forms::PictureBox>(f, "Picture1");
    Picture1->Move(kPrtmacanaGraphLeft, kGainTop, kGraphWidth, kGraphHeight);
    Picture2 = std::make_unique<forms::PictureBox>(f, "Picture2");
    Picture2->Move(kPrtmacanaGraphLeft, kPhaseTop, kGraphWidth, kGraphHeight);
    Label17 = Lab(f, "Label17", -1, 120, kGainTop - 360, 1320, kScaleRow);
    Label20 = Lab(f, "Label20", -1, 120, kPhaseTop - 360, 1320, kScaleRow);
    for (int i = 0; i < 7; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Seven captions for six divisions, each centred on its grid line: the lines lie 2400 / 6
        // = 400 apart and half a caption is 112. Item 0 starts 112 above the picture's top edge,
        // item 1 at 288 below it and item 6 at 2288.
        const int offset = static_cast<int>(std::nearbyint(i * kGraphHeight / 6.0)) - kScaleRow / 2;
        Label15[k] = Lab(f, "Label15", i, 840, kGainTop + offset, 600, kScaleRow);
        Label16[k] = Lab(f, "Label16", i, 840, kPhaseTop + offset, 600, kScaleRow);
        Label15[k]->SetAlignment(1);
        Label16[k]->SetAlignment(1);
    }
    for (int i = 0; i < 6; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Items 1 to 4 are centred on their lines when the axes are drawn; 0 and 5 stay at the edges.
        const int width = i == 5 ? 800 : i == 0 ? 360 : 480;
        // Item 5 ends flush with the right edge of the graph, from 1500 + 8880 - 800 = 9580 to
        // 10380; the others start at the left edge.
        const int left = i == 5 ? kPrtmacanaGraphLeft + kGraphWidth - width : kPrtmacanaGraphLeft;
        Label3[k] = Lab(f, "Label3", i, left, kGainTop + kGraphHeight + 15, width, kScaleRow);
        Label4[k] = Lab(f, "Label4", i, left, kPhaseTop + kGraphHeight + 15, width, kScaleRow);
        Label3[k]->SetAlignment(i == 0 ? 0 : i == 5 ? 1 : 2);
        Label4[k]->SetAlignment(i == 0 ? 0 : i == 5 ? 1 : 2);
    }
    // The bottom scale caption ends 2288 + 225 = 2513 below the graph's top, so 2550 just clears
    // it. Under the gain graph this row ends at 3390 + 225 = 3615, short of the phase title at
    // 3660; a taller graph would need kPhaseTop moved as well.
    constexpr int kDivision = kGraphHeight + 150;  // below the bottom scale caption
    Label22 = Lab(f, "Label22", -1, 120, kGainTop + kDivision, 480, kScaleRow);
    Label12 = Lab(f, "Label12", -1, 640, kGainTop + kDivision, 800, kScaleRow);
    Label23 = Lab(f, "Label23", -1, 120, kPhaseTop + kDivision, 480, kScaleRow);
    Label13 = Lab(f, "Label13", -1, 640, kPhaseTop + kDivision, 800, kScaleRow);
    Label22->SetAlignment(1);
    Label23->SetAlignment(1);
    // The block below the graphs: the settings at the left, the marker read-outs beside them.
    constexpr int kHead = 6900, kRow1 = 7200, kRow2 = 7500, kComment = 7860;
    Label24 = Lab(f, "Label24", -1, 120, kHead, 3400);
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int top = i == 0 ? kRow1 : kRow2;
        Label8[k] = Lab(f, "Label8", i, 120, top, 1500);
        Text1[k] = Lab(f, "Text1", i, 1680, top, 700);
        Text1[k]->SetAlignment(1);
        Label9[k] = Lab(f, "Label9", i, 2440, top, 1300);
    }
    Label5[0] = Lab(f, "Label5", 0, 5460, kHead, 1260);
    Label5[1] = Lab(f, "Label5", 1, 6800, kHead, 1140);
    Label5[2] = Lab(f, "Label5", 2, 7980, kHead, 1240);
    // One row a marker: heading, frequency with its unit, gain and phase with their units (the
    // resonance's values in Label7, the anti-resonance's in Label6).
    for (const bool resonance : {true, false}) {
        const int top = resonance ? kRow1 : kRow2;
        const char* valueName = resonance ? "Label7" : "Label6";
        // Picks the array that holds the values of the marker in this row. Item 0 is created in
        // neither array, so loops over them must not start there.
        auto value = [&](int item) -> std::unique_ptr<forms::Label>& {
            return (resonance ? Label7[static_cast<std::size_t>(item)] : Label6[static_cast<std::size_t>(item)]);
        };
        // The gain and phase units of both markers live in Label6: items 4 and 5 for the resonance
        // row, 6 and 7 for the anti-resonance row. They do not collide with items 1 to 3, the
        // anti-resonance's frequency unit and values.
        const int unit = resonance ? 4 : 6;
        (resonance ? Label10 : Label19) = Lab(f, resonance ? "Label10" : "Label19", -1, 3900, top, 1500);
        std::unique_ptr<forms::Label>& freq = resonance ? Text4 : Text3;
        freq = Lab(f, resonance ? "Text4" : "Text3", -1, 5460, top, 900);
        value(1) = Lab(f, valueName, 1, 6400, top, 360);
        value(2) = Lab(f, valueName, 2, 6800, top, 700);
        Label6[static_cast<std::size_t>(unit)] = Lab(f, "Label6", unit, 7540, top, 400);
        value(3) = Lab(f, valueName, 3, 7980, top, 700);
        Label6[static_cast<std::size_t>(unit + 1)] = Lab(f, "Label6", unit + 1, 8720, top, 500);
        for (forms::Label* l : {freq.get(), value(2).get(), value(3).get()}) l->SetAlignment(1);
    }
    Label34 = Lab(f, "Label34", -1, 120, kComment, 1000);
    Label27 = Lab(f, "Label27", -1, 1200, kComment, 9180);

    // Last, because GraphView takes references to the pictures created above.
    graphView_ = std::make_unique<GraphView>(*this);
}

prtmacana_frm::~prtmacana_frm() = default;

void prtmacana_frm::Form_Load() {
    SetUpFailed = false;
    try {
        FormTexts.assign(6, std::string());
        // Without its texts the page unloads itself and SetUpFailed stays false; PrintAnalyzerPage
        // recognises this case by IsLoaded().
        if (app::LoadFormTexts(FormTexts, "8601") != -1 || FormTexts[1].empty()) {
            Unload();
            return;
        }
        Label17->SetCaption(FormTexts[1]);
        Label20->SetCaption(FormTexts[2]);
        Label10->SetCaption(FormTexts[3]);
        Label19->SetCaption(FormTexts[4]);
        Label24->SetCaption(FormTexts[5]);
        // A white page: every picture and label takes the page's colour.
        app::ApplyFormLook(*this, -1);
        // The white is set after ApplyFormLook so that it has the last word, and before the loop,
        // which copies BackColor() to the pictures and labels.
        SetBackColor(forms::vbWhite);
        for (forms::Control* c : Controls())
            if (dynamic_cast<forms::PictureBox*>(c) || dynamic_cast<forms::Label*>(c)) c->SetBackColor(BackColor());
        Move(0, 0, kPageWidth, kPageHeight);
        // The scale captions and frequency labels in the analyzer window's small type.
        for (auto* labels : {&Label15, &Label16})
            for (auto& l : *labels) l->SetFontSize(8);
        for (auto* labels : {&Label3, &Label4})
            for (auto& l : *labels) l->SetFontSize(8);
        // The order matters: Init copies the scale captions, ReadAxisDivisions gets them through
        // GraphView, and only then are the page's zero lines and values per division ready for the
        // drawing.
        Init();
        tuning::ReadAxisDivisions(*graphView_);
        tuning::RedrawBodeGraphs(*graphView_, GainZeroY, GainPerDiv, PhaseZeroY, PhasePerDiv);
    } catch (const vb::VbError& e) {
        // The error is reported here and goes no further. The page stays loaded, so this flag is
        // what keeps PrintAnalyzerPage from printing a half-filled page.
        SetUpFailed = true;
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
}

// Copies the texts as they stand in the analyzer window, so the page shows that window's current
// scales and language. The marker frequencies and values are not copied; they arrive through
// GraphView's SetMarkerFreqText and SetMarkerValueText.
void prtmacana_frm::Init() {
    macana_frm* a = PrtmacanaAnalyzerWindow();
    // Raises before the first use of the window; Form_Load catches the error and marks the page as
    // failed.
    if (!a) vb::RaiseVbError(vb::VbErrObjectNotSet);
    Label11->SetCaption(a->Label11->Caption());
    Label11->SetVisible(a->Label11->Visible());
    for (std::size_t i = 0; i < 6; ++i) {
        Label3[i]->SetCaption(a->Label3[i]->Caption());
        Label4[i]->SetCaption(a->Label4[i]->Caption());
    }
    for (std::size_t i = 0; i < 7; ++i) {
        Label15[i]->SetCaption(a->Label15[i]->Caption());
        Label16[i]->SetCaption(a->Label16[i]->Caption());
    }
    Label12->SetCaption(a->Label12->Caption());
    Label13->SetCaption(a->Label13->Caption());
    Label34->SetCaption(a->Label34->Caption());
    Label27->SetCaption(a->Text5->Text());
    for (std::size_t i = 0; i < 2; ++i) {
        Label1[i]->SetCaption(a->Label1[i]->Caption());
        Label2[i]->SetCaption(a->Label2[i]->Caption());
        Label8[i]->SetCaption(a->Label8[i]->Caption());
        // The names differ between the two windows: the analyzer's Label19 fills Label9 here, as
        // its Text5 fills Label27 above.
        Label9[i]->SetCaption(a->Label19[i]->Caption());
        Text1[i]->SetCaption(a->Text1[i]->Text());
    }
    // The read-outs' column titles and units are the cursor read-out's: frequency, gain, phase.
    for (std::size_t i = 0; i < 3; ++i) Label5[i]->SetCaption(a->Label5[i]->Caption());
    Label6[1]->SetCaption(a->Label6[1]->Caption());
    Label7[1]->SetCaption(a->Label7[1]->Caption());
    for (std::size_t i = 4; i < 8; ++i) Label6[i]->SetCaption(a->Label6[i]->Caption());
    // The shared values are used on purpose: the page's own GainPerDiv and PhasePerDiv are read
    // from the captions only after Init.
    Label22->SetCaption(vb::CStr(tuning::GainPerDiv));
    Label23->SetCaption(vb::CStr(tuning::PhasePerDiv));
}

// Returns a reference to one stored function, so a caller sets the hook by assigning to the
// result. It is empty at first, and once set it is called for each later page until it is replaced
// or cleared.
std::function<void(prtmacana_frm&)>& BeforeAnalyzerPagePrint() {
    static std::function<void(prtmacana_frm&)> hook;
    return hook;
}

void PrintAnalyzerPage() {
    // A first point with gain, phase and frequency all 0 counts as no result: there is a beep and
    // no page is built.
    if (tuning::AnalyzerGain[0] == 0 && tuning::AnalyzerPhase[0] == 0 && tuning::AnalyzerFreq[0] == 0) {
        QApplication::beep();
        return;
    }
    // Checked before the page is built, so that the error reaches the caller; raised in Init it
    // would be caught and reported in Form_Load.
    if (!PrtmacanaAnalyzerWindow()) vb::RaiseVbError(vb::VbErrObjectNotSet);
    // Must be declared before the page. Locals are destroyed in reverse order, so the page is
    // unloaded and destroyed first and the analyzer window's drawing state comes back last, after
    // anything the page may have changed.
    const SharedDrawing kept;
    prtmacana_frm page;
    // The page goes whatever happens, also when the printer fails.
    struct Release {
        prtmacana_frm& page;
        ~Release() {
            // A page that failed to load its texts has unloaded itself already.
            if (page.IsLoaded()) page.Unload();
        }
    } release{page};
    page.Load();
    // Both failures end here without an exception: the page is gone, or Form_Load has already
    // reported its error.
    if (!page.IsLoaded() || page.SetUpFailed) return;
    // The page is loaded but not shown by this function, so the pictures are refreshed explicitly
    // before the image is taken. The hook runs after that and before the grab, so what it changes
    // on the page can still be printed.
    page.Picture1->Refresh();
    page.Picture2->Refresh();
    page.Widget()->update();
    if (BeforeAnalyzerPagePrint()) BeforeAnalyzerPagePrint()(page);
    const QImage image = forms::GrabWidget(page.Widget());
    std::string error;
    // 482 is the Visual Basic number for a printer error. The printer's own message is preferred,
    // and the standard text stands in when it is empty. The exception passes through Release and
    // SharedDrawing, so the page is unloaded and the drawing state restored before the caller sees
    // it.
    if (!forms::PrintImage(image, forms::CurrentPrinter(), &error))
        throw vb::VbError(482, error.empty() ? vb::VbErrorText(482) : error);
}

}  // namespace twr::analyzer
