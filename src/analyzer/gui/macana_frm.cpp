/*
 * Builds and runs the analyzer window: the gain and phase graphs of a measured or loaded machine
 * response, the set-up for a new run, and the marker, cursor, scale and overlay controls around
 * them. The constructor creates and places the controls and wires the handlers, Form_Load fills
 * them with start values and texts, and Form_Activate takes over a finished run. Results lie in
 * shared vectors and flags of the tuning namespace, which macanaEnd stores and DrawResult draws.
 * Two nested adapters, GraphView and FileWindowView, let the shared drawing and file code reach
 * the controls through interfaces. Form_QueryUnload holds the window open during a run, and
 * Form_Unload resets the shared flags for the next window.
 */
#include "analyzer/gui/macana_frm.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "analyzer/analyzer_state.h"
#include "analyzer/curve_sets.h"
#include "analyzer/gui/bode_window_view.h"
#include "analyzer/hooks.h"
#include "analyzer/param_guard.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/gui/minimum_size.h"
#include "app/gui/window_capture.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_color.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/project_state.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_controls.h"
#include "tuning/bode_graph.h"
#include "tuning/bode_layout.h"
#include "tuning/tuning_state.h"

namespace twr::analyzer {

namespace {

// Decimal for 0x808080, a middle grey. Form_Load gives it to both graph pictures after the form
// look is applied.
constexpr forms::VbColor kMacanaGraphBack = 8421504;
// Colours are packed blue-green-red with red in the lowest byte, so this is pure green.
constexpr forms::VbColor kCursorColor = 0x00FF00;
// Factor between the Hz typed in the marker boxes and the rad/s in which the marker frequencies
// are kept.
constexpr double kTwoPi = tuning::kBodeTwoPi;

// Counted in bytes of the code page, not in characters, so a comment with double-byte characters
// reaches the limit with fewer than 50 of them.
constexpr int kCommentBytes = 50;

// The order matters when more than one is loaded: FocusOpenRunWindow activates the first one it
// finds and stops.
const char* const kRunWindows[] = {"manadat_frm", "manaope_frm", "manamsg_frm"};

// The window's design size, also its least size (twips): it holds every control of the window.
constexpr int kDesignWidth = 10110;
// LayoutAndDraw takes the height before the width, so keep the two constants in that order at its
// call in Form_Resize.
constexpr int kDesignHeight = 8400;

// The text colour that reads on a background: white on a dark or strong colour (pure red,
// magenta, dark red, blue), black on a light one (white, yellow, cyan, green).
forms::VbColor TextColourOn(forms::VbColor background) {
    // The channels are unpacked from the lowest byte upwards, red, green, blue, and scaled to
    // 0..1.
    const double r = (background & 0xFF) / 255.0, g = ((background >> 8) & 0xFF) / 255.0,
                 b = ((background >> 16) & 0xFF) / 255.0;
    // Squaring each channel roughly undoes the display's gamma before the weights for red, green
    // and blue are applied. Pure red gives 0.2126 and magenta 0.2126 + 0.0722 = 0.2848, both under
    // the 0.3 limit and so white text; pure green gives 0.7152 and takes black.
    const double luminance = 0.2126 * r * r + 0.7152 * g * g + 0.0722 * b * b;
    return luminance < 0.3 ? forms::vbWhite : forms::vbBlack;
}

}  // namespace

// The window's controls as the gain/phase drawing, its scale and cursor controls and the layout
// reach them, with the analyzer's own marker read-outs, result buttons and cursor tab.
class macana_frm::GraphView final : public BodeWindowView<macana_frm>, public tuning::AnalyzerButtonsView {
public:
    // The base class keeps references to these four scale numbers, so a change made by the shared
    // scale code is seen at once by ResetScales, ResetGraphScale and DrawResult, and the other way
    // round. It also binds to Picture1 and Picture2, which must exist by then.
    explicit GraphView(macana_frm& w)
        : BodeWindowView(w, tuning::BodeWindow::Analyzer, tuning::GainZeroY, tuning::GainPerDiv, tuning::PhaseZeroY,
                         tuning::PhasePerDiv) {}
    // Marker 1 is the resonance with Label7 and Text4, and any other number falls to the
    // anti-resonance with Label6 and Text3. The same split holds in the marker methods below.
    void SetMarkerSwatchColor(int marker, forms::VbColor color) override {
        forms::Label& legend = marker == 1 ? *w_.Label7[0] : *w_.Label6[0];
        legend.SetBackColor(color);
        // The legend's text reads on its swatch (white on the resonance line's red).
        legend.SetForeColor(TextColourOn(color));
    }
    void SetMarkerFreqText(int marker, const std::string& text) override {
        (marker == 1 ? w_.Text4 : w_.Text3)->SetText(text);
    }
    // Row 2 is the gain and row 3 the phase at the marker. Other rows are ignored, because items 0
    // and 1 of both label families hold the legend and the frequency unit.
    void SetMarkerValueText(int marker, int row, const std::string& text) override {
        if (row == 2 || row == 3)
            (marker == 1 ? w_.Label7[static_cast<std::size_t>(row)] : w_.Label6[static_cast<std::size_t>(row)])
                ->SetCaption(text);
    }
    // One object serves both interfaces, so the drawing code can switch the result buttons through
    // the host it already has.
    tuning::AnalyzerButtonsView* AnalyzerButtons() override { return this; }
    // AnalyzerButtonsView
    bool SpeedFeedbackMeasured() const override { return w_.Option2[0]->Value() || w_.Option2[3]->Value(); }
    // The label's visibility is itself the record of an older file being shown; no separate flag
    // is kept, so hiding the label also changes this answer.
    bool LegacyFileShown() const override { return w_.Label33->Visible(); }
    // The numbers are those in the control names. A number without a case is ignored, so a further
    // button needs its own case here before the shared code can switch it.
    void SetCommandEnabled(int command, bool enabled) override {
        switch (command) {
        case 11: w_.Command11->SetEnabled(enabled); break;
        case 14: w_.Command14->SetEnabled(enabled); break;
        case 15: w_.Command15->SetEnabled(enabled); break;
        case 16: w_.Command16->SetEnabled(enabled); break;
        default: break;
        }
    }
    // The slots count from 1 and the constructor creates no button 0, so the range check also
    // keeps a null pointer from being used.
    void SetSlotButtonBackColor(int slot, forms::VbColor color) override {
        if (slot < 1 || slot > 7) return;
        forms::CommandButton& button = *w_.Command13[static_cast<std::size_t>(slot)];
        button.SetBackColor(color);
        // The current slot's dark grey takes a white number.
        button.SetForeColor(TextColourOn(color));
    }
    // Selecting the tab from code also runs SSTab2_Click, which is why the cursor toggle sets
    // togglingCursor_ around its call.
    void SetCursorTab(int tab) override { w_.SSTab2->SetTab(tab); }
};

// The window's controls as the machine-analyzer file reaches them.
class macana_frm::FileWindowView final : public AnalyzerFileView, public SignalOptionsView {
public:
    // Holds just a reference to the window, which owns this object and therefore outlives it.
    explicit FileWindowView(macana_frm& w) : w_(w) {}
    // HgfAnalyzerWindow
    void Init() override { w_.Init(); }
    void ShowLegacyLabel(bool shown) override { w_.Label33->SetVisible(shown); }
    // Writes the run set-up of a file into the controls. The unit factor and the comment are not
    // written here, although the settings carry them; they come through SetUnitFactorText and
    // SetComment.
    void ShowBasicSettings(const tuning::HgfSettings& s) override {
        w_.Text1[0]->SetText(s.torqueText);
        w_.Text1[1]->SetText(s.strokeText);
        // Selecting one of the two buttons by index is the reverse of Settings, which reads the
        // vertical axis as item 0 not being selected. The note Label10 is enabled just for the
        // vertical axis.
        w_.Option1[s.verticalAxis ? 1 : 0]->SetValue(true);
        w_.Label10[0]->SetEnabled(s.verticalAxis);
        w_.Label11->SetVisible(s.modelCurvesShown);
    }
    void SetTorqueText(const std::string& text) override { w_.Text1[0]->SetText(text); }
    void SetComment(const std::string& text) override { w_.Text5->SetText(text); }
    // AnalyzerFileView
    std::string PathCaption() const override { return w_.Label2[0]->Caption(); }
    void SetPathCaption(const std::string& path) override { w_.Label2[0]->SetCaption(path); }
    // Collects the settings from the controls as they stand, texts included, without checking or
    // converting them. The model-curve flag is read from the visibility of Label11, which doubles
    // as its store.
    tuning::HgfSettings Settings() const override {
        tuning::HgfSettings s;
        s.torqueText = w_.Text1[0]->Text();
        s.strokeText = w_.Text1[1]->Text();
        s.verticalAxis = !w_.Option1[0]->Value();
        s.modelCurvesShown = w_.Label11->Visible();
        s.unitFactorText = w_.Text2->Text();
        s.comment = w_.Text5->Text();
        return s;
    }
    SignalOptionsView* SignalOptions() override { return this; }
    void SetUnitFactorText(const std::string& text) override { w_.Text2->SetText(text); }
    double PictureHeight(int graph) const override { return (graph == 1 ? w_.Picture1 : w_.Picture2)->Height(); }
    // Goes through the window's own redraw, so the pictures are also refreshed after a file is
    // drawn.
    void DrawGraphs() override { w_.DrawResult(); }
    // Writes the text as it is given, in the unit of the box. The marker frequency kept in rad/s
    // is not touched here.
    void SetMarkerText(int marker, const std::string& text) override {
        (marker == 1 ? w_.Text4 : w_.Text3)->SetText(text);
    }
    // SignalOptionsView
    bool OptionSelected(int index) const override { return w_.Option2[static_cast<std::size_t>(index)]->Value(); }
    void SelectOption(int index) override { w_.Option2[static_cast<std::size_t>(index)]->SetValue(true); }

private:
    macana_frm& w_;
};

// The order of the steps matters: containers before the controls inside them, controls before
// their placing, and the two adapters before BuildGraphControls, which works through graphView_.
// Texts from the language table and start values follow later in Form_Load.
macana_frm::macana_frm() : Form("macana_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 2; ++i) {
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i);
        Label2[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label2", i);
    }
    SSTab1 = std::make_unique<forms::TabControl>(*this, "SSTab1", -1, nullptr, 3);
    // The page widgets serve as parents, so controls made on them are placed relative to the page
    // and show with its tab.
    QWidget* tab0 = SSTab1->Page(0);
    QWidget* tab1 = SSTab1->Page(1);
    QWidget* tab2 = SSTab1->Page(2);
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Label8[k] = std::make_unique<forms::Label>(*this, "Label8", i, tab0);
        Text1[k] = std::make_unique<forms::TextBox>(*this, "Text1", i, tab0);
        Label19[k] = std::make_unique<forms::Label>(*this, "Label19", i, tab0);
        Option1[k] = std::make_unique<forms::OptionButton>(*this, "Option1", i, tab1);
    }
    Label10[0] = std::make_unique<forms::Label>(*this, "Label10", 0, tab1);
    Check1 = std::make_unique<forms::CheckBox>(*this, "Check1", -1, tab1);
    for (int i = 0; i < 2; ++i)
        Frame1[static_cast<std::size_t>(i)] = std::make_unique<forms::Frame>(*this, "Frame1", i, tab2);
    // The frame decides which choice a button belongs to: items 4 and 5 in the first frame are
    // read by Ch1Code, items 0 to 3 in the second by Ch2Code. A button made in the wrong frame
    // would join the other choice.
    Option2[4] = std::make_unique<forms::OptionButton>(*this, "Option2", 4, Frame1[0]->Container());
    Option2[5] = std::make_unique<forms::OptionButton>(*this, "Option2", 5, Frame1[0]->Container());
    Option2[0] = std::make_unique<forms::OptionButton>(*this, "Option2", 0, Frame1[1]->Container());
    Option2[3] = std::make_unique<forms::OptionButton>(*this, "Option2", 3, Frame1[1]->Container());
    Option2[1] = std::make_unique<forms::OptionButton>(*this, "Option2", 1, Frame1[1]->Container());
    Option2[2] = std::make_unique<forms::OptionButton>(*this, "Option2", 2, Frame1[1]->Container());
    Text2 = std::make_unique<forms::TextBox>(*this, "Text2");
    // The marker panel (tab 0) and the cursor read-out (tab 1).
    SSTab2 = std::make_unique<forms::TabControl>(*this, "SSTab2", -1, nullptr, 2);
    QWidget* markers = SSTab2->Page(0);
    QWidget* cursor = SSTab2->Page(1);
    for (int i = 0; i < 4; ++i) {
        Label6[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label6", i, markers);
        Label7[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label7", i, markers);
        Label5[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label5", i, markers);
    }
    // The Label6 family is longer than Label7 because items 4 to 7 hold the gain and phase units
    // of both marker rows, the resonance row included.
    for (int i = 4; i < 8; ++i)
        Label6[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label6", i, markers);
    Text4 = std::make_unique<forms::TextBox>(*this, "Text4", -1, markers);
    Text3 = std::make_unique<forms::TextBox>(*this, "Text3", -1, markers);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Label31[k] = std::make_unique<forms::Label>(*this, "Label31", i, cursor);
        Label30[k] = std::make_unique<forms::Label>(*this, "Label30", i, cursor);
        Label23[k] = std::make_unique<forms::Label>(*this, "Label23", i, cursor);
    }
    CreateBodeScaleControls(*this);
    Label11 = std::make_unique<forms::Label>(*this, "Label11");
    Label33 = std::make_unique<forms::Label>(*this, "Label33");
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Picture2 = std::make_unique<forms::PictureBox>(*this, "Picture2");
    // Each bar is a child of its graph, so its left edge is a position within the graph, which is
    // what the cursor read-out works with. The graphs must therefore be created first.
    Picture5[0] = std::make_unique<forms::PictureBox>(*this, "Picture5", 0, Picture1->Widget());
    Picture5[1] = std::make_unique<forms::PictureBox>(*this, "Picture5", 1, Picture2->Widget());
    // The button panel beside the graphs and the panel at the bottom of the right-hand column.
    Picture6 = std::make_unique<forms::PictureBox>(*this, "Picture6");
    QWidget* buttons = Picture6->Widget();
    Command8 = std::make_unique<forms::CommandButton>(*this, "Command8", -1, buttons);
    Command5 = std::make_unique<forms::CommandButton>(*this, "Command5", -1, buttons);
    Command12 = std::make_unique<forms::CommandButton>(*this, "Command12", -1, buttons);
    Command11 = std::make_unique<forms::CommandButton>(*this, "Command11", -1, buttons);
    Command16 = std::make_unique<forms::CommandButton>(*this, "Command16", -1, buttons);
    Command15 = std::make_unique<forms::CommandButton>(*this, "Command15", -1, buttons);
    Picture7 = std::make_unique<forms::PictureBox>(*this, "Picture7");
    QWidget* bottom = Picture7->Widget();
    Command1[0] = std::make_unique<forms::CommandButton>(*this, "Command1", 0, bottom);
    Command10 = std::make_unique<forms::CommandButton>(*this, "Command10", -1, bottom);
    Command6 = std::make_unique<forms::CommandButton>(*this, "Command6", -1, bottom);
    for (int i = 0; i < 2; ++i)
        Command2[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(*this, "Command2", i, bottom);
    Command9 = std::make_unique<forms::CommandButton>(*this, "Command9", -1, bottom);
    Picture10 = std::make_unique<forms::PictureBox>(*this, "Picture10", -1, bottom);
    Label29 = std::make_unique<forms::Label>(*this, "Label29", -1, bottom);
    Picture8 = std::make_unique<forms::PictureBox>(*this, "Picture8", -1, bottom);
    // Items run from 1 to 7 to match the slot numbers shown on the buttons. Item 0 is left
    // uncreated, so loops over these arrays must start at 1.
    for (int i = 1; i <= 7; ++i) {
        Command13[static_cast<std::size_t>(i)] =
            std::make_unique<forms::CommandButton>(*this, "Command13", i, Picture8->Widget());
        Label32[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label32", i, Picture8->Widget());
    }
    Label34 = std::make_unique<forms::Label>(*this, "Label34", -1, bottom);
    Text5 = std::make_unique<forms::TextBox>(*this, "Text5", -1, bottom);
    Command14 = std::make_unique<forms::CommandButton>(*this, "Command14");

    // The size is set before the controls are placed. The positions below are in twips and fit
    // exactly this size.
    Move(0, 0, kDesignWidth, kDesignHeight);
    // The design: the graphs on the left with their scale columns, the right-hand column of tabs
    // and panels (the layout puts it at the window's right edge).
    constexpr int kColumn = 5160;  // the right-hand column's left at the design size
    // The column ends at 5160 + 4800 = 9960, which leaves 150 of the 10110 design width as the
    // right margin.
    constexpr int kColumnWidth = 4800;
    Label1[0]->Move(120, 120, 900, 255);
    Label2[0]->Move(1080, 120, 3960, 255);
    Label1[1]->Move(kColumn + 480, 120, 1200, 255);
    Label2[1]->Move(kColumn + 1740, 120, 2300, 255);
    SSTab1->Move(kColumn, 480, kColumnWidth, 2280);
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Gives rows at 240 and 840. The text box sits 30 higher than its captions, being 30
        // taller than they are.
        const int top = 240 + i * 600;
        Label8[k]->Move(120, top, 1560, 285);
        Text1[k]->Move(1740, top - 30, 900, 315);
        Label19[k]->Move(2760, top, 1200, 285);
        Option1[k]->Move(120, 120 + i * 360, 3800, 315);
        Frame1[k]->Move(120 + i * 1980, 60, 1860, 1500);
    }
    Label10[0]->Move(120, 840, 3800, 480);
    Label10[0]->SetWordWrap(true);
    Check1->Move(120, 1380, 3800, 315);
    Option2[4]->Move(120, 300, 1680, 315);
    Option2[5]->Move(120, 660, 1680, 315);
    Option2[0]->Move(120, 300, 1680, 315);
    Option2[3]->Move(120, 660, 1680, 315);
    Option2[1]->Move(120, 1020, 1680, 315);
    // Shares its place with item 1. InSigDsp keeps both hidden, so they do not cover each other on
    // the screen.
    Option2[2]->Move(120, 1020, 1680, 315);
    Text2->Move(120, 480, 900, 315);
    SSTab2->Move(kColumn, 2790, kColumnWidth, 1500);
    // Marker panel: a title row (marker, frequency, gain, phase), then one row a marker, every
    // label of the row of the marker's family (Label7 the resonance wp1, drawn in light red,
    // Label6 the anti-resonance wz1, drawn in yellow): the legend on the marker line's colour, the
    // frequency box, its unit, then gain and phase at the marker with their units.
    Label5[3]->Move(60, 45, 1440, 255);
    Label5[0]->Move(1560, 45, 1050, 255);
    Label5[1]->Move(2640, 45, 840, 255);
    Label5[2]->Move(3540, 45, 960, 255);
    for (int row = 0; row < 2; ++row) {
        // Picks the label of the row's own family, so one set of positions serves both marker
        // rows. Row 0 is the resonance, row 1 the anti-resonance.
        const auto family = [&](std::size_t item) -> forms::Label& { return row == 0 ? *Label7[item] : *Label6[item]; };
        const int top = 390 + row * 390;
        family(0).Move(60, top, 1440, 285);
        (row == 0 ? Text4 : Text3)->Move(1560, top - 30, 720, 315);
        family(1).Move(2310, top, 300, 285);
        family(2).Move(2640, top, 540, 285);
        // The units come in pairs per row: row 0 takes items 4 and 5, row 1 items 6 and 7, the
        // even one for the gain and the odd one for the phase. Form_Load relies on the same
        // pairing when it sets their captions.
        Label6[static_cast<std::size_t>(4 + 2 * row)]->Move(3210, top, 300, 285);
        family(3).Move(3540, top, 540, 285);
        Label6[static_cast<std::size_t>(5 + 2 * row)]->Move(4110, top, 420, 285);
    }
    // Right-aligned, so that the numbers end next to their units whatever their length.
    for (auto* l : {Label7[2].get(), Label7[3].get(), Label6[2].get(), Label6[3].get()}) l->SetAlignment(1);
    // Cursor read-out: frequency, gain and phase under the cursor.
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int top = 40 + i * 300;
        Label31[k]->Move(60, top, 1500, 255);
        Label30[k]->Move(1620, top, 1200, 255);
        Label30[k]->SetAlignment(1);
        Label23[k]->Move(2880, top, 600, 255);
    }
    Label11->Move(kColumn, 4320, 2400, 255);
    Label11->SetCaption("Model response");
    Label11->SetForeColor(forms::vbRed);
    Label11->SetVisible(false);
    Label33->Move(kColumn, 4320, 2400, 255);
    Label33->SetCaption("Older file");
    Label33->SetForeColor(forms::vbRed);
    Label33->SetVisible(false);
    Picture6->Move(kColumn, 4605, kColumnWidth, 885);
    for (int i = 0; i < 3; ++i) {
        // The upper row has steps of 1350 and the lower one of 930, for three wide text buttons
        // above three narrower picture buttons.
        forms::CommandButton* top[] = {Command8.get(), Command5.get(), Command12.get()};
        forms::CommandButton* low[] = {Command11.get(), Command16.get(), Command15.get()};
        top[i]->Move(45 + i * 1350, 45, 1320, 375);
        low[i]->Move(45 + i * 930, 465, 900, 375);
    }
    Picture7->Move(kColumn, 5760, kColumnWidth, 2190);
    Command1[0]->Move(45, 45, 1320, 375);
    Command10->Move(1395, 45, 1320, 375);
    Command6->Move(2745, 45, 1320, 375);
    Command2[0]->Move(45, 465, 1320, 375);
    Command2[1]->Move(1395, 465, 1320, 375);
    Command9->Move(2745, 465, 1320, 375);
    Picture10->Move(4110, 532, 240, 240);
    Label29->Move(45, 885, 3000, 255);
    // Just wide enough for the slots: the seventh starts at 6 * 660 = 3960 and ends at 4590,
    // inside the 4680 of this panel.
    Picture8->Move(45, 1170, 4680, 630);
    // The overlay slots with their colours' names below them, on the slot's colour.
    static const char* const kSlotColourNames[8] = {"", "white", "yellow", "purple", "cyan", "red", "green", "blue"};
    for (int i = 1; i <= 7; ++i) {
        const auto k = static_cast<std::size_t>(i);
        forms::CommandButton& slot = *Command13[k];
        slot.Move((i - 1) * 660, 0, 630, 375);
        slot.SetCaption(std::to_string(i));
        Label32[k]->Move((i - 1) * 660, 375, 630, 255);
        Label32[k]->SetAlignment(2);
        Label32[k]->SetCaption(kSlotColourNames[k]);
    }
    Label34->Move(45, 1860, 1000, 255);
    Text5->Move(1095, 1830, 2970, 315);
    // Runs for text set by code too, not just for typing, so CommentChanged must guard against its
    // own change.
    Text5->Change = [this] { CommentChanged(); };
    // Hidden here and again in Form_Load; Ctrl+Meta+Q in Form_KeyDown brings it up.
    Command14->Move(kColumn + 3250, 5160, 940, 375);
    Command14->SetVisible(false);
    // Lets the window's Form_KeyDown see a key before the control with the focus does; the
    // Ctrl+Meta combinations depend on it.
    SetKeyPreview(true);

    // The gain graph spans 780 to 2480 and the phase graph 3020 to 4720, with 540 between them for
    // the frequency labels.
    PlaceBodeGraphs(*this, 780, 1700, kColumn);
    for (auto& bar : Picture5) bar->SetBackColor(kCursorColor);
    for (forms::Label* l : {Label17.get(), Label18.get(), Label20.get(), Label21.get()}) l->SetFontSize(8);
    static const char* const kAxisCaptions[6] = {"0.1", "1", "10", "100", "1000", "4.5kHz"};
    for (std::size_t i = 0; i < 6; ++i) {
        Label3[i]->SetCaption(kAxisCaptions[i]);
        Label4[i]->SetCaption(kAxisCaptions[i]);
    }
    // Must come after Picture1 and Picture2 are created, since the view takes references to them
    // on construction, and before BuildGraphControls below.
    graphView_ = std::make_unique<GraphView>(*this);
    fileView_ = std::make_unique<FileWindowView>(*this);

    // The window passes itself as the view of the run, together with Fields, which holds the entry
    // limits and the command entries read at load.
    Command1[0]->Click = [this] { StartAnalyzer(*this, Fields); };
    for (forms::PictureBox* graph : {Picture1.get(), Picture2.get()}) {
        // Both graphs accept a dropped file and lead to the same DropFile, so it does not matter
        // on which of them it lands.
        graph->SetDropEnabled(true);
        graph->OLEDragDrop = [this](const std::vector<std::string>& paths) { DropFile(paths); };
    }
    Command6->Click = [this] { Command6_Click(); };
    // The End button closes without checking the entry the focus leaves.
    Command6->SetCausesValidation(false);
    Command8->Click = [this] { Command8_Click(); };
    Command10->Click = [this] { Command10_Click(); };
    Command15->Click = [this] { Command15_Click(); };
    BuildGraphControls();
    Command2[0]->Click = [] {
        // Set before the window is opened, so that its load already finds the flag.
        SimFromAnalyzer = true;
        forms::ShowForm("msimu_frm");
    };
    // The Advanced menu's gain search.
    Command2[1]->Click = [] { app::ShellRunMenuCommand(8, 1); };
    // The note belongs to the vertical axis and is greyed for the other choice. ShowBasicSettings
    // keeps the same rule when a file sets the axis.
    Option1[0]->Click = [this] { Label10[0]->SetEnabled(false); };
    Option1[1]->Click = [this] { Label10[0]->SetEnabled(true); };
    // The marker boxes: Text4 the resonance (MarkerFreq1), Text3 the anti-resonance (MarkerFreq2),
    // typed in Hz and kept in rad/s; "---" (no marker in range) is left alone.
    for (auto [box, name, freq] : {std::tuple{Text4.get(), "Text4", &tuning::MarkerFreq1},
                                   std::tuple{Text3.get(), "Text3", &tuning::MarkerFreq2}}) {
        // Shared by leaving the box and by Enter. A refused entry sets cancel and leaves the
        // stored frequency as it was; an accepted 100 Hz is stored as about 628.3 rad/s. The
        // captured pointers stay valid because the box belongs to this window and the frequencies
        // are namespace variables.
        auto check = [this, box, name, freq](bool& cancel) {
            if (box->Text() == "---") return;
            if (InputChk(*this, name, -1, 0, 4500) != 0) {
                cancel = true;
                return;
            }
            *freq = vb::Val(box->Text()) * kTwoPi;
        };
        // Leaving the box stores the frequency without a redraw, so the marker moves at the next
        // drawing; Enter redraws directly.
        box->Validate = check;
        box->KeyPress = [this, check](int& key) {
            if (key != forms::vbKeyReturn) return;
            // Clearing the key marks it as used, so the box does not handle Enter again.
            key = 0;
            bool cancel = false;
            check(cancel);
            // A marker taken on Enter is shown at once.
            if (!cancel) DrawResult();
        };
    }
    for (int i = 0; i < 2; ++i) {
        forms::TextBox& box = *Text1[static_cast<std::size_t>(i)];
        // Capturing the box by reference is sound here because the window owns both the box and
        // this handler.
        box.Validate = [this, &box, i](bool& cancel) { EntryChecked(box, "Text1", i, cancel); };
        box.KeyPress = [this, &box, i](int& key) {
            if (key != forms::vbKeyReturn) return;
            key = 0;
            bool cancel = false;
            EntryChecked(box, "Text1", i, cancel);
        };
    }
}

// Defined here, where the nested adapter classes are complete; the smart pointers to them could
// not be destroyed where those classes are merely declared.
macana_frm::~macana_frm() = default;

// Gives code outside the window the button interface without exposing the adapter's type. The
// reference is valid as long as the window object exists.
tuning::AnalyzerButtonsView& macana_frm::ResultButtons() { return *graphView_; }

// Translates a control name and index, as the entry checks pass them, into the box. The index
// matters just for Text1; an unknown name or a Text1 index other than 0 and 1 gives null, which
// the callers below handle.
forms::TextBox* macana_frm::Entry(const std::string& name, int index) const {
    if (name == "Text1" && (index == 0 || index == 1)) return Text1[static_cast<std::size_t>(index)].get();
    if (name == "Text2") return Text2.get();
    if (name == "Text3") return Text3.get();
    if (name == "Text4") return Text4.get();
    return nullptr;
}

// Checks a torque or stroke entry against 1 and the limit in Fields. With the limits set by Init,
// 100 is the highest torque and 1000 the highest stroke. On refusal the focus is kept on the box
// through cancel.
void macana_frm::EntryChecked(forms::TextBox& box, const std::string& name, int index, bool& cancel) {
    const std::int32_t max = index == 0 ? Fields.torqueMax : Fields.strokeMax;
    if (InputChk(*this, name, index, 1, max) == 0) return;
    // The page must be in front before SetFocus, since a box on a page that is not shown cannot
    // take the focus.
    if (SSTab1->Tab() != 0) SSTab1->SetTab(0);
    box.SetFocus();
    cancel = true;
}

std::string macana_frm::EntryText(const std::string& name, int index) const {
    forms::TextBox* box = Entry(name, index);
    // An unknown name reads as an empty text rather than failing.
    return box ? box->Text() : std::string();
}

// Marks the whole text so that the next key replaces it. The focus is moved just when the box can
// take it; a hidden or disabled box still gets its selection.
void macana_frm::SelectRefusedEntry(const std::string& name, int index) {
    forms::TextBox* box = Entry(name, index);
    if (!box) return;
    box->SetSelStart(0);
    box->SetSelLength(static_cast<int>(box->Text().size()));
    if (box->Visible() && box->Enabled()) box->SetFocus();
}

// True tells the caller that one of the run's windows was open and has been brought to the front.
bool macana_frm::FocusOpenRunWindow() {
    for (const char* name : kRunWindows)
        if (forms::Form* w = forms::FindLoadedForm(name)) {
            w->Activate();
            return true;
        }
    return false;
}

bool macana_frm::VerticalAxisChosen() const { return Option1[1]->Value(); }
// Compares with 1, the ticked state of a check box, so a greyed state does not count as chosen.
bool macana_frm::RandomChosen() const { return Check1->Value() == 1; }
void macana_frm::Beep() { QApplication::beep(); }

std::int32_t macana_frm::Ch1Code() const { return Option2[5]->Value() ? 1 : 0; }
// Item 0 has no test of its own: 3 is the result for it and also when none of the four is
// selected.
std::int32_t macana_frm::Ch2Code() const {
    if (Option2[3]->Value()) return 9;
    if (Option2[1]->Value()) return 5;
    if (Option2[2]->Value()) return 6;
    return 3;
}

void macana_frm::ShowAmplifierName(const std::string& name) { Label2[1]->SetCaption(name); }

void macana_frm::OpenRunDialog() { forms::ShowForm("manaope_frm"); }

// Puts the window back to its state without a result: entries, limits, scales and shared result
// vectors. It is run by Form_Load and also by the file adapter, so a file starts from the same
// base as a new window.
void macana_frm::Init() {
    Label33->SetVisible(false);
    Label11->SetVisible(false);
    SSTab1->SetTab(0);
    Option1[0]->SetValue(true);
    Check1->SetValue(0);
    Text1[0]->SetText("50");
    // This amplifier kind starts with a stroke of 100 instead of 10. Both values lie within the
    // limit of 1000 set below.
    const bool longStroke = (app::AmplifierType == 20 || app::AmplifierType == 21) && app::AmplifierSubKind == 2;
    Text1[1]->SetText(longStroke ? "100" : "10");
    Fields.torqueMax = 100;
    Fields.strokeMax = 1000;
    Text3->SetText("");
    Text4->SetText("");
    // Without a result these have nothing to work on. The shared code enables them again through
    // SetCommandEnabled.
    for (forms::CommandButton* b : {Command11.get(), Command15.get(), Command16.get(), Command14.get()})
        b->SetEnabled(false);
    ResetScales();
    // The start choice corresponds to Ch2Code 3 and, with item 4 below, Ch1Code 0.
    Option2[0]->SetValue(true);
    Option2[4]->SetValue(true);
    // 32768 / 10 is written with one decimal, as 3276.8.
    Text2->SetText(vb::Format(32768.0 / 10, "0.0"));
    using namespace tuning;
    // Besides clearing old curves, this makes element 0 of the gain zero, which Form_Activate and
    // macanaEnd read as no result present.
    for (auto* v : {&AnalyzerGain, &AnalyzerPhase, &AnalyzerFreq}) v->assign(kAnalyzerVectorSize, 0.0);
    AnalyzerTm222.assign(kStageSeriesSize, 0.0);
    AnalyzerTm177.assign(kStageSeriesSize, 0.0);
    AnalyzerWr222.assign(kStageSeriesSize, 0.0);
    AnalyzerWr177.assign(kStageSeriesSize, 0.0);
    AnalyzerTm711.assign(kStage3SeriesSize, 0.0);
    AnalyzerWr711.assign(kStage3SeriesSize, 0.0);
    // The first two elements carry fixed values instead of data: 1 and 1024 here, 1 and 512 for
    // the next pair. They must be written after the assigns above, which would set them to zero
    // again.
    for (auto* v : {&AnalyzerTm222, &AnalyzerTm177, &AnalyzerWr222, &AnalyzerWr177}) (*v)[0] = 1, (*v)[1] = 1024;
    for (auto* v : {&AnalyzerTm711, &AnalyzerWr711}) (*v)[0] = 1, (*v)[1] = 512;
    SetIdentificationSettings();
}

// Shows the signal choices for -1 and hides them for any other value. Form_Load calls it with 0,
// the key combination with -1.
void macana_frm::InSigDsp(std::int16_t show) {
    const bool on = show == -1;
    for (int i : {0, 4, 5}) Option2[static_cast<std::size_t>(i)]->SetVisible(on);
    Frame1[0]->SetVisible(on);
    Frame1[1]->SetVisible(on);
    // The extra feedback choice needs both the switch and a fitting amplifier: type 20 or 21 with
    // sub-kind 1. For others it stays hidden even when the signal tab is shown.
    Option2[3]->SetVisible(on && (app::AmplifierType == 20 || app::AmplifierType == 21) && app::AmplifierSubKind == 1);
    // These two and the unit factor box stay hidden in both cases, whatever the argument.
    Option2[1]->SetVisible(false);
    Option2[2]->SetVisible(false);
    Text2->SetVisible(false);
}

// Greys the set-up and the buttons that need the amplifier. Graphs, scales and file dropping are
// left usable, so stored results can still be examined. The method enables nothing again.
void macana_frm::DspDmyMcn() {
    offline_ = true;
    for (auto& t : Text1) t->SetEnabled(false);
    for (auto& l : Label8) l->SetEnabled(false);
    for (auto& l : Label19) l->SetEnabled(false);
    for (auto& o : Option1) o->SetEnabled(false);
    for (auto& o : Option2) o->SetEnabled(false);
    for (auto& f : Frame1) f->SetEnabled(false);
    Label10[0]->SetEnabled(false);
    Check1->SetEnabled(false);
    // The dashes replace the number written by Init, so no stale factor is shown in the greyed
    // box.
    Text2->SetText("----");
    Text2->SetEnabled(false);
    Command1[0]->SetEnabled(false);
    Command10->SetEnabled(false);
}

// Despite its name it can just switch the random choice off: when the measurement was requested
// from outside, the box is cleared and locked. Otherwise it leaves the box alone.
void macana_frm::RandomEnable() {
    if (app::HeaAwaitMeasure && app::HeaMeasureRequest[1]) {
        Check1->SetEnabled(false);
        Check1->SetValue(0);
    }
}

// Resets the window and the shared state, then fills in the texts. A run-time error does not leave
// this method; it is reported and recorded in LoadFailed, and the next activation closes the
// window.
void macana_frm::Form_Load() {
    try {
        Activated = LoadFailed = offline_ = false;
        Fields = {};
        tuning::AnalyzerFileLoaded = false;
        tuning::AnalyzerGraphReady = false;
        tuning::AnalyzerParamFlag = " ";
        tuning::AnalyzerEncoderPulses = std::string(10, ' ');
        AnalyzerBaseFilePath.clear();
        tuning::AnalyzerFileLoadedOnce = false;
        tuning::MeasuredSignalCode = -1;
        tuning::ModelCurvesStale = true;
        ClosedLoopPending = false;
        ParamListFromAnalyzer = false;
        tuning::BodeFreqMax = 4500;
        tuning::BodeFreqMin = 0.1;
        tuning::AnalyzerPointCount = tuning::kAnalyzerPoints;
        // Indexes up to 77 are read below, so the vector needs 78 items before the table is loaded
        // into it.
        FormTexts.assign(78, std::string());
        // Without its texts the window is of no use, so it unloads itself and skips the remaining
        // steps. Success is reported as -1.
        if (app::LoadFormTexts(FormTexts, "5301") != -1 || FormTexts[1].empty()) {
            Unload();
            return;
        }
        // Keeps Form_Resize from laying out and drawing while the controls are being refilled. It
        // is set again near the end, once scales and overlay are in order.
        scalesReady_ = false;
        CursorShown = 0;
        graphView_->EndCursorDrag();
        Init();
        app::ApplyFormLook(*this, 0);
        // Repeated after the form look, so that these narrow unit captions keep size 8 whatever
        // font the look has set.
        for (forms::Label* l : {Label17.get(), Label18.get(), Label20.get(), Label21.get()}) l->SetFontSize(8);
        tuning::OverlaySlot = 1;
        tuning::OverlayFull = false;
        // Colour numbers of QBColor for slots 1 to 7, in the order of the names under the buttons:
        // 15 is white for slot 1, 9 blue for slot 7. Change both lists together.
        tuning::OverlayColors = {15, 14, 13, 11, 4, 10, 9};
        for (std::size_t i = 1; i <= 7; ++i) {
            const forms::VbColor colour = vb::QBColor(tuning::OverlayColors[i - 1]);
            Label32[i]->SetBackColor(colour);
            Label32[i]->SetForeColor(TextColourOn(colour));
        }
        // Needs the pictures' heights and fits the captions ResetScales wrote through Init above.
        ResetGraphScale();
        // A table without the analyzer's commands is a load failure: the run would send empty ones.
        ReadAnalyzerCommands(Fields.commandEntries);
        SetCaption(FormTexts[1]);
        Label1[0]->SetCaption(FormTexts[2]);
        Label1[1]->SetCaption(FormTexts[3]);
        Label1[1]->SetVisible(false);
        SSTab1->SetTabCaption(0, FormTexts[4]);
        SSTab1->SetTabCaption(1, FormTexts[5]);
        SSTab1->SetTabCaption(2, FormTexts[41]);
        Label8[0]->SetCaption(FormTexts[6]);
        Label8[1]->SetCaption(FormTexts[7]);
        Label19[0]->SetCaption(FormTexts[8]);
        Label19[1]->SetCaption(FormTexts[10]);
        Option1[0]->SetCaption(FormTexts[11]);
        Option1[1]->SetCaption(FormTexts[12]);
        Label10[0]->SetCaption(FormTexts[13]);
        Label10[0]->SetEnabled(false);
        Check1->SetCaption(FormTexts[48]);
        Frame1[0]->SetCaption(FormTexts[74]);
        Frame1[1]->SetCaption(FormTexts[75]);
        Option2[4]->SetCaption(FormTexts[76]);
        Option2[5]->SetCaption(FormTexts[77]);
        Option2[0]->SetCaption(FormTexts[42]);
        Option2[3]->SetCaption(FormTexts[73]);
        Option2[1]->SetCaption(FormTexts[44]);
        Option2[2]->SetCaption(FormTexts[45]);
        // The resonance's legend stands on its row and takes its line's colour.
        Label7[0]->SetCaption(FormTexts[25]);
        Label6[0]->SetCaption(FormTexts[26]);
        Label6[1]->SetCaption(FormTexts[38]);
        Label7[1]->SetCaption(FormTexts[38]);
        for (int i = 0; i < 4; ++i) {
            Label5[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(21 + i)]);
            // Even steps take the gain unit, odd steps the phase unit, which matches the unit
            // pairs of the marker rows: items 4 and 6 gain, 5 and 7 phase.
            Label6[static_cast<std::size_t>(4 + i)]->SetCaption(FormTexts[i % 2 == 0 ? 57 : 58]);
        }
        Label29->SetCaption(FormTexts[59]);
        Label12->SetCaption(FormTexts[30]);
        Label13->SetCaption(FormTexts[31]);
        Label17->SetCaption(FormTexts[34]);
        Label20->SetCaption(FormTexts[35]);
        Label18->SetCaption(FormTexts[71]);
        Label21->SetCaption(FormTexts[72]);
        SSTab2->SetTabCaption(0, FormTexts[50]);
        SSTab2->SetTabCaption(1, FormTexts[51]);
        SSTab2->SetTab(0);
        for (int i = 0; i < 3; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // The cursor read-out shares the frequency, gain and phase headings with the marker
            // panel, texts 21 to 23, and has its own unit texts 56 to 58.
            Label31[k]->SetCaption(FormTexts[static_cast<std::size_t>(21 + i)]);
            Label23[k]->SetCaption(FormTexts[static_cast<std::size_t>(56 + i)]);
            Label30[k]->SetCaption("");
        }
        Command5->SetCaption(FormTexts[27]);
        Command9->SetCaption(FormTexts[52]);
        Command14->SetCaption(FormTexts[39]);
        Command14->SetVisible(false);
        for (auto& bar : Picture5) bar->SetVisible(false);
        Command1[0]->SetCaption("Start");
        Command6->SetCaption(app::CommonButtonTexts[3]);
        Command8->SetCaption(FormTexts[36]);
        Label34->SetCaption(FormTexts[68]);
        Text5->SetText("");  // a comment belongs to the results the window shows: none yet
        Command10->SetCaption(FormTexts[55]);
        Command2[0]->SetCaption(FormTexts[28]);
        Command2[1]->SetCaption(FormTexts[29]);
        SetButtonPicture(*Command15, "Copy", "GraphClip.bmp");
        SetButtonPicture(*Command12, FormTexts[51], "macana_crs.bmp");
        SetButtonPicture(*Command11, "Loop", "macana_loop.bmp");
        SetButtonPicture(*Command16, "B/W", "GraphGrayOn.bmp");
        // For these two amplifier types the gain search button is taken away.
        if (app::AmplifierType == 11 || app::AmplifierType == 13) Command2[1]->SetVisible(false);
        // Options and tab are both hidden at the start, the tab by the next line; Ctrl+Meta+P
        // undoes both.
        InSigDsp(0);
        SSTab1->SetTabVisible(2, false);
        Picture1->SetBackColor(kMacanaGraphBack);
        Picture2->SetBackColor(kMacanaGraphBack);
        // The overlay starts switched off, with the empty graphs.
        tuning::OverlayMode = 1;
        // The handler is a toggle, so the mode is set to on just before in order to reach its off
        // branch. That branch also resets the slot and draws the empty graphs.
        Command9_Click();
        // From here on a resize may lay out and draw, since captions, scale numbers and overlay
        // state now agree.
        scalesReady_ = true;
        // Done last, so that the greying is not undone by the settings above.
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyMcn();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        // The unloading is left to Form_Activate, which tests this first. The mouse pointer is put
        // back above because the error may have come while it was changed.
        LoadFailed = true;
    }
}

void macana_frm::Form_Activate() {
    if (LoadFailed) {
        Unload();
        return;
    }
    // Marks the window as the active analyzer for other code; Form_Unload takes the mark back.
    tuning::AnalyzerActive = true;
    bool shown = false;
    // The first case takes over a run that has just ended, the second shows a measured result
    // again. If neither has drawn, the plain redraw below does, so the graphs are brought up to
    // date on each activation.
    if (tuning::RunWindowClosed) {
        shown = TakeOverClosedRun();
    } else if (tuning::AnalyzerGain.size() > 1 && tuning::AnalyzerGain[0] != 0 && tuning::AnalyzerMeasured) {
        // Each later activation shows the measured result again.
        macanaEnd();
        shown = true;
    }
    if (!shown) DrawResult();
    // Once per load. Setting Activated also opens the division boxes: until then WireScaleControls
    // ignores changes of their text, such as those made while the window is filled.
    if (!Activated) {
        Activated = true;
        Text3->SetEnabled(false);
        Text4->SetEnabled(false);
        if (app::HeaAwaitMeasure) RandomEnable();
        if (app::IsOnline) app::ShowMessage("0412", "", app::kStyleExclamation, 0);
    }
    // State 1 when there is a result from a measurement or a file, 2 when there is none.
    app::ShellSetMenuState(tuning::AnalyzerMeasured || tuning::AnalyzerFileLoaded ? 1 : 2, 0);
    // The third argument is filled with what the call changed. Form_Unload reads it and gives the
    // menus back just where it is -1.
    app::ShellSetMainMenuEnabled(5, 0, MenuChanged5);
    app::ShellSetMainMenuEnabled(6, 0, MenuChanged6);
    if (!tuning::AnalyzerRunActive) Command6->SetEnabled(true);
    // Kept last because it can unload the window.
    HandOverToWizard();
}

void macana_frm::HandOverToWizard() {
    // The wizard may close the window. The flag is cleared in every case so that the question is
    // not asked again.
    const bool handOver = EndOfMeasurementFlg && app::HeaMeasureRequest[1];
    EndOfMeasurementFlg = false;
    // The hook's answer -1 asks for the window to be closed. It is called just when a measurement
    // has ended and one was requested from outside.
    if (handOver && app::CallHook(Hooks().saveMeasurementForHea, "analyzer::Hooks().saveMeasurementForHea",
                                  std::int16_t{0}, std::int16_t{0}) == -1)
        Unload();
}

// Picks up a run whose window has closed. The flag is cleared first, so one closing is handled
// once even though several callers may ask. True means that the result was drawn and the caller
// need not draw again; if the link is gone, the window goes to its offline state and false is
// returned.
bool macana_frm::TakeOverClosedRun() {
    if (!IsLoaded() || !tuning::RunWindowClosed) return false;
    tuning::RunWindowClosed = false;
    bool shown = false;
    if (app::IsOnline) {
        macanaEnd();
        shown = true;
    } else {
        DspDmyMcn();
    }
    // In both cases the run is over, so the window may be closed again.
    Command6->SetEnabled(true);
    return shown;
}

void macana_frm::macanaEnd() {
    // The result goes into its overlay slot and is kept as the measured set; the model's curves
    // are computed when first shown.
    const int current = std::clamp<int>(tuning::OverlaySlot, 1, tuning::kOverlaySlots);
    auto& slot = tuning::OverlayStore[static_cast<std::size_t>(current - 1)].series;
    slot[0] = tuning::AnalyzerGain;
    slot[1] = tuning::AnalyzerPhase;
    slot[2] = tuning::AnalyzerFreq;
    SaveModelCurves();
    tuning::ModelCurvesStale = true;
    SaveMeasuredCurves();
    // The result is shown on the scales the captions give, as the engineer left them.
    DrawResult();
    if (tuning::AnalyzerGain.size() > 1 && tuning::AnalyzerGain[0] != 0 && tuning::AnalyzerMeasured) {
        Text3->SetEnabled(true);
        Text4->SetEnabled(true);
    }
    // The File menu follows the window in front; this one's comes with its activation.
    if (forms::ActiveForm() == this) app::ShellSetMenuState(1, 0);
    AnalyzerBaseFilePath.clear();
}

void macana_frm::ClsMacanaDsp() {
    for (const char* name :
         {"macanacl_frm", "TunFltrMnDtl_frm", "TunFltrMnul_frm", "macanapr_frm", "Vloop_frm", "VloopFilt_frm"})
        if (forms::Form* w = forms::FindLoadedForm(name)) w->Unload();
}

void macana_frm::Command6_Click() {
    ClsMacanaDsp();
    if (app::IsOnline) LeaveAnalyzerTestMode();
    Unload();
}

void macana_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void macana_frm::Form_KeyDown(int& keyCode, int shift) {
    constexpr int kMetaMask = 8;
    if (shift != (forms::vbCtrlMask | kMetaMask)) return;
    // Ctrl+Meta+K: the identified model's curves in place of the measured ones, and back.
    if (keyCode == 'K') {
        keyCode = 0;
        if (!ModelToggleAllowed(Text3->Enabled(), Label2[0]->Caption())) return;
        struct Toggle : ModelToggleView {
            macana_frm& w;
            explicit Toggle(macana_frm& window) : w(window) {}
            bool ModelLabelShown() const override { return w.Label11->Visible(); }
            void SetModelLabelShown(bool shown) override { w.Label11->SetVisible(shown); }
            void RedrawGraphs() override { w.DrawResult(); }
        } toggle(*this);
        ToggleModelCurves(toggle);
        return;
    }
    // Ctrl+Meta+Q: the velocity-loop button.
    if (keyCode == 'Q') {
        Command14->SetVisible(true);
        keyCode = 0;
        return;
    }
    // Ctrl+Meta+P: the signal tab and its options.
    if (keyCode == 'P') {
        SSTab1->SetTabVisible(2, true);
        SSTab1->SetTabCaption(2, FormTexts[41]);
        SSTab1->SetTab(2);
        InSigDsp(-1);
        keyCode = 0;
    }
}

void macana_frm::CommentChanged() {
    if (trimmingComment_) return;
    const std::string t = Text5->Text();
    // At most 50 bytes in the installation's code page: the character just typed goes again.
    if (text::ByteLength(t) <= kCommentBytes) return;
    QApplication::beep();
    const int caret = Text5->SelStart();
    const long long at = caret > 0 ? caret : text::Len(t);
    const std::string kept = text::Left(t, at - 1) + text::Mid(t, at + 1);
    trimmingComment_ = true;
    Text5->SetText(kept);
    Text5->SetSelStart(static_cast<int>(at - 1));
    trimmingComment_ = false;
}

void macana_frm::DropFile(const std::vector<std::string>& paths) {
    if (!CheckDroppedFile(paths, forms::FindLoadedForm("manadat_frm") != nullptr)) return;
    OpenFile();
}

AnalyzerFileView& macana_frm::FileView() { return *fileView_; }

bool macana_frm::OpenFile() {
    if (!LoadHgfForAnalyzer(*fileView_)) return false;
    tuning::AnalyzerGraphReady = true;
    Text3->SetEnabled(true);
    Text4->SetEnabled(true);
    return true;
}

void macana_frm::BuildGraphControls() {
    tuning::BodeLayoutHost& host = *graphView_;
    // A value typed, chosen or written from code is taken once the window was activated.
    graphView_->WireScaleControls([this] { return Activated && !fillingBoxes_; });
    Command5->Click = [&host] {
        for (int graph = 1; graph <= 2; ++graph) {
            double smallest = 0, largest = 0;
            tuning::DrawnExtremes(tuning::BodeWindow::Analyzer, graph, smallest, largest);
            tuning::OptimizeGraphScale(host, graph, smallest, largest);
        }
    };
    Command9->Click = [this] { Command9_Click(); };
    Command11->Click = [this] { Command11_Click(); };
    Command14->Click = [this] { Command14_Click(); };
    Command16->Click = [this] { Command16_Click(); };
    for (int i = 1; i <= 7; ++i) Command13[static_cast<std::size_t>(i)]->Click = [this, i] { Command13_Click(i); };
    Command12->Click = [this, &host] {
        togglingCursor_ = true;
        tuning::ToggleBodeCursorPanel(host, CursorShown);
        togglingCursor_ = false;
    };
    SSTab2->Click = [this](int /*previousTab*/) { SSTab2_Click(); };
    graphView_->WireCursorBars(false);
}

void macana_frm::SSTab2_Click() {
    // The cursor lines are shown exactly while the read-out tab is selected; the toggle's own
    // switch of the tab comes back here and is left alone.
    if (togglingCursor_) return;
    togglingCursor_ = true;
    if ((SSTab2->Tab() == 1) != (CursorShown == 1)) tuning::ToggleBodeCursorPanel(*graphView_, CursorShown);
    togglingCursor_ = false;
}

void macana_frm::ResetScales() {
    tuning::GainPerDiv = 20;
    tuning::PhasePerDiv = 90;
    for (int i = 0; i < 7; ++i) {
        Label15[static_cast<std::size_t>(i)]->SetCaption(std::to_string(-(i - 4) * tuning::GainPerDiv));
        Label16[static_cast<std::size_t>(i)]->SetCaption(std::to_string(-(i - 2) * tuning::PhasePerDiv));
    }
    // The boxes are filled without taking their texts as typed ones.
    fillingBoxes_ = true;
    Combo1->Clear();
    Combo2->Clear();
    for (const char* item : {"60", "40", "20", "10", " 5"}) Combo1->AddItem(item);
    for (const char* item : {"180", "120", " 90", " 60", " 45", " 30"}) Combo2->AddItem(item);
    Combo1->SetText(std::to_string(tuning::GainPerDiv));
    Combo2->SetText(std::to_string(tuning::PhasePerDiv));
    fillingBoxes_ = false;
}

bool macana_frm::DivisionBoxesAccepted() {
    return tuning::ChkAxisDivText(*graphView_, 1) == 0 && tuning::ChkAxisDivText(*graphView_, 2) == 0;
}

void macana_frm::Command9_Click() {
    using namespace tuning;
    if (OverlayMode != 0) {
        Command9->SetBackColor(12632256);
        Label29->SetVisible(false);
        Picture8->SetVisible(false);
        ShowOverlayLamp("OFF.bmp");
        OverlaySlot = 1;
        OverlayFull = false;
        OverlayMode = 0;
        Label2[0]->SetCaption(AnalyzerBaseFilePath);
    } else {
        Command9->SetBackColor(0xC0FFFF);
        Label29->SetVisible(true);
        Picture8->SetVisible(true);
        ShowOverlayLamp("ON.bmp");
        OverlayMode = 1;
    }
    DrawResult();
}

void macana_frm::ShowOverlayLamp(const std::string& file) {
    try {
        Picture10->SetPicture(forms::LoadPicture(app::DataFolder + file));
    } catch (const vb::VbError&) {
        // A lamp picture missing from the data folder leaves the lamp empty; the button's colour
        // still tells the overlay's state.
    }
}

void macana_frm::Command13_Click(int slot) {
    using namespace tuning;
    // A slot not filled yet has nothing to bring to the front.
    if (slot > OverlaySlot && !OverlayFull) return;
    OverlaySelected = static_cast<std::int16_t>(slot);
    OverlayHighlight = static_cast<std::int16_t>(slot);
    DrawResult();
    OverlaySelected = 0;
}

void macana_frm::Command16_Click() {
    tuning::AnalyzerMonoMode = tuning::AnalyzerMonoMode == 0 ? 1 : 0;
    DrawResult();
}

void macana_frm::Command11_Click() {
    if (!tuning::AnalyzerMeasured && !tuning::AnalyzerFileLoaded) return;
    if (!DivisionBoxesAccepted()) return;
    app::ShowMessage("0262", "", app::kStyleInformation, 0);
    tuning::ClosedLoopMonoMode = 0;
    ClosedLoopPending = true;
    forms::Form* loop = forms::ShowForm("macanacl_frm");
    if (!loop) {
        app::ShowMessage("9900", "macanacl_frm", app::kStyleExclamation, 0);
        return;
    }
    loop->Activate();
}

void macana_frm::Command14_Click() {
    if (!tuning::AnalyzerMeasured && !tuning::AnalyzerFileLoaded) return;
    if (!DivisionBoxesAccepted()) return;
    forms::Form* loop = forms::ShowForm("Vloop_frm");
    if (!loop) {
        app::ShowMessage("9900", "Vloop_frm", app::kStyleExclamation, 0);
        return;
    }
    loop->Activate();
}

void macana_frm::Form_Resize() {
    if (!scalesReady_) return;
    // Minimised (this window or the main window), nothing moves and nothing is drawn.
    if (WindowState() == forms::vbMinimized || (app::Shell() && app::Shell()->MainWindowMinimized())) return;
    // The captions are the lasting record of the scales: the zero lines follow the new heights.
    graphView_->LayoutAndDraw(kDesignHeight, kDesignWidth);
}

void macana_frm::DrawResult() {
    tuning::RedrawBodeGraphs(*graphView_, tuning::GainZeroY, tuning::GainPerDiv, tuning::PhaseZeroY,
                             tuning::PhasePerDiv);
    Picture1->Refresh();
    Picture2->Refresh();
}

void macana_frm::ResetGraphScale() {
    tuning::GainZeroY = static_cast<std::int32_t>(std::nearbyint(Picture1->Height() * 4.0 / 6));
    tuning::PhaseZeroY = static_cast<std::int32_t>(std::nearbyint(Picture2->Height() * 2.0 / 6));
}

void macana_frm::Command8_Click() {
    if (!tuning::AnalyzerMeasured && !tuning::AnalyzerFileLoaded) {
        app::ShowMessage("0113", "", app::kStyleExclamation, 0);
        return;
    }
    DrawResult();
}

void macana_frm::Command10_Click() {
    auto openList = [] {
        ParamListFromAnalyzer = true;
        if (forms::Form* list = forms::ShowForm("macanapr_frm")) list->Activate();
    };
    // The parameters of a file or a measurement are there already.
    if (!Label2[0]->Caption().empty() || tuning::AnalyzerMeasured) return openList();
    if (app::IsOnline) {
        const std::int16_t mode = ChkAnalyzerMode();
        if (mode == 0) return;
        if (mode == 1) {
            app::ShowMessage("0268", "", app::kStyleInformation, 0);
            if (KsnPr(1)) return openList();
            if (app::IsOnline) return;
        }
    }
    app::ShowMessage("0221", "", app::kStyleInformation, 0);
    DspDmyMcn();
}

void macana_frm::Command15_Click() {
    // The picture shows the window without its buttons and with the set-up as it reads, not greyed.
    std::vector<std::pair<forms::Control*, bool>> kept;
    for (forms::Control* c : Controls()) {
        if (std::string(c->TypeName()) == "CommandButton") {
            kept.emplace_back(c, c->Visible());
            c->SetVisible(false);
        }
    }
    std::vector<std::pair<forms::Control*, bool>> enabled;
    for (forms::Control* c : std::initializer_list<forms::Control*>{Text1[0].get(), Text1[1].get(), Option1[0].get(),
                                                                    Option1[1].get(), Check1.get(), SSTab1.get()}) {
        enabled.emplace_back(c, c->Enabled());
        c->SetEnabled(true);
    }
    forms::DoEvents();
    try {
        app::CaptureToClipboard(*this, 0, 0, forms::TwipsToPixels(ScaleWidth()) + 2,
                                forms::TwipsToPixels(ScaleHeight()));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    for (auto [c, on] : kept) c->SetVisible(on);
    for (auto [c, on] : enabled) c->SetEnabled(on);
}

void macana_frm::SaveJpeg(const std::string& path) {
    Activate();
    forms::DoEvents();
    app::SaveCaptureJpeg(*this, 0, 0, forms::TwipsToPixels(ScaleWidth()), forms::TwipsToPixels(ScaleHeight()), path);
}

void macana_frm::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
    // Hosted, a closed link or the closing of all windows lets the window go even during a run.
    if (app::HostStartMode == 2 && (!comm::DeviceLinkOpened || project::ClosingWindows))
        tuning::AnalyzerRunActive = false;
    // A run under way keeps the window: its dialogs and the measurement window report into it.
    if (tuning::AnalyzerRunActive) {
        cancel = 1;
        return;
    }
    ClsMacanaDsp();
}

void macana_frm::Form_Unload(int& /*cancel*/) {
    // Only End takes the amplifier out of the analyzer's test mode; here the flags other
    // windows test are reset so that a new window starts without a result.
    tuning::AnalyzerMeasured = false;
    tuning::AnalyzerActive = false;
    Activated = false;
    app::SelectedFilePath.clear();
    std::int16_t previous = 0;
    if (MenuChanged5 == -1) app::ShellSetMainMenuEnabled(5, -1, previous);
    if (MenuChanged6 == -1) app::ShellSetMainMenuEnabled(6, -1, previous);
    MenuChanged5 = MenuChanged6 = 0;
    tuning::AnalyzerGraphReady = false;
    app::ShellSetMenuState(0, 0);
    tuning::AnalyzerMonoMode = 0;
    app::HeaMeasureRequest[1] = false;
    app::EmptyHandler(*this);
}

}  // namespace twr::analyzer
