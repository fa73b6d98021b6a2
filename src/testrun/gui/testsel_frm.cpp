#include "testrun/gui/testsel_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/text/vb_error.h"
#include "testrun/test_checks.h"

namespace twr::testrun {

namespace {

// The Test operation menu's column, and the pictures of the six buttons in DataFolder.
constexpr int kTestMenuColumn = 7;
constexpr const char* kPictures[6] = {"TestSel_jog.bmp", "TestSel_pos.bmp", "TestSel_mot.bmp",
                                      "TestSel_do.bmp",  "TestSel_prg.bmp", "TestSel_step.bmp"};
// The menu rows whose state the buttons follow, in the order they are looked at; the positioning
// and forced-output buttons stay enabled.
constexpr int kCheckedRows[4] = {2, 4, 0, 5};

// Each button's cell (twips): three across, two down.
constexpr int kCellWidth = 1920, kCellHeight = 1800, kCellGap = 120, kMargin = 120;

}  // namespace

TestSel_frm::TestSel_frm() : Form("TestSel_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 6; ++i) {
        const int left = kMargin + (i % 3) * (kCellWidth + kCellGap);
        const int top = kMargin + (i / 3) * (kCellHeight + kCellGap);
        auto& frame = Label2[static_cast<std::size_t>(i)];
        frame = std::make_unique<forms::ShapeControl>(*this, "Label2", i);
        frame->Move(left, top, kCellWidth, kCellHeight);
        auto& button = Command1[static_cast<std::size_t>(i)];
        button = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        button->Move(left + (kCellWidth - 1080) / 2, top + 120, 1080, 1020);
        button->Click = [this, i] { Command1_Click(i); };
        for (int k = 0; k < 2; ++k) {
            auto& label = Label1[static_cast<std::size_t>(2 * i + k)];
            label = std::make_unique<forms::Label>(*this, "Label1", 2 * i + k);
            label->Move(left + 60, top + 1200 + k * 270, kCellWidth - 120, 255);
            label->SetAlignment(2);
        }
    }
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    const int bottom = kMargin + 2 * (kCellHeight + kCellGap);
    Command2->Move(kMargin + 3 * (kCellWidth + kCellGap) - kCellGap - 1320, bottom + 60, 1320, 375);
    Command2->Click = [this] { Command2_Click(); };
    Move(0, 0, kMargin * 2 + 3 * kCellWidth + 2 * kCellGap + 240, bottom + 375 + 720);
}

TestSel_frm::~TestSel_frm() = default;

void TestSel_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        if (app::LanguageCode != "JP") {
            for (auto& label : Label1) label->SetFontSize(8);
        }
        FormTexts.assign(15, std::string());
        // A block the text file does not hold leaves the texts empty: the window cannot show.
        if (app::LoadFormTexts(FormTexts, "B301") != -1 || FormTexts[1].empty()) {
            forms::SetMousePointer(forms::vbDefault);
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        for (int i = 0; i < 12; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(i + 2)]);
        Command2->SetCaption(app::CommonButtonTexts[3]);
        for (int i = 0; i < 6; ++i)
            Command1[static_cast<std::size_t>(i)]->SetPicture(forms::LoadPicture(app::DataFolder + kPictures[i]));
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
}

void TestSel_frm::Form_Activate() {
    SetTestWindowMenuState(0, Name());
    for (int row : kCheckedRows) {
        if (app::ShellMenuItemEnabled(kTestMenuColumn, row)) continue;
        Command1[static_cast<std::size_t>(row)]->SetEnabled(false);
        Label1[static_cast<std::size_t>(2 * row)]->SetEnabled(false);
        Label1[static_cast<std::size_t>(2 * row + 1)]->SetEnabled(false);
    }
}

void TestSel_frm::Command1_Click(int index) {
    // The selector goes first: the test window's own entry checks run without it.
    Unload();
    app::ShellRunMenuCommand(kTestMenuColumn, index);
}

void TestSel_frm::Command2_Click() { Unload(); }

void TestSel_frm::Form_Unload(int& /*cancel*/) { SetTestWindowMenuState(-1, Name()); }

}  // namespace twr::testrun
