// The project dialog's window offscreen over a temporary folder tree: what it lists and marks,
// clicks and double-clicks with the mouse, going up, its texts and fields by mode, Cancel, and
// mode 1's hand-over to the new-project window.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/forms/scripted_ui.h"
#include "project/gui/makepro_frm.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "support/qt_application.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps each "\r\n" exactly as given on any platform. The temporary stream closes at
// the end of the statement, so the file is complete before the caller goes on.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Writes the three files that make a folder count as a project. `recorded` becomes the second line
// of project.prj and has to equal the folder's own name for the mark: "Proj" recording "Proj" is
// marked, "Copy" recording "Proj" is not.
void MakeProjectFiles(const fs::path& folder, const std::string& recorded) {
    fs::create_directories(folder);
    WriteText(folder / "project.prj", "/loc\r\n" + recorded + "\r\ntext\r\n 20\r\n");
    WriteText(folder / "paramet.prm", "p");
    WriteText(folder / "device.prd", "d");
}

// A stand-in for the new-project window: two text fields.
class NewProjectWindow final : public forms::Form {
public:
    NewProjectWindow() : Form("ProNewMake_frm", forms::FormKind::Dialog) {
        for (int i = 0; i < 2; ++i)
            Text1[static_cast<std::size_t>(i)] = std::make_unique<forms::TextBox>(*this, "Text1", i);
    }
    // Index 0 receives the folder and index 1 the project name. The boxes are built on this form
    // and, as members of the derived class, are destroyed before its Form base.
    std::array<std::unique_ptr<forms::TextBox>, 2> Text1;
};

