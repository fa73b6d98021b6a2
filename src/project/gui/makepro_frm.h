// The project dialog: the one window through which the user chooses a project folder, to open a
// project, to save it (into a new or an existing folder, or before it is closed) or to choose
// where the new-project window creates one. Shown without blocking the other windows; whoever
// shows it sets ProjectDialogMode (and ProjectLocation where the start is fixed) first. The
// window factory's "MakePro_frm".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "project/project_dialog.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Label;
class ListView;
class TextBox;
}  // namespace twr::forms

namespace twr::project {

// Registers the project dialog with the window factory.
void RegisterProjectWindows();

class MakePro_frm final : public forms::Form {
public:
    MakePro_frm();
    ~MakePro_frm() override;

    // ---- controls (the window's own names) ----
    std::unique_ptr<forms::ComboBox> Drive1;               // the mounted file systems
    std::unique_ptr<forms::ListView> ListView1;            // the sub-folders of CurrentFolder
    std::unique_ptr<forms::CommandButton> Command1;        // up one level
    std::array<std::unique_ptr<forms::TextBox>, 3> Text1;  // location, project name, descriptive text
    std::unique_ptr<forms::Label> Label1;
    std::array<std::unique_ptr<forms::Label>, 3> Label2;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // OK, Cancel

    // ---- window state ----
    std::vector<std::string> FormTexts;  // entries 1 to 12 of the block "C901"
    std::vector<DriveEntry> Drives;      // what Drive1 lists, in its order
    std::string CurrentFolder;           // the folder whose sub-folders are listed
    // The full paths of the listed entries: position 0 empty, entry i at position i.
    std::vector<std::string> FolderPaths;
    // The entry last clicked or double-clicked since the window was loaded (0 none); a new
    // listing does not reset it.
    std::int16_t ClickedIndex = 0;
    std::int16_t MouseDownX = 0;  // the last mouse press in the list, twips
    std::int16_t MouseDownY = 0;

    // Field 1 names a usable folder on a mounted file system; "0209" when not.
    bool DriveChk();
    // Lists the sub-folders of CurrentFolder, project folders marked.
    void DirectyDisp();

    void Drive1_Change();
    void Command1_Click();
    void Command2_Click(int index);
    void ListView1_MouseDown(int button, int shift, int x, int y);
    void ListView1_Click();
    void ListView1_DblClick();

protected:
    void Form_Load() override;

private:
    class OkView;
    std::unique_ptr<OkView> okView_;
};

}  // namespace twr::project
