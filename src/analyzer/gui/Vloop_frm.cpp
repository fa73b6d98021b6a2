/*
 * Shows the computed velocity-loop response as a gain and a phase graph, on two tabs that share
 * one set of pictures and controls. What differs between the tabs (divisions, scale middles, zero
 * lines, cursor) is kept in two-element arrays indexed by ShownPage and swapped in SSTab1_Click.
 * Form_Load takes starting values from the analyzer's result and captions from its window. Changed
 * entries, filter switches, tab changes and activation lead to Compute, which works through
 * LoopView; its Redraw sets GraphReady and draws through GraphView. GraphReady stays 0 until then,
 * which holds back scale handling and drawing.
 */
#include "analyzer/gui/Vloop_frm.h"

#include <QWidget>

#include "analyzer/gui/bode_window_view.h"
#include "analyzer/gui/macana_frm.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/value_text.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_controls.h"
#include "tuning/bode_layout.h"

namespace twr::analyzer {

namespace {

// Colours hold blue in the high byte and red in the low one: 0x0000FF is red, and 8421504 is
// 0x808080, a mid grey.
constexpr forms::VbColor kGraphBack = 8421504;
constexpr forms::VbColor kCursorGreen = 0x00FF00;
constexpr forms::VbColor kRed = 0x0000FF;
constexpr int kBaseWidth = 9645;
constexpr int kBaseHeight = 7755;
// The highest level the up arrow reaches; a typed level is held to the limits of the parameter
// table instead.
constexpr int kTopLevel = 32;

// Null when the analyzer window is not open; Form_Load and Init then do without its captions.
macana_frm* AnalyzerWindow() { return dynamic_cast<macana_frm*>(forms::FindLoadedForm("macana_frm")); }

// Columns 2 and 3 are passed as the lower and upper limit. Entries 0, 1, 2 and 3 use rows 25, 6, 7
// and 8. The conversion can raise a VbError, so calls belong inside a try block.
double RowLimit(int row, int column) { return vb::CDbl(app::ParamListCell(app::TuningParamTable, row, column)); }

void SelectAll(forms::TextBox& box) {
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    box.SetFocus();
}

}  // namespace

// The gain/phase routines' view of the window: the scales of the page shown.
class Vloop_frm::GraphView final : public BodeWindowView<Vloop_frm> {
public:
    // The base gets the scales of page 0; the two overrides below replace them with those of the
    // page shown.
    explicit GraphView(Vloop_frm& w)
        : BodeWindowView(w, tuning::BodeWindow::VelocityLoop, w.GainZeroY[0], w.GainDiv[0], w.PhaseZeroY[0],
                         w.PhaseDiv[0]) {}
    // A reference is returned, so a routine that changes the scale changes the shown page's stored
    // value and leaves the other page's alone.
    std::int32_t& ZeroY(int graph) override {
        const auto p = static_cast<std::size_t>(w_.ShownPage());
        return graph == 1 ? w_.GainZeroY[p] : w_.PhaseZeroY[p];
    }
    std::int32_t& PerDiv(int graph) override {
        const auto p = static_cast<std::size_t>(w_.ShownPage());
        return graph == 1 ? w_.GainDiv[p] : w_.PhaseDiv[p];
    }
};

// The computation's view of the window.
class Vloop_frm::LoopView final : public VloopView {
public:
    explicit LoopView(Vloop_frm& w) : w_(w) {}
    std::string EntryText(int entry) const override { return w_.Text1[Item(entry)]->Text(); }
    void SetEntryText(int entry, const std::string& text) override { w_.Text1[Item(entry)]->SetText(text); }
    void SelectEntry(int entry) override { SelectAll(*w_.Text1[Item(entry)]); }
    // An index outside the five switches reads as not ticked.
    bool SwitchTicked(int index) const override {
        return index >= 0 && index < 5 && w_.Check1[static_cast<std::size_t>(index)]->Value() == 1;
    }
    int Page() const override { return w_.ShownPage(); }
    void SetMargin(int item, const std::string& text, bool negative) override {
        forms::Label& l = *w_.Label8[static_cast<std::size_t>(item & 3)];
        l.SetCaption(text);
        // Items 1 and 3 are the phase and gain margins. A negative one turns red, bold and larger;
        // the other branch of each choice puts the normal look back, since the labels are reused
        // for the next result.
        if (item == 1 || item == 3) {
            l.SetForeColor(negative ? kRed : forms::vbButtonText);
            l.SetFontSize(negative ? 10 : 9);
            l.SetFontBold(negative);
        }
    }
    void Redraw() override {
        // Must be set before the resize call: with GraphReady at 0 Form_Resize would lay out the
        // window but draw no curves.
        w_.GraphReady = 1;
        w_.Form_Resize();
    }

private:
    // Keeps an entry number inside the four boxes: -1 gives box 0 and 7 gives box 3.
    static std::size_t Item(int entry) { return static_cast<std::size_t>(std::clamp(entry, 0, 3)); }
    Vloop_frm& w_;
};

// Containers are created before their contents, because a child needs the parent's widget. The
// graph area Picture9 belongs to the form and not to a tab, so both tabs show the same pictures.
Vloop_frm::Vloop_frm() : Form("Vloop_frm", forms::FormKind::MdiChild) {
    Label5 = std::make_unique<forms::Label>(*this, "Label5");
    SSTab1 = std::make_unique<forms::TabControl>(*this, "SSTab1", -1, nullptr, 2);
    Picture9 = std::make_unique<forms::PictureBox>(*this, "Picture9");
    QWidget* area = Picture9->Widget();
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1", -1, area);
    Picture2 = std::make_unique<forms::PictureBox>(*this, "Picture2", -1, area);
    Picture5[0] = std::make_unique<forms::PictureBox>(*this, "Picture5", 0, Picture1->Widget());
    Picture5[1] = std::make_unique<forms::PictureBox>(*this, "Picture5", 1, Picture2->Widget());
    // The scale labels, division boxes and shift buttons placed further down come from this call,
    // so it must run before the layout.
    CreateBodeScaleControls(*this, area);
    Picture10 = std::make_unique<forms::PictureBox>(*this, "Picture10");
    QWidget* entries = Picture10->Widget();
    for (int i = 0; i < 6; ++i)
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i, entries);
    for (int i = 0; i < 4; ++i)
        Text1[static_cast<std::size_t>(i)] = std::make_unique<forms::TextBox>(*this, "Text1", i, entries);
    UpDown1 = std::make_unique<forms::UpDown>(*this, "UpDown1", -1, entries);
    for (int i = 0; i < 5; ++i)
        Check1[static_cast<std::size_t>(i)] = std::make_unique<forms::CheckBox>(*this, "Check1", i, entries);
    Command7 = std::make_unique<forms::CommandButton>(*this, "Command7");
    Picture8 = std::make_unique<forms::PictureBox>(*this, "Picture8");
    for (int i = 0; i < 2; ++i)
        Label6[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label6", i, Picture8->Widget());
    for (int i = 0; i < 4; ++i) {
        Label8[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label8", i, Picture8->Widget());
        Label7[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label7", i, Picture8->Widget());
    }
    Command12 = std::make_unique<forms::CommandButton>(*this, "Command12");
    Picture3[1] = std::make_unique<forms::PictureBox>(*this, "Picture3", 1);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Label31[k] = std::make_unique<forms::Label>(*this, "Label31", i, Picture3[1]->Widget());
        Label30[k] = std::make_unique<forms::Label>(*this, "Label30", i, Picture3[1]->Widget());
        Label23[k] = std::make_unique<forms::Label>(*this, "Label23", i, Picture3[1]->Widget());
    }
    Picture7 = std::make_unique<forms::PictureBox>(*this, "Picture7");
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1", -1, Picture7->Widget());
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2", -1, Picture7->Widget());

    // The design at the minimum size: the pages with the graph area on the left, the entries,
    // the filter button, the margins, the cursor and the two buttons in the right-hand column
    // (the layout keeps the column at the right edge and the graphs filling the pages).
    Move(0, 0, kBaseWidth, kBaseHeight);
    // If the form reports no inner size yet, the frame is estimated: 9645 - 120 = 9525 wide and
    // 7755 - 420 = 7335 high.
    const int inner = ScaleWidth() > 0 ? ScaleWidth() : kBaseWidth - 120;
    const int innerHeight = ScaleHeight() > 0 ? ScaleHeight() : kBaseHeight - 420;
    constexpr int kTabTop = 585;
    Label5->Move(135, 90, inner - 2550 - 135, 420);
    SSTab1->Move(120, kTabTop, inner - 120 - 2550, innerHeight - kTabTop - 45);
    const int areaWidth = SSTab1->Width() - 30;
    const int areaHeight = SSTab1->Height() - 325;
    Picture9->Move(135, 910, areaWidth, areaHeight);
    // The graphs: the scale column on their left, the frequency labels and the division boxes
    // under each.
    constexpr int kGraphTop = 300;
    constexpr int kGraphLeft = 800;
    const int graphWidth = areaWidth - 800;
    // The 1080 is two strips of 540, one under each graph for its labels and boxes. With an inner
    // height of 7335 the area is 6380 high and each graph (6380 - 300 - 1080) / 2 = 2500; the
    // second starts at 3340 and ends 540 above the bottom.
    const int graphHeight = (areaHeight - kGraphTop - 1080) / 2;
    Picture1->Move(kGraphLeft, kGraphTop, graphWidth, graphHeight);
    Picture2->Move(kGraphLeft, kGraphTop + graphHeight + 540, graphWidth, graphHeight);
    for (forms::PictureBox* bar : {Picture5[0].get(), Picture5[1].get()}) {
        // The cursor is a narrow bar in each picture, as high as the graph, hidden until the
        // cursor is switched on.
        bar->Move(0, 0, 15, graphHeight);
        bar->SetVisible(false);
    }
    for (std::size_t i = 0; i < 7; ++i)
        for (auto* captions : {&Label15, &Label16}) {
            forms::Label& l = *(*captions)[i];
            l.Move(420, 0, 375, 165);
            l.SetAlignment(1);
        }
    // The scale column is narrow: the graphs take the frame's width but 800.
    for (forms::Label* l : {Label17.get(), Label18.get(), Label20.get(), Label21.get()}) l->Move(15, 0, 405, 195);
    // The per-division captions stay with the analyzer window: there is no room beside the boxes.
    Label12->Move(15, 0, 10, 10);
    Label13->Move(15, 0, 10, 10);
    Label12->SetVisible(false);
    Label13->SetVisible(false);
    // Under each graph the "+" shift and the division box in the scale column; the "-" shift
    // stands above each graph at its left edge.
    Combo1->Move(15, 0, 775, 300);
    Combo2->Move(15, 0, 775, 300);
    // Index 0 is the "-" button and index 1 the "+" button; the same index goes to ShiftGraphScale
    // as the direction.
    for (std::size_t i = 0; i < 2; ++i) {
        Command3[i]->SetCaption(i == 0 ? "-" : "+");
        Command4[i]->SetCaption(i == 0 ? "-" : "+");
    }
    Command3[0]->Move(kGraphLeft, kGraphTop - 180, 300, 180);
    Command3[1]->Move(15, 0, 300, 180);
    Command4[0]->Move(kGraphLeft, 0, 300, 180);
    Command4[1]->Move(15, 0, 300, 180);
    for (int i = 0; i < 6; ++i) {
        const auto k = static_cast<std::size_t>(i);
        for (auto [labels, pic] : {std::pair{&Label3, Picture1.get()}, std::pair{&Label4, Picture2.get()}}) {
            forms::Label& l = *(*labels)[k];
            // The first label is aligned left, the last one right and placed near the graph's
            // right edge, and the four between are centred.
            const int width = i == 5 ? 660 : i == 0 ? 360 : 480;
            const int left = i == 5 ? pic->Left() + pic->Width() - 800 : pic->Left();
            l.Move(left, pic->Top() + pic->Height() + 15, width, 225);
            l.SetAlignment(i == 0 ? 0 : i == 5 ? 1 : 2);
        }
    }
    // The right-hand column.
    constexpr int kColumnWidth = 2400;
    const int column = inner - kColumnWidth - 15;
    Picture10->Move(column, 120, kColumnWidth, 2460);
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int top = 60 + i * 360;
        Label1[k]->Move(45, top + 30, 1365, 255);
        Text1[k]->Move(1410, top, 465, 315);
        Text1[k]->SetAlignment(1);
    }
    // The arrows stand beside the level entry (row 0); the labels in the two lines below stand
    // beside the entries of rows 1 and 2.
    UpDown1->Move(1875, 60, 255, 315);
    Label1[4]->Move(1875, 60 + 360 + 30, 510, 255);
    Label1[5]->Move(1875, 60 + 720 + 30, 510, 255);
    for (int i = 0; i < 5; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Switches 0 and 1 share the place of switch 2 at 1500, which causes no overlap on screen
        // because Form_Load hides them. Switches 3 and 4 follow at 1800 and 2100.
        const int top = i < 2 ? 1500 : 1500 + (i - 2) * 300;
        Check1[k]->Move(45, top, 2310, 285);
    }
    Command7->Move(column, 2640, 1140, 375);
    Picture8->Move(column, 3075, kColumnWidth, 1110);
    for (int row = 0; row < 2; ++row) {
        const int top = 30 + row * 540;
        Label6[static_cast<std::size_t>(row)]->Move(45, top, 2310, 225);
        // Row 0: gain crossover (0) and phase margin (1); row 1: phase crossover (2) and gain margin (3).
        for (int c = 0; c < 2; ++c) {
            const auto k = static_cast<std::size_t>(row * 2 + c);
            Label8[k]->Move(45 + c * 1170, top + 255, 660, 255);
            Label8[k]->SetAlignment(1);
        }
    }
    // Label7 is numbered by column while Label8 is numbered by row: Label7[2] belongs to Label8[1]
    // and Label7[1] to Label8[2].
    Label7[0]->Move(720, 285, 420, 255);
    Label7[2]->Move(1890, 285, 465, 255);
    Label7[1]->Move(720, 825, 420, 255);
    Label7[3]->Move(1890, 825, 465, 255);
    // The lower part of the column is built from the bottom up: the cursor panel is placed from
    // the top of Picture7 and Command12 from the top of the cursor panel, so these moves must keep
    // their order.
    Picture7->Move(column, innerHeight - 465 - 10, kColumnWidth, 465);
    Command1->Move(1305, 45, 1050, 375);
    Command2->Move(45, 45, 1245, 375);
    Picture3[1]->Move(column, Picture7->Top() - 230 - 1000, kColumnWidth, 1000);
    // The panel can take the focus by a mouse click but not by the Tab key, and doing so does not
    // validate the entry being left.
    Picture3[1]->Widget()->setFocusPolicy(Qt::ClickFocus);
    Picture3[1]->SetCausesValidation(false);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int top = 60 + i * 300;
        Label31[k]->Move(45, top, 960, 255);
        Label30[k]->Move(1020, top, 840, 255);
        Label30[k]->SetAlignment(1);
        Label23[k]->Move(1890, top, 465, 255);
    }
    Command12->Move(column, Picture3[1]->Top() - 45 - 375, 1140, 375);
    // Closing must be possible while an entry holds a refused value.
    Command1->SetCausesValidation(false);

