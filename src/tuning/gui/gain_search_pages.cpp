#include "tuning/gui/gain_search_pages.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/result_checker.h"
#include "monitor/hooks.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"
#include "tuning/gain_search_prep.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

constexpr int GainSearchPagesT(int pixels) { return forms::PixelsToTwips(pixels); }

// The advanced gain-search window kind of IsHeaFormOpen.
constexpr std::int16_t kAdvancedGainSearchKind = 10;

// Whether the advanced gain-search window is loaded. No answer (an unwired hook) is a run-time
// error, and the window then counts as not open.
bool AdvancedGainSearchOpen() {
    std::int16_t open = 0;
    const auto& hook = monitor::Hooks().isHeaFormOpen;
    if (!hook) {
        app::LogEmptyHook("monitor::Hooks().isHeaFormOpen");
        app::ReportRunTimeError(vb::VbError(vb::VbErrObjectNotSet));
        return false;
    }
    hook(kAdvancedGainSearchKind, open);
    return open != 0;
}

void ReportAndReset(const vb::VbError& e) {
    app::ReportRunTimeError(e);
    forms::SetMousePointer(0);
}

constexpr int kGainSearchPagesPageWidth = 720, kGainSearchPagesTextLeft = 200,
              kGainSearchPagesTextWidth = kGainSearchPagesPageWidth - kGainSearchPagesTextLeft - 16,
              kGainSearchPagesLine = 22;

}  // namespace

void GainSearchMenuMemory::Take() {
    std::int16_t previous = 0;
    app::ShellSetMainMenuEnabled(2, 0, previous);
    if (previous == -1) item2_ = -1;
    app::ShellSetMainMenuEnabled(3, 0, previous);
    if (previous == -1) item3_ = -1;
    app::ShellSetMainMenuEnabled(13, 0, previous);
}

void GainSearchMenuMemory::GiveBack() {
    std::int16_t previous = 0;
    if (app::AmplifierType != 14) {
        if (item2_ == -1) app::ShellSetMainMenuEnabled(2, -1, previous);
        if (item3_ == -1) app::ShellSetMainMenuEnabled(3, -1, previous);
    }
    app::ShellSetMainMenuEnabled(13, -1, previous);
    item2_ = item3_ = 0;
}

// ---- the first page ----

gainsearchwiz1_frm::gainsearchwiz1_frm() : Form("gainsearchwiz1_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    Picture2 = std::make_unique<PictureBox>(*this, "Picture2");
    Picture2->Move(GainSearchPagesT(16), GainSearchPagesT(16), GainSearchPagesT(168), GainSearchPagesT(300));
    for (int i = 0; i < 11; ++i) {
        auto& l = Label1[static_cast<std::size_t>(i)];
        l = std::make_unique<Label>(*this, "Label1", i);
        l->Move(GainSearchPagesT(kGainSearchPagesTextLeft),
                GainSearchPagesT(16 + (i == 0 ? 0 : 8) + kGainSearchPagesLine * i),
                GainSearchPagesT(kGainSearchPagesTextWidth), GainSearchPagesT(20));
    }
    Label1[0]->SetFontBold(true);
    Label3 = std::make_unique<Label>(*this, "Label3");
    Label3->Move(GainSearchPagesT(kGainSearchPagesTextLeft), GainSearchPagesT(300),
                 GainSearchPagesT(kGainSearchPagesTextWidth), GainSearchPagesT(20));
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(GainSearchPagesT(kGainSearchPagesPageWidth - 136), GainSearchPagesT(336), GainSearchPagesT(120),
                   GainSearchPagesT(30));
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, GainSearchPagesT(kGainSearchPagesPageWidth), GainSearchPagesT(410));
}

gainsearchwiz1_frm::~gainsearchwiz1_frm() = default;

