/*
 * Draws gain and phase curves on two pictures and lets the user change the division size and the
 * position of each scale. Form_Load sets the starting scales through Init and plots the analyzer's
 * curves; Command1_Click computes the open loops, after which Redraw plots those instead. The
 * up/down buttons and the division boxes change GainLevel, PhaseLevel, GainDiv or PhaseDiv, then
 * call ShowScales and Redraw, so captions and curves come from the same numbers. The axes go first
 * in each drawing, because the curves lie on top of them.
 */
#include "tuning/gui/graphRobust_frm.h"

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_color.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_graph.h"
#include "tuning/gui/bode_scale_captions.h"
#include "tuning/robust_bode.h"
#include "tuning/robust_compensation.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

constexpr forms::VbColor kGraphBack = 0x808080;
constexpr int kCurrentLoopColour = 4;  // dark red
constexpr int kMachineColour = 15;     // white
constexpr int kCurveWidth = 2;
// The gain picture ends at 840 + 2325 = 3165 and the phase picture starts at 3705; the gap holds
// the gain graph's frequency labels and division box, which ends at 3390 + 300 = 3690.
constexpr int kGraphLeft = 600, kGainTop = 840, kPhaseTop = 3705, kGraphWidth = 5950, kGraphHeight = 2325;
// The wider steps of 600 split the boxes into groups of four, one, three and five. The first four
// are filled at opening, the others by Command1_Click.
constexpr int kBoxTops[13] = {1065, 1440, 1800, 2160, 2760, 3360, 3720, 4080, 4680, 5040, 5400, 5760, 6120};
// These lists must hold the starting divisions that Init selects, \"20\" here and \"90\" below.
const char* const kGainDivisions[] = {"60", "40", "20", "10", "5"};
const char* const kPhaseDivisions[] = {"180", "120", "90", "60", "45", "30"};

// Rounded to three decimals, an exact tie to the even neighbour.
double ThreeDecimals(double v) { return std::nearbyint(v * 1000) / 1000; }

// An index of -1 is passed for a label that stands alone, 0 and up for a member of a label array.
std::unique_ptr<forms::Label> MakeLabel(forms::Form& form, const char* name, int index, int left, int top, int width,
                                        int height = 225) {
    auto l = std::make_unique<forms::Label>(form, name, index);
    l->Move(left, top, width, height);
    return l;
}

}  // namespace

// What the shared axes drawing reaches of this window: its two pictures and their frequency labels.
class graphRobust_frm::GraphView final : public BodeGraphView {
public:
    // Binds references to both pictures, so they must exist before the view is built.
    explicit GraphView(graphRobust_frm& w) : w_(w), gain_(*w.Picture1), phase_(*w.Picture2) {}
    BodeWindow Kind() const override { return BodeWindow::RobustGraph; }
    graph::DrawSurface& Picture(int graph) override { return graph == 1 ? gain_ : phase_; }
    double PictureLeft(int graph) const override { return Pic(graph).Left(); }
    double PictureHeight(int graph) const override { return Pic(graph).Height(); }
    double AxisLabelWidth(int graph, int item) const override { return Labels(graph)[Item(item)]->Width(); }
    void SetAxisLabelLeft(int graph, int item, double left) override {
        forms::Label& l = *Labels(graph)[Item(item)];
        // Move takes whole numbers, so the computed position is rounded; only the left edge
        // changes.
        l.Move(static_cast<int>(std::nearbyint(left)), l.Top(), l.Width(), l.Height());
    }

private:
    forms::PictureBox& Pic(int graph) const { return graph == 1 ? *w_.Picture1 : *w_.Picture2; }
    const std::array<std::unique_ptr<forms::Label>, 6>& Labels(int graph) const {
        return graph == 1 ? w_.Label3 : w_.Label4;
    }
    // Keeps an out-of-range item on the nearest of the six labels rather than indexing past the
    // array.
    static std::size_t Item(int item) { return static_cast<std::size_t>(std::clamp(item, 0, 5)); }
    graphRobust_frm& w_;
    graph::PictureBoxSurface gain_, phase_;
};

