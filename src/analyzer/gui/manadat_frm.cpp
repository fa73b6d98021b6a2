/*
 * Runs one measurement inside a dialog by stepping a MeasurementRun from timers and showing the
 * progress the run reports back through the MeasurementRunView methods. Form_Load prepares the
 * run, the first activation starts RunTimer, and each tick does one step until the run ends or
 * enters random excitation, where Timer1 takes over. Steps may let events run, so a tick, a Stop
 * click or a close can arrive while a step is still on the stack. The handlers therefore look at
 * Stepping() first, and closing goes through CloseWhenIdle, which puts it off until the step has
 * returned.
 */
#include "analyzer/gui/manadat_frm.h"
#include "analyzer/gui/macana_frm.h"

#include "analyzer/analyzer_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {

namespace {

constexpr forms::VbColor kStageLit = 0x800000;
constexpr forms::VbColor kRandomLit = 0x80FFFF;

}  // namespace

manadat_frm::manadat_frm() : Form("manadat_frm", forms::FormKind::Dialog) {
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 2; ++k) {
            auto& l = StageLabel[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)];
            l = std::make_unique<forms::Label>(*this, "Label" + std::to_string(s + 1), k);
        }
    Label7 = std::make_unique<forms::Label>(*this, "Label7");
    Label4 = std::make_unique<forms::Label>(*this, "Label4");
    Label5 = std::make_unique<forms::Label>(*this, "Label5");
    for (int i = 0; i < 4; ++i) {
        ProgressBar[static_cast<std::size_t>(i)] =
            std::make_unique<forms::ProgressBar>(*this, "ProgressBar" + std::to_string(i + 1));
        Label6[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label6", i);
    }
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");
    RunTimer = std::make_unique<forms::Timer>(*this, "RunTimer");

    Label5->Move(240, 120, 5520, 285);
    Label4->Move(240, 480, 5520, 285);
    // Four rows 480 twips apart, at 900, 1380, 1860 and 2340. The last has a bar and Label7 but no
    // stage indicator.
    for (int s = 0; s < 4; ++s) {
        const int top = 900 + s * 480;
        if (s < 3) {
            StageLabel[static_cast<std::size_t>(s)][0]->Move(240, top, 1200, 285);
            StageLabel[static_cast<std::size_t>(s)][1]->Move(1500, top + 60, 180, 180);
        } else {
            Label7->Move(240, top, 1380, 285);
        }
        ProgressBar[static_cast<std::size_t>(s)]->Move(1800, top, 3960, 285);
    }
    Label6[0]->Move(1800, 2880, 900, 255);
    Label6[1]->Move(4860, 2880, 900, 255);
    Label6[2]->Move(1800, 3150, 900, 255);
    Label6[3]->Move(4860, 3150, 900, 255);
    Label6[2]->SetVisible(false);
    Label6[3]->SetVisible(false);
    Command1->Move(4200, 3480, 1560, 435);
    Move(0, 0, 6240, 4500);

    Command1->Click = [this] { Command1_Click(); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    RunTimer->TimerEvent = [this] { RunTimer_Timer(); };
}

manadat_frm::~manadat_frm() = default;

void manadat_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        app::CenterForm(*this);
        // The same window object can be loaded again, so the start mark and the shared closed and
        // communication-lost flags are put back before a new run.
        activated_ = false;
        tuning::RunWindowClosed = false;
        app::CommLost = false;
        // A controller whose step is still on the stack is kept until that step returned.
        if (!run_ || !run_->Stepping()) run_ = std::make_unique<MeasurementRun>(*this);
        FormTexts.assign(57, std::string());
        if (app::LoadFormTexts(FormTexts, "5501") != -1 || FormTexts[1].empty()) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        StageLabel[0][0]->SetCaption(FormTexts[2]);
        StageLabel[1][0]->SetCaption(FormTexts[3]);
        StageLabel[2][0]->SetCaption(FormTexts[4]);
        Label7->SetCaption(FormTexts[5]);
        Label4->SetCaption(FormTexts[6]);
        Label5->SetCaption(FormTexts[7]);
        Label6[0]->SetCaption(FormTexts[8]);
        Label6[2]->SetCaption(FormTexts[8]);
        Label6[1]->SetCaption(FormTexts[9]);
        Label6[3]->SetCaption(FormTexts[9]);
        Command1->SetCaption(FormTexts[10]);
        for (auto& bar : ProgressBar) {
            bar->SetMin(0);
            bar->SetMax(100);
            bar->SetValue(0);
        }
        // Random excitation has one stage without a known end, so only the first bar and the first
        // indicator stay visible, with their own captions from texts 11 and 12.
        if (RandomExcitation) {
            for (std::size_t i = 1; i < 4; ++i) ProgressBar[i]->SetVisible(false);
            StageLabel[1][0]->SetVisible(false);
            StageLabel[1][1]->SetVisible(false);
            StageLabel[2][0]->SetVisible(false);
            StageLabel[2][1]->SetVisible(false);
            Label7->SetVisible(false);
            for (auto& l : Label6) l->SetVisible(false);
            Label5->SetCaption(FormTexts[11]);
            StageLabel[0][0]->SetCaption(FormTexts[12]);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
}

void manadat_frm::Form_Activate() {
    // Later activations (a message box closed, the focus back) never start a second run.
    if (activated_ || !run_) return;
    activated_ = true;
    // The first step comes from a timer event, so Form_Activate returns before the run begins to
    // work.
    RunTimer->SetInterval(kStepInterval);
    RunTimer->SetEnabled(true);
}

void manadat_frm::RunTimer_Timer() {
    // A step that lets events run can bring this tick in again before it has returned; without the
    // check a second step would start inside the first.
    if (!run_ || run_->Stepping()) return;
    if (!run_->Step()) {
        RunTimer->SetEnabled(false);
        CloseWhenIdle();
    } else if (run_->CurrentState() == MeasurementRun::State::RandomRunning) {
        // From here the random excitation is driven by Timer1 through RandomTick, so the step
        // timer rests. CloseWhenIdle and Form_QueryUnload switch it on again when they need it to
        // close the window.
        RunTimer->SetEnabled(false);
    }
}

void manadat_frm::Timer1_Timer() {
    if (!run_ || run_->Stepping()) return;
    if (!run_->RandomTick()) CloseWhenIdle();
}

void manadat_frm::Command1_Click() {
    if (!run_) return;
    // The stop is requested before the attempt to close, because a step still on the stack learns
    // of it only from the run.
    run_->RequestStop();
    Timer1->SetEnabled(false);
    CloseWhenIdle();
}

void manadat_frm::CloseWhenIdle() {
    // A step on the stack (a message box, a wait that lets events run) sees the stop at its next
    // look and returns; the run timer then closes the window.
    if (run_ && run_->Stepping()) {
        // The timer may be off, as during random excitation, and it is what brings the close about
        // later.
        RunTimer->SetEnabled(true);
        return;
    }
    // A step can end after the window has gone or while it is unloading; a second Unload is then
    // left out.
    if (IsLoaded() && !IsUnloading()) Unload();
}

void manadat_frm::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
    // Closing by the window frame takes the same way as Stop: the unload is refused while a step
    // is on the stack, since the step still uses this window as its view.
    if (run_ && run_->Stepping()) {
        run_->RequestStop();
        RunTimer->SetEnabled(true);
        cancel = 1;
    }
}