void gainsearchwiz1_frm::Form_Load() {
    loadFailed_ = false;
    menu_ = {};
    try {
        app::ApplyFormLook(*this, -1);
        texts.assign(17, "");
        if (app::LoadFormTexts(texts, "5601") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        for (int i = 0; i < 11; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 2)]);
        Label3->SetCaption(texts[15]);
        Command1->SetCaption(texts[16]);
        Picture2->SetPicture(forms::LoadPicture(app::DataFolder + "gainsearchwiz1.bmp"));
    } catch (const vb::VbError& e) {
        ReportAndReset(e);
        loadFailed_ = true;
    }
}

void gainsearchwiz1_frm::Form_Activate() {
    GainSearchWindowName = Name();
    if (loadFailed_) {
        Unload();
        return;
    }
    if (AdvancedGainSearchOpen()) {
        app::ShowMessage("0385", "", app::kStyleExclamation, 0);
        Unload();
        return;
    }
    menu_.Take();
}

// The page goes before the next one comes, so that the next finds the menu items as the user
// had them and gives them back when the search ends.
void gainsearchwiz1_frm::Command1_Click() {
    Unload();
    if (forms::Form* next = forms::ShowForm("gainsearchwiz2_frm")) next->Activate();
}

void gainsearchwiz1_frm::Form_Unload(int& /*cancel*/) {
    menu_.GiveBack();
    app::EmptyHandler(*this);
}

// ---- the second page ----

gainsearchwiz2_frm::gainsearchwiz2_frm() : Form("gainsearchwiz2_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    Picture2 = std::make_unique<PictureBox>(*this, "Picture2");
    Picture2->Move(GainSearchPagesT(16), GainSearchPagesT(16), GainSearchPagesT(168), GainSearchPagesT(300));
    for (int i = 0; i < 15; ++i) {
        auto& l = Label1[static_cast<std::size_t>(i)];
        l = std::make_unique<Label>(*this, "Label1", i);
        l->Move(GainSearchPagesT(kGainSearchPagesTextLeft),
                GainSearchPagesT(16 + (i == 0 ? 0 : 8) + kGainSearchPagesLine * i),
                GainSearchPagesT(kGainSearchPagesTextWidth), GainSearchPagesT(20));
    }
    Label1[0]->SetFontBold(true);
    Label2 = std::make_unique<Label>(*this, "Label2");
    Label2->Move(GainSearchPagesT(kGainSearchPagesTextLeft), GainSearchPagesT(372),
                 GainSearchPagesT(kGainSearchPagesTextWidth), GainSearchPagesT(20));
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(GainSearchPagesT(kGainSearchPagesPageWidth - 272), GainSearchPagesT(404), GainSearchPagesT(120),
                   GainSearchPagesT(30));
    Command2->Click = [this] { Command2_Click(); };
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(GainSearchPagesT(kGainSearchPagesPageWidth - 136), GainSearchPagesT(404), GainSearchPagesT(120),
                   GainSearchPagesT(30));
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, GainSearchPagesT(kGainSearchPagesPageWidth), GainSearchPagesT(480));
}

gainsearchwiz2_frm::~gainsearchwiz2_frm() = default;

void gainsearchwiz2_frm::Form_Load() {
    menu_ = {};
    try {
        app::ApplyFormLook(*this, -1);
        const auto axis = static_cast<std::size_t>(app::AxisIndex);
        if (axis < comm::AxisAlarmShown.size()) comm::AxisAlarmShown[axis] = 0;
        texts.assign(20, "");
        if (app::LoadFormTexts(texts, "5701") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        for (int i = 0; i < 15; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 2)]);
        Label2->SetCaption(texts[17]);
        Command2->SetCaption(texts[18]);
        Command1->SetCaption(texts[19]);
        Picture2->SetPicture(forms::LoadPicture(app::DataFolder + "gainsearchwiz2.bmp"));
    } catch (const vb::VbError& e) {
        ReportAndReset(e);
    }
}

void gainsearchwiz2_frm::Form_Activate() {
    GainSearchWindowName = Name();
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        Command2->SetEnabled(false);
    }
    menu_.Take();
}

