#include "tuning/gui/tuncomflt_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/switching_texts.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

const std::string& TuncomfltCell(int row, int col) { return app::ParamListCell(app::TuningParamTable, row, col); }
std::string& TuncomfltValue(int row) { return app::TuningValue[static_cast<std::size_t>(row)]; }
// " (symbol:abbreviation)" of a tuning item, as the item labels end.
std::string TuncomfltSymbolText(int row) { return "(" + TuncomfltCell(row, 5) + ":" + TuncomfltCell(row, 6) + ")"; }
std::string TuncomfltText(const std::vector<std::string>& texts, std::size_t n) {
    return n < texts.size() ? texts[n] : "";
}

bool TuncomfltWritten(LONG code) { return code == -1 || code > 0; }

template <class C>
std::unique_ptr<C> TuncomfltMake(forms::Form& w, const char* name, int index, int left, int top, int width,
                                 int height) {
    auto c = std::make_unique<C>(w, name, index);
    c->Move(left, top, width, height);
    return c;
}

constexpr int kBoxLeft = 4440, kTuncomfltBoxWidth = 1080, kTuncomfltUnitLeft = 5580, kTuncomfltButtonWidth = 1260,
              kTuncomfltFormWidth = 6720;

}  // namespace

// ============================================================== both dialogs

CommandFilterDialog::CommandFilterDialog(const char* name, int boxes, int firstItem)
    : Form(name, forms::FormKind::MdiChild), firstItem_(firstItem) {
    for (int i = 0; i < boxes; ++i) {
        Text1.push_back(std::make_unique<forms::TextBox>(*this, "Text1", boxes > 1 ? i : -1));
        auto& box = *Text1.back();
        box.Validate = [this, i](bool& cancel) { Text1_Validate(i, cancel); };
        box.KeyDown = [this, i](int& key, int) {
            if (key != forms::vbKeyReturn) return;
            bool cancel = false;
            Text1_Validate(i, cancel);
            FocusAfterFailedWrite(*this, "Command1", 1, ContinuousWrite, WriteFailed);
        };
        box.LostFocus = [this] { CloseAfterFailedWrite(*this, ContinuousWrite, WriteFailed); };
    }
    Label2 = std::make_unique<forms::Label>(*this, "Label2");
    for (int i = 0; i < 2; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        b->Click = [this, i] { Command1_Click(i); };
    }
    // Cancel leaves whatever a box holds: it never waits for a correction.
    Command1[1]->SetCausesValidation(false);
}

CommandFilterDialog::~CommandFilterDialog() = default;

void CommandFilterDialog::ResetControls() {
    for (forms::Control* c : Controls()) {
        c->SetEnabled(true);
        c->SetVisible(true);
    }
}

bool CommandFilterDialog::LoadCommon(const char* block, int count) {
    app::ApplyFormLook(*this, -1);
    FitTuningWindow(*this);
    WriteFailed = 0;
    texts.assign(static_cast<std::size_t>(count + 1), "");
    if (app::LoadFormTexts(texts, block) != -1) {
        Unload();
        return false;
    }
    SetCaption(texts[1]);
    Command1[0]->SetCaption(app::CommonButtonTexts[1]);
    Command1[1]->SetCaption(app::CommonButtonTexts[2]);
    return true;
}

void CommandFilterDialog::ShowNotice(const std::string& text) {
    if (ContinuousWrite == 1) {
        Label2->SetCaption(text);
        Label2->SetBackColor(forms::vbRed);
        Label2->SetForeColor(forms::vbWhite);  // dark text on that red reads poorly
    } else {
        Label2->SetVisible(false);
    }
}