graphRobust_frm::graphRobust_frm() : Form("graphRobust_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    Picture1 = std::make_unique<PictureBox>(*this, "Picture1");
    Picture1->Move(kGraphLeft, kGainTop, kGraphWidth, kGraphHeight);
    Picture2 = std::make_unique<PictureBox>(*this, "Picture2");
    Picture2->Move(kGraphLeft, kPhaseTop, kGraphWidth, kGraphHeight);
    for (int i = 0; i < 7; ++i) {
        // One label per 360 units: the seventh gain label starts at 840 + 6 * 360 = 3000, still
        // beside the picture that ends at 3165.
        Label15[static_cast<std::size_t>(i)] = MakeLabel(*this, "Label15", i, 45, kGainTop + 360 * i, 520);
        Label16[static_cast<std::size_t>(i)] = MakeLabel(*this, "Label16", i, 45, kPhaseTop + 360 * i, 520);
        Label15[static_cast<std::size_t>(i)]->SetAlignment(1);
        Label16[static_cast<std::size_t>(i)]->SetAlignment(1);
    }
    for (int i = 0; i < 6; ++i) {
        // The last label is wider because its caption also carries the unit text. It has a fixed
        // place lower down, while the others start at the graph's left edge until the axes drawing
        // moves them.
        const int width = i == 5 ? 780 : i == 0 ? 360 : 480;
        const bool last = i == 5;
        Label3[static_cast<std::size_t>(i)] =
            MakeLabel(*this, "Label3", i, last ? 5880 : kGraphLeft, last ? 3420 : kGainTop + kGraphHeight, width);
        Label4[static_cast<std::size_t>(i)] =
            MakeLabel(*this, "Label4", i, last ? 5880 : kGraphLeft, last ? 6300 : kPhaseTop + kGraphHeight + 15, width);
        for (auto* labels : {&Label3, &Label4})
            (*labels)[static_cast<std::size_t>(i)]->SetAlignment(i == 0 ? 0 : i == 5 ? 1 : 2);
    }
    for (int k = 0; k < 2; ++k) {
        auto& box = CmbYDiv[static_cast<std::size_t>(k)];
        box = std::make_unique<ComboBox>(*this, "CmbYDiv", k, nullptr, 0);
        box->Move(kGraphLeft, k == 0 ? 3390 : 6285, 1260, 300);
        // Selects the whole text on entry, so that typing replaces the old division.
        box->GotFocus = [this, k] {
            forms::ComboBox& b = *CmbYDiv[static_cast<std::size_t>(k)];
            b.SetSelStart(0);
            b.SetSelLength(static_cast<int>(b.Text().size()));
        };
        // The key is passed by reference: the filter sees it first, and Enter (13) is set to 0
        // once recognised so that the box does not handle it as well. Enter then takes the text
        // without leaving the box.
        box->KeyPress = [this, k](int& key) {
            RobustKeyCaptureNumeric(key);
            if (key != 13) return;
            key = 0;
            CmbYDiv_LostFocus(k);
        };
        box->Click = [this, k] { CmbYDiv_LostFocus(k); };
        // Leaving the box for another control of this window checks its text first (a refused
        // text keeps the focus); leaving it for another window takes what the box holds as it is.
        box->Validate = [this, k](bool& cancel) {
            if (!CheckDivisionText(k)) cancel = true;
        };
        // Applies without checking again, since Validate has already done so for a move within
        // this window. Only the highlight is removed first.
        box->LostFocus = [this, k] {
            CmbYDiv[static_cast<std::size_t>(k)]->SetSelLength(0);
            ApplyDivisions(k);
        };
    }
    Label12 = MakeLabel(*this, "Label12", -1, 1920, 3435, 900);
    Label13 = MakeLabel(*this, "Label13", -1, 1920, 6330, 900);
    Label18 = MakeLabel(*this, "Label18", -1, 0, 360, 555);
    Label17 = MakeLabel(*this, "Label17", -1, 0, 585, 555);
    // The phase graph's caption and unit below its scale.
    Label21 = MakeLabel(*this, "Label21", -1, 0, 6300, 555);
    Label20 = MakeLabel(*this, "Label20", -1, 0, 6525, 555);
    Label2 = MakeLabel(*this, "Label2", -1, 840, 360, 5580, 255);
    for (int k = 0; k < 2; ++k) {
        // At the top and the bottom end of each graph's right edge.
        Command3[static_cast<std::size_t>(k)] = std::make_unique<CommandButton>(*this, "Command3", k);
        // The lower button is placed by its bottom edge: 840 + 2325 - 270 = 2895, so it ends level
        // with the picture at 3165.
        Command3[static_cast<std::size_t>(k)]->Move(6570, k == 0 ? kGainTop : kGainTop + kGraphHeight - 270, 255, 270);
        Command3[static_cast<std::size_t>(k)]->Click = [this, k] { robustUpDwnBtn(1, k); };
        Command4[static_cast<std::size_t>(k)] = std::make_unique<CommandButton>(*this, "Command4", k);
        Command4[static_cast<std::size_t>(k)]->Move(6570, k == 0 ? kPhaseTop : kPhaseTop + kGraphHeight - 270, 255,
                                                    270);
        Command4[static_cast<std::size_t>(k)]->Click = [this, k] { robustUpDwnBtn(2, k); };
    }
    for (int i = 0; i < 13; ++i) {
        const int top = kBoxTops[i];
        Label1[static_cast<std::size_t>(i)] = MakeLabel(*this, "Label1", i, 6840, top + 45, 460);
        auto& t = Text1[static_cast<std::size_t>(i)];
        t = std::make_unique<TextBox>(*this, "Text1", i);
        t->Move(7320, top, 1080, 315);
        t->SetAlignment(1);
        // Locked because the boxes only display results; nothing reads them back.
        t->SetLocked(true);
    }
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(6480, 120, 1200, 420);
    Command1->Click = [this] { Command1_Click(); };
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(7080, 6600, 1200, 420);
    Command2->Click = [this] { Unload(); };
    Move(0, 0, 8640, 7560);
    // Comes after the pictures are created, because the GraphView constructor dereferences both of
    // them.
    view_ = std::make_unique<GraphView>(*this);
}

