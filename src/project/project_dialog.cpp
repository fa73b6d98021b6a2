/*
 * Makes the decisions behind the project dialog: which drives and folders it offers, what counts
 * as a project folder and what OK does. The mount table is parsed into a drive list that starts
 * with "/", and a location is matched to its longest mount point. ProjectDialogOk reads the view's
 * fields, runs the checks and then branches on ProjectDialogMode; modes 2 to 5 work with the
 * shared project folder, so it is set before the opening or saving call. Run-time and file system
 * errors thrown in a handler step are caught by RunProjectDialogStep and reported.
 */
#include "project/project_dialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/message_service.h"
#include "app/param_table.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/startup.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_record.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "project/device_file.h"
#include "project/project_folder.h"
#include "project/project_state.h"

namespace twr::project {

namespace fs = std::filesystem;

namespace {

constexpr std::int16_t kProjectDialogTwoLines = 2;

// A mount-table field with its octal escapes (\040 blank, \011 tab, \012 newline, \134
// backslash) turned back into characters.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Needs three digits after the backslash; anything else is copied as it stands. In
        // "My\040Disk" the digits 040 are octal for 32, a blank, and i moves past them, giving "My
        // Disk".
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The added separator keeps the match to whole folder names: "/media/usb2" is not within
// "/media/usb".
bool Within(const std::string& path, const std::string& folder) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// Mounted folders that hold user files: block devices and network shares, not the folders the
// system runs from.
bool IsUserFileSystem(const std::string& device, const std::string& mountPoint, const std::string& type) {
    static const std::set<std::string> kVirtual = {
        "proc",     "sysfs",   "devtmpfs",    "devpts",     "tmpfs",      "ramfs", "cgroup",  "cgroup2",
        "mqueue",   "debugfs", "tracefs",     "securityfs", "pstore",     "bpf",   "autofs",  "hugetlbfs",
        "configfs", "fusectl", "binfmt_misc", "efivarfs",   "rpc_pipefs", "nsfs",  "overlay", "squashfs"};
    static const std::set<std::string> kNetwork = {"nfs",   "nfs4",       "cifs", "smb3",
                                                   "smbfs", "fuse.sshfs", "9p",   "virtiofs"};
    if (kVirtual.count(type)) return false;
    for (const char* system : {"/proc", "/sys", "/dev", "/snap", "/boot"}) {
        if (Within(mountPoint, system)) return false;
    }
    // Runtime folders are left out, but /run/media is where removable media are commonly mounted.
    if (Within(mountPoint, "/run") && !Within(mountPoint, "/run/media")) return false;
    return device.rfind("/dev/", 0) == 0 || kNetwork.count(type) || type == "fuseblk";
}

void ShowExclamation(const char* number, std::int16_t lines) {
    app::ShowMessage(number, "", app::kStyleExclamation, lines);
}

}  // namespace

std::vector<DriveEntry> ParseMountTable(std::string_view table) {
    std::map<std::string, std::string> mounts;  // mount point -> device
    std::istringstream in{std::string(table)};
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        // A line with fewer than three fields is skipped; whatever follows the type is not read.
        if (!(fields >> device >> mountPoint >> type)) continue;
        device = Unescape(device);
        mountPoint = text::WithoutTrailingSeparator(Unescape(mountPoint));
        // The root is skipped because it is put at the head of the list below in any case.
        if (mountPoint.empty() || mountPoint.front() != '/' || mountPoint == "/") continue;
        if (IsUserFileSystem(device, mountPoint, type)) {
            mounts[mountPoint] = device;
        } else {
            mounts.erase(mountPoint);  // a later mount hides an earlier one on the same folder
        }
    }
    std::vector<DriveEntry> drives{{"/", "/"}};
    // The map yields the mount points sorted. The device /dev/sdb1 on /media/usb shows as
    // "/media/usb [sdb1]"; a network source is shown whole.
    for (const auto& [mountPoint, device] : mounts) {
        const std::string source = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
        drives.push_back({mountPoint, mountPoint + " [" + source + "]"});
    }
    return drives;
}

