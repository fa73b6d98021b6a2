#include "project/project_folder.h"

#include <limits.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/saved_settings.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "params/hooks.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "platform/installation/installation.h"
#include "platform/text/line_file.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "project/device_file.h"
#include "project/hooks.h"
#include "project/project_state.h"

namespace twr::project {

namespace fs = std::filesystem;

std::string StoredProjectName;
int (*SaveRename)(const char* from, const char* to) = ::rename;

namespace {

constexpr int kProjectFileLines = 14;
// The longest project file: 14 lines, none longer than a path of the system and its line end.
constexpr std::int64_t kProjectFileLargestBytes = std::int64_t{kProjectFileLines} * (PATH_MAX + 2);
constexpr int kSettingCount = 11;
constexpr std::int16_t kProjectFolderStyleYesNoQuestion = 36;
// The fixed files of project folders; the last three belong to amplifier types 23 and 25 only.
constexpr std::array<const char*, 3> kTypeFiles = {"point.ptb", "point.ptbn", "program.pgfn"};

// A setting as a printed number: a blank in front of a value that is not negative.
std::string PrintedNumber(std::int32_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

// A setting text of the project file as a whole number; blanks around the digits are allowed.
bool ParseSetting(const std::string& text, std::int32_t& value) {
    const std::string t = text::Trim(text);
    if (t.empty() || t.size() > 7) return false;
    std::size_t at = (t[0] == '-') ? 1 : 0;
    if (at == t.size()) return false;
    for (std::size_t i = at; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
    }
    value = std::stoi(t);
    return value >= -32768 && value <= 32767;
}

// Whether the eleven texts make a set the program can start with.
bool SettingsUsable(const std::vector<std::string>& texts) {
    std::array<std::int32_t, kSettingCount> v{};
    for (int i = 0; i < kSettingCount; ++i) {
        if (!ParseSetting(texts[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i)])) return false;
        if (v[static_cast<std::size_t>(i)] < 0) return false;
    }
    const auto s = [&](int i) { return static_cast<std::int16_t>(v[static_cast<std::size_t>(i)]); };
    if (!app::IsKindListed(s(0), s(5))) return false;
    return app::CheckSavedSystemCombination(s(0), s(1), s(2), s(3), v[4], s(5), s(6), s(7), s(9)) == -1;
}

// The eleven saved settings as stored (texts), to put them back after a refused opening.
bool ReadSavedSettingTexts(std::vector<std::string>& texts) {
    texts.assign(kSettingCount, {});
    const std::string key = install::UserSettingsKey(install::SysFixSection);
    for (int i = 0; i < kSettingCount; ++i) {
        if (app::ReadRegistryValue(HKEY_CURRENT_USER, key, install::SysFixKeys[static_cast<std::size_t>(i)],
                                   texts[static_cast<std::size_t>(i)]) != 0) {
            return false;
        }
    }
    return true;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    vb::WriteFileReplacing(path, vb::OpenMode::Output, 0, [&](int file) {
        for (const std::string& line : lines) vb::PrintLine(file, line);
    });
}

// A folder of its own beside the project's files, where a save writes them first. It goes when
// the save ends, unless old files that could not be put back are kept in it.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& projectFolder) {
        std::string pattern = text::JoinPath(projectFolder, ".saving-XXXXXX");
        if (!::mkdtemp(pattern.data())) vb::RaiseVbError(vb::VbErrorFromErrno(errno, true));
        path_ = pattern;
    }
    ~StagingFolder() {
        if (kept_) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::string& path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// The folders a save creates for a project folder that is not there; a save that fails removes
// them again (each only when empty, deepest first), unless told to keep them.
class CreatedFolders {
public:
    explicit CreatedFolders(const std::string& folder) {
        std::error_code ec;
        for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
            created_.push_back(p.string());
            if (p == p.parent_path()) break;
        }
    }
    ~CreatedFolders() {
        if (kept_) return;
        for (const std::string& f : created_) {
            if (::rmdir(f.c_str()) != 0) break;
        }
    }
    CreatedFolders(const CreatedFolders&) = delete;
    CreatedFolders& operator=(const CreatedFolders&) = delete;
    void Keep() { kept_ = true; }

private:
    std::vector<std::string> created_;  // deepest first
    bool kept_ = false;
};

// Puts the files written into the staging folder in place in `folder`, all or none: each old file
// steps aside into the staging folder before its new one takes its name, and goes only when every
// new file is in place and the folder is synced. A failure puts every old file back (a new file
// without an old one is removed) and raises the error; an old file that cannot be put back stays
// in the kept staging folder.
void PlaceTogether(StagingFolder& staging, const std::string& folder, const std::vector<std::string>& names) {
    const std::string aside = text::JoinPath(staging.path(), ".old");
    if (::mkdir(aside.c_str(), 0700) != 0) vb::RaiseVbError(vb::VbErrorFromErrno(errno, true));
    struct Step {
        std::string name;
        bool movedAside = false;
        bool placed = false;
    };
    std::vector<Step> steps;
    auto move = [](const std::string& from, const std::string& to) {
        return SaveRename(from.c_str(), to.c_str()) == 0;
    };
    int failure = 0;
    try {
        for (const std::string& name : names) {
            const std::string target = text::JoinPath(folder, name);
            Step& step = steps.emplace_back(Step{name});
            struct stat st {};
            if (::lstat(target.c_str(), &st) == 0) {
                if (!move(target, text::JoinPath(aside, name))) vb::RaiseVbError(vb::VbErrorFromErrno(errno));
                step.movedAside = true;
            }
            if (!move(text::JoinPath(staging.path(), name), target)) vb::RaiseVbError(vb::VbErrorFromErrno(errno));
            step.placed = true;
        }
        vb::SyncFolder(folder);
        return;
    } catch (const vb::VbError& e) {
        failure = e.number;
    }
    bool restored = true;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const std::string target = text::JoinPath(folder, step->name);
        if (step->movedAside) {
            restored = move(text::JoinPath(aside, step->name), target) && restored;
        } else if (step->placed) {
            restored = ::unlink(target.c_str()) == 0 && restored;
        }
    }
    if (!restored) staging.Keep();
    vb::RaiseVbError(failure);
}

