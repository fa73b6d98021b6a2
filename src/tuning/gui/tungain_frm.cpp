/*
 * The constructor builds the controls and wires the handlers; loading fills in the captions and
 * the list and shows the shared `InertiaReadInterval`. From then on the entry lives only in the
 * combo box. OK is the one path that changes the shared value, and only after
 * `CheckInertiaReadInterval` accepts the text.
 */
#include "tuning/gui/tungain_frm.h"

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/tuning_state.h"
#include "tuning/tuning_window_rules.h"

namespace twr::tuning {

namespace {
// The text vector is made one longer than this, since the texts are addressed from 1.
constexpr int kTungainTextCount = 8;
}  // namespace

TunGain_frm::TunGain_frm() : Form("TunGain_frm", forms::FormKind::MdiChild) {
    Label1[1] = std::make_unique<forms::Label>(*this, "Label1", 1);
    Label1[1]->Move(120, 180, 2400, 255);
    Combo2 = std::make_unique<forms::ComboBox>(*this, "Combo2", -1, nullptr, 0);
    Combo2->Move(2580, 120, 1020, 315);
    Combo2->KeyPress = [this](int& keyAscii) { Combo2_KeyPress(keyAscii); };
    Label1[3] = std::make_unique<forms::Label>(*this, "Label1", 3);
    Label1[3]->Move(3660, 180, 480, 255);
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(1500, 660, 1260, 375);
    Command1->Click = [this] { Command1_Click(); };
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    Command2->Move(2880, 660, 1260, 375);
    Command2->Click = [this] { Command2_Click(); };
    Move(0, 0, 4500, 1560);
}

TunGain_frm::~TunGain_frm() = default;

void TunGain_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        FitTuningWindow(*this);
        texts.assign(kTungainTextCount + 1, "");
        // Without its texts the dialog closes at once, before a caption is set or the list is
        // filled.
        if (app::LoadFormTexts(texts, "8501") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        Label1[1]->SetCaption(texts[2]);
        Label1[3]->SetCaption(texts[3]);
        Command1->SetCaption(app::CommonButtonTexts[1]);
        Command2->SetCaption(app::CommonButtonTexts[2]);
        // The dialog sits in the top left corner of the main window's client area.
        SetTop(0);
        SetLeft(0);
        Combo2->Clear();
        Combo2->AddItem(vb::Format(0.2, "0.0"));
        Combo2->AddItem(vb::Format(0.5, "0.0"));
        for (const char* entry : {"1", "2", "5", "10"}) Combo2->AddItem(entry);
        // Set after the list is filled. The interval in use may have been typed earlier, so it
        // need not be one of the six entries.
        Combo2->SetText(vb::CStrSingle(InertiaReadInterval));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunGain_frm::Combo2_KeyPress(int& keyAscii) {
    if (keyAscii != forms::vbKeyReturn) return;
    // Enter only tidies the text to one decimal; it neither checks nor stores it, which is left to
    // OK.
    Combo2->SetText(CutToOneDecimal(Combo2->Text()));
}

void TunGain_frm::Command1_Click() {
    float interval = 0;
    const std::string text = Combo2->Text();
    // A refused text leaves `InertiaReadInterval` as it was. The dialog stays open with the whole
    // entry selected, so that typing replaces it.
    if (!CheckInertiaReadInterval(text, interval)) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        Combo2->SetSelStart(0);
        Combo2->SetSelLength(static_cast<int>(text::Len(Combo2->Text())));
        Combo2->SetFocus();
        return;
    }
    InertiaReadInterval = interval;
    Unload();
}

void TunGain_frm::Command2_Click() { Unload(); }

void TunGain_frm::Form_Unload(int& cancel) {
    (void)cancel;
    app::EmptyHandler(*this);
}

}  // namespace twr::tuning