    // The click handlers below keep a reference to this object, so it must not be replaced as long
    // as the window can receive clicks.
    graphView_ = std::make_unique<GraphView>(*this);
    tuning::BodeLayoutHost& host = *graphView_;
    // Scale changes count only once a result is drawn, and not while the code itself refills the
    // division boxes in Init or SSTab1_Click.
    graphView_->WireScaleControls([this] { return GraphReady != 0 && !switchingPage_; });
    // The shifts only with a result on display.
    for (int i = 0; i < 2; ++i) {
        auto shift = [this, &host, i](int graph) {
            // A gain array that is empty or starts with 0 counts as no result, so there is nothing
            // to shift.
            if (tuning::VloopRespGain.empty() || tuning::VloopRespGain[0] == 0 || GraphReady != 1) return;
            tuning::ShiftGraphScale(host, graph, i);
        };
        Command3[static_cast<std::size_t>(i)]->Click = [shift] { shift(1); };
        Command4[static_cast<std::size_t>(i)]->Click = [shift] { shift(2); };
    }
    graphView_->WireCursorBars(true);
    Command1->Click = [this] { Unload(); };
    Command2->Click = [&host] {
        // Fits each scale to the smallest and largest value of the latest result, gain first, then
        // phase.
        tuning::OptimizeGraphScale(host, 1, tuning::VloopGainMin, tuning::VloopGainMax);
        tuning::OptimizeGraphScale(host, 2, tuning::VloopPhaseMin, tuning::VloopPhaseMax);
    };
    Command7->Click = [] {
        // The dialog is activated only if ShowForm returned a form.
        if (forms::Form* dialog = forms::ShowForm("VloopFilt_frm")) dialog->Activate();
    };
    Command12->Click = [this] { Command12_Click(); };
    SSTab1->Click = [this](int previous) { SSTab1_Click(previous); };
    for (int i = 0; i < 5; ++i)
        Check1[static_cast<std::size_t>(i)]->Click = [this] {
            // Before the first result a click computes nothing; Form_Activate starts the first
            // computation.
            if (GraphReady != 0) Compute();
        };
    WireEntryChecks(this, Text1, 4, [this](int i, bool& cancel) { Text1_Validate(i, cancel); });
    UpDown1->UpClick = [this] { UpDown1_Click(true); };
    UpDown1->DownClick = [this] { UpDown1_Click(false); };
}

