#include "analyzer/gui/macanacl_frm.h"

#include <QApplication>
#include <QWidget>

#include <tuple>

#include "analyzer/analyzer_state.h"
#include "analyzer/gui/bode_window_view.h"
#include "analyzer/gui/macana_frm.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/gui/window_capture.h"
#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_controls.h"
#include "tuning/bode_graph.h"
#include "tuning/bode_layout.h"

namespace twr::analyzer {

namespace {

constexpr forms::VbColor kMacanaclGraphBack = 8421504;
constexpr int kMacanaclBaseHeight = 7500;
constexpr int kMacanaclBaseWidth = 9435;
// The speed-loop period of 4500 Hz data (s); older 2000 Hz data runs at twice that.
constexpr double kSamplePeriod = 5.555555555e-05;
constexpr double kLegacySamplePeriod = 1.111111111e-04;

macana_frm* MacanaclAnalyzerWindow() { return dynamic_cast<macana_frm*>(forms::FindLoadedForm("macana_frm")); }

}  // namespace

class macanacl_frm::GraphView final : public BodeWindowView<macanacl_frm> {
public:
    explicit GraphView(macanacl_frm& w)
        : BodeWindowView(w, tuning::BodeWindow::ClosedLoop, w.GainZeroY, w.GainPerDiv, w.PhaseZeroY, w.PhasePerDiv) {}
};

macanacl_frm::macanacl_frm() : Form("macanacl_frm", forms::FormKind::MdiChild) {
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Picture2 = std::make_unique<forms::PictureBox>(*this, "Picture2");
    Picture5[0] = std::make_unique<forms::PictureBox>(*this, "Picture5", 0, Picture1->Widget());
    Picture5[1] = std::make_unique<forms::PictureBox>(*this, "Picture5", 1, Picture2->Widget());
    CreateBodeScaleControls(*this);
    Picture8 = std::make_unique<forms::PictureBox>(*this, "Picture8");
    Command6 = std::make_unique<forms::CommandButton>(*this, "Command6", -1, Picture8->Widget());
    Picture6 = std::make_unique<forms::PictureBox>(*this, "Picture6");
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1", -1, Picture6->Widget());
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2", -1, Picture6->Widget());
    Command12 = std::make_unique<forms::CommandButton>(*this, "Command12", -1, Picture6->Widget());
    Command5 = std::make_unique<forms::CommandButton>(*this, "Command5", -1, Picture6->Widget());
    Picture3[1] = std::make_unique<forms::PictureBox>(*this, "Picture3", 1);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Label31[k] = std::make_unique<forms::Label>(*this, "Label31", i, Picture3[1]->Widget());
        Label30[k] = std::make_unique<forms::Label>(*this, "Label30", i, Picture3[1]->Widget());
        Label23[k] = std::make_unique<forms::Label>(*this, "Label23", i, Picture3[1]->Widget());
    }

    // The design: the graphs on the left with their scale columns, the close button, the button
    // panel and the cursor read-out in the right-hand column (the layout keeps it at the right
    // edge, the read-out level with the phase graph's bottom).
    Move(0, 0, kMacanaclBaseWidth, kMacanaclBaseHeight);
    constexpr int kColumn = 6860;
    PlaceBodeGraphs(*this, 360, 2700, kColumn);
    constexpr int kPanelWidth = 2400;
    const int readoutTop = Picture2->Top() + Picture2->Height() - 1000;
    Picture3[1]->Move(kColumn, readoutTop, kPanelWidth, 1000);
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
    Picture6->Move(kColumn, readoutTop - 2 - 885, kPanelWidth, 885);
    Command1->Move(45, 45, 1140, 375);
    // The right-hand column is a little wider: "Optimize" fits its button.
    Command2->Move(1200, 45, 1170, 375);
    Command12->Move(45, 465, 1140, 375);
    Command5->Move(1200, 465, 1170, 375);
    Picture8->Move(kColumn, readoutTop - 1500, kPanelWidth, 465);
    Command6->Move(45, 45, 2310, 375);
    Command6->SetCausesValidation(false);