// A target the user may not write is not replaced.
void CheckReplaceable(const std::string& target) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (ec || !fs::exists(status)) return;
    if (fs::is_directory(status)) vb::RaiseVbError(vb::VbErrPathFileAccess);
    if ((status.permissions() & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
        fs::perms::none) {
        vb::RaiseVbError(vb::VbErrPermissionDenied);
    }
}

}  // namespace

bool ProjectFileLines(const std::string& location, const std::string& name, const std::string& label,
                      std::vector<std::string>& lines) {
    // The read recomputes two program values as a side effect; the project file must not.
    const std::int16_t station = app::SavedStationNumber;
    const std::string block = app::DefaultBlockSetting;
    app::SystemSettingsValues v;
    const bool read = app::ReadSystemSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::SysFixSection), v);
    app::SavedStationNumber = station;
    app::DefaultBlockSetting = block;
    if (!read) return false;
    lines = {location,
             name,
             label,
             PrintedNumber(v.amplifierType),
             PrintedNumber(v.baudIndex),
             PrintedNumber(v.serialPortIndex),
             PrintedNumber(v.bufferFlag),
             PrintedNumber(v.stationFlag),
             PrintedNumber(v.subKind),
             PrintedNumber(v.station),
             PrintedNumber(v.device),
             PrintedNumber(v.specialFlag),
             PrintedNumber(v.extUnit),
             PrintedNumber(v.rangeFlag)};
    return true;
}

void WriteProjectFileLines(const std::string& path, const std::vector<std::string>& lines) { WriteLines(path, lines); }

