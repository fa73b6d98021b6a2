/*
 * Lets the user edit the velocity-loop window's filter settings and hands them back in one piece.
 * Loading fills captions and lists first, then shows the current settings, then derives from the
 * ticks which boxes are enabled. The other window is looked up by name whenever it is needed;
 * without it the dialog still loads but stores nothing. Store writes Filters, sets that window's
 * switches and, on apply, activates it so that it computes again. A failed load is remembered in
 * loadFailed_ and closes the dialog when it is activated.
 */
#include "analyzer/gui/VloopFilt_frm.h"

#include <QWidget>

#include "analyzer/gui/Vloop_frm.h"
#include "analyzer/gui/bode_window_view.h"
#include "analyzer/velocity_loop.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/value_text.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/notch_tables.h"

namespace twr::analyzer {

namespace {

// Looked up anew for every use, so no pointer is kept that could outlive the window. Null when it
// is not loaded, which the callers test.
Vloop_frm* LoopWindow() { return dynamic_cast<Vloop_frm*>(forms::FindLoadedForm("Vloop_frm")); }

// The row of a notch table whose code is `code`; a code that is no number is a type mismatch,
// a value no row holds an invalid argument.
int RowOfCode(const tuning::NotchChoiceTable& table, std::int32_t code) {
    // The first matching row wins. Rows are tested in order, so a code that is no number raises
    // only if it stands before the match.
    for (std::size_t r = 0; r < table.size(); ++r) {
        if (!vb::IsNumeric(table[r][0])) vb::RaiseVbError(vb::VbErrTypeMismatch);
        if (vb::CLng(table[r][0]) == code) return static_cast<int>(r);
    }
    vb::RaiseVbError(vb::VbErrInvalidCall);
}

}  // namespace

VloopFilt_frm::VloopFilt_frm() : Form("VloopFilt_frm", forms::FormKind::Dialog) {
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Picture2 = std::make_unique<forms::PictureBox>(*this, "Picture2");
    Picture3 = std::make_unique<forms::PictureBox>(*this, "Picture3");
    // The frame's widget is the parent, so positions given to these controls count from the
    // frame's corner, and each frame must exist before its contents.
    Check1 = std::make_unique<forms::CheckBox>(*this, "Check1", -1, Picture1->Widget());
    Check2 = std::make_unique<forms::CheckBox>(*this, "Check2", -1, Picture2->Widget());
    Check3 = std::make_unique<forms::CheckBox>(*this, "Check3", -1, Picture3->Widget());
    Text1[0] = std::make_unique<forms::TextBox>(*this, "Text1", 0, Picture1->Widget());
    Text1[1] = std::make_unique<forms::TextBox>(*this, "Text1", 1, Picture2->Widget());
    Text1[2] = std::make_unique<forms::TextBox>(*this, "Text1", 2, Picture3->Widget());
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Combo1[k] = std::make_unique<forms::ComboBox>(*this, "Combo1", i, Picture1->Widget());
        Combo2[k] = std::make_unique<forms::ComboBox>(*this, "Combo2", i, Picture2->Widget());
        Label1[k] = std::make_unique<forms::Label>(*this, "Label1", i, Picture3->Widget());
    }
    Combo3 = std::make_unique<forms::ComboBox>(*this, "Combo3", -1, Picture3->Widget());
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Label2[k] = std::make_unique<forms::Label>(*this, "Label2", i, Picture1->Widget());
        Label4[k] = std::make_unique<forms::Label>(*this, "Label4", i, Picture1->Widget());
        Label3[k] = std::make_unique<forms::Label>(*this, "Label3", i, Picture2->Widget());
        Label5[k] = std::make_unique<forms::Label>(*this, "Label5", i, Picture2->Widget());
        Command1[k] = std::make_unique<forms::CommandButton>(*this, "Command1", i);
    }

    // The design: the two notch frames one above the other (a caption may take two lines), the
    // low-pass frame under them, the buttons at the bottom.
    Move(0, 0, 7860, 6600);
    // The frames stack by their own heights: tops at 60, 60 + 2100 + 60 = 2220 and 60 + 2 * 2160 =
    // 4380.
    constexpr int kFrameWidth = 7560, kNotchHeight = 2100;
    Picture1->Move(60, 60, kFrameWidth, kNotchHeight);
    Picture2->Move(60, 60 + kNotchHeight + 60, kFrameWidth, kNotchHeight);
    Picture3->Move(60, 60 + 2 * (kNotchHeight + 60), kFrameWidth, 1035);
    for (auto [check, labels, units, text, combos] :
         {std::tuple{Check1.get(), &Label2, &Label4, Text1[0].get(), &Combo1},
          std::tuple{Check2.get(), &Label3, &Label5, Text1[1].get(), &Combo2}}) {
        // Both notch frames get the same layout in one pass. The rows start at 660, 1110 and 1560;
        // the frequency box shares row 0 with its label, the two lists take rows 1 and 2.
        check->Move(60, 45, kFrameWidth - 120, 540);
        for (int row = 0; row < 3; ++row) {
            const auto k = static_cast<std::size_t>(row);
            const int top = 660 + row * 450;
            (*labels)[k]->Move(60, top + 45, 2400, 255);
            (*units)[k]->Move(4440, top + 45, 480, 255);
        }
        text->Move(2520, 660, 1800, 315);
        text->SetAlignment(1);
        (*combos)[0]->Move(2520, 660 + 450, 1800, 315);
        (*combos)[1]->Move(2520, 660 + 900, 1800, 315);
    }
    Check3->Move(60, 45, kFrameWidth - 120, 285);
    Combo3->Move(60, 480, 1800, 315);
    Label1[0]->Move(2040, 525, 1620, 255);
    Text1[2]->Move(3720, 480, 1440, 315);
    Text1[2]->SetAlignment(1);
    Label1[1]->Move(5220, 525, 900, 255);
    const int buttonsTop = Picture3->Top() + Picture3->Height() + 120;
    // OK, apply and Cancel at the right.
    const int order[3] = {0, 2, 1};
    // order[k] is the column of button k, counted from the left of three: OK lands at 7620 - 3 *
    // 1260 = 3840, apply at 5100 and Cancel at 6360.
    for (std::size_t k = 0; k < 3; ++k)
        Command1[k]->Move(60 + kFrameWidth - (3 - order[k]) * 1260, buttonsTop, 1200, 375);
    // Cancel has to work while a frequency box holds a refused value; with validation on,
    // Text1_Validate would keep the focus in that box.
    Command1[1]->SetCausesValidation(false);

    Check1->Click = [this] { CheckClick(1); };
    Check2->Click = [this] { CheckClick(2); };
    Check3->Click = [this] { CheckClick(3); };
    // The mode decides whether a cut-off can be entered, so a new choice goes straight to the
    // enabling rule.
    Combo3->Click = [this] { LPFEnabledSet(); };
    WireEntryChecks(this, Text1, 3, [this](int i, bool& cancel) { Text1_Validate(i, cancel); });
    Command1[0]->Click = [this] { Store(true); };
    Command1[1]->Click = [this] { Unload(); };
    Command1[2]->Click = [this] { Store(false); };
}