Vloop_frm::~Vloop_frm() = default;

// A tab other than 1 counts as page 0, so the result can index the two-element arrays directly.
int Vloop_frm::ShownPage() const { return SSTab1->Tab() == 1 ? 1 : 0; }

void Vloop_frm::Form_Load() {
    loadFailed_ = false;
    // Cleared before the window is moved and filled, so a resize during loading only lays out the
    // panels.
    GraphReady = 0;
    app::ApplyFormLook(*this, -1);
    // The narrow scale column takes small type.
    for (forms::Label* l : {Label17.get(), Label18.get(), Label20.get(), Label21.get()}) l->SetFontSize(7);
    for (std::size_t i = 0; i < 7; ++i) {
        Label15[i]->SetFontSize(7);
        Label16[i]->SetFontSize(7);
    }
    if (app::LanguageCode != "JP")
        for (auto& c : Check1) c->SetFontSize(8);
    Picture1->SetBackColor(kGraphBack);
    Picture2->SetBackColor(kGraphBack);
    Picture3[1]->SetBackColor(forms::vbButtonFace);
    for (auto& bar : Picture5) {
        bar->Move(bar->Left(), bar->Top(), 15, bar->Height());
        bar->SetBackColor(kCursorGreen);
        bar->Widget()->setCursor(Qt::SizeHorCursor);
    }
    forms::SetMousePointer(forms::vbDefault);
    CursorShown = {0, 0};
    // Starting position and the graph width it refers to; SSTab1_Click scales the one by the other
    // when a page is entered.
    CursorSavedLeft = {960, 960};
    CursorSavedWidth = {5865, 5865};
    graphView_->EndCursorDrag();
    Move(Left(), Top(), kBaseWidth, kBaseHeight);
    Picture9->Move(135, 910, Picture9->Width(), Picture9->Height());
    // Nineteen entries, since index 18 is the highest one read below.
    FormTexts.assign(19, std::string());
    // A result other than -1, or an empty title, is a failed load. Form_Activate then closes the
    // window.
    if (app::LoadFormTexts(FormTexts, "DC01") != -1 || FormTexts[1].empty()) {
        loadFailed_ = true;
        return;
    }
    SetCaption(FormTexts[1]);
    Label5->SetCaption(FormTexts[2]);
    for (std::size_t i = 0; i < 5; ++i) Check1[i]->SetCaption(FormTexts[3 + i]);
    SSTab1->SetTabCaption(0, FormTexts[8]);
    SSTab1->SetTabCaption(1, FormTexts[9]);
    SSTab1->SetTab(0);
    // Picture9 is a sibling of the tab control, which would otherwise cover it.
    Picture9->Widget()->raise();
    // The scale button's own caption; opened from the analyzer it takes that window's.
    Command2->SetCaption(FormTexts[18]);
    if (macana_frm* analyzer = AnalyzerWindow()) {
        const std::pair<forms::Label*, const forms::Label*> same[] = {
            {Label17.get(), analyzer->Label17.get()}, {Label20.get(), analyzer->Label20.get()},
            {Label18.get(), analyzer->Label18.get()}, {Label21.get(), analyzer->Label21.get()},
            {Label12.get(), analyzer->Label12.get()}, {Label13.get(), analyzer->Label13.get()}};
        for (auto [mine, theirs] : same) mine->SetCaption(theirs->Caption());
        for (std::size_t i = 0; i < 3; ++i) {
            Label31[i]->SetCaption(analyzer->Label31[i]->Caption());
            Label23[i]->SetCaption(analyzer->Label23[i]->Caption());
        }
        // The units follow the numbering of Label7: 0 and 1 are the two crossover frequencies and
        // share one unit, 2 is the phase margin and 3 the gain margin.
        Label7[0]->SetCaption(analyzer->Label23[0]->Caption());
        Label7[1]->SetCaption(analyzer->Label23[0]->Caption());
        Label7[2]->SetCaption(analyzer->Label23[2]->Caption());
        Label7[3]->SetCaption(analyzer->Label23[1]->Caption());
        Command2->SetCaption(analyzer->Command5->Caption());
    }
    for (std::size_t i = 0; i < 6; ++i) Label1[i]->SetCaption(FormTexts[10 + i]);
    for (std::size_t i = 0; i < 2; ++i) Label6[i]->SetCaption(FormTexts[16 + i]);
    Command1->SetCaption(app::CommonButtonTexts[3]);
    SetButtonPicture(*Command7, "Filter", "macana_Flt.bmp");
    SetButtonPicture(*Command12, "Cursor", "macana_crs.bmp");
    for (std::size_t i = 0; i < 3; ++i) {
        Text1[i]->SetText("");
        Label30[i]->SetCaption("");
    }
    for (auto& l : Label8) l->SetCaption("");
    // Needs the division lists of the analyzer window; it also gives both pages their starting
    // scales before the first computation.
    Init();
    for (std::size_t i = 2; i < 5; ++i) {
        // The filter switches start cleared and disabled. The filter dialog enables one when its
        // filter is stored as switched on, and reads the enabled state back when it is loaded.
        Check1[i]->SetValueQuiet(0);
        Check1[i]->SetEnabled(false);
    }
    Picture3[1]->SetVisible(false);
    Picture5[0]->SetVisible(false);
    Picture5[1]->SetVisible(false);
    Picture8->SetVisible(true);
    for (std::size_t i = 0; i < 2; ++i) {
        // Switches 0 and 1 are ticked but hidden, so the computation sees them as on and the user
        // cannot change them here.
        Check1[i]->SetValueQuiet(1);
        Check1[i]->SetEnabled(false);
        Check1[i]->SetVisible(false);
    }
    Text1[1]->SetEnabled(true);
    Text1[2]->SetEnabled(true);
    try {
        // The tables are read first because TextGainSet depends on them. An error in this block is
        // reported but does not set loadFailed_, so the window stays open.
        ReadVloopGainTables(app::DataFolder, GainTables);
        Text1[1]->SetText(tuning::AnalyzerParamText[9]);
        Text1[2]->SetText(tuning::AnalyzerParamText[10]);
        // The ratio is shown with one decimal, the same precision with which it later goes to
        // TextGainSet.
        Text1[3]->SetText(
            vb::Format(DefaultLoadInertiaRatio(tuning::AnalyzerMotorInertia, tuning::AnalyzerInertia), "#0.0"));
        // The starting filters; the filter dialog later replaces the whole structure.
        Filters = FiltersOfAnalyzerResult();
    } catch (const vb::VbError& e) {
        forms::SetMousePointer(forms::vbDefault);
        app::ReportRunTimeError(e);
    }
}

