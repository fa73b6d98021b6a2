// The project dialog's decisions without its window: the drives (mounted file systems) it
// offers, the folders it lists and which of them are project folders, going up a level, the
// checks of its OK button and what OK then does for each ProjectDialogMode. The window
// (src/project/gui/makepro_frm) shows the results. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace twr::vb {
struct VbError;
}

namespace twr::project {

// A file system the dialog offers in its drive list.
struct DriveEntry {
    std::string mountPoint;  // the folder it is mounted on ("/" first)
    std::string text;        // what the list shows
};

// The drives of a mount table in the form of /proc/self/mounts ("device mountpoint type ...",
// blanks in names written as \040): "/" always, then every other mounted folder that holds
// files a user keeps (disks, removable media, network shares), sorted by mount point. Virtual
// file systems (proc, sys, devices, runtime) are left out.
std::vector<DriveEntry> ParseMountTable(std::string_view table);
// The drives of this machine.
std::vector<DriveEntry> MountedDrives();
// The position in drives of the one that holds location: the longest mount point that begins
// it, folder by folder; 0 when none does.
int DriveOfLocation(const std::vector<DriveEntry>& drives, const std::string& location);

// The folder one level up: "/a/b" gives "/a", "/a" and "/" give "/"; a folder without any
// separator stays as it is.
std::string ParentFolder(const std::string& folder);

// Folders the system keeps for itself, which the dialog does not list: names beginning with "."
// and "lost+found".
bool IsSystemFolderName(const std::string& name);

// Appends the full path of every sub-folder of baseFolder, sorted by name; nothing when
// baseFolder does not exist. A folder that cannot be read raises VbError after appending what
// was read.
void FoldersInFolder(std::vector<std::string>& folders, const std::string& baseFolder);

// The folder holds "project.prj", "paramet.prm" and "device.prd".
bool HasProjectFiles(const std::string& folder);
// A project folder: the three files, and line 2 of its project file equals the folder's own
// name (case counts). Reads the project file with PrjFileLoad(0), so ProjectFolder names the
// folder afterwards.
bool IsProjectFolder(const std::string& folder);

// Most bytes a project name or descriptive text may take in the system code page.
constexpr int kMaxProjectTextBytes = 50;

// The location field checked as a folder on a mounted file system ("0209", two lines, when not:
// a relative location, a single letter included). True when usable.
bool DriveChk(const std::string& locationField);

// The project name is one plain folder name: not empty (else "0211"), without a reserved
// character, a control character, a character the installation's code page cannot hold, and
// not "." or ".." ("0355"), at most 50 bytes ("0360").
// Empty when the name is usable, else the message number.
std::string ProjectNameProblem(const std::string& nameField);

// What the OK button needs of its window.
class ProjectDialogView {
public:
    // The texts of fields 1 to 3 (0 location, 1 name, 2 descriptive text), as typed.
    virtual std::string FieldText(int field) const = 0;
    virtual bool LabelFieldShown() const = 0;
    // The folder name of the list entry last clicked, "" before any click or when the current
    // list has no entry at that position.
    virtual std::string ClickedFolderName() const = 0;
    virtual void FocusNameField() = 0;
    // Mode 1: the location and name into the new-project window's first two text fields.
    virtual void FillNewProjectWindow(const std::string& location, const std::string& name) = 0;
    virtual void CloseDialog() = 0;

protected:
    ~ProjectDialogView() = default;
};

// The OK button: the checks in order (each failure shows its message and leaves everything as
// it was), then what ProjectDialogMode asks for: 1 location and name for the new-project
// window, 2 open the project, 3 and 4 save it there, 5 save it there and close it (restart
// with no project). The dialog closes on success; a refused save puts back the old location
// and name.
void ProjectDialogOk(ProjectDialogView& view);

// The error report of the dialog's handlers: 52 "0364", file errors "0012", others "0039".
void ReportProjectDialogError(const vb::VbError& error);

// Runs one handler step of a project window with that error report (a file system error counts
// as the run-time error of its system code).
void RunProjectDialogStep(const std::function<void()>& step);

// Entry `item` of a window's text block, empty when the block is shorter.
std::string ProjectDialogText(const std::vector<std::string>& texts, int item);

}  // namespace twr::project