VloopFilt_frm::~VloopFilt_frm() = default;

void VloopFilt_frm::Form_Load() {
    loadFailed_ = false;
    app::ApplyFormLook(*this, -1);
    // Index 20 is the highest one read below, hence 21 entries.
    FormTexts.assign(21, std::string());
    // -1 is the success result here. An empty title also counts as a failed load.
    if (app::LoadFormTexts(FormTexts, "DD01") != -1 || FormTexts[1].empty()) {
        loadFailed_ = true;
        return;
    }
    try {
        SetCaption(FormTexts[1]);
        const VloopFilterCaptions c = FilterDialogCaptions(FormTexts, app::LanguageCode);
        Check1->SetCaption(c.check1);
        Check2->SetCaption(c.check2);
        Check3->SetCaption(c.check3);
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        Label1[0]->SetCaption(FormTexts[16]);
        Label1[1]->SetCaption(FormTexts[17]);
        Command1[2]->SetCaption(FormTexts[20]);
        for (std::size_t i = 0; i < 3; ++i) {
            Label2[i]->SetCaption(c.label2[i]);
            Label3[i]->SetCaption(c.label3[i]);
            Label4[i]->SetCaption(FormTexts[12 + i]);
            Label5[i]->SetCaption(FormTexts[12 + i]);
        }
        // The tables must be there before DspNh1 and DspNh2, which search them through RowOfCode.
        if (!tuning::LoadNotchTables()) {
            loadFailed_ = true;
            return;
        }
        for (auto [table, a, b] : {std::tuple{&tuning::NotchDbTable, Combo1[0].get(), Combo2[0].get()},
                                   std::tuple{&tuning::NotchATable, Combo1[1].get(), Combo2[1].get()}}) {
            a->Clear();
            b->Clear();
            // Items are added in table order, so a list position is a table row. Store takes the
            // list position itself as the code, which agrees with RowOfCode as long as row n holds
            // code n.
            for (const auto& row : *table) {
                if (!vb::IsNumeric(row[0])) vb::RaiseVbError(vb::VbErrTypeMismatch);
                a->AddItem(row[1]);
                b->AddItem(row[1]);
                const int code = vb::CLng(row[0]);
                // This selection is provisional: DspNh1 and DspNh2 replace it when the
                // velocity-loop window is loaded. Without that window the code of the last row
                // stays selected.
                a->SetListIndexQuiet(code);
                b->SetListIndexQuiet(code);
            }
        }
        Combo3->Clear();
        Combo3->AddItem(FormTexts[18]);
        Combo3->AddItem(FormTexts[19]);
        // The values come before the ticks because CheckClick(3) reads the mode selected in
        // Combo3.
        DspNh1();
        DspNh2();
        DspLPF();
        Vloop_frm* loop = LoopWindow();
        // A filter counts as switched on when its switch in the other window is enabled, whether
        // or not that switch is ticked. The value is set quietly, so CheckClick is called by hand
        // to bring the boxes into line.
        Check1->SetValueQuiet(loop && loop->Check1[2]->Enabled() ? 1 : 0);
        CheckClick(1);
        Check2->SetValueQuiet(loop && loop->Check1[3]->Enabled() ? 1 : 0);
        CheckClick(2);
        Check3->SetValueQuiet(loop && loop->Check1[4]->Enabled() ? 1 : 0);
        CheckClick(3);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        loadFailed_ = true;
    }
}

