/*
 * Builds the new-project window, fills it with texts and start values on loading, and hands its
 * three fields to CreateNewProject on OK. The constructor creates the controls and wires their
 * events, so Form_Load finds them ready for captions and contents. The browse button opens the
 * project dialog, which writes its choice back into the fields; OK reads whatever they hold at
 * that moment.
 */
#include "project/gui/pronewmake_frm.h"

#include <filesystem>

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "project/new_project.h"
#include "project/project_dialog.h"
#include "project/project_state.h"

namespace twr::project {

namespace {

// Entries 1 to 7 are read and position 0 is not, hence eight strings.
constexpr int kPronewmakeTextCount = 8;
constexpr int kEnterKey = 13;

}  // namespace

void RegisterNewProjectWindow() {
    forms::RegisterFormType("ProNewMake_frm", [] { return std::make_unique<ProNewMake_frm>(); });
}

ProNewMake_frm::ProNewMake_frm() : Form("ProNewMake_frm", forms::FormKind::Dialog) {
    using namespace forms;
    Move(0, 0, 6600, 2900);
    for (int i = 0; i < 3; ++i) {
        const int top = 240 + i * 480;
        const auto at = static_cast<std::size_t>(i);
        Label1[at] = std::make_unique<Label>(*this, "Label1", i);
        Label1[at]->Move(120, top + 40, 1700, 255);
        Text1[at] = std::make_unique<TextBox>(*this, "Text1", i);
        // The first field ends at 1900 + 3300 = 5200, leaving room for the browse button at 5280;
        // the other two end at 6400, level with that button's right edge.
        Text1[at]->Move(1900, top, i == 0 ? 3300 : 4500, 330);
        Text1[at]->KeyPress = [this, i](int& key) { Text1_KeyPress(i, key); };
    }
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(5280, 240, 1120, 330);
    Command2->Click = [this] { Command2_Click(); };
    for (int i = 0; i < 2; ++i) {
        const auto at = static_cast<std::size_t>(i);
        Command1[at] = std::make_unique<CommandButton>(*this, "Command1", i);
        Command1[at]->Move(3360 + i * 1560, 1860, 1440, 420);
        Command1[at]->Click = [this, i] { Command1_Click(i); };
    }
}

ProNewMake_frm::~ProNewMake_frm() {
    // The labels follow as members after this body, still before the Form base that the controls
    // were built on.
    for (auto& field : Text1) field.reset();
    for (auto& button : Command1) button.reset();
    Command2.reset();
}

void ProNewMake_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        FormTexts.assign(kPronewmakeTextCount, std::string());
        // The result -1 means loaded; with any other the window closes before a caption is set.
        if (app::LoadFormTexts(FormTexts, "0301") != -1) {
            Unload();
            return;
        }
        SetCaption(ProjectDialogText(FormTexts, 1));
        for (int i = 0; i < 3; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(ProjectDialogText(FormTexts, 2 + i));
        Command2->SetCaption(ProjectDialogText(FormTexts, 5));
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        Text1[0]->SetText(app::DefaultProjectLocation);
        Text1[1]->SetText(ProjectDialogText(FormTexts, 6));
        Text1[2]->SetText(ProjectDialogText(FormTexts, 7));
        app::CenterForm(*this);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void ProNewMake_frm::Text1_KeyPress(int index, int& key) {
    if (key != kEnterKey) return;
    // Zeroing the key consumes Enter, whether or not the focus then moves.
    key = 0;
    // The result is used as a field position, so it must be 0 to 2; the same index leaves the
    // focus where it is.
    const int next = NewProjectEnterKey(index, Text1[static_cast<std::size_t>(index)]->Text());
    if (next != index) Text1[static_cast<std::size_t>(next)]->SetFocus();
}

void ProNewMake_frm::Command1_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    RunProjectDialogStep([&] {
        // When creation gives false the window stays open with the entries kept.
        if (CreateNewProject(Text1[0]->Text(), Text1[1]->Text(), Text1[2]->Text())) Unload();
    });
}

void ProNewMake_frm::Command2_Click() {
    RunProjectDialogStep([&] {
        // The project dialog in its location mode writes its choice into this window's first two
        // fields.
        ProjectDialogMode = 1;
        forms::ShowForm("MakePro_frm");
    });
}

}  // namespace twr::project
