// The new-project window offscreen as a person uses it: its texts and fields, the Enter key
// moving through the fields, the browse into the project dialog, Cancel, and OK creating the
// project in a temporary folder tree.
#include <QApplication>
#include <QTest>
#include <filesystem>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "project/gui/makepro_frm.h"
#include "project/gui/pronewmake_frm.h"
#include "project/hooks.h"
#include "project/project_state.h"
#include "support/qt_application.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh data folder, US texts, type 20 settings and a scripted answer queue for
// messages. The windows are real Qt widgets, driven by mouse and key events, so the handlers
// behind the controls run as they do for a user. The globals of an already open project are filled
// in as markers, which lets a test show whether the window touched them.
class ProNewMakeFrmTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        // A result of -1 means success here. A fatal failure in SetUp makes the test framework
        // skip the test body.
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
        forms::ResetForms();
        RegisterProjectWindows();
        // Both registrations are needed: FormInstance finds the windows by name, and the browse
        // button opens the project dialog as a second window.
        RegisterNewProjectWindow();
        ASSERT_TRUE(app::SaveSystemSettings({"20", "3", "0", "0", "0", "0", "1", "0", "0", "0", "0"}));
        app::AmplifierType = 20;
        app::ReadParameterIndex(1);
        app::DefaultBlockSetting = "000B";
        params::TableModelName = "MODEL-X";
        params::TableModelCode = "CODE-1";
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        // The blank in the folder name is deliberate, so paths with blanks pass through the
        // fields, the dialog and the file writing.
        root = tempDir / "projects here";
        fs::create_directories(root);
        app::DefaultProjectLocation = root.string();
        // A result of 0 lets the creation go on without any real child windows to close.
        Hooks().closeChildWindows = [](std::int16_t) { return std::int16_t{0}; };
        ProjectLocation = "/open/place";
        ProjectFolderName = "Open";
        ProjectLabel = "Open label";
    }
    void TearDown() override {
        ui.Clear();
        forms::ResetForms();
        forms::ClearFormTypes();
        scoped.reset();
        TwrFixture::TearDown();
    }
    // Fetches the window by its registered name and shows it. The check is an EXPECT because
    // ASSERT macros cannot be used in a function that returns a value.
    ProNewMake_frm& Show() {
        auto* w = dynamic_cast<ProNewMake_frm*>(forms::FormInstance("ProNewMake_frm"));
        EXPECT_NE(w, nullptr);
        w->Show();
        // QApplication::focusWidget only reports a widget in the active window, so HasFocus
        // depends on this activation.
        QApplication::setActiveWindow(w->Widget()->window());
        return *w;
    }
    static void Click(forms::CommandButton& b) { QTest::mouseClick(b.Widget(), Qt::LeftButton); }
    // The old text is cleared in code and the new one arrives as single key events, as if typed.
    static void Retype(forms::TextBox& box, const std::string& text) {
        box.SetText("");
        QTest::keyClicks(box.Widget(), QString::fromStdString(text));
    }
    // The focus may sit on an inner widget of the control, so a descendant counts as well as the
    // control's own widget.
    static bool HasFocus(forms::TextBox& box) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == box.Widget() || box.Widget()->isAncestorOf(focus));
    }
    // Compares with the three marker texts from SetUp. The fields of the window may change freely,
    // but these globals change only once a project is created.
    void ExpectOpenProjectKept() {
        EXPECT_EQ(ProjectLocation, "/open/place");
        EXPECT_EQ(ProjectFolderName, "Open");
        EXPECT_EQ(ProjectLabel, "Open label");
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    test::QtApp qt;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    fs::path root;
};