    graphView_ = std::make_unique<GraphView>(*this);
    tuning::BodeLayoutHost& host = *graphView_;
    graphView_->WireScaleControls([this] { return Ready == 1; });
    Command5->Click = [&host] {
        tuning::OptimizeGraphScale(host, 1, tuning::ClosedLoopGainMin, tuning::ClosedLoopGainMax);
        tuning::OptimizeGraphScale(host, 2, tuning::ClosedLoopPhaseMin, tuning::ClosedLoopPhaseMax);
    };
    for (forms::ComboBox* box : {Combo1.get(), Combo2.get()}) {
        // The read-out panel takes the focus on a click without checking the box the focus
        // leaves: the check runs once the panel has it (a refused text takes the focus back).
        box->LostFocus = [this, box = box] {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus != Picture3[1]->Widget() || !box->Validate) return;
            bool cancel = false;
            box->Validate(cancel);
        };
    }
    Command1->Click = [this] { Command1_Click(); };
    Command2->Click = [this] { Command2_Click(); };
    Command12->Click = [this] { Command12_Click(); };
    Command6->Click = [this] { Unload(); };
    graphView_->WireCursorBars(true);
}

macanacl_frm::~macanacl_frm() = default;

void macanacl_frm::Form_Load() {
    loadFailed_ = false;
    try {
        app::ApplyFormLook(*this, 0);
        for (forms::Label* l : {Label17.get(), Label18.get(), Label20.get(), Label21.get()}) l->SetFontSize(8);
        Picture1->SetBackColor(kMacanaclGraphBack);
        Picture2->SetBackColor(kMacanaclGraphBack);
        Picture3[1]->SetBackColor(forms::vbButtonFace);
        CursorShown = 0;
        graphView_->EndCursorDrag();
        Ready = 0;
        Move(Left(), Top(), kMacanaclBaseWidth, kMacanaclBaseHeight);
        macana_frm* analyzer = MacanaclAnalyzerWindow();
        for (int k = 0; k < 2; ++k) {
            forms::PictureBox& bar = *Picture5[static_cast<std::size_t>(k)];
            if (analyzer) {
                const forms::PictureBox& theirs = *analyzer->Picture5[static_cast<std::size_t>(k)];
                bar.Move(bar.Left(), bar.Top(), theirs.Width(), bar.Height());
                bar.SetBackColor(theirs.BackColor());
            }
            // The size west-east pointer over a cursor line.
            bar.Widget()->setCursor(Qt::SizeHorCursor);
        }
        FormTexts.assign(8, std::string());
        if (app::LoadFormTexts(FormTexts, "C801") != -1 || FormTexts[1].empty()) {
            loadFailed_ = true;
            return;
        }
        SetCaption(FormTexts[1]);
        if (analyzer) {
            const std::pair<forms::Label*, const forms::Label*> same[] = {
                {Label17.get(), analyzer->Label17.get()}, {Label20.get(), analyzer->Label20.get()},
                {Label12.get(), analyzer->Label12.get()}, {Label13.get(), analyzer->Label13.get()},
                {Label18.get(), analyzer->Label18.get()}, {Label21.get(), analyzer->Label21.get()}};
            for (auto [mine, theirs] : same) mine->SetCaption(theirs->Caption());
            Command5->SetCaption(analyzer->Command5->Caption());
            for (std::size_t i = 0; i < 3; ++i) {
                Label31[i]->SetCaption(analyzer->Label31[i]->Caption());
                Label23[i]->SetCaption(analyzer->Label23[i]->Caption());
            }
        }
        Command6->SetCaption(app::CommonButtonTexts[3]);
        SetButtonPicture(*Command12, "Cursor", "macana_crs.bmp");
        SetButtonPicture(*Command2, "Copy", "GraphClip.bmp");
        SetButtonPicture(*Command1, "B/W", "GraphGrayOn.bmp");
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void macanacl_frm::Init() {
    macana_frm* analyzer = MacanaclAnalyzerWindow();
    if (analyzer) {
        for (std::size_t i = 0; i < 6; ++i) {
            Label3[i]->SetCaption(analyzer->Label3[i]->Caption());
            Label4[i]->SetCaption(analyzer->Label4[i]->Caption());
        }
    }
    Combo1->Clear();
    Combo2->Clear();
    if (analyzer) {
        // The list first: a list filled into an empty box would take the box's text.
        for (int i = 0; i < 5; ++i) Combo1->AddItem(analyzer->Combo1->List(i));
        for (int i = 0; i < 6; ++i) Combo2->AddItem(analyzer->Combo2->List(i));
        Combo1->SetText(analyzer->Combo1->Text());
        Combo2->SetText(analyzer->Combo2->Text());
    }
    GainPerDiv = vb::CLng(Combo1->Text());
    PhasePerDiv = vb::CLng(Combo2->Text());
    for (auto [captions, perDiv] : {std::pair{&Label15, GainPerDiv}, std::pair{&Label16, PhasePerDiv}})
        SetScaleCaptions(*captions, 0, perDiv);
}

void macanacl_frm::Form_Activate() {
    if (loadFailed_) {
        Unload();
        return;
    }
    if (!ClosedLoopPending) return;
    ClosedLoopPending = false;
    for (std::size_t k = 0; k < 2; ++k) Picture5[k]->SetVisible(false);
    for (std::size_t i = 0; i < 3; ++i) {
        Label23[i]->SetEnabled(false);
        Label30[i]->SetEnabled(false);
        Label31[i]->SetEnabled(false);
        Label30[i]->SetCaption("");
    }
    CursorShown = 0;
    try {
        Init();
        if (!Compute()) {
            app::ShowMessage("0270", "", app::kStyleExclamation, 0);
            Unload();
            return;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
        return;
    }
    Ready = 1;
    Form_Resize();
}

bool macanacl_frm::Compute() {
    using namespace tuning;
    ClosedLoopGain.assign(AnalyzerGain.size(), 0.0);
    ClosedLoopPhase.assign(AnalyzerPhase.size(), 0.0);
    ClosedLoopFreq.assign(AnalyzerFreq.size(), 0.0);
    const double inertia = AnalyzerMotorInertia / 10000;
    AnalyzerSamplePeriod = kSamplePeriod;
    // Older 2000 Hz data carries no speed-loop gains: the loop is closed with the ones that data
    // was measured with, which the parameter list then shows.
    if (BodeFreqMax != 4500) {
        AnalyzerParamText[9] = "680";
        AnalyzerParamText[10] = "20";
        AnalyzerSamplePeriod = kLegacySamplePeriod;
    }
    // A gain that is not a number cannot close the loop.
    if (!vb::IsNumeric(AnalyzerParamText[9]) || !vb::IsNumeric(AnalyzerParamText[10])) return false;
    const double vg2 = vb::CDbl(AnalyzerParamText[9]);
    const double vic = vb::CDbl(AnalyzerParamText[10]);
    return kinemath::vcloop(ClosedLoopGain, ClosedLoopPhase, ClosedLoopFreq, AnalyzerGain, AnalyzerPhase, AnalyzerFreq,
                            vg2, vic, inertia, AnalyzerSamplePeriod) == 0;
}

void macanacl_frm::Form_Resize() {
    if (Ready != 1) {
        // Nothing computed yet: the panels still stand in their places.
        try {
            tuning::LayoutAnalyzerWindow(*graphView_, kMacanaclBaseHeight, kMacanaclBaseWidth);
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);
        }
        return;
    }
    graphView_->LayoutAndDraw(kMacanaclBaseHeight, kMacanaclBaseWidth);
}

void macanacl_frm::Command1_Click() {
    if (tuning::ClosedLoopMonoMode == 0)
        tuning::ClosedLoopMonoMode = 1;
    else if (tuning::ClosedLoopMonoMode == 1)
        tuning::ClosedLoopMonoMode = 0;
    try {
        tuning::RedrawBodeGraphs(*graphView_, GainZeroY, GainPerDiv, PhaseZeroY, PhasePerDiv);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    Picture1->Refresh();
    Picture2->Refresh();
}

void macanacl_frm::Command12_Click() {
    const bool show = CursorShown != 1;
    for (std::size_t i = 0; i < 3; ++i) {
        Label23[i]->SetEnabled(show);
        Label30[i]->SetEnabled(show);
        Label31[i]->SetEnabled(show);
    }
    tuning::ToggleBodeCursorPanel(*graphView_, CursorShown);
}

void macanacl_frm::Command2_Click() {
    forms::CommandButton* hidden[] = {Command1.get(), Command2.get(), Command5.get(), Command6.get(), Command12.get()};
    for (forms::CommandButton* b : hidden) b->SetVisible(false);
    forms::DoEvents();
    try {
        app::CaptureToClipboard(*this, 0, 0, forms::TwipsToPixels(ScaleWidth()) + 2,
                                forms::TwipsToPixels(ScaleHeight()));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    for (forms::CommandButton* b : hidden) b->SetVisible(true);
}

void macanacl_frm::Form_Unload(int& /*cancel*/) { tuning::ClosedLoopMonoMode = 0; }

}  // namespace twr::analyzer