// Defined here, where GraphView and the control classes are complete types, as the unique_ptr
// members require for deletion.
graphRobust_frm::~graphRobust_frm() = default;

void graphRobust_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        Move(0, 0);
        // Indexes 0 to 30; captions are taken from 1 to 24, so a shorter vector would have to keep
        // at least 25 entries.
        texts.assign(31, "");
        // Any result other than -1 is a failed load: the window closes with nothing drawn.
        if (app::LoadFormTexts(texts, "CE01") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        for (int i = 0; i < 13; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(2 + i)]);
        Label2->SetCaption(texts[15]);
        Label18->SetCaption(texts[17]);
        Label21->SetCaption(texts[18]);
        Label12->SetCaption(texts[19]);
        Label13->SetCaption(texts[20]);
        Label17->SetCaption(texts[21]);
        Label20->SetCaption(texts[22]);
        Command1->SetCaption(texts[23]);
        Command2->SetCaption(texts[24]);
        static const char* const kDecades[] = {"1", "10", "100", "1000"};
        for (auto* labels : {&Label3, &Label4}) {
            (*labels)[0]->SetCaption(vb::Format(0.1, "0.0"));
            // Labels 1 to 4 take the decades 1 to 1000; the two ends of the axis, 0 and 5, are set
            // apart from this loop.
            for (std::size_t i = 1; i <= 4; ++i) (*labels)[i]->SetCaption(kDecades[i - 1]);
            (*labels)[5]->SetCaption(vb::Format(4.5, "0.0") + texts[16]);
        }
        for (int k = 0; k < 2; ++k) {
            SetButtonPicture(*Command3[static_cast<std::size_t>(k)], k == 0 ? "^" : "v",
                             k == 0 ? "robust_up.bmp" : "robust_down.bmp");
            SetButtonPicture(*Command4[static_cast<std::size_t>(k)], k == 0 ? "^" : "v",
                             k == 0 ? "robust_up.bmp" : "robust_down.bmp");
        }
        Picture1->SetBackColor(kGraphBack);
        Picture2->SetBackColor(kGraphBack);
        // Must precede the drawing: it sets the levels and divisions and copies the curves that
        // the two plots below use.
        Init();
        DrawBodeAxes(*view_, 1);
        DrawBodeAxes(*view_, 2);
        // The measured machine.
        RobustGraphPlot(PlotGain, GainLevel, GainDiv, 1, kMachineColour);
        RobustGraphPlot(PlotPhase, PhaseLevel, PhaseDiv, 2, kMachineColour);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Records this window's name in the shared RobustWindowName each time the window becomes active.