void manadat_frm::Form_Unload(int& /*cancel*/) {
    // Both timers stop before the run is unloaded, so that no tick reaches it afterwards. The run
    // object itself is kept until the next Form_Load.
    RunTimer->SetEnabled(false);
    Timer1->SetEnabled(false);
    if (run_) run_->Unload();
    app::EmptyHandler(*this);
}

void manadat_frm::SetBar(int bar, int percent) {
    // Bars count from 1 here and from 0 in the array; other numbers are ignored.
    if (bar >= 1 && bar <= 4) ProgressBar[static_cast<std::size_t>(bar - 1)]->SetValue(percent);
}

void manadat_frm::MarkStage(int stage) {
    if (stage >= 1 && stage <= 3) StageLabel[static_cast<std::size_t>(stage - 1)][1]->SetBackColor(kStageLit);
    // Shows the new colour at once, although a step is still running. This also lets a click on
    // Stop or a timer tick through, which is why the handlers check Stepping().
    forms::DoEvents();
}

void manadat_frm::SetAnalyzerMarkerText(int box, const std::string& text) {
    if (forms::Form* w = forms::FindLoadedForm("macana_frm"))
        if (forms::Control* c = w->FindControl(box == 4 ? "Text4" : "Text3")) c->SetCaption(text);
}

void manadat_frm::ClearAnalyzerFileLabel() {
    if (forms::Form* w = forms::FindLoadedForm("macana_frm"))
        if (auto* l = dynamic_cast<forms::Label*>(w->FindControl("Label2", 0))) app::ClearLabelText(*l);
}

void manadat_frm::StartRandomTimer() {
    ProgressBar[0]->SetValue(0);
    // One RandomTick every 50 ms until StopRandomTimer, Stop or the unload switches the timer off.
    Timer1->SetInterval(50);
    Timer1->SetEnabled(true);
}

void manadat_frm::StopRandomTimer() {
    Timer1->SetEnabled(false);
    Timer1->SetInterval(0);
}

void manadat_frm::ShowActivity(int counter, int /*maximum*/) {
    // The counter goes to the bar unscaled, on the range 0 to 100 set in Form_Load.
    ProgressBar[0]->SetValue(counter);
    StageLabel[0][1]->SetBackColor(kRandomLit);
}

void manadat_frm::HandOverClosedRun() {
    // The analyzer window may already be the active one (no window manager moved the activation
    // to this window), so its activation would not come: the result, and a measurement the wizard
    // asked for, are handed over now.
    if (auto* w = dynamic_cast<macana_frm*>(forms::FindLoadedForm("macana_frm"))) {
        // The result is taken over before the wizard is served, since the wizard's measurement is
        // handed on from the analyzer window.
        w->TakeOverClosedRun();
        w->HandOverToWizard();
    }
}

void manadat_frm::FocusAnalyzerWindow() {
    if (forms::Form* w = forms::FindLoadedForm("macana_frm")) w->Activate();
}

}  // namespace twr::analyzer