void VloopFilt_frm::Form_Activate() {
    // Form_Load only notes the failure; the dialog is closed here, once loading has ended.
    if (loadFailed_) Unload();
}

void VloopFilt_frm::DspNh1() {
    Vloop_frm* loop = LoopWindow();
    if (!loop) return;
    const VloopFilters& f = loop->Filters;
    Text1[0]->SetText(vb::CStr(f.fil1_freq));
    // The lists run opposite to the field numbers: list 0 shows fil1_a2 from the dB table, list 1
    // shows fil1_a1. Store must keep the same crossing. A code missing from its table raises,
    // which Form_Load turns into a failed load.
    Combo1[0]->SetListIndexQuiet(RowOfCode(tuning::NotchDbTable, f.fil1_a2));
    Combo1[1]->SetListIndexQuiet(RowOfCode(tuning::NotchATable, f.fil1_a1));
}

void VloopFilt_frm::DspNh2() {
    Vloop_frm* loop = LoopWindow();
    if (!loop) return;
    const VloopFilters& f = loop->Filters;
    Text1[1]->SetText(vb::CStr(f.fil2_freq));
    // Crossed in the same way as in DspNh1.
    Combo2[0]->SetListIndexQuiet(RowOfCode(tuning::NotchDbTable, f.fil2_a2));
    Combo2[1]->SetListIndexQuiet(RowOfCode(tuning::NotchATable, f.fil2_a1));
}

