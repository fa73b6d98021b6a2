// The project dialog's decisions without its window: the drives of a mount table, going up,
// the folders it lists and which are project folders, and the OK button's checks and modes
// against the fixture's registry and a temporary folder tree.
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/saved_settings.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "project/device_file.h"
#include "project/project_dialog.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

namespace fs = std::filesystem;

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// on return. Binary mode keeps the line ends as given. A failed open is not reported here and
// shows only in the checks that follow.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A folder with the three project files whose project file records `recorded` on line 2.
void MakeProjectFiles(const fs::path& folder, const std::string& recorded) {
    // The recorded name is passed apart from the folder's own name, so a test can make the two
    // differ, as they do after a folder is copied or renamed.
    fs::create_directories(folder);
    WriteText(folder / "project.prj", "/loc\r\n" + recorded + "\r\ntext\r\n 20\r\n");
    WriteText(folder / "paramet.prm", "p");
    WriteText(folder / "device.prd", "d");
}

TEST(ProjectDialogDrives, MountTableGivesRootAndTheFileSystemsUsersKeepFilesOn) {
    // Each line gives device, mount point and type, separated by blanks. A blank inside a mount
    // point is written as the octal escape \040, which the parser has to turn back before the path
    // can match a real folder.
    const std::string table =
        "overlay / overlay rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/vda1 /etc/hosts ext4 rw 0 0\n"
        "/dev/sdb1 /media/user/USB\\040stick vfat rw 0 0\n"
        "/dev/sdc1 /run/media/user/CARD exfat rw 0 0\n"
        "tmpfs /run/user/0 tmpfs rw 0 0\n"
        "/dev/sda1 /boot/efi vfat rw 0 0\n"
        "server:/share /mnt/share nfs4 rw 0 0\n"
        "/dev/sdd1 /mnt/old ext4 rw 0 0\n"
        "tmpfs /mnt/old tmpfs rw 0 0\n"  // mounted over: no longer the disk
        "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
        "broken line\n";
    const std::vector<DriveEntry> drives = ParseMountTable(table);
    std::vector<std::string> points;
    for (const DriveEntry& d : drives) points.push_back(d.mountPoint);
    // The result is ordered by mount point, not by table line: /mnt/share comes before
    // /run/media/user/CARD, though the table lists it later. The overlay counts because it is
    // mounted on the root, while tmpfs, proc, squashfs, the /boot/efi mount and the line with too
    // few fields drop out.
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/etc/hosts", "/media/user/USB stick", "/mnt/share",
                                                "/run/media/user/CARD"}));
    // The text shows the mount point with its blank restored, then the last part of the device
    // path in brackets.
    EXPECT_EQ(drives[2].text, "/media/user/USB stick [sdb1]");

    struct Case {
        const char* location;
        int drive;
    };
    // The expected value is an index into drives. The longest mount point that contains the
    // location wins, compared by whole path parts: /media/user/USB is not inside "/media/user/USB
    // stick" and falls back to index 0, the root. A relative path gives 0 as well.
    const Case cases[] = {
        {"/media/user/USB stick/projects", 2},
        {"/media/user/USB stick", 2},
        {"/media/user/USB", 0},
        {"/mnt/share/", 3},
        {"/home/user", 0},
        {"relative/path", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DriveOfLocation(drives, c.location), c.drive) << c.location;
}

TEST(ProjectDialogFolders, UpOneLevel) {
    // The root is its own parent, so going up stops there. A trailing slash does not count as a
    // level: "/a/b c/" gives "/a". Text without a slash, the empty text included, comes back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"}, {"/data", "/"}, {"/a/b", "/a"}, {"/a/b c/", "/a"}, {"name", "name"}, {"", ""},
    };
    for (const auto& [from, to] : cases) EXPECT_EQ(ParentFolder(from), to) << from;
}