TEST_F(ProNewMakeFrmTest, FieldsStartFilledAndEnterMovesThroughThemUnlessOneIsEmpty) {
    ProNewMake_frm& w = Show();
    EXPECT_EQ(w.Caption(), "New project");
    EXPECT_EQ(w.Text1[0]->Text(), root.string());
    EXPECT_EQ(w.Text1[1]->Text(), "NewProject");
    EXPECT_EQ(w.Text1[2]->Text(), "New project");
    EXPECT_EQ(w.Command1[0]->Caption(), "OK");
    EXPECT_EQ(w.Command1[1]->Caption(), "Cancel");
    w.Text1[0]->SetFocus();
    // Enter walks the fields in a ring: location 0, name 1, label 2, then back to 0.
    QTest::keyClick(w.Text1[0]->Widget(), Qt::Key_Return);
    EXPECT_TRUE(HasFocus(*w.Text1[1]));
    // A name of blanks only moves on; an empty one says "0211" and keeps the focus.
    Retype(*w.Text1[1], "  ");
    QTest::keyClick(w.Text1[1]->Widget(), Qt::Key_Return);
    EXPECT_TRUE(HasFocus(*w.Text1[2]));
    QTest::keyClick(w.Text1[2]->Widget(), Qt::Key_Return);
    EXPECT_TRUE(HasFocus(*w.Text1[0]));
    w.Text1[0]->SetText("");
    // The answer is queued before the key press, because the message for the empty location is
    // raised while that key is being handled.
    ui.PushButton(forms::IDOK);
    QTest::keyClick(w.Text1[0]->Widget(), Qt::Key_Return);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0217"});
    EXPECT_TRUE(HasFocus(*w.Text1[0]));
}

TEST_F(ProNewMakeFrmTest, BrowseFillsTheFieldsAndCancelChangesNoProjectText) {
    fs::create_directories(root / "sub folder");
    ProNewMake_frm& w = Show();
    Click(*w.Command2);
    // The same name returns the instance that the browse button has just loaded, so the test can
    // work in the dialog directly.
    auto* dialog = dynamic_cast<MakePro_frm*>(forms::FormInstance("MakePro_frm"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsLoaded());
    EXPECT_EQ(dialog->CurrentFolder, root.string());  // the default location, not the open project's
    dialog->Text1[0]->SetText((root / "sub folder").string());
    dialog->Text1[1]->SetText("Chosen");
    // Accepting the dialog unloads it and copies folder and name into the new-project window, not
    // into the project globals.
    Click(*dialog->Command2[0]);
    EXPECT_FALSE(dialog->IsLoaded());
    EXPECT_EQ(w.Text1[0]->Text(), (root / "sub folder").string());
    EXPECT_EQ(w.Text1[1]->Text(), "Chosen");
    ExpectOpenProjectKept();
    Click(*w.Command1[1]);
    EXPECT_FALSE(w.IsLoaded());
    ExpectOpenProjectKept();
    EXPECT_TRUE(Shown().empty());
    // Choosing a name in the dialog creates no folder on disk, and neither does Cancel.
    EXPECT_FALSE(fs::exists(root / "sub folder" / "Chosen"));
}

TEST_F(ProNewMakeFrmTest, OkCreatesTheProjectAndClosesTheWindow) {
    ProNewMake_frm& w = Show();
    // The folder "a b" does not exist yet, so OK has to create it as well as the project folder
    // below it.
    Retype(*w.Text1[0], (root / "a b").string());
    Retype(*w.Text1[1], "My project");
    Retype(*w.Text1[2], "Line 3");
    // "0213" No: the window stays with its texts.
    ui.PushButton(forms::IDNO);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
    EXPECT_TRUE(w.IsLoaded());
    ExpectOpenProjectKept();
    // Drops the requests recorded so far; otherwise the second Shown would list "0213" twice.
    ui.Clear();
    ui.PushButton(forms::IDYES);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
    EXPECT_FALSE(w.IsLoaded());
    for (const char* name : {"project.prj", "paramet.prm", "device.prd"})
        EXPECT_TRUE(fs::exists(root / "a b" / "My project" / name)) << name;
    EXPECT_EQ(ProjectFolderName, "My project");
    EXPECT_EQ(ProjectLabel, "Line 3");
    EXPECT_TRUE(ProjectOpen);
}

}  // namespace
}  // namespace twr::project