void VloopFilt_frm::DspLPF() {
    Vloop_frm* loop = LoopWindow();
    if (!loop) return;
    Text1[2]->SetText(vb::CStr(loop->Filters.lpf_freq));
    // A mode beyond the two entries shows none of them.
    Combo3->SetListIndexQuiet(loop->Filters.lpf_flg == 0 || loop->Filters.lpf_flg == 1 ? loop->Filters.lpf_flg : -1);
}

void VloopFilt_frm::CheckClick(int filter) {
    if (filter == 1 || filter == 2) {
        // A notch depends on its tick alone: the frequency and both lists are enabled or disabled
        // together.
        const bool on = (filter == 1 ? Check1 : Check2)->Value() == 1;
        auto& combos = filter == 1 ? Combo1 : Combo2;
        Text1[static_cast<std::size_t>(filter - 1)]->SetEnabled(on);
        combos[0]->SetEnabled(on);
        combos[1]->SetEnabled(on);
        return;
    }
    Combo3->SetEnabled(Check3->Value() == 1);
    LPFEnabledSet();
}

void VloopFilt_frm::LPFEnabledSet() {
    // Mode 0 disables the cut-off even with the low-pass ticked. An empty selection (-1) is not 0,
    // so it leaves the box enabled.
    const bool on = Check3->Value() == 1 && Combo3->ListIndex() != 0;
    Text1[2]->SetEnabled(on);
    Label1[0]->SetEnabled(on);
    Label1[1]->SetEnabled(on);
}

void VloopFilt_frm::Text1_Validate(int index, bool& cancel) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    try {
        // Boxes 0, 1 and 2 use range entries 9, 10 and 11. A run-time error is reported and then
        // handled like a refused value.
        if (app::RangeText(static_cast<std::int16_t>(9 + index), box.Text())) return;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    box.SetFocus();
    cancel = true;
}

void VloopFilt_frm::Store(bool close) {
    Vloop_frm* loop = LoopWindow();
    if (loop) {
        try {
            // The edits go into a copy, so a bad number in a later box leaves the window's
            // settings untouched.
            VloopFilters f = loop->Filters;
            const auto number = [](const forms::TextBox& box) {
                if (!vb::IsNumeric(box.Text())) vb::RaiseVbError(vb::VbErrTypeMismatch);
                return vb::CDbl(box.Text());
            };
            // A filter that is not ticked keeps its former values, which the dialog shows again
            // when it is next loaded.
            if (Check1->Value() == 1) {
                f.fil1_freq = number(*Text1[0]);
                f.fil1_a1 = Combo1[1]->ListIndex();
                f.fil1_a2 = Combo1[0]->ListIndex();
            }
            if (Check2->Value() == 1) {
                f.fil2_freq = number(*Text1[1]);
                f.fil2_a1 = Combo2[1]->ListIndex();
                f.fil2_a2 = Combo2[0]->ListIndex();
            }
            if (Check3->Value() == 1) {
                f.lpf_freq = number(*Text1[2]);
                f.lpf_flg = static_cast<std::int16_t>(Combo3->ListIndex());
            }
            loop->Filters = f;
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);
            // The dialog stays open after a bad entry, even when OK was pressed, and the switches
            // are left alone.
            return;
        }
        for (auto [on, sw] : {std::pair{Check1->Value() == 1, loop->Check1[2].get()},
                              std::pair{Check2->Value() == 1, loop->Check1[3].get()},
                              std::pair{Check3->Value() == 1, loop->Check1[4].get()}}) {
            if (on) {
                // The switch becomes available but its tick is not changed; the user turns the
                // filter on in the other window.
                sw->SetEnabled(true);
            } else {
                // Cleared quietly so that the switch's click handler does not start a computation
                // for each filter removed.
                sw->SetValueQuiet(0);
                sw->SetEnabled(false);
            }
        }
    }
    if (close) {
        Unload();
        return;
    }
    if (loop) {
        // First the top-level window that holds the velocity-loop window comes forward, then the
        // form itself is activated; its Form_Activate computes with the new settings.
        loop->Widget()->window()->activateWindow();
        loop->Activate();
    }
}

}  // namespace twr::analyzer