bool WriteProjectFilesTogether(const std::string& folder, const std::function<bool(const std::string&)>& write) {
    std::optional<CreatedFolders> created;
    try {
        if (!text::FolderExists(folder)) {
            created.emplace(folder);
            text::MakeFolderPath(folder);
        }
        // Every file is written into a folder of its own first; the project's files are replaced
        // only when all of them are complete.
        StagingFolder staging(folder);
        const bool written = write(staging.path());
        app::SelectedFilePath.clear();
        if (!written) return false;

        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(staging.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) CheckReplaceable(text::JoinPath(folder, name));
        PlaceTogether(staging, folder, names);
        if (created) created->Keep();
        // Fixed files a project of this amplifier type does not have (left by a project of
        // another type) go once the new project is complete.
        for (const char* name : kTypeFiles) {
            const bool kept = (app::AmplifierType == 23 && std::string(name) == "point.ptb") ||
                              (app::AmplifierType == 25 && std::string(name) != "point.ptb");
            std::error_code ec;
            if (!kept) fs::remove(text::JoinPath(folder, name), ec);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::SelectedFilePath.clear();
        app::ReportFileError(e);
        return false;
    } catch (const fs::filesystem_error& e) {
        app::SelectedFilePath.clear();
        app::ReportFileError(vb::VbError(vb::VbErrorFromErrno(e.code().value()), e.what()));
        return false;
    }
}

std::string ProjectFolderPath(const std::string& location, const std::string& name) {
    const std::string l = text::NormalizePath(location);
    return (!l.empty() && l.back() == '/') ? l + name : l + "/" + name;
}

std::int16_t PrjFileSave() {
    try {
        std::vector<std::string> lines;
        if (!ProjectFileLines(ProjectLocation, ProjectFolderName, ProjectLabel, lines)) return 0;
        WriteLines(text::JoinPath(app::ProjectFolder, kProjectFileName), lines);
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return 0;
    }
}

bool PrjFileLoad(std::int16_t mode) {
    std::vector<std::string> lines;
    try {
        const std::string path = text::JoinPath(app::ProjectFolder, kProjectFileName);
        vb::CheckChosenFile(path, kProjectFileLargestBytes);
        lines = text::ReadAllLines(path);
        if (lines.size() > kProjectFileLines) vb::RaiseVbError(vb::VbErrInputPastEnd);
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        return false;
    }
    lines.resize(std::max<std::size_t>(lines.size(), 3));
    StoredProjectName = lines[1];
    if (mode != 1) return true;
    // Lines 4 to 14; a file without the last three reads them as "0".
    std::vector<std::string> settings(lines.begin() + 3, lines.end());
    if (settings.size() == kSettingCount - 3) settings.insert(settings.end(), {"0", "0", "0"});
    if (settings.size() != kSettingCount || !SettingsUsable(settings)) {
        app::ShowMessage("0213", "", app::kStyleExclamation, 1);
        return false;
    }
    ProjectLabel = lines[2];
    // Saved in the printed form, whatever blanks the file had around the digits.
    for (std::string& setting : settings) setting = PrintedNumber(std::stoi(text::Trim(setting)));
    app::SaveSystemSettings(settings);
    return true;
}

void PrmPA19Read(const std::string& path, std::string& value) {
    vb::CheckChosenFile(path, params::kParamFileLargestBytes);
    const int file = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Random, file, params::kParamFileRecordLength, vb::OpenAccess::Read);
    try {
        const std::int64_t count = vb::RecordCount(file);
        for (std::int64_t k = 1; k <= count; ++k) {
            const params::ParamFileRecord record = params::ParseParamFileRecord(vb::ReadRecordBytes(file, k));
            if (text::Trim(record.Symbol) == "PA19") {
                value = text::Trim(record.Value);
                break;
            }
        }
    } catch (...) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
}