class ProjectDialogTest : public test::TwrFixture {
protected:
    // The dialog works on program-wide state, so it is reset before the settings, the amplifier
    // type and the folders are filled in. A reset placed after those lines could wipe what they
    // set.
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartup();
        app::ResetParamTableState();
        app::ResetMessageService();
        params::ResetParamDefinitions();
        params::ResetParamTables();
        ResetProjectState();
        ResetProjectFolderState();
        vb::ResetFileState();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        scoped = std::make_unique<forms::ScopedUi>(ui);
        ASSERT_TRUE(app::SaveSystemSettings({"20", "3", "0", "0", "0", "0", "1", "0", "0", "0", "0"}));
        app::AmplifierType = 20;
        app::ReadParameterIndex(1);
        app::DefaultBlockSetting = "000B";
        // The blank in the name makes every path built from root contain one, so splitting a path
        // at blanks would break these tests.
        root = tempDir / "dialog root";
        fs::create_directories(root);
    }
    // The scripted window layer is released first, while ui still exists, and the base fixture
    // goes last. The code page is reset here and not in this SetUp, so without that line a test
    // that selects Cp932 could affect the next one.
    void TearDown() override {
        scoped.reset();
        text::ResetCodePageState();
        text::ResetDecimalSymbolState();
        vb::ResetFileState();
        params::ResetParamTables();
        app::ResetParamTableState();
        ResetProjectFolderState();
        ResetProjectState();
        TwrFixture::TearDown();
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    // The window as OK sees it.
    struct FakeView final : ProjectDialogView {
        // Index 0 is the location, 1 the name and 2 the label, the order in which the tests fill
        // them.
        std::array<std::string, 3> fields;
        bool labelShown = false;
        std::string clicked;
        int focused = 0;
        int closed = 0;
        std::vector<std::string> filled;
        // The index is not checked, so the dialog may ask for fields 0 to 2 only.
        std::string FieldText(int field) const override { return fields[static_cast<std::size_t>(field)]; }
        bool LabelFieldShown() const override { return labelShown; }
        std::string ClickedFolderName() const override { return clicked; }
        // Focus and close requests are counted rather than kept as flags, so a test also notices
        // one made twice.
        void FocusNameField() override { ++focused; }
        void FillNewProjectWindow(const std::string& location, const std::string& name) override {
            filled = {location, name};
        }
        void CloseDialog() override { ++closed; }
    };

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    fs::path root;
};

TEST_F(ProjectDialogTest, ListsSubFoldersSortedAndRecognisesProjectFolders) {
    for (const char* name : {"b folder", "A", ".hidden", "lost+found"}) fs::create_directories(root / name);
    WriteText(root / "a file", "x");
    MakeProjectFiles(root / "Proj", "Proj");
    MakeProjectFiles(root / "Copy of Proj", "Proj");  // a renamed copy
    MakeProjectFiles(root / "proj2", "PROJ2");        // case counts
    fs::create_directories(root / "Partial");
    WriteText(root / "Partial" / "project.prj", "/loc\r\nPartial\r\n");

    // The entry put in beforehand shows that FoldersInFolder appends to the list and leaves what
    // it already holds.
    std::vector<std::string> folders{"kept"};
    FoldersInFolder(folders, (root.string() + "/"));
    std::vector<std::string> expected{"kept"};
    // Names sort by byte value: the dot first, then capitals, then small letters, so "Proj"
    // precedes "b folder". The regular file "a file" is absent, and the system folders are still
    // listed, because leaving them out is up to the caller.
    for (const char* name : {".hidden", "A", "Copy of Proj", "Partial", "Proj", "b folder", "lost+found", "proj2"}) {
        expected.push_back((root / name).string());
    }
    EXPECT_EQ(folders, expected);

    std::vector<std::string> marked;
    // Starts at 1 to skip the "kept" entry, which is no path.
    for (std::size_t i = 1; i < folders.size(); ++i) {
        const std::string name = fs::path(folders[i]).filename().string();
        if (!IsSystemFolderName(name) && IsProjectFolder(folders[i])) marked.push_back(name);
    }
    // Only one folder passes: the copy records another name, proj2 differs from its record in
    // case, and Partial lacks two of the three files.
    EXPECT_EQ(marked, std::vector<std::string>{"Proj"});
    EXPECT_TRUE(IsSystemFolderName(".hidden"));
    EXPECT_TRUE(IsSystemFolderName("lost+found"));
    EXPECT_FALSE(IsSystemFolderName("b folder"));
    EXPECT_TRUE(Shown().empty());

    // A missing folder gives nothing; a folder that cannot be read raises a file error.
    folders.clear();
    FoldersInFolder(folders, (root / "missing").string());
    EXPECT_TRUE(folders.empty());
    try {
        FoldersInFolder(folders, (root / "a file").string());
        // Reached only if the call above did not throw; without it a missing error would go
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrPathNotFound);
    }
}