void graphRobust_frm::Form_Activate() { RobustWindowName = Name(); }

void graphRobust_frm::Init() {
    // Empties the lists first, because the entries are added again below.
    for (auto& box : CmbYDiv) box->Clear();
    GainDiv = 20;
    PhaseDiv = 90;
    // The last accepted texts start as those shown, so that a refused text has one to go back to.
    LastDivText = {"20", "90"};
    GainLevel = 4;
    PhaseLevel = 2;
    ShowScales();
    for (const char* d : kGainDivisions) CmbYDiv[0]->AddItem(d);
    for (const char* d : kPhaseDivisions) CmbYDiv[1]->AddItem(d);
    CmbYDiv[0]->SetText("20");
    CmbYDiv[1]->SetText("90");
    const auto& r = RobustResult;
    Text1[0]->SetText(vb::CStr(r.robust_PG2_start));
    Text1[1]->SetText(vb::CStr(r.robust_vg2_start));
    Text1[2]->SetText(vb::CStr(r.robust_VIC_start));
    // The inertia is shown divided by 10000, so a stored 25000 appears as 2.5.
    Text1[3]->SetText(vb::CStr(AnalyzerMotorInertia / 10000));
    // Copies of the analyzer's curves, so Redraw can later replace them without touching the
    // originals.
    PlotGain = AnalyzerGain;
    PlotPhase = AnalyzerPhase;
}

void graphRobust_frm::ShowScales() {
    // The level shifts the scale in whole divisions around 3. At the start the gain gets 20 * (4 -
    // 3) = 20 and the phase 90 * (2 - 3) = -90; level 3 gives 0.
    SetScaleCaptions(Label15, GainDiv * (GainLevel - 3), GainDiv);
    SetScaleCaptions(Label16, PhaseDiv * (PhaseLevel - 3), PhaseDiv);
}

void graphRobust_frm::RobustGraphPlot(const std::vector<double>& curve, std::int32_t level, std::int32_t perDiv,
                                      int gpflg, int clrnum) {
    graph::DrawSurface& pic = view_->Picture(gpflg);
    // The scale extents may be negative when an axis is reversed, so only their size is passed on.
    const double h = std::fabs(pic.ScaleHeight()), w = std::fabs(pic.ScaleWidth());
    const std::vector<graph::SurfacePoint> points = RobustCurvePoints(curve, level, perDiv, h, w);
    // A line needs two points; an empty or single-point curve leaves the axes as they are.
    if (points.size() < 2) return;
    // Solid segments over the dotted grid.
    const int width = pic.DrawWidth(), style = pic.DrawStyle();
    pic.SetDrawWidth(kCurveWidth);
    pic.SetDrawStyle(0);
    pic.Polyline(points, vb::QBColor(clrnum));
    // The pen goes back to what it was, so that later drawing on this surface does not inherit the
    // thick solid line.
    pic.SetDrawWidth(width);
    pic.SetDrawStyle(style);
}

// Rebuilds both graphs from the current levels and divisions. The dark red curves are drawn before
// the white ones, so white stays visible where they overlap, and PlotGain and PlotPhase end up
// holding the compensated curves.
void graphRobust_frm::Redraw() {
    DrawBodeAxes(*view_, 1);
    DrawBodeAxes(*view_, 2);
    // Before the first computation of the program run there is nothing to draw on the axes.
    if (RobustOpenLoopsComputed()) {
        PlotGain = RobustOpenLoopGain;
        PlotPhase = RobustOpenLoopPhase;
        RobustGraphPlot(PlotGain, GainLevel, GainDiv, 1, kCurrentLoopColour);
        RobustGraphPlot(PlotPhase, PhaseLevel, PhaseDiv, 2, kCurrentLoopColour);
        PlotGain = RobustCompensatedGain;
        PlotPhase = RobustCompensatedPhase;
        RobustGraphPlot(PlotGain, GainLevel, GainDiv, 1, kMachineColour);
        RobustGraphPlot(PlotPhase, PhaseLevel, PhaseDiv, 2, kMachineColour);
    }
    Picture1->Refresh();
    Picture2->Refresh();
}