void CommandFilterDialog::Text1_Validate(int index, bool& cancel) {
    if (forms::ActiveForm() != this) return;
    try {
        auto& box = *Text1[static_cast<std::size_t>(index)];
        const int item = firstItem_ + index;
        const std::string text = box.Text();
        if (!CheckTuningEntry(static_cast<std::int16_t>(item), text)) {
            box.SetSelStart(0);
            box.SetSelLength(static_cast<int>(text::Len(text)));
            box.SetFocus();
            cancel = true;
            return;
        }
        if (ContinuousWrite != 1) return;
        const std::string& group = TuncomfltCell(item, 4);
        const std::string& number = TuncomfltCell(item, 1);
        const LONG code = comm::WriteParameter(group, {number}, {text}, 1);
        if (!TuncomfltWritten(code)) {
            if (code != 0) comm::CheckComResult(code);
            ShowTuningWindowsOffline();
            WriteFailed = -1;
            return;
        }
        // The PC-side value follows the amplifier at once: a Cancel afterwards must not leave an
        // old value for the next write of the tuning set.
        TuncomfltValue(item) = text;
        VerifyWrittenParam(group, number, text);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void CommandFilterDialog::Command1_Click(int index) {
    if (index == 0) StoreValues();
    Unload();
}

// ============================================================== TunComFltPT_frm

TunComFltPT_frm::TunComFltPT_frm() : CommandFilterDialog("TunComFltPT_frm", 1, 19) {
    Label1[0] = TuncomfltMake<forms::Label>(*this, "Label1", 0, 120, 180, 4200, 255);
    Text1[0]->Move(kBoxLeft, 150, kTuncomfltBoxWidth, 315);
    Label1[1] = TuncomfltMake<forms::Label>(*this, "Label1", 1, kTuncomfltUnitLeft, 180, 900, 255);
    Label1[2] = TuncomfltMake<forms::Label>(*this, "Label1", 2, 120, 660, 6360, 255);
    for (int i = 0; i < 2; ++i) {
        auto& o = Option1[static_cast<std::size_t>(i)];
        o = TuncomfltMake<forms::OptionButton>(*this, "Option1", i, 360 + i * 3120, 990, 3000, 300);
        o->Click = [this, i] { Option1_Click(i); };
    }
    Label2->Move(120, 1500, 6360, 375);
    Command1[0]->Move(kTuncomfltFormWidth - 240 - 2 * kTuncomfltButtonWidth - 120, 2040, kTuncomfltButtonWidth, 375);
    Command1[1]->Move(kTuncomfltFormWidth - 240 - kTuncomfltButtonWidth, 2040, kTuncomfltButtonWidth, 375);
    Move(0, 0, kTuncomfltFormWidth, 3060);
}

TunComFltPT_frm::~TunComFltPT_frm() = default;

void TunComFltPT_frm::Form_Load() {
    Loaded = 0;
    try {
        ResetControls();
        for (auto& o : Option1) o->SetValue(false);
        if (!LoadCommon("7801", 79)) return;
        Label1[0]->SetCaption(texts[2] + TuncomfltSymbolText(19));
        Label1[2]->SetCaption(texts[3] + TuncomfltSymbolText(20));
        Label1[1]->SetCaption(texts[6]);
        Option1[0]->SetCaption(texts[4]);
        Option1[1]->SetCaption(texts[5]);
        ShowNotice(texts[7]);
        Text1[0]->SetText(TuncomfltValue(19));
        const int shape = OptionOfDigit(MiddleDigit(TuncomfltValue(20), app::AmplifierType), 1);
        if (shape >= 0) {
            Option1[static_cast<std::size_t>(shape)]->SetValue(true);
            Loaded = 1;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunComFltPT_frm::Option1_Click(int index) {
    if (!Option1[static_cast<std::size_t>(index)]->Value() || Loaded != 1 || ContinuousWrite == 0) return;
    try {
        const std::string before = TuncomfltValue(20);
        const std::string text = WithMiddleDigit(before, Option1[0]->Value() ? 0 : 1, app::AmplifierType);
        TuncomfltValue(20) = text;
        const std::string& group = TuncomfltCell(20, 4);
        const std::string& number = TuncomfltCell(20, 1);
        const LONG code = comm::WriteParameter(group, {number}, {text}, 1);
        if (!TuncomfltWritten(code)) {
            if (code != 0) comm::CheckComResult(code);
            ShowTuningWindowsOffline();
            Unload();
            return;
        }
        if (text != before) PendingChangeNotice = true;
        if (VerifyWrittenParam(group, number, text) != -1) PendingChangeNotice = false;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        ShowTuningWindowsOffline();
        Unload();
    }
}

void TunComFltPT_frm::SetCmdFltpt() {
    TuncomfltValue(19) = Text1[0]->Text();
    const std::string before = TuncomfltValue(20);
    // A shape of no option stays as the amplifier holds it unless the user chose one.
    if (Option1[0]->Value())
        TuncomfltValue(20) = WithMiddleDigit(before, 0, app::AmplifierType);
    else if (Option1[1]->Value())
        TuncomfltValue(20) = WithMiddleDigit(before, 1, app::AmplifierType);
    if (TuncomfltValue(20) != before) PendingChangeNotice = true;
}

// ============================================================== TunComFltVT_frm

TunComFltVT_frm::TunComFltVT_frm() : CommandFilterDialog("TunComFltVT_frm", 3, 21) {
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int top = 180 + i * 450;
        Label1[k] = TuncomfltMake<forms::Label>(*this, "Label1", i, 120, top, 4200, 255);
        Text1[k]->Move(kBoxLeft, top - 30, kTuncomfltBoxWidth, 315);
        Label3[k] = TuncomfltMake<forms::Label>(*this, "Label3", i, kTuncomfltUnitLeft, top, 900, 255);
    }
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Picture1->Move(120, 1560, 6360, 2160);
    Label2->Move(120, 3840, 6360, 375);
    Command1[0]->Move(kTuncomfltFormWidth - 240 - 2 * kTuncomfltButtonWidth - 120, 4380, kTuncomfltButtonWidth, 375);
    Command1[1]->Move(kTuncomfltFormWidth - 240 - kTuncomfltButtonWidth, 4380, kTuncomfltButtonWidth, 375);
    Move(0, 0, kTuncomfltFormWidth, 5400);
}

TunComFltVT_frm::~TunComFltVT_frm() = default;

void TunComFltVT_frm::Form_Load() {
    try {
        ResetControls();
        if (!LoadCommon("7901", 80)) return;
        for (int i = 0; i < 3; ++i) {
            const auto k = static_cast<std::size_t>(i);
            Label1[k]->SetCaption(TuncomfltText(texts, k + 2) + TuncomfltSymbolText(21 + i));
            Label3[k]->SetCaption(texts[5]);
        }
        // A drawing that cannot be shown is reported once; the values are still shown and kept.
        try {
            Picture1->SetPicture(forms::LoadPicture(app::DataFolder + "11g03.bmp"));
        } catch (const vb::VbError& e) {
            Picture1->SetPicture(forms::Picture());
            app::ReportRunTimeError(e);
        }
        ShowNotice(texts[6]);
        for (int i = 0; i < 3; ++i) Text1[static_cast<std::size_t>(i)]->SetText(TuncomfltValue(21 + i));
        if (app::AmplifierType == 25 && (ControlModeDigit == 6 || ControlModeDigit == 7)) {
            for (std::size_t k = 0; k < 2; ++k) {
                Label1[k]->SetEnabled(false);
                Text1[k]->SetEnabled(false);
                Label3[k]->SetEnabled(false);
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunComFltVT_frm::SetCmdFltvt() {
    for (int i = 0; i < 3; ++i) TuncomfltValue(21 + i) = Text1[static_cast<std::size_t>(i)]->Text();
}

}  // namespace twr::tuning