TEST_F(ProjectDialogTest, OkChecksTheFieldsInOrderAndChangesNothingOnAFailure) {
    // The length limit counts bytes in the current code page. The character used below takes three
    // bytes in UTF-8 but two in Cp932, so 25 of them are 75 bytes in memory and 50 for the check.
    text::SetCurrentCodePage(text::CodePage::Cp932);
    std::string jp25;
    for (int i = 0; i < 25; ++i) jp25 += "\xE3\x81\x82";  // 25 double-byte characters: 50 bytes
    // One character more makes 52 bytes, the shortest text of these characters that is too long.
    const std::string jp26 = jp25 + "\xE3\x81\x82";
    const std::string location = root.string();
    struct Case {
        std::string location, name, label;
        bool labelShown;
        std::string message;  // "" accepted
    };
    // Each row with a message holds one fault, checked in the order location, name, label. The
    // name is trimmed before it is judged: two blanks count as empty ("0211"), and " .. " is
    // refused like "..".
    const Case cases[] = {
        {"relative/place", "P", "", false, "0209"},
        {"D", "P", "", false, "0209"},
        {"", "P", "", false, "0209"},
        {location, "  ", "", false, "0211"},
        {location, "a?b", "", false, "0355"},
        {location, "a/b", "", false, "0355"},
        {location, "a\\b", "", false, "0355"},
        {location, ".", "", false, "0355"},
        {location, " .. ", "", false, "0355"},
        {location, "a\tb", "", false, "0355"},
        {location, jp26, "", false, "0360"},
        {location, jp25, "", false, ""},
        {location, "P", " ", true, "0358"},
        {location, "P", jp26, true, "0359"},
        {location, "P", jp25, true, ""},
        {location, "P", jp26, false, "0359"},  // a hidden field is checked for its length only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location + " | " + c.name + " | " + c.label);
        // The texts are emptied for each case, so the checks below can tell that OK stored
        // nothing.
        ResetProjectState();
        ProjectDialogMode = 1;  // accepted fields go to the new-project window only
        ui.Clear();
        ui.PushButton(forms::IDOK);
        FakeView view;
        view.fields = {c.location, c.name, c.label};
        view.labelShown = c.labelShown;
        ProjectDialogOk(view);
        if (c.message.empty()) {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(view.closed, 1);
            EXPECT_EQ(view.filled, (std::vector<std::string>{text::Trim(c.location), text::Trim(c.name)}));
            EXPECT_EQ(ProjectFolderName, "");
        } else {
            EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
            EXPECT_EQ(view.closed, 0);
            EXPECT_EQ(ProjectLocation, "");
            EXPECT_EQ(ProjectFolderName, "");
        }
    }
    // The two-line messages show both lines.
    ui.Clear();
    // The mode is still 1 from the loop, and "x" is no absolute path, so this brings up "0209"
    // once more, this time to look at its wording.
    ui.PushButton(forms::IDOK);
    FakeView view;
    view.fields = {"x", "P", ""};
    ProjectDialogOk(view);
    // An assertion that ends the test, because the next line indexes the request.
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_NE(ui.Requests()[0].text.find("full path"), std::string::npos);
}

// The project file records the name in the installation's code page: a name it cannot hold is
// refused before anything is written, one it holds is saved as a project folder.
TEST_F(ProjectDialogTest, ANameTheCodePageCannotHoldIsRefusedBeforeAnythingIsWritten) {
    const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82";  // "Проект"
    const std::string cafe = "Caf\xC3\xA9";
    struct Case {
        text::CodePage codePage;
        std::string name;
        bool saved;
    };
    // The two code pages are opposites here: Windows-1252 has the accented letter but no Cyrillic,
    // while Cp932 has Cyrillic but not the accented letter. The same name is thus accepted under
    // one and refused under the other, which rules out a fixed list of allowed characters.
    const Case cases[] = {
        {text::CodePage::Windows1252, cyrillic, false},
        {text::CodePage::Windows1252, cafe, true},
        {text::CodePage::Cp932, cyrillic, true},
        {text::CodePage::Cp932, cafe, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.codePage));
        SCOPED_TRACE(c.name);
        text::SetCurrentCodePage(c.codePage);
        ResetProjectState();
        ProjectDialogMode = 3;
        // Every case gets a location that does not exist yet. A save must therefore ask "0213"
        // first, and a refused name can be shown to have created nothing.
        const fs::path location = root / ("place " + std::to_string(++n));
        ui.Clear();
        ui.PushButton(c.saved ? forms::IDYES : forms::IDOK);  // "0213": create the folder
        FakeView view;
        view.fields = {location.string(), c.name, "text"};
        view.labelShown = true;
        ProjectDialogOk(view);
        if (c.saved) {
            EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
            // This also checks the way back: the name is stored in the code page and must match
            // the folder's name when read again.
            EXPECT_TRUE(IsProjectFolder((location / c.name).string()));
            EXPECT_TRUE(ProjectOpen);
        } else {
            EXPECT_EQ(Shown(), std::vector<std::string>{"0355"});
            EXPECT_FALSE(fs::exists(location));
            EXPECT_FALSE(ProjectOpen);
            EXPECT_EQ(view.closed, 0);
        }
    }
}