std::int16_t SaveProjectFolder() {
    const std::string folder = ProjectFolderPath(ProjectLocation, ProjectFolderName);
    app::ProjectFolder = folder;
    try {
        std::string drive;
        if (!text::CheckDrivePath(text::WithTrailingSeparator(text::NormalizePath(ProjectLocation)), drive)) return 1;
        if (!text::FolderExists(drive)) return 1;
        if (!text::FolderExists(folder)) {
            if (app::ShowMessage("0213", "", kProjectFolderStyleYesNoQuestion, 2) != app::kButtonYes) return 1;
        } else if (text::FileExists(text::JoinPath(folder, kProjectFileName)) && ProjectDialogMode != 4) {
            if (app::ShowMessage("0215", "", kProjectFolderStyleYesNoQuestion, 2) != app::kButtonYes) return 1;
        }
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return 1;
    }

    const bool placed = WriteProjectFilesTogether(folder, [](const std::string& staging) {
        std::vector<std::string> lines;
        if (!ProjectFileLines(ProjectLocation, ProjectFolderName, ProjectLabel, lines)) return false;
        WriteLines(text::JoinPath(staging, kProjectFileName), lines);

        if (text::Trim(app::ParamTable[1][1].Symbol).empty()) params::LoadParamDefaults();
        app::SelectedFilePath = text::JoinPath(staging, kProjectParamFileName);
        const bool paramsWritten = params::PrmFileSave();
        app::SelectedFilePath.clear();
        if (!paramsWritten) return false;
        if (SaveProjectDeviceFile(staging) != -1) return false;
        if (app::AmplifierType == 23 || app::AmplifierType == 25) {
            const char* points = app::AmplifierType == 23 ? "point.ptb" : "point.ptbn";
            const bool pointsWritten = app::CallHook(Hooks().saveProjectPoints, "project::Hooks().saveProjectPoints",
                                                     true, text::JoinPath(staging, points));
            if (!pointsWritten) return false;
        }
        if (app::AmplifierType == 25) {
            const bool programsWritten =
                app::CallHook(Hooks().saveProjectPrograms, "project::Hooks().saveProjectPrograms", true,
                              text::JoinPath(staging, "program.pgfn"));
            if (!programsWritten) return false;
        }
        return true;
    });
    if (!placed) return 1;
    app::ParamDataLoaded = true;
    if (app::MainShell* shell = app::Shell()) shell->ApplySystem();
    app::CallHook(params::Hooks().buildProjectCaption, "params::Hooks().buildProjectCaption", params::CurrentBlockValue,
                  std::int16_t{0}, std::string());
    return 0;
}

void RestartProgram() {
    app::ReloadMainWindow = true;
    comm::CloseAllConnections();
    app::RestartFlag = true;
    app::Main();
}