void gainsearchwiz2_frm::Command2_Click() {
    if (forms::Form* w = forms::ShowForm("inpset_frm")) w->Activate();
}

// The page and the in-position range dialog close before the map opens, so that the map finds
// the menu items as the user had them.
void gainsearchwiz2_frm::Command1_Click() {
    std::int16_t prepared = 1;
    try {
        prepared = PrepareGainSearchParams();
    } catch (const vb::VbError& e) {
        ReportAndReset(e);
        prepared = 0;
    }
    Unload();
    if (forms::Form* range = forms::FindLoadedForm("inpset_frm")) range->Unload();
    if (prepared == 1) return;
    if (forms::Form* map = forms::ShowForm("gain_frm")) map->Activate();
}

void gainsearchwiz2_frm::Form_Unload(int& /*cancel*/) {
    try {
        menu_.GiveBack();
        app::EmptyHandler(*this);
    } catch (const vb::VbError& e) {
        ReportAndReset(e);
    }
}

// ---- the notice window ----

gainsearchmsg_frm::gainsearchmsg_frm() : Form("gainsearchmsg_frm", forms::FormKind::Dialog) {
    using namespace forms;
    Label1 = std::make_unique<Label>(*this, "Label1");
    Label1->Move(GainSearchPagesT(16), GainSearchPagesT(12), GainSearchPagesT(448), GainSearchPagesT(40));
    Label2 = std::make_unique<Label>(*this, "Label2");
    Label2->Move(GainSearchPagesT(16), GainSearchPagesT(58), GainSearchPagesT(448), GainSearchPagesT(20));
    for (int i = 0; i < 2; ++i) {
        Label3[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label3", i);
        Label3[static_cast<std::size_t>(i)]->Move(GainSearchPagesT(256 + 104 * i), GainSearchPagesT(86),
                                                  GainSearchPagesT(100), GainSearchPagesT(20));
        Label3[static_cast<std::size_t>(i)]->SetAlignment(1);
    }
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c) {
            const int i = 3 * r + c;
            auto& l = Label4[static_cast<std::size_t>(i)];
            l = std::make_unique<Label>(*this, "Label4", i);
            if (c == 0)
                l->Move(GainSearchPagesT(16), GainSearchPagesT(110 + 24 * r), GainSearchPagesT(236),
                        GainSearchPagesT(20));
            else
                l->Move(GainSearchPagesT(256 + 104 * (c - 1)), GainSearchPagesT(110 + 24 * r), GainSearchPagesT(100),
                        GainSearchPagesT(20));
            if (c > 0) l->SetAlignment(1);
        }
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(GainSearchPagesT(360), GainSearchPagesT(262), GainSearchPagesT(104), GainSearchPagesT(30));
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, GainSearchPagesT(480), GainSearchPagesT(340));
}

gainsearchmsg_frm::~gainsearchmsg_frm() = default;

void gainsearchmsg_frm::Form_Load() {
    menu_ = {};
    try {
        app::ApplyFormLook(*this, -1);
        texts.assign(7, "");
        if (app::LoadFormTexts(texts, "8201") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        Label1->SetCaption(texts[2] + "\r" + texts[3]);
        Label2->SetCaption(texts[4]);
        Label3[0]->SetCaption(texts[5]);
        Label3[1]->SetCaption(texts[6]);
        Command1->SetCaption(app::CommonButtonTexts[1]);
        app::CenterForm(*this);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void gainsearchmsg_frm::Form_Activate() {
    GainSearchWindowName = Name();
    menu_.Take();
}

void gainsearchmsg_frm::Command1_Click() { Unload(); }

void gainsearchmsg_frm::Form_Unload(int& /*cancel*/) {
    menu_.GiveBack();
    app::EmptyHandler(*this);
    if (forms::Form* map = forms::FindLoadedForm("gain_frm")) map->Activate();
}

}  // namespace twr::tuning