void Vloop_frm::Init() {
    macana_frm* analyzer = AnalyzerWindow();
    if (analyzer)
        for (std::size_t i = 0; i < 6; ++i) {
            Label3[i]->SetCaption(analyzer->Label3[i]->Caption());
            Label4[i]->SetCaption(analyzer->Label4[i]->Caption());
        }
    // Clearing and refilling the boxes must not count as the user choosing a new division.
    switchingPage_ = true;
    Combo1->Clear();
    Combo2->Clear();
    if (analyzer) {
        for (int i = 0; i < 5; ++i) Combo1->AddItem(analyzer->Combo1->List(i));
        for (int i = 0; i < 6; ++i) Combo2->AddItem(analyzer->Combo2->List(i));
        Combo1->SetText(analyzer->Combo1->Text());
        Combo2->SetText(analyzer->Combo2->Text());
    }
    switchingPage_ = false;
    for (std::size_t p = 0; p < 2; ++p) {
        // Both pages start with the analyzer window's divisions. A text that is no number, such as
        // the empty one left when that window is not open, gives 20 dB and 90 degrees.
        GainDiv[p] = vb::IsNumeric(Combo1->Text()) ? vb::CLng(Combo1->Text()) : 20;
        PhaseDiv[p] = vb::IsNumeric(Combo2->Text()) ? vb::CLng(Combo2->Text()) : 90;
        GainMid[p] = 0;
        PhaseMid[p] = 0;
    }
    // Caption 3 is the middle of the seven. It has to be set first because RecomputeCaptions works
    // outwards from it.
    Label15[3]->SetCaption("0");
    Label16[3]->SetCaption("0");
    RecomputeCaptions(0);
}

