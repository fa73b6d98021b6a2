#include "monitor/gui/version_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/variant_sets.h"
#include "comm/result_checker.h"
#include "monitor/maintenance.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {
constexpr int kVersionShiftCtrl = 2, kVersionShiftWin = 8;
constexpr int kKeyJ = 'J', kVersionKeyK = 'K';
}  // namespace

version_frm::version_frm() : forms::Form("version_frm", forms::FormKind::Dialog) {
    using namespace forms;
    texts.assign(15, std::string());
    auto label = [this](const char* name, int index, int left, int top, int width, int height) {
        auto l = std::make_unique<Label>(*this, name, index);
        l->Move(left, top, width, height);
        return l;
    };
    Label1[0] = label("Label1", 0, 240, 240, 6200, 255);
    Label1[1] = label("Label1", 1, 240, 540, 6200, 255);
    const int captionTops[7] = {900, 1200, 1500, 1860, 2160, 2760, 3960};
    for (int k = 2; k <= 8; ++k)
        Label1[k] = label("Label1", k, 240, captionTops[k - 2], k == 8 || k == 5 ? 6200 : 1800, 255);
    Label2[0] = label("Label2", 0, 2100, 900, 4340, 255);
    Label2[1] = label("Label2", 1, 2100, 1200, 4340, 255);
    Label2[2] = label("Label2", 2, 2100, 1500, 4340, 255);
    Label2[3] = label("Label2", 3, 2100, 2160, 4340, 510);  // up to two lines (NameCrLf)
    Label2[4] = label("Label2", 4, 2100, 2760, 4340, 510);
    Label4[1] = label("Label4", 1, 240, 3360, 1800, 255);
    Label4[2] = label("Label4", 2, 240, 3360, 1800, 255);
    Label3[2] = label("Label3", 2, 2100, 3360, 4340, 255);
    Label4[3] = label("Label4", 3, 240, 3660, 1800, 255);
    Label3[3] = label("Label3", 3, 2100, 3660, 4340, 255);
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(5340, 4380, 1100, 375);
    Command1->Click = [this] { Command1_Click(); };
    // The chords work whatever control has the focus.
    SetKeyPreview(true);
    Move(0, 0, 6800, 5300);
}

version_frm::~version_frm() = default;

void version_frm::Form_Load() {
    loadFailed_ = false;
    try {
        app::ApplyFormLook(*this, -1);
        if (app::LoadFormTexts(texts, "3501") == 0) {
            loadFailed_ = true;
            return;
        }
        SetCaption(texts[1]);
        Label1[0]->SetCaption(texts[2]);
        Label1[1]->SetCaption(app::TitleText[1]);
        for (int k = 2; k <= 8; ++k) Label1[k]->SetCaption(texts[static_cast<std::size_t>(k + 1)]);
        Label2[0]->SetCaption("  KVZQ7-TWRSETUP");
        Label2[1]->SetCaption("  QRT-X71W100");
        Label2[2]->SetCaption("  C4");
        Label2[3]->SetCaption(NameCrLf(app::InstalledUserCorp));
        Label2[4]->SetCaption(NameCrLf(app::InstalledUserName));
        Label4[1]->SetCaption(texts[11]);
        Label4[1]->SetVisible(false);
        Label4[2]->SetCaption(texts[13]);
        Label4[2]->SetVisible(app::SpecialFlag != 0);
        Label3[2]->SetCaption(app::SpecialFlag != 0 ? "  " + app::SpecialVersionText : std::string());
        Label4[3]->SetCaption(texts[14]);
        Label3[3]->SetCaption("  " + app::InstalledProductId);
        Command1->SetCaption(app::CommonButtonTexts[3]);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        loadFailed_ = true;
    }
}

void version_frm::Form_Activate() {
    if (loadFailed_) Unload();
}

void version_frm::Form_Unload(int& cancel) {
    (void)cancel;
    app::EmptyHandler(*this);
}

void version_frm::Form_KeyDown(int& keyCode, int shift) {
    const bool chord = (shift & kVersionShiftCtrl) && (shift & kVersionShiftWin);
    if (!chord) return;
    if (keyCode == kVersionKeyK) forms::ShowForm("debugmod_frm");
    if (keyCode == kKeyJ) comm::UseMakerErrorTexts = true;
}

void version_frm::Command1_Click() { Unload(); }

}  // namespace twr::monitor
