/*
 * Lets the user browse folders and choose or name a project. CurrentFolder drives the display: the
 * drive box, the up button and a double click set it, and DirectyDisp reads it into ListView1 and
 * FolderPaths, which share the same positions counted from 1. ProjectDialogMode picks the captions
 * and fields when the window loads. The OK button hands the window to ProjectDialogOk as an
 * OkView, so the decisions work through that interface and not on the controls.
 */
#include "project/gui/makepro_frm.h"

#include <filesystem>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "project/project_state.h"

namespace twr::project {

namespace {

// The highest text index used below is 12, so the list needs 13 entries counted from 0.
constexpr int kTextCount = 13;
// Image numbers count from 1 in the order the constructor passes the pictures: folder16.png is 1
// and project16.png is 2.
constexpr int kSmallFolder = 1;
constexpr int kSmallProject = 2;
constexpr int kLargeFolder = 1;

}  // namespace

void RegisterProjectWindows() {
    forms::RegisterFormType("MakePro_frm", [] { return std::make_unique<MakePro_frm>(); });
}

// The window as the OK button's decisions see it.
class MakePro_frm::OkView final : public ProjectDialogView {
public:
    explicit OkView(MakePro_frm& window) : w_(window) {}
    std::string FieldText(int field) const override { return w_.Text1[static_cast<std::size_t>(field)]->Text(); }
    bool LabelFieldShown() const override { return w_.Text1[2]->Visible(); }
    std::string ClickedFolderName() const override {
        // ClickedIndex is 0 until an item is clicked, and DirectyDisp does not reset it, so it can
        // point past a list that has become shorter. With three folders listed FolderPaths has 4
        // elements, and an index of 5 gives an empty name.
        const int at = w_.ClickedIndex;
        if (at < 1 || at >= static_cast<int>(w_.FolderPaths.size())) return {};
        return text::FileNamePart(w_.FolderPaths[static_cast<std::size_t>(at)]);
    }
    void FocusNameField() override {
        if (w_.IsLoaded()) w_.Text1[1]->SetFocus();
    }
    void FillNewProjectWindow(const std::string& location, const std::string& name) override {
        forms::Form* window = forms::FormInstance("ProNewMake_frm");
        if (!window) return;
        // Its first two text fields, in the window's order.
        std::vector<forms::TextBox*> fields;
        for (forms::Control* control : window->Controls()) {
            // Labels, buttons and other controls fail the cast and are passed over, so only text
            // boxes are counted.
            if (auto* box = dynamic_cast<forms::TextBox*>(control)) fields.push_back(box);
        }
        // A window with fewer text boxes is filled as far as it goes.
        if (fields.size() > 0) fields[0]->SetText(location);
        if (fields.size() > 1) fields[1]->SetText(name);
    }
    void CloseDialog() override { w_.Unload(); }

private:
    // The window owns this view through okView_, so the view needs no ownership of its own.
    MakePro_frm& w_;
};

MakePro_frm::MakePro_frm() : Form("MakePro_frm", forms::FormKind::Dialog) {
    using namespace forms;
    Move(0, 0, 7200, 6600);
    Label1 = std::make_unique<Label>(*this, "Label1");
    Label1->Move(120, 120, 6900, 255);
    Drive1 = std::make_unique<ComboBox>(*this, "Drive1", -1, nullptr, 2);
    Drive1->Move(120, 450, 5400, 330);
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(5640, 450, 1380, 330);
    ListView1 = std::make_unique<ListView>(*this, "ListView1");
    ListView1->Move(120, 900, 6900, 2900);
    const std::string images = app::DataFolder;
    ListView1->SetSmallImages({images + "folder16.png", images + "project16.png"});
    ListView1->SetLargeImages({images + "folder32.png"});
    // The three label and field rows stand 480 apart, with tops at 3950, 4430 and 4910.
    for (int i = 0; i < 3; ++i) {
        const int top = 3950 + i * 480;
        Label2[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label2", i);
        Label2[static_cast<std::size_t>(i)]->Move(120, top + 40, 1700, 255);
        Text1[static_cast<std::size_t>(i)] = std::make_unique<TextBox>(*this, "Text1", i);
        Text1[static_cast<std::size_t>(i)]->Move(1900, top, 5120, 330);
    }
    for (int i = 0; i < 2; ++i) {
        Command2[static_cast<std::size_t>(i)] = std::make_unique<CommandButton>(*this, "Command2", i);
        Command2[static_cast<std::size_t>(i)]->Move(3960 + i * 1560, 5500, 1440, 420);
        // The index is captured by value because the loop variable is gone by the time of a click.
        // Index 0 is the OK button, index 1 closes the window.
        Command2[static_cast<std::size_t>(i)]->Click = [this, i] { Command2_Click(i); };
    }
    Drive1->Click = [this] { Drive1_Change(); };
    Command1->Click = [this] { Command1_Click(); };
    // The click handlers get no position, so this one stores it for their hit tests.
    ListView1->MouseDown = [this](int button, int shift, int x, int y) { ListView1_MouseDown(button, shift, x, y); };
    ListView1->Click = [this] { ListView1_Click(); };
    ListView1->DblClick = [this] { ListView1_DblClick(); };
    okView_ = std::make_unique<OkView>(*this);
}

MakePro_frm::~MakePro_frm() {
    // The widgets go first, so that nothing they do while going reaches a half-destroyed window.
    Drive1.reset();
    ListView1.reset();
    for (auto& field : Text1) field.reset();
    for (auto& button : Command2) button.reset();
    Command1.reset();
}

void MakePro_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        FormTexts.assign(kTextCount, std::string());
        // Any result but -1 ends the load before a caption or list is filled.
        if (app::LoadFormTexts(FormTexts, "C901") != -1) {
            Unload();
            return;
        }
        // A window that is loaded again starts as a new one.
        ClickedIndex = 0;
        MouseDownX = MouseDownY = 0;
        // Element 0 is a filler: list positions count from 1 and 0 means no item, so a position
        // can be used as the index directly.
        FolderPaths.assign(1, std::string());
        for (auto& field : Text1) field->SetText("");
        // The new-project window's browse starts at the default location and leaves the open
        // project's location alone.
        if (ProjectDialogMode != 1 && ProjectLocation.empty()) ProjectLocation = app::DefaultProjectLocation;
        const std::string start = ProjectDialogMode == 1 ? app::DefaultProjectLocation : ProjectLocation;

        // The drive that holds the location (choosing it lists its root), then the location.
        Drives = MountedDrives();
        // Drives has to be filled before an entry is chosen, because Drive1_Change looks the
        // chosen index up in it.
        Drive1->Clear();
        for (const DriveEntry& drive : Drives) Drive1->AddItem(drive.text);
        Drive1->SetListIndex(DriveOfLocation(Drives, start));
        // This must follow the choice of the drive, whose handler sets CurrentFolder to the mount
        // point. In the other order the window would open at the root of the drive instead of the
        // wanted location.
        CurrentFolder = start;

        Label1->SetCaption(ProjectDialogText(FormTexts, 2));
        for (int i = 0; i < 3; ++i)
            Label2[static_cast<std::size_t>(i)]->SetCaption(ProjectDialogText(FormTexts, 3 + i));
        Command2[1]->SetCaption(ProjectDialogText(FormTexts, 7));
        Command1->SetCaption(ProjectDialogText(FormTexts, 12));
        Text1[0]->SetText(CurrentFolder);
        const bool labelShown = ProjectDialogMode >= 3 && ProjectDialogMode <= 5;
        switch (ProjectDialogMode) {
        case 1:
            SetCaption(ProjectDialogText(FormTexts, 1));
            Command2[0]->SetCaption(ProjectDialogText(FormTexts, 6));
            break;
        case 2:
            SetCaption(ProjectDialogText(FormTexts, 8));
            Command2[0]->SetCaption(ProjectDialogText(FormTexts, 9));
            break;
        case 3:
        case 4:
        case 5:
            SetCaption(ProjectDialogText(FormTexts, 10));
            Command2[0]->SetCaption(ProjectDialogText(FormTexts, 11));
            // Modes 3 to 5 work on the open project, so its present folder name and label are
            // offered for editing.
            Text1[1]->SetText(ProjectFolderName);
            Text1[2]->SetText(ProjectLabel);
            break;
        default:
            // Opened without a mode: its OK still says what it is.
            Command2[0]->SetCaption(app::CommonButtonTexts[1]);
            break;
        }
        // OkView::LabelFieldShown reads this visibility, so it also decides what the OK button's
        // decisions see, not just the look of the window.
        Text1[2]->SetVisible(labelShown);
        Label2[2]->SetVisible(labelShown);
        // Runs last so that the start location replaces the root listing left by the choice of the
        // drive.
        DirectyDisp();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// The qualifier is needed: inside the class the bare name finds this member, which takes no
// argument.
bool MakePro_frm::DriveChk() { return project::DriveChk(Text1[0]->Text()); }

void MakePro_frm::DirectyDisp() {
    Text1[0]->SetText(CurrentFolder);
    ListView1->Clear();
    FolderPaths.assign(1, std::string());
    // Declared outside the try block so that the folders read before an error are still there
    // afterwards.
    std::vector<std::string> folders;
    bool failed = false;
    vb::VbError failure(0);
    try {
        FoldersInFolder(folders, CurrentFolder);
    } catch (const vb::VbError& e) {
        failed = true;
        failure = e;
    }
    // What was read is listed, also when the reading stopped.
    for (const std::string& folder : folders) {
        const std::string name = text::FileNamePart(folder);
        // System folders are dropped before a position is given out, so the numbering has no gaps.
        // Of four folders with a system folder in second place, the other three get the keys "1C",
        // "2C" and "3C".
        if (IsSystemFolderName(name)) continue;
        FolderPaths.push_back(folder);
        const int position = static_cast<int>(FolderPaths.size()) - 1;
        ListView1->Add(std::to_string(position) + "C", name, kLargeFolder,
                       IsProjectFolder(folder) ? kSmallProject : kSmallFolder);
    }
    // Reported only now, so the list and FolderPaths already agree when the message appears.
    if (failed) app::ReportFileError(failure);
}

void MakePro_frm::Drive1_Change() {
    const int at = Drive1->ListIndex();
    // No selection or an index outside Drives leaves the folder and the list as they are.
    if (at < 0 || at >= static_cast<int>(Drives.size())) return;
    CurrentFolder = Drives[static_cast<std::size_t>(at)].mountPoint;
    DirectyDisp();
}

void MakePro_frm::Command1_Click() {
    RunProjectDialogStep([&] {
        CurrentFolder = ParentFolder(CurrentFolder);
        DirectyDisp();
    });
}

void MakePro_frm::Command2_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    RunProjectDialogStep([&] { ProjectDialogOk(*okView_); });
}

void MakePro_frm::ListView1_MouseDown(int, int, int x, int y) {
    MouseDownX = static_cast<std::int16_t>(x);
    MouseDownY = static_cast<std::int16_t>(y);
}

void MakePro_frm::ListView1_Click() {
    RunProjectDialogStep([&] {
        const int at = ListView1->HitTest(MouseDownX, MouseDownY);
        // A click beside the items keeps the earlier ClickedIndex.
        if (at == 0) return;
        ClickedIndex = static_cast<std::int16_t>(at);
        // A reference is enough here, since nothing in this step rebuilds FolderPaths.
        const std::string& folder = FolderPaths[static_cast<std::size_t>(at)];
        // ClickedIndex is already set at this point, so a plain folder counts as clicked although
        // the name field keeps its text.
        if (IsSystemFolderName(text::FileNamePart(folder)) || !HasProjectFiles(folder)) return;
        if (IsProjectFolder(folder)) Text1[1]->SetText(text::FileNamePart(folder));
    });
}

void MakePro_frm::ListView1_DblClick() {
    RunProjectDialogStep([&] {
        const int at = ListView1->HitTest(MouseDownX, MouseDownY);
        if (at == 0) return;
        ClickedIndex = static_cast<std::int16_t>(at);
        // The path is copied, which matters because DirectyDisp refills FolderPaths. It is set
        // before the checks: for a project folder CurrentFolder moves to that folder while the
        // list and the location field go on showing the one around it.
        CurrentFolder = FolderPaths[static_cast<std::size_t>(at)];
        if (IsSystemFolderName(text::FileNamePart(CurrentFolder))) return;
        // A project folder is chosen, not entered.
        if (!HasProjectFiles(CurrentFolder) || !IsProjectFolder(CurrentFolder)) DirectyDisp();
    });
}

}  // namespace twr::project
