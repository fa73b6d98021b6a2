#include "advgs/gui/hea_run_fbtune_offgs_frm.h"

#include <QWidget>

#include <new>
#include <stdexcept>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/io/test_run.h"
#include "advgs/records/value_ranges.h"
#include "advgs/wizard/offgs_search.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"

namespace twr::advgs {

namespace hea_run_fbtune {
namespace {

DivoDevUDE_frm* TheWizard() { return dynamic_cast<DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm")); }

void SetCancelled(bool cancelled) {
    if (DivoDevUDE_frm* w = TheWizard()) w->AutoTuneCancelFlg = cancelled;
}
bool Cancelled() {
    const DivoDevUDE_frm* w = TheWizard();
    return !w || w->AutoTuneCancelFlg;
}

// The manual ratio box as the range check sees it.
class RatioBox final : public TextBoxView {
public:
    explicit RatioBox(forms::TextBox& box) : box_(box) {}
    std::string Text() const override { return box_.Text(); }
    void SetText(const std::string& text) override { box_.SetText(text); }

private:
    forms::TextBox& box_;
};

constexpr int kYesNoCancelExclamation = 3 + 48;
constexpr int kKeyReturn = 13;

}  // namespace
}  // namespace hea_run_fbtune

HeaRunFBtuneAndOffGs_frm::HeaRunFBtuneAndOffGs_frm() : Form("HeaRunFBtuneAndOffGs_frm", forms::FormKind::Dialog) {
    using namespace forms;
    for (int i = 0; i < 5; ++i) Label1[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label1", i);
    Label1[0]->Move(240, 180, 6120, 240);
    Label1[3]->Move(240, 630, 3000, 240);
    TextMaChineAGD2 = std::make_unique<TextBox>(*this, "TextMaChineAGD2");
    TextMaChineAGD2->Move(3360, 600, 1200, 300);
    TextMaChineAGD2->SetLocked(true);
    for (int i = 0; i < 2; ++i) {
        auto& option = OptionGD2Setting[static_cast<std::size_t>(i)];
        option = std::make_unique<OptionButton>(*this, "OptionGD2Setting", i);
        option->Move(240, 1020 + i * 360, 4320, 300);
        option->Click = [this, i] { OptionGD2Setting_Click(i); };
    }
    Label1[4]->Move(240, 1800, 3000, 240);
    TextGD2 = std::make_unique<TextBox>(*this, "TextGD2");
    TextGD2->Move(3360, 1770, 1200, 300);
    TextGD2->GotFocus = [this] { TextGD2_GotFocus(); };
    TextGD2->KeyDown = [this](int& keyCode, int shift) { TextGD2_KeyDown(keyCode, shift); };
    TextGD2->LostFocus = [this] { TextGD2_LostFocus(); };
    TextGD2->Validate = [this](bool& cancel) { TextGD2_Validate(cancel); };
    Frame1 = std::make_unique<Frame>(*this, "Frame1");
    Frame1->Move(240, 2220, 6120, 780);
    Label1[1] = std::make_unique<Label>(*this, "Label1", 1, Frame1->Container());
    Label1[1]->Move(120, 390, 2880, 240);
    TextMonitorGD2 = std::make_unique<TextBox>(*this, "TextMonitorGD2", -1, Frame1->Container());
    TextMonitorGD2->Move(3120, 360, 1200, 300);
    TextMonitorGD2->SetLocked(true);
    Timer1 = std::make_unique<Timer>(*this, "Timer1");
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Label1[2]->Move(240, 3120, 6120, 240);
    ProgressBar = std::make_unique<forms::ProgressBar>(*this, "ProgressBar");
    ProgressBar->Move(240, 3420, 6120, 240);
    for (int i = 0; i < 2; ++i) {
        auto& button = Command[static_cast<std::size_t>(i)];
        button = std::make_unique<CommandButton>(*this, "Command", i);
        button->Move(3600 + i * 1440, 3840, 1320, 375);
        button->Click = [this, i] { Command_Click(i); };
    }
    Move(0, 0, 6720, 4800);
}

HeaRunFBtuneAndOffGs_frm::~HeaRunFBtuneAndOffGs_frm() = default;

void HeaRunFBtuneAndOffGs_frm::Form_Load() {
    running_ = false;
    app::ApplyFormLook(*this, 0);
    texts_.assign(17, std::string());
    if (app::LoadFormTexts(texts_, "E901") != -1) {
        Unload();
        return;
    }
    Record = HeaEditData;
    SetCaption(texts_[Record.AutoRun ? 2 : 1]);
    Label1[0]->SetCaption(texts_[3]);
    Label1[1]->SetCaption(texts_[16]);
    Label1[3]->SetCaption(texts_[12]);
    Label1[4]->SetCaption(texts_[13]);
    Label1[2]->SetCaption("");
    Frame1->SetCaption(texts_[14]);
    Command[0]->SetCaption(texts_[6]);
    Command[1]->SetCaption(texts_[7]);
    Command[0]->SetEnabled(true);
    OptionGD2Setting[0]->SetCaption(texts_[8]);
    OptionGD2Setting[1]->SetCaption(texts_[9]);
    const std::string estimate = vb::Format(Record.AmpIdent.InertiaRatio, "0.0");
    TextMaChineAGD2->SetText(estimate);
    ProgressBar->SetVisible(false);
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetValue(0);
    // Closing the dialog by its close box counts as a cancel.
    hea_run_fbtune::SetCancelled(true);
    const int option = Record.InertiaMode == 1 ? 1 : 0;
    OptionGD2Setting[static_cast<std::size_t>(option)]->SetValue(true);
    OptionGD2Setting_Click(option);
    if (option == 1) {
        HeaParamRow gd2;
        GetHeaParam(gd2, Record, "GD2");
        TextGD2->SetText(gd2.Value);
    } else {
        TextGD2->SetText(estimate);
    }
    TextMonitorGD2->SetText("");
    Timer1->SetInterval(50);
    Timer1->SetEnabled(true);
}

void HeaRunFBtuneAndOffGs_frm::OptionGD2Setting_Click(int index) {
    if (index == 0) {
        Record.InertiaMode = 0;
        TextGD2->SetEnabled(false);
    } else {
        Record.InertiaMode = 1;
        TextGD2->SetText(vb::Format(Record.AmpIdent.InertiaRatio, "0.0"));
        TextGD2->SetEnabled(true);
    }
}

bool HeaRunFBtuneAndOffGs_frm::TakeTypedRatio() {
    hea_run_fbtune::RatioBox box(*TextGD2);
    if (!ApplyTextBoxParam(Record, "GD2", box)) return false;
    Record.InertiaMode = 1;
    return true;
}

void HeaRunFBtuneAndOffGs_frm::TextGD2_GotFocus() {
    TextGD2->SetSelStart(0);
    TextGD2->SetSelLength(static_cast<int>(TextGD2->Text().size()));
}

void HeaRunFBtuneAndOffGs_frm::TextGD2_KeyDown(int& keyCode, int) {
    if (keyCode != hea_run_fbtune::kKeyReturn) return;
    TakeTypedRatio();
    // Enter takes the ratio only; it does not confirm the dialog.
    keyCode = 0;
}

void HeaRunFBtuneAndOffGs_frm::TextGD2_LostFocus() { TakeTypedRatio(); }

void HeaRunFBtuneAndOffGs_frm::TextGD2_Validate(bool&) { TakeTypedRatio(); }

void HeaRunFBtuneAndOffGs_frm::Timer1_Timer() {
    if (app::IsOnline) {
        std::string estimate;
        if (ReadInertiaRatioMonitor(estimate)) {
            TextMonitorGD2->SetText(estimate);
            Timer1->SetInterval(50);
        }
    } else {
        TextMonitorGD2->SetText("---");
        Timer1->SetInterval(1000);
    }
}

void HeaRunFBtuneAndOffGs_frm::Command_Click(int index) {
    // A press while the automatic run works (its events run): Cancel stops it at its next check.
    if (running_) {
        if (index == 1) hea_run_fbtune::SetCancelled(true);
        return;
    }
    try {
        ProgressBar->SetVisible(true);
        if (index == 1) {
            hea_run_fbtune::SetCancelled(true);
        } else {
            RunConfirmed();
            if (!IsLoaded()) return;
        }
    } catch (const vb::VbError&) {
        // A failure here leaves the record possibly not handed back: it counts as not confirmed.
        running_ = false;
        hea_run_fbtune::SetCancelled(true);
    } catch (const std::out_of_range&) {
        running_ = false;
        hea_run_fbtune::SetCancelled(true);
    } catch (const std::bad_alloc&) {
        running_ = false;
        hea_run_fbtune::SetCancelled(true);
    }
    if (forms::MousePointer() == forms::vbHourglass) forms::SetMousePointer(forms::vbDefault);
    Unload();
}

void HeaRunFBtuneAndOffGs_frm::RunConfirmed() {
    hea_run_fbtune::SetCancelled(false);
    forms::SetMousePointer(forms::vbHourglass);
    app::CallHook(app::Hooks().processEvents, "app::Hooks().processEvents");
    if (Record.InertiaMode == 1 && Record.VibSupMode == 1) {
        const std::int16_t answer = app::ShowMessage("0457", "", hea_run_fbtune::kYesNoCancelExclamation, 0);
        if (answer == app::kButtonYes) {
            Record.VibSupMode = 0;
        } else if (answer == app::kButtonCancel) {
            hea_run_fbtune::SetCancelled(true);
            return;
        }
    }
    Command[0]->SetEnabled(false);
    HeaEditData = Record;
    if (Record.AutoRun) {
        DivoDevUDE_frm* wizard = hea_run_fbtune::TheWizard();
        running_ = true;
        const bool done = wizard && wizard->AutoFBtuneAndOffGs();
        running_ = false;
        if (!done) {
            if (hea_run_fbtune::Cancelled())
                app::ShowMessage("0480", "", app::kStyleExclamation, 0);
            else
                app::ShowMessage("0450", "", app::kStyleExclamation, 2);
            hea_run_fbtune::SetCancelled(true);
            forms::SetMousePointer(forms::vbDefault);
            Unload();
            return;
        }
    }
    hea_run_fbtune::SetCancelled(false);
}

void HeaRunFBtuneAndOffGs_frm::Form_QueryUnload(int& cancel, int) {
    // The run lets window events run: the dialog stays until the run has seen the cancel.
    if (running_) {
        hea_run_fbtune::SetCancelled(true);
        cancel = 1;
    }
}

void HeaRunFBtuneAndOffGs_frm::Form_Unload(int&) {
    Timer1->SetInterval(0);
    Timer1->SetEnabled(false);
}

void HeaRunFBtuneAndOffGs_frm::ShowPhase(const std::string& caption) {
    Label1[2]->SetCaption(caption);
    // The phases run without letting window events in: the caption is drawn now, so that the
    // person sees which step is working.
    if (QWidget* label = Label1[2]->Widget()) label->repaint();
}

void HeaRunFBtuneAndOffGs_frm::UpdateProgBar(std::int32_t gsIndex, std::int32_t gsCount, std::int16_t cellIndex,
                                             std::int16_t cellCount, std::int16_t positionIndex,
                                             std::int16_t commandIndex) {
    if (!Record.AutoRun) return;
    Label1[2]->SetCaption(texts_[10] + std::to_string(positionIndex + 1) + texts_[11] +
                          std::to_string(commandIndex + 1));
    ProgressBar->SetValue(OffGsProgressPercent(gsIndex, gsCount, cellIndex, cellCount));
}

}  // namespace twr::advgs