std::vector<DriveEntry> MountedDrives() {
    std::ifstream in("/proc/self/mounts");
    std::stringstream table;
    table << in.rdbuf();
    // When the table cannot be read its text is empty and "/" alone comes back. That entry always
    // exists, so begin() + 1 is valid below and the root is left out of the folder test.
    std::vector<DriveEntry> drives = ParseMountTable(table.str());
    // Single files mounted into place (a container's settings files) are no drives.
    drives.erase(std::remove_if(drives.begin() + 1, drives.end(),
                                [](const DriveEntry& d) { return !text::FolderExists(d.mountPoint); }),
                 drives.end());
    return drives;
}

int DriveOfLocation(const std::vector<DriveEntry>& drives, const std::string& location) {
    const std::string path = text::WithoutTrailingSeparator(location);
    int best = 0;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const std::string& m = drives[i].mountPoint;
        // The root needs its own test, since Within would look for "//"; it holds every absolute
        // path.
        const bool holds = m == "/" ? !path.empty() && path.front() == '/' : Within(path, m);
        // The longest match wins: for "/media/usb/work" the mount "/media/usb" (10 characters)
        // beats "/media" (6) and "/" (1).
        if (holds && m.size() > bestLength) {
            best = static_cast<int>(i);
            bestLength = m.size();
        }
    }
    return best;
}

std::string ParentFolder(const std::string& folder) {
    const std::string f = text::WithoutTrailingSeparator(folder);
    const std::size_t at = f.rfind('/');
    if (at == std::string::npos) return f;
    // A separator at position 0 means a folder directly under the root, where the cut would leave
    // an empty text.
    return at == 0 ? "/" : f.substr(0, at);
}

bool IsSystemFolderName(const std::string& name) { return name.empty() || name.front() == '.' || name == "lost+found"; }

void FoldersInFolder(std::vector<std::string>& folders, const std::string& baseFolder) {
    std::error_code ec;
    const fs::file_status status = fs::status(baseFolder, ec);
    // Only an empty name or a missing folder ends quietly. Other failures, such as a lack of
    // permission, go on to the iterator, which sets ec anew and leads to the error at the end.
    if (baseFolder.empty() || status.type() == fs::file_type::not_found) return;
    std::vector<std::string> names;
    // Sorts just the names found by this call, so entries already in folders keep their place in
    // front.
    auto append = [&] {
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) folders.push_back(text::JoinPath(baseFolder, name));
    };
    fs::directory_iterator it(baseFolder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        // Has its own error code, so an entry whose type cannot be found out is passed over
        // without ending the loop. Links to folders count as folders.
        std::error_code typeEc;
        if (it->is_directory(typeEc)) names.push_back(it->path().filename().string());
    }
    append();
    if (ec) {
        throw vb::VbError(vb::VbErrorFromErrno(ec.value(), true), baseFolder + ": " + ec.message());
    }
}

bool HasProjectFiles(const std::string& folder) {
    for (const char* file : {kProjectFileName, kProjectParamFileName, kProjectDeviceFileName}) {
        if (!text::FileExists(text::JoinPath(folder, file))) return false;
    }
    return true;
}

bool IsProjectFolder(const std::string& folder) {
    // Tested before the shared ProjectFolder is changed, so a folder lacking one of the files
    // leaves it alone.
    if (!HasProjectFiles(folder)) return false;
    app::ProjectFolder = text::WithoutTrailingSeparator(folder);
    // Emptied first so that a name left by an earlier folder cannot match.
    StoredProjectName.clear();
    if (!PrjFileLoad(0)) return false;
    return StoredProjectName == text::FileNamePart(app::ProjectFolder);
}

bool DriveChk(const std::string& locationField) {
    std::string drive;
    if (!text::CheckDrivePath(text::Trim(locationField), drive)) {
        ShowExclamation("0209", kProjectDialogTwoLines);
        return false;
    }
    return true;
}