// The six other captions of each scale from its middle one and the page's divisions.
void Vloop_frm::RecomputeCaptions(int page) {
    const auto p = static_cast<std::size_t>(page);
    // Both scales follow the same rule; a middle caption that is no number counts as 0.
    for (auto [captions, perDiv] : {std::pair{&Label15, GainDiv[p]}, std::pair{&Label16, PhaseDiv[p]}})
        SetScaleCaptions(*captions, vb::IsNumeric((*captions)[3]->Caption()) ? vb::CLng((*captions)[3]->Caption()) : 0,
                         perDiv);
}

void Vloop_frm::Form_Activate() {
    if (loadFailed_) {
        Unload();
        return;
    }
    // Every activation computes again, which is how settings applied in the filter dialog reach
    // the graphs.
    Compute();
}

VloopOutcome Vloop_frm::Compute() {
    // The view lives for this one call. Entries, switches and page are read through it at that
    // moment, so they must be set before Compute is called.
    LoopView view(*this);
    try {
        return ComputeVelocityLoop(view, Filters);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        // After an error the caller gets Stopped, and GraphReady keeps its value, so a resize can
        // still draw if there was an earlier result.
        return VloopOutcome::Stopped;
    }
}

void Vloop_frm::Form_Resize() {
    if (GraphReady == 0) {
        // Nothing computed yet: the panels still take their places for the window's size.
        try {
            tuning::LayoutAnalyzerWindow(*graphView_, kBaseHeight, kBaseWidth);
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);
        }
        return;
    }
    graphView_->LayoutAndDraw(kBaseHeight, kBaseWidth);
}