bool OpenProject(const std::string& location, const std::string& name, const std::string& clickedName,
                 bool* windowsKept) {
    if (windowsKept) *windowsKept = false;
    const std::string folder = ProjectFolderPath(location, name);
    app::ProjectFolder = folder;
    // Everything that can be checked before anything changes.
    for (const char* file : {kProjectDeviceFileName, kProjectParamFileName, kProjectFileName}) {
        if (!text::FileExists(text::JoinPath(folder, file))) {
            app::ShowMessage("0213", "", app::kStyleExclamation, 1);
            return false;
        }
    }
    if (!PrjFileLoad(0)) return false;
    if (StoredProjectName != clickedName) {
        app::ShowMessage("0213", "", app::kStyleExclamation, 1);
        return false;
    }
    // A parameter file that cannot be one stops the opening before the restart.
    try {
        vb::CheckChosenFile(text::JoinPath(folder, kProjectParamFileName), params::kParamFileLargestBytes);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
    std::vector<std::string> previous;
    const bool havePrevious = ReadSavedSettingTexts(previous);
    {
        // The project's settings must be usable before the windows are closed.
        std::vector<std::string> lines = text::ReadAllLines(text::JoinPath(folder, kProjectFileName));
        std::vector<std::string> settings(lines.size() > 3 ? lines.begin() + 3 : lines.end(), lines.end());
        if (settings.size() == kSettingCount - 3) settings.insert(settings.end(), {"0", "0", "0"});
        if (settings.size() != kSettingCount || !SettingsUsable(settings)) {
            app::ShowMessage("0213", "", app::kStyleExclamation, 1);
            return false;
        }
        const std::int32_t type = std::stoi(text::Trim(settings[0]));
        if (type == 23 && !text::FileExists(text::JoinPath(folder, "point.ptb"))) {
            app::ShowMessage("0222", "", app::kStyleExclamation, 0);
            return false;
        }
    }
    if (app::CallHook(Hooks().closeChildWindows, "project::Hooks().closeChildWindows", std::int16_t{0},
                      std::int16_t{1}) != 0) {
        if (windowsKept) *windowsKept = true;
        return false;
    }

    const std::string oldLocation = ProjectLocation;
    const std::string oldName = ProjectFolderName;
    const std::string oldLabel = ProjectLabel;
    ProjectLocation = location;
    ProjectFolderName = name;
    app::ProjectFolder = folder;
    if (!PrjFileLoad(1)) {
        ProjectLocation = oldLocation;
        ProjectFolderName = oldName;
        return false;
    }
    RestartProgram();
    if (app::MainShell* shell = app::Shell()) shell->ApplySystem();

    // A project the restarted program refuses puts the previous amplifier back.
    auto refuse = [&] {
        app::SelectedFilePath.clear();
        ProjectLocation = oldLocation;
        ProjectFolderName = oldName;
        ProjectLabel = oldLabel;
        if (havePrevious) {
            app::SaveSystemSettings(previous);
            RestartProgram();
            if (app::MainShell* shell = app::Shell()) shell->ApplySystem();
        }
        return false;
    };
    try {
        const std::string paramFile = text::JoinPath(folder, kProjectParamFileName);
        PrmPA19Read(paramFile, params::CurrentBlockValue);
        app::SelectedFilePath = paramFile;
        if (!params::PrmFileLoad(0, 2)) return refuse();
        app::SelectedFilePath.clear();
        OpenProjectDeviceFile(folder);  // a refused device file leaves the table as it was
        if (app::AmplifierType == 23 || app::AmplifierType == 25) {
            const std::string points = text::JoinPath(folder, app::AmplifierType == 23 ? "point.ptb" : "point.ptbn");
            // A project without its point file (or one refused) has the template.
            const bool pointsRead =
                Hooks().loadProjectPoints && text::FileExists(points) && Hooks().loadProjectPoints(points);
            if (!pointsRead && app::Hooks().OpPntDt) app::Hooks().OpPntDt(0, 0);
        }
        if (app::AmplifierType == 25) {
            const std::string programs = text::JoinPath(folder, "program.pgfn");
            if (Hooks().loadProjectPrograms && text::FileExists(programs))
                Hooks().loadProjectPrograms(programs);
            else if (app::Hooks().ClearProgramTable)
                app::Hooks().ClearProgramTable();
        }
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return refuse();
    }
    app::SelectedFilePath.clear();
    app::CallHook(params::Hooks().buildProjectCaption, "params::Hooks().buildProjectCaption", params::CurrentBlockValue,
                  std::int16_t{0}, std::string());
    SetProjectOpen(true);
    return true;
}

void ResetProjectFolderState() {
    StoredProjectName.clear();
    SaveRename = ::rename;
    Hooks().closeChildWindows = nullptr;
    Hooks().saveProjectPrograms = nullptr;
    Hooks().loadProjectPrograms = nullptr;
    Hooks().saveProjectPoints = nullptr;
    Hooks().loadProjectPoints = nullptr;
}

}  // namespace twr::project
