#include "testrun/gui/autoope_frm.h"

#include <vector>

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/installation/installation.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::testrun {

namespace {
constexpr std::size_t kTextCount = 11;
}

autoope_frm::autoope_frm() : Form("autoope_frm", forms::FormKind::Dialog) {
    for (std::size_t i = 0; i < Label1.size(); ++i)
        Label1[i] = std::make_unique<forms::Label>(*this, "Label1", static_cast<int>(i));
    for (std::size_t i = 0; i < Option1.size(); ++i)
        Option1[i] = std::make_unique<forms::OptionButton>(*this, "Option1", static_cast<int>(i));
    for (std::size_t i = 0; i < Command2.size(); ++i)
        Command2[i] = std::make_unique<forms::CommandButton>(*this, "Command2", static_cast<int>(i));

    Move(0, 0, 6960, 3420);
    for (std::size_t i = 0; i < Label1.size(); ++i) Label1[i]->Move(240, 240 + static_cast<int>(i) * 300, 6360, 255);
    Option1[0]->Move(480, 1260, 2400, 315);
    Option1[1]->Move(480, 1680, 2400, 315);
    Command2[0]->Move(3360, 2280, 1560, 435);
    Command2[1]->Move(5040, 2280, 1560, 435);

    for (std::size_t i = 0; i < Option1.size(); ++i)
        Option1[i]->Click = [this] { AutoStartChoice = Option1[0]->Value() ? 1 : 0; };
    for (int i = 0; i < 2; ++i) Command2[static_cast<std::size_t>(i)]->Click = [this, i] { Command2_Click(i); };
}

autoope_frm::~autoope_frm() = default;

void autoope_frm::Form_Load() {
    loadFailed_ = false;
    menuFlag_ = 0;
    try {
        app::ApplyFormLook(*this, -1);
        std::vector<std::string> texts(kTextCount);
        if (app::LoadFormTexts(texts, "0201") != -1) {
            loadFailed_ = true;
            return;
        }
        SetCaption(texts[1]);
        for (std::size_t i = 0; i < Label1.size(); ++i) Label1[i]->SetCaption(texts[i + 2]);
        Option1[0]->SetCaption(texts[5]);
        Option1[1]->SetCaption(texts[6]);
        Command2[0]->SetCaption(app::CommonButtonTexts[1]);
        Command2[1]->SetCaption(app::CommonButtonTexts[2]);
        std::string selection, file;
        if (!app::ReadAutoOpeSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::AutoOpeSection), selection,
                                      file)) {
            loadFailed_ = true;
            return;
        }
        Option1[text::Left(selection, 1) == "1" ? 0 : 1]->SetValue(true);
        AutoStartChoice = Option1[0]->Value() ? 1 : 0;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        loadFailed_ = true;
    }
}

void autoope_frm::Form_Activate() {
    if (loadFailed_) {
        Unload();
        return;
    }
    app::ShellSetMainMenuEnabled(4, 0, menuFlag_);
}

void autoope_frm::Command2_Click(int index) {
    try {
        if (index == 0) {
            AutoStartChoice = Option1[0]->Value() ? 1 : 0;
            const bool on = AutoStartChoice == 1;
            // A failed save has said so; the window stays as it is.
            if (!app::SaveAutoOpeSettings({on ? "1" : "0", ""})) return;
            Unload();
            if (on) forms::ShowForm("prgope_frm");
            return;
        }
        app::SelectedFilePath.clear();
        Unload();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

void autoope_frm::Form_Unload(int& /*cancel*/) {
    if (menuFlag_ == -1) app::ShellSetMainMenuEnabled(4, -1, menuFlag_);
    app::EmptyHandler(*this);
}

}  // namespace twr::testrun