void Vloop_frm::SSTab1_Click(int previousTab) {
    // q is the page being left and p the one being entered. The tab control already reports the
    // new page, so the old one must come from the argument.
    const auto q = static_cast<std::size_t>(previousTab == 1 ? 1 : 0);
    const int page = ShownPage();
    const auto p = static_cast<std::size_t>(page);
    Picture9->Widget()->raise();
    // The margins are shown on page 0 only.
    Picture8->SetVisible(page == 0);
    // The middles of the page being left exist only in the captions, so they are saved before the
    // next lines overwrite them.
    GainMid[q] = vb::IsNumeric(Label15[3]->Caption()) ? vb::CLng(Label15[3]->Caption()) : 0;
    PhaseMid[q] = vb::IsNumeric(Label16[3]->Caption()) ? vb::CLng(Label16[3]->Caption()) : 0;
    Label15[3]->SetCaption(vb::CStr(GainMid[p]));
    Label16[3]->SetCaption(vb::CStr(PhaseMid[p]));
    // Without this flag, setting the boxes would run the handlers for a change of division in the
    // middle of the swap.
    switchingPage_ = true;
    Combo1->SetText(vb::CStr(GainDiv[p]));
    Combo2->SetText(vb::CStr(PhaseDiv[p]));
    switchingPage_ = false;
    RecomputeCaptions(page);
    // The leaving page's cursor kept before the new page's result is drawn.
    CursorSavedLeft[q] = Picture5[0]->Left();
    // The width is saved with the position, so the cursor keeps its relative place if the window
    // is resized while the other page is shown.
    CursorSavedWidth[q] = Picture1->Width();
    Compute();
    const double width = CursorSavedWidth[p] > 0 ? CursorSavedWidth[p] : Picture1->Width();
    // A cursor saved at 960 on a graph 5865 wide goes to 1920 when the graph is now 11730 wide. A
    // saved width of 0 is replaced by the present one, which leaves the position as it was.
    const int left = static_cast<int>(std::nearbyint(Picture1->Width() / width * CursorSavedLeft[p]));
    Picture5[0]->SetLeft(left);
    Picture5[1]->SetLeft(left);
    const bool shown = CursorShown[p] == 1;
    // The readout is refreshed after both bars have moved, and only if this page's cursor is on.
    if (shown) graphView_->ShowCursorReadout();
    Picture5[0]->SetVisible(shown);
    Picture5[1]->SetVisible(shown);
    Picture3[1]->SetVisible(shown);
}