TEST_F(ProjectDialogTest, ModeOneHandsTrimmedLocationAndNameToTheNewProjectWindow) {
    ProjectDialogMode = 1;
    // A value set beforehand shows that mode 1 leaves the label alone, even though the label field
    // is empty.
    ProjectLabel = "kept";
    FakeView view;
    view.fields = {" " + root.string() + " ", " New one ", ""};
    ProjectDialogOk(view);
    EXPECT_EQ(view.filled, (std::vector<std::string>{root.string(), "New one"}));
    // The open project's texts and folder stay until the new-project window creates one.
    EXPECT_EQ(ProjectLocation, "");
    EXPECT_EQ(ProjectFolderName, "");
    EXPECT_EQ(ProjectLabel, "kept");
    EXPECT_EQ(app::ProjectFolder, "");
    EXPECT_EQ(view.closed, 1);
    EXPECT_FALSE(fs::exists(root / "New one"));
}

TEST_F(ProjectDialogTest, ModeTwoOpensOnlyTheClickedProject) {
    MakeProjectFiles(root / "Proj", "Proj");
    ProjectDialogMode = 2;
    ui.PushButton(forms::IDOK);
    FakeView view;
    // The folder is a complete project and the typed name is right, but clicked stays empty. Mode
    // 2 goes by the clicked folder, so this must be refused.
    view.fields = {root.string(), "Proj", ""};  // typed, never clicked
    ProjectDialogOk(view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].text.find("Create"), std::string::npos);  // its first line only
    EXPECT_EQ(view.closed, 0);
    // After the refusal the dialog stays open and puts the focus back on the name field, once.
    EXPECT_EQ(view.focused, 1);
    EXPECT_FALSE(ProjectOpen);
    EXPECT_EQ(ProjectFolderName, "");
}

TEST_F(ProjectDialogTest, ARefusedSaveKeepsTheOldLocationAndNameButTheNewLabel) {
    ProjectLocation = "/old place";
    ProjectFolderName = "Old";
    ProjectLabel = "old text";
    ProjectDialogMode = 3;
    WriteText(root / "a file", "x");
    // The new folder would lie under a regular file: creating it fails.
    ui.PushButton(forms::IDYES);
    // Two answers are queued in the order of the messages: Yes to creating the folder ("0213"),
    // then OK to the failure ("0012").
    ui.PushButton(forms::IDOK);
    FakeView view;
    view.fields = {(root / "a file" / "sub").string(), "New", " new text "};
    view.labelShown = true;
    ProjectDialogOk(view);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0213", "0012"}));
    EXPECT_EQ(ProjectLocation, "/old place");
    EXPECT_EQ(ProjectFolderName, "Old");
    // Unlike the location and name, which return to their old values, the label is kept from the
    // failed attempt, with its outer blanks removed.
    EXPECT_EQ(ProjectLabel, "new text");
    EXPECT_EQ(view.closed, 0);
    EXPECT_FALSE(ProjectOpen);

    // Into a new folder whose path holds blanks: saved, the project open, the dialog closed.
    ui.Clear();
    ui.PushButton(forms::IDYES);
    // The same view is used again with the label still shown and the mode still 3. Its closed
    // count was 0 after the failure, so the 1 expected below comes from this save alone.
    view.fields = {(root / "new place").string(), "My project", "text"};
    ProjectDialogOk(view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
    EXPECT_TRUE(HasProjectFiles((root / "new place" / "My project").string()));
    EXPECT_TRUE(IsProjectFolder((root / "new place" / "My project").string()));
    EXPECT_EQ(ProjectLocation, (root / "new place").string());
    EXPECT_EQ(ProjectFolderName, "My project");
    EXPECT_TRUE(ProjectOpen);
    EXPECT_TRUE(ProjectHasFolder);
    EXPECT_EQ(view.closed, 1);
}

TEST_F(ProjectDialogTest, ErrorsOfTheHandlersAreReportedByKind) {
    // Different error numbers may share a message: 76 and 70 both give "0012", while 52 and 9 have
    // their own. Each report shows exactly one message, so one queued button is enough.
    const std::pair<int, const char*> cases[] = {{52, "0364"}, {76, "0012"}, {70, "0012"}, {9, "0039"}};
    for (const auto& [number, message] : cases) {
        ui.Clear();
        ui.PushButton(forms::IDOK);
        ReportProjectDialogError(vb::VbError(number));
        EXPECT_EQ(Shown(), std::vector<std::string>{message}) << number;
    }
}

}  // namespace
}  // namespace twr::project