std::string ProjectNameProblem(const std::string& nameField) {
    const std::string name = text::Trim(nameField);
    if (name.empty()) return "0211";
    // "." and ".." would make the location itself or its parent the project folder, where a save
    // replaces the fixed files.
    const bool control = std::any_of(nameField.begin(), nameField.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    // Reserved and control characters are looked for in the text as typed, while the other tests
    // use the trimmed name. The cast to unsigned char keeps bytes from 0x80 up from turning
    // negative and so counting as control characters.
    if (text::IsReservedPathChar(nameField) || control || name == "." || name == "..") return "0355";
    // The project file records the name in the installation's code page, and a project folder is
    // one whose recorded name equals the folder's: a name the code page cannot hold would be lost.
    if (!text::CodePageHolds(name)) return "0355";
    if (text::ByteLength(name) > kMaxProjectTextBytes) return "0360";
    return {};
}

void ProjectDialogOk(ProjectDialogView& view) {
    if (!DriveChk(view.FieldText(0))) return;
    const std::string location = text::Trim(view.FieldText(0));
    const std::string name = text::Trim(view.FieldText(1));
    const std::string label = text::Trim(view.FieldText(2));
    if (const std::string problem = ProjectNameProblem(view.FieldText(1)); !problem.empty()) {
        ShowExclamation(problem.c_str(), problem == "0211" ? kProjectDialogTwoLines : 0);
        return;
    }
    // The label is demanded only while its field is shown, but its length is checked in every
    // mode.
    if (view.LabelFieldShown() && label.empty()) {
        ShowExclamation("0358", 0);
        return;
    }
    if (text::ByteLength(label) > kMaxProjectTextBytes) {
        ShowExclamation("0359", 0);
        return;
    }
    // The new-project window only takes the choice into its fields; the open project's texts
    // and folder change when that window creates the project.
    if (ProjectDialogMode == 1) {
        view.FillNewProjectWindow(location, name);
        view.CloseDialog();
        return;
    }
    app::ProjectFolder = ProjectFolderPath(location, name);

    switch (ProjectDialogMode) {
    case 2: {
        // Stays false unless OpenProject sets it; the focus returns to the name field only after a
        // failure that left it false.
        bool windowsKept = false;
        if (OpenProject(location, name, view.ClickedFolderName(), &windowsKept)) {
            app::ShellSetMenuState(0, 0);
            view.CloseDialog();
        } else if (!windowsKept) {
            view.FocusNameField();
        }
        return;
    }
    case 3:
    case 4:
    case 5: {
        ProjectLabel = label;
        // SaveProjectFolder takes no arguments, so the new texts have to be in the shared values
        // before the call and the old ones are noted for a refused save.
        const std::string oldLocation = ProjectLocation;
        const std::string oldName = ProjectFolderName;
        ProjectLocation = location;
        ProjectFolderName = name;
        if (SaveProjectFolder() != 0) {
            ProjectLocation = oldLocation;
            ProjectFolderName = oldName;
            return;
        }
        if (ProjectDialogMode == 5) {
            // Saved; now closed: the program starts again with no project.
            ProjectLabel.clear();
            // The texts are emptied before the restart and the shell update, so both already run
            // without a project name.
            ProjectFolderName.clear();
            app::ParamDataLoaded = false;
            RestartProgram();
            if (app::MainShell* shell = app::Shell()) shell->ApplySystem();
            SetProjectOpen(false);
        } else {
            SetProjectOpen(true);
        }
        app::ShellSetMenuState(0, 0);
        view.CloseDialog();
        return;
    }
    default: view.CloseDialog(); return;
    }
}

void ReportProjectDialogError(const vb::VbError& error) {
    if (error.number == vb::VbErrBadFileNameOrNumber) {
        ShowExclamation("0364", 0);
        return;
    }
    app::ReportFileError(error);
}

// Both kinds of error end in the same report, a file system error after its system code was turned
// into a run-time number; other exceptions pass through to the caller.
void RunProjectDialogStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const vb::VbError& e) {
        ReportProjectDialogError(e);
    } catch (const std::filesystem::filesystem_error& e) {
        ReportProjectDialogError(vb::VbError(vb::VbErrorFromErrno(e.code().value(), true), e.what()));
    }
}

// A negative item also gives empty text; with three texts, item 2 is the last and item 3 gives "".
std::string ProjectDialogText(const std::vector<std::string>& texts, int item) {
    return item >= 0 && item < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(item)] : std::string();
}

}  // namespace twr::project
