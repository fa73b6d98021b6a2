#include "analyzer/gui/macana_frm.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "analyzer/analyzer_state.h"
#include "analyzer/curve_sets.h"
#include "analyzer/param_guard.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/gui/window_capture.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_graph.h"
#include "tuning/tuning_state.h"

namespace twr::analyzer {

namespace {

constexpr forms::VbColor kGraphBack = 8421504;
constexpr double kTwoPi = tuning::kBodeTwoPi;

constexpr int kCommentBytes = 50;

const char* const kRunWindows[] = {"manadat_frm", "manaope_frm", "manamsg_frm"};

}  // namespace

// The window's controls as the gain/phase drawing reaches them.
class macana_frm::GraphView final : public tuning::BodeGraphView, public tuning::AnalyzerButtonsView {
public:
    explicit GraphView(macana_frm& w) : w_(w), gain_(*w.Picture1), phase_(*w.Picture2) {}
    tuning::BodeWindow Kind() const override { return tuning::BodeWindow::Analyzer; }
    graph::DrawSurface& Picture(int graph) override { return graph == 1 ? gain_ : phase_; }
    double PictureLeft(int graph) const override { return Pic(graph).Left(); }
    double PictureHeight(int graph) const override { return Pic(graph).Height(); }
    double AxisLabelWidth(int graph, int item) const override { return Labels(graph)[Item(item)]->Width(); }
    void SetAxisLabelLeft(int graph, int item, double left) override {
        forms::Label& l = *Labels(graph)[Item(item)];
        l.Move(static_cast<int>(std::nearbyint(left)), l.Top(), l.Width(), l.Height());
    }
    void SetMarkerSwatchColor(int marker, forms::VbColor color) override {
        (marker == 1 ? w_.Label7 : w_.Label6)[0]->SetBackColor(color);
    }
    void SetMarkerFreqText(int marker, const std::string& text) override {
        (marker == 1 ? w_.Text4 : w_.Text3)->SetText(text);
    }
    void SetMarkerValueText(int marker, int row, const std::string& text) override {
        if (row == 2 || row == 3)
            (marker == 1 ? w_.Label7 : w_.Label6)[static_cast<std::size_t>(row)]->SetCaption(text);
    }
    tuning::AnalyzerButtonsView* AnalyzerButtons() override { return this; }
    // AnalyzerButtonsView
    bool SpeedFeedbackMeasured() const override { return w_.Option2[0]->Value() || w_.Option2[3]->Value(); }
    bool LegacyFileShown() const override { return false; }
    void SetCommandEnabled(int command, bool enabled) override {
        if (command == 15) w_.Command15->SetEnabled(enabled);
    }
    void SetSlotButtonBackColor(int /*slot*/, forms::VbColor /*color*/) override {}

private:
    forms::PictureBox& Pic(int graph) const { return graph == 1 ? *w_.Picture1 : *w_.Picture2; }
    const std::array<std::unique_ptr<forms::Label>, 6>& Labels(int graph) const {
        return graph == 1 ? w_.Label3 : w_.Label4;
    }
    static std::size_t Item(int item) { return static_cast<std::size_t>(std::clamp(item, 0, 5)); }
    macana_frm& w_;
    graph::PictureBoxSurface gain_;
    graph::PictureBoxSurface phase_;
};

// The window's controls as the machine-analyzer file reaches them.
class macana_frm::FileWindowView final : public AnalyzerFileView, public SignalOptionsView {
public:
    explicit FileWindowView(macana_frm& w) : w_(w) {}
    // HgfAnalyzerWindow
    void Init() override { w_.Init(); }
    void ShowLegacyLabel(bool shown) override { w_.Label33->SetVisible(shown); }
    void ShowBasicSettings(const tuning::HgfSettings& s) override {
        w_.Text1[0]->SetText(s.torqueText);
        w_.Text1[1]->SetText(s.strokeText);
        w_.Option1[s.verticalAxis ? 1 : 0]->SetValue(true);
        w_.Label10[0]->SetEnabled(s.verticalAxis);
        w_.Label11->SetVisible(s.modelCurvesShown);
    }
    void SetTorqueText(const std::string& text) override { w_.Text1[0]->SetText(text); }
    void SetComment(const std::string& text) override { w_.Text5->SetText(text); }
    // AnalyzerFileView
    std::string PathCaption() const override { return w_.Label2[0]->Caption(); }
    void SetPathCaption(const std::string& path) override { w_.Label2[0]->SetCaption(path); }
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
    void DrawGraphs() override { w_.DrawResult(); }
    void SetMarkerText(int marker, const std::string& text) override {
        (marker == 1 ? w_.Text4 : w_.Text3)->SetText(text);
    }
    // SignalOptionsView
    bool OptionSelected(int index) const override { return w_.Option2[static_cast<std::size_t>(index)]->Value(); }
    void SelectOption(int index) override { w_.Option2[static_cast<std::size_t>(index)]->SetValue(true); }

private:
    macana_frm& w_;
};

macana_frm::macana_frm() : Form("macana_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 2; ++i) {
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i);
        Label2[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label2", i);
    }
    SSTab1 = std::make_unique<forms::TabControl>(*this, "SSTab1", -1, nullptr, 3);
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
    Option2[4] = std::make_unique<forms::OptionButton>(*this, "Option2", 4, Frame1[0]->Container());
    Option2[5] = std::make_unique<forms::OptionButton>(*this, "Option2", 5, Frame1[0]->Container());
    Option2[0] = std::make_unique<forms::OptionButton>(*this, "Option2", 0, Frame1[1]->Container());
    Option2[3] = std::make_unique<forms::OptionButton>(*this, "Option2", 3, Frame1[1]->Container());
    Option2[1] = std::make_unique<forms::OptionButton>(*this, "Option2", 1, Frame1[1]->Container());
    Option2[2] = std::make_unique<forms::OptionButton>(*this, "Option2", 2, Frame1[1]->Container());
    Text2 = std::make_unique<forms::TextBox>(*this, "Text2");
    for (int i = 0; i < 4; ++i) {
        Label6[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label6", i);
        Label7[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label7", i);
    }
    for (int i = 0; i < 6; ++i) {
        Label3[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label3", i);
        Label4[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label4", i);
    }
    Text4 = std::make_unique<forms::TextBox>(*this, "Text4");
    Text3 = std::make_unique<forms::TextBox>(*this, "Text3");
    Label12 = std::make_unique<forms::Label>(*this, "Label12");
    Label13 = std::make_unique<forms::Label>(*this, "Label13");
    Label11 = std::make_unique<forms::Label>(*this, "Label11");
    Label33 = std::make_unique<forms::Label>(*this, "Label33");
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Picture2 = std::make_unique<forms::PictureBox>(*this, "Picture2");
    Command1[0] = std::make_unique<forms::CommandButton>(*this, "Command1", 0);
    Command6 = std::make_unique<forms::CommandButton>(*this, "Command6");
    Command8 = std::make_unique<forms::CommandButton>(*this, "Command8");
    Command10 = std::make_unique<forms::CommandButton>(*this, "Command10");
    for (int i = 0; i < 2; ++i)
        Command2[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(*this, "Command2", i);
    Command15 = std::make_unique<forms::CommandButton>(*this, "Command15");
    Label34 = std::make_unique<forms::Label>(*this, "Label34");
    Text5 = std::make_unique<forms::TextBox>(*this, "Text5");

    Move(0, 0, 9500, 7800);
    Label1[0]->Move(120, 120, 900, 255);
    Label2[0]->Move(1080, 120, 4440, 255);
    Label1[1]->Move(5640, 120, 1200, 255);
    Label2[1]->Move(6900, 120, 2300, 255);
    SSTab1->Move(120, 480, 4200, 2280);
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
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
    Option2[2]->Move(120, 1020, 1680, 315);
    Text2->Move(4440, 2400, 900, 315);
    Label6[0]->Move(4440, 600, 1560, 285);
    Text4->Move(6060, 570, 900, 315);
    Label6[1]->Move(7020, 600, 480, 285);
    Label7[0]->Move(4440, 1020, 1560, 285);
    Text3->Move(6060, 990, 900, 315);
    Label7[1]->Move(7020, 1020, 480, 285);
    // Gain and phase at the markers: resonance (Label7) on the first row, anti-resonance below.
    Label7[2]->Move(7560, 600, 780, 285);
    Label7[3]->Move(8400, 600, 780, 285);
    Label6[2]->Move(7560, 1020, 780, 285);
    Label6[3]->Move(8400, 1020, 780, 285);
    for (auto* l : {Label7[2].get(), Label7[3].get(), Label6[2].get(), Label6[3].get()}) l->SetAlignment(1);
    Command1[0]->Move(4440, 1680, 1560, 435);
    Command10->Move(6060, 1680, 1500, 435);
    Command6->Move(7620, 1680, 1560, 435);
    Command8->Move(4440, 2220, 1560, 435);
    Command2[0]->Move(6060, 2220, 1500, 435);
    Command2[1]->Move(7620, 2220, 1560, 435);
    Command15->Move(8220, 2760, 960, 375);
    Label34->Move(4440, 2790, 900, 285);
    Text5->Move(5400, 2760, 2700, 315);
    Text5->Change = [this] { CommentChanged(); };
    SetKeyPreview(true);
    Label12->Move(120, 2880, 3000, 255);
    Picture1->Move(120, 3180, 9060, 1620);
    Label13->Move(120, 5130, 3000, 255);
    Label11->Move(3240, 5130, 2400, 255);
    Label11->SetCaption("Model response");
    Label11->SetForeColor(forms::vbRed);
    Label11->SetVisible(false);
    Label33->Move(5760, 5130, 2400, 255);
    Label33->SetCaption("Older file");
    Label33->SetForeColor(forms::vbRed);
    Label33->SetVisible(false);
    Picture2->Move(120, 5400, 9060, 1560);
    // The frequency labels under each graph; items 1 to 4 are centred on their lines when the
    // axes are drawn, items 0 and 5 stay at the two edges.
    static const char* const kAxisCaptions[6] = {"0.1", "1", "10", "100", "1000", "4.5kHz"};
    for (int i = 0; i < 6; ++i) {
        const auto k = static_cast<std::size_t>(i);
        for (auto [labels, pic] : {std::pair{&Label3, Picture1.get()}, std::pair{&Label4, Picture2.get()}}) {
            forms::Label& l = *(*labels)[k];
            const int width = i == 5 ? 660 : 540;
            const int left = i == 0 ? pic->Left() : i == 5 ? pic->Left() + pic->Width() - width : pic->Left();
            l.Move(left, pic->Top() + pic->Height() + 15, width, 225);
            l.SetCaption(kAxisCaptions[i]);
            l.SetAlignment(i == 0 ? 0 : i == 5 ? 1 : 2);
        }
    }
    graphView_ = std::make_unique<GraphView>(*this);
    fileView_ = std::make_unique<FileWindowView>(*this);

    Command1[0]->Click = [this] { StartAnalyzer(*this, Fields); };
    for (forms::PictureBox* graph : {Picture1.get(), Picture2.get()}) {
        graph->SetDropEnabled(true);
        graph->OLEDragDrop = [this](const std::vector<std::string>& paths) { DropFile(paths); };
    }
    Command6->Click = [this] { Unload(); };
    // The End button closes without checking the entry the focus leaves.
    Command6->SetCausesValidation(false);
    Command8->Click = [this] { Command8_Click(); };
    Command10->Click = [this] { Command10_Click(); };
    Command15->Click = [this] { Command15_Click(); };
    Command2[0]->Click = [] {
        SimFromAnalyzer = true;
        forms::ShowForm("msimu_frm");
    };
    // The Advanced menu's gain search.
    Command2[1]->Click = [] { app::ShellRunMenuCommand(8, 1); };
    Option1[0]->Click = [this] { Label10[0]->SetEnabled(false); };
    Option1[1]->Click = [this] { Label10[0]->SetEnabled(true); };
    // The marker boxes: Text4 the resonance (MarkerFreq1), Text3 the anti-resonance (MarkerFreq2),
    // typed in Hz and kept in rad/s; "---" (no marker in range) is left alone.
    for (auto [box, name, freq] : {std::tuple{Text4.get(), "Text4", &tuning::MarkerFreq1},
                                   std::tuple{Text3.get(), "Text3", &tuning::MarkerFreq2}}) {
        auto check = [this, box, name, freq](bool& cancel) {
            if (box->Text() == "---") return;
            if (InputChk(*this, name, -1, 0, 4500) != 0) {
                cancel = true;
                return;
            }
            *freq = vb::Val(box->Text()) * kTwoPi;
        };
        box->Validate = check;
        box->KeyPress = [this, check](int& key) {
            if (key != forms::vbKeyReturn) return;
            key = 0;
            bool cancel = false;
            check(cancel);
            // A marker taken on Enter is shown at once.
            if (!cancel) DrawResult();
        };
    }
    for (int i = 0; i < 2; ++i) {
        forms::TextBox& box = *Text1[static_cast<std::size_t>(i)];
        box.Validate = [this, &box, i](bool& cancel) { EntryChecked(box, "Text1", i, cancel); };
        box.KeyPress = [this, &box, i](int& key) {
            if (key != forms::vbKeyReturn) return;
            key = 0;
            bool cancel = false;
            EntryChecked(box, "Text1", i, cancel);
        };
    }
}

macana_frm::~macana_frm() = default;

forms::TextBox* macana_frm::Entry(const std::string& name, int index) const {
    if (name == "Text1" && (index == 0 || index == 1)) return Text1[static_cast<std::size_t>(index)].get();
    if (name == "Text2") return Text2.get();
    if (name == "Text3") return Text3.get();
    if (name == "Text4") return Text4.get();
    return nullptr;
}

void macana_frm::EntryChecked(forms::TextBox& box, const std::string& name, int index, bool& cancel) {
    const std::int32_t max = index == 0 ? Fields.torqueMax : Fields.strokeMax;
    if (InputChk(*this, name, index, 1, max) == 0) return;
    if (SSTab1->Tab() != 0) SSTab1->SetTab(0);
    box.SetFocus();
    cancel = true;
}

std::string macana_frm::EntryText(const std::string& name, int index) const {
    forms::TextBox* box = Entry(name, index);
    return box ? box->Text() : std::string();
}

void macana_frm::SelectRefusedEntry(const std::string& name, int index) {
    forms::TextBox* box = Entry(name, index);
    if (!box) return;
    box->SetSelStart(0);
    box->SetSelLength(static_cast<int>(box->Text().size()));
    if (box->Visible() && box->Enabled()) box->SetFocus();
}

bool macana_frm::FocusOpenRunWindow() {
    for (const char* name : kRunWindows)
        if (forms::Form* w = forms::FindLoadedForm(name)) {
            w->Activate();
            return true;
        }
    return false;
}

bool macana_frm::VerticalAxisChosen() const { return Option1[1]->Value(); }
bool macana_frm::RandomChosen() const { return Check1->Value() == 1; }
void macana_frm::Beep() { QApplication::beep(); }

std::int32_t macana_frm::Ch1Code() const { return Option2[5]->Value() ? 1 : 0; }
std::int32_t macana_frm::Ch2Code() const {
    if (Option2[3]->Value()) return 9;
    if (Option2[1]->Value()) return 5;
    if (Option2[2]->Value()) return 6;
    return 3;
}

void macana_frm::ShowAmplifierName(const std::string& name) { Label2[1]->SetCaption(name); }

void macana_frm::OpenRunDialog() { forms::ShowForm("manaope_frm"); }

void macana_frm::Init() {
    Label33->SetVisible(false);
    Label11->SetVisible(false);
    SSTab1->SetTab(0);
    Option1[0]->SetValue(true);
    Check1->SetValue(0);
    Text1[0]->SetText("50");
    const bool longStroke = (app::AmplifierType == 20 || app::AmplifierType == 21) && app::AmplifierSubKind == 2;
    Text1[1]->SetText(longStroke ? "100" : "10");
    Fields.torqueMax = 100;
    Fields.strokeMax = 1000;
    Text3->SetText("");
    Text4->SetText("");
    Option2[0]->SetValue(true);
    Option2[4]->SetValue(true);
    Text2->SetText(vb::Format(32768.0 / 10, "0.0"));
    using namespace tuning;
    for (auto* v : {&AnalyzerGain, &AnalyzerPhase, &AnalyzerFreq}) v->assign(kAnalyzerVectorSize, 0.0);
    AnalyzerTm222.assign(kStageSeriesSize, 0.0);
    AnalyzerTm177.assign(kStageSeriesSize, 0.0);
    AnalyzerWr222.assign(kStageSeriesSize, 0.0);
    AnalyzerWr177.assign(kStageSeriesSize, 0.0);
    AnalyzerTm711.assign(kStage3SeriesSize, 0.0);
    AnalyzerWr711.assign(kStage3SeriesSize, 0.0);
    for (auto* v : {&AnalyzerTm222, &AnalyzerTm177, &AnalyzerWr222, &AnalyzerWr177}) (*v)[0] = 1, (*v)[1] = 1024;
    for (auto* v : {&AnalyzerTm711, &AnalyzerWr711}) (*v)[0] = 1, (*v)[1] = 512;
    SetIdentificationSettings();
}

void macana_frm::InSigDsp(std::int16_t show) {
    const bool on = show == -1;
    for (int i : {0, 4, 5}) Option2[static_cast<std::size_t>(i)]->SetVisible(on);
    Frame1[0]->SetVisible(on);
    Frame1[1]->SetVisible(on);
    Option2[3]->SetVisible(on && (app::AmplifierType == 20 || app::AmplifierType == 21) && app::AmplifierSubKind == 1);
    Option2[1]->SetVisible(false);
    Option2[2]->SetVisible(false);
    Text2->SetVisible(false);
}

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
    Text2->SetText("----");
    Text2->SetEnabled(false);
    Command1[0]->SetEnabled(false);
    Command10->SetEnabled(false);
}

void macana_frm::RandomEnable() {
    if (app::HeaAwaitMeasure && app::HeaMeasureRequest[1]) {
        Check1->SetEnabled(false);
        Check1->SetValue(0);
    }
}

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
        FormTexts.assign(78, std::string());
        if (app::LoadFormTexts(FormTexts, "5301") != -1 || FormTexts[1].empty()) {
            Unload();
            return;
        }
        Init();
        app::ApplyFormLook(*this, 0);
        tuning::OverlayMode = 0;
        tuning::OverlaySlot = 1;
        tuning::OverlayFull = false;
        tuning::OverlayColors = {15, 14, 13, 11, 4, 10, 9};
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
        Label6[0]->SetCaption(FormTexts[25]);
        Label7[0]->SetCaption(FormTexts[26]);
        Label6[1]->SetCaption(FormTexts[38]);
        Label7[1]->SetCaption(FormTexts[38]);
        Label12->SetCaption(FormTexts[30]);
        Label13->SetCaption(FormTexts[31]);
        Command1[0]->SetCaption("Start");
        Command6->SetCaption(app::CommonButtonTexts[3]);
        Command8->SetCaption(FormTexts[36]);
        Label34->SetCaption(FormTexts[68]);
        Command10->SetCaption(FormTexts[55]);
        Command2[0]->SetCaption(FormTexts[28]);
        Command2[1]->SetCaption(FormTexts[29]);
        Command15->SetCaption("Copy");
        try {
            Command15->SetPicture(forms::LoadPicture(app::DataFolder + "GraphClip.bmp"));
            Command15->SetCaption("");
        } catch (const vb::VbError&) {
            // The picture is decoration: without it the button keeps its caption.
        }
        if (app::AmplifierType == 11 || app::AmplifierType == 13) Command2[1]->SetVisible(false);
        InSigDsp(0);
        SSTab1->SetTabVisible(2, false);
        Picture1->SetBackColor(kGraphBack);
        Picture2->SetBackColor(kGraphBack);
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyMcn();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        LoadFailed = true;
    }
}

void macana_frm::Form_Activate() {
    if (LoadFailed) {
        Unload();
        return;
    }
    tuning::AnalyzerActive = true;
    if (tuning::RunWindowClosed) {
        tuning::RunWindowClosed = false;
        if (app::IsOnline) {
            // The result goes into its overlay slot and is kept as the measured set; the model's
            // curves are computed when first shown.
            const int current = std::clamp<int>(tuning::OverlaySlot, 1, tuning::kOverlaySlots);
            auto& slot = tuning::OverlayStore[static_cast<std::size_t>(current - 1)].series;
            slot[0] = tuning::AnalyzerGain;
            slot[1] = tuning::AnalyzerPhase;
            slot[2] = tuning::AnalyzerFreq;
            SaveModelCurves();
            tuning::ModelCurvesStale = true;
            SaveMeasuredCurves();
            ResetGraphScale();
        } else {
            DspDmyMcn();
        }
        Command6->SetEnabled(true);
    }
    DrawResult();
    if (!Activated) {
        Activated = true;
        Text3->SetEnabled(false);
        Text4->SetEnabled(false);
        if (app::HeaAwaitMeasure) RandomEnable();
        if (app::IsOnline) app::ShowMessage("0412", "", app::kStyleExclamation, 0);
    }
    app::ShellSetMenuState(tuning::AnalyzerMeasured || tuning::AnalyzerFileLoaded ? 1 : 2, 0);
    app::ShellSetMainMenuEnabled(5, 0, MenuChanged5);
    app::ShellSetMainMenuEnabled(6, 0, MenuChanged6);
    if (!tuning::AnalyzerRunActive) Command6->SetEnabled(true);
    EndOfMeasurementFlg = false;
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
    // A run under way keeps the window: its dialogs and the measurement window report into it.
    if (tuning::AnalyzerRunActive) cancel = 1;
}

void macana_frm::Form_Unload(int& /*cancel*/) {
    if (app::IsOnline && !offline_) LeaveAnalyzerTestMode();
    tuning::AnalyzerActive = false;
    std::int16_t previous = 0;
    if (MenuChanged5 == -1) app::ShellSetMainMenuEnabled(5, -1, previous);
    if (MenuChanged6 == -1) app::ShellSetMainMenuEnabled(6, -1, previous);
    MenuChanged5 = MenuChanged6 = 0;
    app::ShellSetMenuState(0, 0);
    app::EmptyHandler(*this);
}

}  // namespace twr::analyzer