// Each test works in an empty folder under tempDir that serves as the default project location.
// Since ProjectLocation is empty after the reset, the dialog starts there unless a test sets it.
// Message boxes are answered from the queue in `ui`, so a test pushes its answer before the call
// that shows the message.
class MakeProFrmTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartup();
        app::ResetMessageService();
        app::ResetScreenTextService();
        ResetProjectState();
        ResetProjectFolderState();
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        // A failure here leaves SetUp early and skips the test body, but TearDown still runs;
        // resetting the still empty `scoped` is then harmless.
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
        forms::ResetForms();
        RegisterProjectWindows();
        root = tempDir / "projects here";
        fs::create_directories(root);
        app::DefaultProjectLocation = root.string();
    }
    void TearDown() override {
        // Windows go first, while the scripted interface is still installed.
        forms::ResetForms();
        // Also drops the factory registered in the mode 1 test, which holds a reference to a local
        // variable of that finished test.
        forms::ClearFormTypes();
        scoped.reset();
        ResetProjectFolderState();
        ResetProjectState();
        app::ResetScreenTextService();
        TwrFixture::TearDown();
    }
    // The mode is a global and has to be set before the window is obtained, because captions and
    // fields are chosen from it. The returned reference still answers IsLoaded() after the window
    // has unloaded.
    MakePro_frm& Show(std::int16_t mode) {
        ProjectDialogMode = mode;
        auto* w = dynamic_cast<MakePro_frm*>(forms::FormInstance("MakePro_frm"));
        EXPECT_NE(w, nullptr);
        w->Show();
        return *w;
    }
    // Entries count from 1 up to and including Count(). List order is kept, so comparing the
    // result also checks the sorting.
    std::vector<std::string> Listed(MakePro_frm& w) {
        std::vector<std::string> texts;
        for (int i = 1; i <= w.ListView1->Count(); ++i) texts.push_back(w.ListView1->Item(i).text);
        return texts;
    }
    // Returns 0 after recording a failure; no entry has that position.
    int Position(MakePro_frm& w, const std::string& text) {
        for (int i = 1; i <= w.ListView1->Count(); ++i) {
            if (w.ListView1->Item(i).text == text) return i;
        }
        ADD_FAILURE() << text << " not listed";
        return 0;
    }
    // A mouse click (or double-click) on the entry as a person makes it.
    void ClickOn(MakePro_frm& w, const std::string& text, bool twice = false) {
        // Goes from text to position, to the entry's centre in twips, to pixels in the viewport,
        // which is the part of a scroll area that takes the mouse events. sendEvent is
        // synchronous, so the handlers have finished when ClickOn returns.
        const int position = Position(w, text);
        int x = 0, y = 0;
        ASSERT_TRUE(w.ListView1->ItemCenter(position, x, y));
        QWidget* viewport = static_cast<QAbstractScrollArea*>(w.ListView1->Widget())->viewport();
        const QPointF at(forms::TwipsToPixels(x), forms::TwipsToPixels(y));
        const QPointF global = viewport->mapToGlobal(at);
        // `held` is the button state after the event, as Qt reports it: left on a press, none on a
        // release.
        auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
            QMouseEvent e(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // Qt delivers the double-click event in place of the second press, so a complete single
        // click always comes before it and sets ClickedIndex too.
        if (twice) {
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
        }
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    test::QtApp qt;
    // Declared before `scoped`, which is built on it, so it is destroyed later.
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    fs::path root;
};

TEST_F(MakeProFrmTest, ListsFoldersWithProjectFoldersMarkedAndClicksFillTheName) {
    for (const char* name : {"plain dir", ".config", "lost+found"}) fs::create_directories(root / name);
    MakeProjectFiles(root / "Proj", "Proj");
    MakeProjectFiles(root / "Copy", "Proj");  // a renamed copy is no project
    fs::create_directories(root / "Some");
    WriteText(root / "Some" / "project.prj", "/loc\r\nSome\r\n");  // only one of the three files
    MakePro_frm& w = Show(2);

    EXPECT_EQ(w.Text1[0]->Text(), root.string());
    // ".config" and "lost+found" are left out. Capitals sort before small letters: ignoring case,
    // "plain dir" would come second, ahead of "Proj".
    EXPECT_EQ(Listed(w), (std::vector<std::string>{"Copy", "Proj", "Some", "plain dir"}));
    std::vector<int> small;
    for (int i = 1; i <= w.ListView1->Count(); ++i) {
        small.push_back(w.ListView1->Item(i).smallIcon);
        EXPECT_EQ(w.ListView1->Item(i).key, std::to_string(i) + "C");
        // FolderPaths is indexed from 1 like the list.
        EXPECT_EQ(w.FolderPaths[static_cast<std::size_t>(i)], (root / w.ListView1->Item(i).text).string());
    }
    // Icon 2 marks a project, icon 1 an ordinary folder. Of the four only "Proj" has all three
    // files and its own name recorded.
    EXPECT_EQ(small, (std::vector<int>{1, 2, 1, 1}));

    // A click on the copy leaves the name; on the project it fills it.
    ClickOn(w, "Copy");
    // The click is recorded even though the name field stays empty.
    EXPECT_EQ(w.ClickedIndex, 1);
    EXPECT_EQ(w.Text1[1]->Text(), "");
    ClickOn(w, "Proj");
    EXPECT_EQ(w.ClickedIndex, 2);
    EXPECT_EQ(w.Text1[1]->Text(), "Proj");

    // A double-click does not enter a project folder; it enters one with only some of the files.
    ClickOn(w, "Proj", true);
    EXPECT_EQ(Listed(w).size(), 4u);
    EXPECT_EQ(w.Text1[0]->Text(), root.string());
    ClickOn(w, "Some", true);
    EXPECT_TRUE(Listed(w).empty());
    EXPECT_EQ(w.Text1[0]->Text(), (root / "Some").string());
    EXPECT_EQ(w.ClickedIndex, 3);  // kept through the new listing
    // Up lists the location again; an ordinary folder is entered.
    w.Command1->PerformClick();
    EXPECT_EQ(w.Text1[0]->Text(), root.string());
    ClickOn(w, "plain dir", true);
    EXPECT_EQ(w.Text1[0]->Text(), (root / "plain dir").string());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MakeProFrmTest, UpStopsAtTheRootAndUnreadableFoldersAreReported) {
    MakePro_frm& w = Show(2);
    // The drive list starts at the file system that holds the location; choosing "/" lists it.
    ASSERT_FALSE(w.Drives.empty());
    EXPECT_EQ(w.Drives[0].mountPoint, "/");
    // Compared with DriveOfLocation and not with a fixed number, since the temporary folder may
    // lie on another file system than "/".
    EXPECT_EQ(w.Drive1->ListIndex(), DriveOfLocation(w.Drives, root.string()));
    w.Drive1->SetListIndexQuiet(0);
    w.Drive1_Change();
    EXPECT_EQ(w.Text1[0]->Text(), "/");
    w.CurrentFolder = "/";
    w.Command1->PerformClick();
    EXPECT_EQ(w.Text1[0]->Text(), "/");
    EXPECT_EQ(w.CurrentFolder, "/");
    w.CurrentFolder = "plain";  // no separator at all
    w.Command1->PerformClick();
    EXPECT_EQ(w.CurrentFolder, "plain");

    // A missing folder lists empty without a message; a folder that cannot be read says "0012".
    fs::create_directories(root / "x");
    w.CurrentFolder = (root / "gone").string();
    w.DirectyDisp();
    EXPECT_TRUE(Listed(w).empty());
    EXPECT_TRUE(Shown().empty());
    WriteText(root / "a file", "x");
    // A regular file exists but cannot be listed as a folder, whatever rights the test runs with.
    w.CurrentFolder = (root / "a file").string();
    ui.PushButton(forms::IDOK);
    w.DirectyDisp();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
}

TEST_F(MakeProFrmTest, TextsAndFieldsFollowTheMode) {
    // Both are set before the first Show; modes 1 and 2 must leave them out of the fields, modes 3
    // to 5 must show them.
    ProjectFolderName = "Current";
    ProjectLabel = "Its text";
    struct Case {
        std::int16_t mode;
        std::string caption, ok, name;
        bool labelShown;
    };
    const Case cases[] = {
        {1, "New project location", "Choose", "", false}, {2, "Open project", "Open", "", false},
        {3, "Save project", "Save", "Current", true},     {4, "Save project", "Save", "Current", true},
        {5, "Save project", "Save", "Current", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MakePro_frm& w = Show(c.mode);
        EXPECT_EQ(w.Caption(), c.caption);
        EXPECT_EQ(w.Command2[0]->Caption(), c.ok);
        EXPECT_EQ(w.Command2[1]->Caption(), "Cancel");
        EXPECT_EQ(w.Label2[1]->Caption(), "Project name");
        EXPECT_EQ(w.Text1[1]->Text(), c.name);
        EXPECT_EQ(w.Text1[2]->Visible(), c.labelShown);
        EXPECT_EQ(w.Label2[2]->Visible(), c.labelShown);
        EXPECT_EQ(w.Text1[2]->Text(), c.labelShown ? "Its text" : "");
        EXPECT_EQ(w.ClickedIndex, 0);
        // Unloading makes the next round load the window again under its own mode.
        w.Unload();
    }
    EXPECT_EQ(ProjectLocation, root.string());  // an empty location starts at the default
}

TEST_F(MakeProFrmTest, CancelChangesNothing) {
    // The trailing "/" has to survive, so even rewriting the same folder in another form would be
    // noticed.
    ProjectLocation = root.string() + "/";
    ProjectFolderName = "Current";
    ProjectLabel = "Its text";
    MakePro_frm& w = Show(3);
    w.Text1[0]->SetText("/elsewhere");
    w.Text1[1]->SetText("Other");
    w.Text1[2]->SetText("Other text");
    w.Command2[1]->PerformClick();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(ProjectLocation, root.string() + "/");
    EXPECT_EQ(ProjectFolderName, "Current");
    EXPECT_EQ(ProjectLabel, "Its text");
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(MakeProFrmTest, ModeOneFillsTheNewProjectWindow) {
    NewProjectWindow* fake = nullptr;
    forms::RegisterFormType("ProNewMake_frm", [&fake] {
        auto w = std::make_unique<NewProjectWindow>();
        // Ownership passes to the caller of the factory; `fake` only observes. It stays null
        // unless the window is really created, which is asserted below.
        fake = w.get();
        return w;
    });
    fs::create_directories(root / "sub folder");
    MakePro_frm& w = Show(1);
    // Entering the folder makes it the location that is handed over.
    ClickOn(w, "sub folder", true);
    // The blanks around the name are removed on the way: " New " arrives as "New".
    w.Text1[1]->SetText(" New ");
    w.Command2[0]->PerformClick();
    EXPECT_TRUE(ui.Requests().empty());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->Text1[0]->Text(), (root / "sub folder").string());
    EXPECT_EQ(fake->Text1[1]->Text(), "New");
    // The open project's texts and folder stay: only the new-project window creates a project.
    EXPECT_EQ(ProjectLocation, "");
    EXPECT_EQ(ProjectFolderName, "");
    EXPECT_EQ(app::ProjectFolder, "");
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(MakeProFrmTest, WithoutItsTextsTheWindowCloses) {
    // Set before Show, since the texts are fetched while the window loads. The answer for message
    // "0039" is queued beforehand too.
    app::ScreenTextFile = "missing.dat";
    ui.PushButton(forms::IDOK);
    MakePro_frm& w = Show(2);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

}  // namespace
}  // namespace twr::project