void graphRobust_frm::Command1_Click() {
    // Offline, only a message appears; the value boxes and curves stay unchanged.
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        return;
    }
    try {
        const auto& r = RobustResult;
        Text1[4]->SetText(vb::CStr(ThreeDecimals(r.robust_wlpf)));
        Text1[5]->SetText(vb::CStr(r.dKm));
        Text1[6]->SetText(vb::CStr(ThreeDecimals(r.robust_WL)));
        Text1[7]->SetText(vb::CStr(r.robust_kgv));
        const double shown[] = {r.robust_K1, r.robust_H1, r.robust_H2, r.robust_F1, r.robust_F2};
        // Int rounds down, not toward zero: 12.7 shows as 12 and -2.5 as -3. The five values fill
        // boxes 8 to 12.
        for (std::size_t i = 0; i < 5; ++i) Text1[8 + i]->SetText(vb::CStr(vb::Int(shown[i])));
        // Has to run before Redraw, which plots the open loop results this call computes.
        ComputeRobustOpenLoops();
        Redraw();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void graphRobust_frm::robustUpDwnBtn(int gpflg, int index) {
    // A reference to the level of the chosen graph, so one body serves both. The level stays
    // within 0 to 6: another press at either end redraws the same picture.
    std::int32_t& level = gpflg == 1 ? GainLevel : PhaseLevel;
    if (index == 0)
        level = std::max(level - 1, 0);
    else if (index == 1)
        level = std::min(level + 1, 6);
    try {
        ShowScales();
        Redraw();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Called on Enter and on a choice from the list, not by the LostFocus event itself. A refused text
// is never applied, so the divisions and graphs stay as they were.
void graphRobust_frm::CmbYDiv_LostFocus(int index) {
    CmbYDiv[static_cast<std::size_t>(index)]->SetSelLength(0);
    if (CheckDivisionText(index)) ApplyDivisions(index);
}

bool graphRobust_frm::CheckDivisionText(int index) {
    forms::ComboBox& box = *CmbYDiv[static_cast<std::size_t>(index)];
    // With another window active, or the box disabled, the text passes unchecked. Taking the focus
    // back here would pull the user away from the other window.
    if (forms::ActiveForm() != this || !box.Enabled()) return true;
    // The last accepted text goes along as the one to fall back on; check.text is what the box
    // should show in either case.
    const RobustDivisionCheck check = RobustCheckDivision(box.Text(), LastDivText[static_cast<std::size_t>(index)]);
    if (!check.accepted) {
        box.SetText(check.text);
        // The restored text is selected whole, so the user can type over it at once.
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(check.text.size()));
        box.SetFocus();
        return false;
    }
    // An accepted text may come back in a different form; the box is written only when it differs.
    if (check.text != box.Text()) box.SetText(check.text);
    return true;
}

void graphRobust_frm::ApplyDivisions(int index) {
    forms::ComboBox& box = *CmbYDiv[static_cast<std::size_t>(index)];
    // A text that holds no number (left while another window was active) is not taken.
    if (RobustAscchk(box.Text())) LastDivText[static_cast<std::size_t>(index)] = box.Text();
    // Both boxes are read whichever one changed, and each call also gets the division now in
    // force.
    GainDiv = RobustDivisionValue(CmbYDiv[0]->Text(), LastDivText[0], GainDiv);
    PhaseDiv = RobustDivisionValue(CmbYDiv[1]->Text(), LastDivText[1], PhaseDiv);
    try {
        ShowScales();
        Redraw();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

}  // namespace twr::tuning