void Vloop_frm::Command12_Click() {
    const auto p = static_cast<std::size_t>(ShownPage());
    // The panel's new visibility is taken from the page's flag before the flag goes to the toggle:
    // a flag of 0 shows the panel, a flag of 1 hides it.
    Picture3[1]->SetVisible(CursorShown[p] != 1);
    tuning::ToggleBodeCursorPanel(*graphView_, CursorShown[p]);
}

void Vloop_frm::TextGainSet(std::int16_t RespCnt, double gd2_in) {
    try {
        // The level and the load inertia ratio give both gains, with the limits of rows 6 and 7
        // passed along. If this raises, the entries keep their former texts.
        const LevelGains g =
            GainsOfLevel(GainTables, RespCnt, gd2_in, RowLimit(6, 2), RowLimit(6, 3), RowLimit(7, 2), RowLimit(7, 3));
        Text1[1]->SetText(vb::Format(static_cast<double>(g.vg2), "0"));
        Text1[2]->SetText(vb::Format(g.vic, "0.0"));
        // While a level is set the gains are derived, so their boxes are locked; an empty level
        // unlocks them again.
        Text1[1]->SetEnabled(false);
        Text1[2]->SetEnabled(false);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void Vloop_frm::Text1_Validate(int index, bool& cancel) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    const std::string t = box.Text();
    bool passed = true;
    try {
        switch (index) {
        case 0:
            // An empty level is valid and means that the gains are entered by hand. Their present
            // texts stay, and the computation still runs.
            if (t.empty()) {
                Text1[1]->SetEnabled(true);
                Text1[2]->SetEnabled(true);
                break;
            }
            if (app::IsOutOfRange(t, vb::CLng(RowLimit(25, 2)), vb::CLng(RowLimit(25, 3))) != 0) {
                passed = false;
                break;
            }
            // The text is rewritten as a plain whole number, so "05" becomes "5".
            box.SetText(vb::CStr(vb::CLng(t)));
            // Without a load inertia ratio the gains cannot be derived; they then stay as they are
            // until the ratio is entered.
            if (!Text1[3]->Text().empty())
                TextGainSet(vb::CInt(box.Text()), vb::CDbl(vb::Format(vb::CDbl(Text1[3]->Text()), "0.0")));
            break;
        default: {
            // An empty gain or ratio is let through without a message, but nothing is computed.
            if (t.empty()) return;
            const int row = index == 1 ? 6 : index == 2 ? 7 : 8;
            if (DblDataChk(t, RowLimit(row, 2), RowLimit(row, 3)) != 0) {
                passed = false;
                break;
            }
            // Entry 1 is kept as a whole number, entries 2 and 3 with one decimal: "12.34" becomes
            // "12.3".
            box.SetText(vb::Format(vb::CDbl(t), index == 1 ? "0" : "0.0"));
            // A new ratio changes the derived gains, so they are worked out again if a level is
            // set.
            if (index == 3 && !Text1[0]->Text().empty()) TextGainSet(vb::CInt(Text1[0]->Text()), vb::CDbl(box.Text()));
            break;
        }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        // After a run-time error the focus may leave the box, but the graphs are not computed with
        // the doubtful entry.
        return;
    }
    if (!passed) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        SelectAll(box);
        // Keeps the focus in the box, with its text selected for retyping.
        cancel = true;
        return;
    }
    Compute();
}

void Vloop_frm::UpDown1_Click(bool up) {
    try {
        const std::string t = Text1[0]->Text();
        // The typed level is checked before it is stepped, because the arrows can be used on a
        // text that has not been validated.
        if (!t.empty() && app::IsOutOfRange(t, vb::CLng(RowLimit(25, 2)), vb::CLng(RowLimit(25, 3))) != 0) {
            app::ShowMessage("0014", "", app::kStyleExclamation, 0);
            SelectAll(*Text1[0]);
            return;
        }
        const std::int32_t c = t.empty() ? 0 : vb::CLng(t);
        // An empty level counts as 0: up gives 1. From 32, up gives 33 and is cut back to 32; from
        // 1, down gives 0 and empties the box below.
        const std::int32_t a = std::min(up ? c + 1 : c - 1, kTopLevel);
        if (a > 0) {
            Text1[0]->SetText(vb::CStr(a));
            // The gains need a valid ratio. If it is refused, the user is sent to its box and
            // nothing is computed.
            if (DblDataChk(Text1[3]->Text(), RowLimit(8, 2), RowLimit(8, 3)) != 0) {
                app::ShowMessage("0014", "", app::kStyleExclamation, 0);
                SelectAll(*Text1[3]);
                return;
            }
            TextGainSet(static_cast<std::int16_t>(a), vb::CDbl(vb::Format(vb::CDbl(Text1[3]->Text()), "0.0")));
        } else {
            // Below level 1 there is no level: the box is emptied and the gains can be typed
            // again, starting from the last derived values.
            Text1[0]->SetText("");
            Text1[1]->SetEnabled(true);
            Text1[2]->SetEnabled(true);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return;
    }
    Compute();
}

void Vloop_frm::Form_Unload(int& /*cancel*/) {
    // The dialog edits this window's settings, so it is closed together with the window.
    if (forms::Form* dialog = forms::FindLoadedForm("VloopFilt_frm")) dialog->Unload();
}

}  // namespace twr::analyzer
