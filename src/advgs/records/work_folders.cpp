/*
 * Creates, empties and removes this run's own folder tree under app::WorkFolder. InitHeaFolders
 * comes first: it has MakeUniqueFolderName create the base and derives the folder paths from it.
 * MakeHeaFolder then builds the tree, RecreateFolder renews one folder in it and DeleteHeaFolder
 * removes it all. Before they remove anything, these three compare HeaWorkBase with createdBase,
 * the record of what this run made. FolderPart and FileNamePart merely split path texts.
 */
#include "advgs/records/work_folders.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "advgs/records/value_ranges.h"
#include "app/startup.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace fs = std::filesystem;

std::string HeaWorkBase;
// Carries its own separator because it is appended directly to the base.
const std::string HeaFolderTag = "/HEAFolder";
std::string HeaFolderPath;
std::string MainDataFolder;
std::string HgfFileFolder;
std::string CommandFileFolder;
std::string OnGsFolder;
std::string OffGsFolder;

namespace {

// The base this run created (empty when none is left).
std::string createdBase;

// Whole days since 30 December 1899, the date number of the platform's date type.
double TodayAsDayCount() {
    const auto now = std::chrono::system_clock::now();
    const auto days = std::chrono::floor<std::chrono::days>(now).time_since_epoch().count();
    // 1 January 1970, where the clock's count starts, is day 25569 of that numbering.
    return static_cast<double>(days) + 25569.0;
}

// symlink_status looks at the entry itself; status would follow the link and report its target.
bool IsLink(const fs::path& p) { return fs::symlink_status(p).type() == fs::file_type::symlink; }

// The base may be worked on: this run created it, it lies directly under WorkFolder and it is
// still a directory of its own, not a link.
bool BaseIsOurs() {
    // The test for empty is needed because two empty names would compare as equal.
    if (createdBase.empty() || HeaWorkBase != createdBase) return false;
    const fs::path base = fs::path(HeaWorkBase).lexically_normal();
    // A trailing separator would leave an empty last part in the path, which could then never
    // equal parent_path.
    const fs::path work = fs::path(text::WithoutTrailingSeparator(app::WorkFolder)).lexically_normal();
    if (base.parent_path() != work) return false;
    return fs::symlink_status(base).type() == fs::file_type::directory;
}

// `path` lies below the base this run created, through directories that are no links.
bool IsInsideBase(const std::string& path) {
    if (!BaseIsOurs()) return false;
    const fs::path base = fs::path(HeaWorkBase).lexically_normal();
    const fs::path p = fs::path(path).lexically_normal();
    // Compares the texts without touching the disk. For the base "/w/12", "/w/12/HEAFolder/OnGs"
    // gives "HEAFolder/OnGs", "/w/13" gives "../13" and is refused, and the base itself gives "."
    // and is refused too.
    const fs::path relative = p.lexically_relative(base);
    if (relative.empty() || *relative.begin() == ".." || relative == ".") return false;
    // Each directory between the base and the folder is tested, since a link there would lead the
    // removal out of the base. A directory that does not exist yet passes.
    fs::path walk = base;
    for (auto it = relative.begin(); it != relative.end(); ++it) {
        if (std::next(it) == relative.end()) break;  // the folder itself may be a link: it is removed as one
        walk /= *it;
        if (IsLink(walk)) return false;
    }
    return true;
}

void RefuseFolder() { ShowRunTimeError(vb::VbErrPathFileAccess); }

// Removes the entry with everything in it: read-only entries are made writable first; a link is
// removed itself and never followed.
void RemoveTree(const fs::path& p) {
    if (IsLink(p)) {
        fs::remove(p);
        return;
    }
    if (fs::symlink_status(p).type() == fs::file_type::directory) {
        // The top directory needs its permissions before the iterator can list it. Deeper ones get
        // theirs in the loop body, before the iterator's next step enters them.
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
        for (auto it = fs::recursive_directory_iterator(p); it != fs::recursive_directory_iterator(); ++it) {
            // fs::permissions follows links, so without this the target's permissions would
            // change.
            if (it->is_symlink()) continue;
            const fs::perms add =
                it->is_directory() ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write;
            fs::permissions(it->path(), add, fs::perm_options::add);
        }
    }
    fs::remove_all(p);
}

void MakeFresh(const fs::path& p) {
    // Removal comes first because create_directory leaves an existing directory and its content as
    // they are. It also makes a single level, so the parent has to exist.
    if (fs::symlink_status(p).type() != fs::file_type::not_found) RemoveTree(p);
    fs::create_directory(p);
}

}  // namespace

bool MakeUniqueFolderName(std::string& path) {
    try {
        std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                               std::random_device{}());
        std::uniform_real_distribution<float> unit(0.0F, 1.0F);
        const double day = TodayAsDayCount();
        const std::string work = text::WithTrailingSeparator(app::WorkFolder);
        // With an empty prefix the folder would be created in the current directory.
        if (work.empty()) vb::RaiseVbError(vb::VbErrPathNotFound);
        for (int attempt = 0; attempt < 100; ++attempt) {
            // The name is the product's digits alone, never the locale's decimal symbol.
            const double product = static_cast<double>(unit(random)) * day;
            // A factor of 0.5 on day 46000 gives 23000 and the name "23000000000000".
            const std::string candidate = work + std::to_string(static_cast<std::uint64_t>(product * 1e9));
            std::error_code ec;
            // True comes back only when the directory was newly made, so an existing one of the
            // same name is not adopted; the loop draws another number.
            if (fs::create_directory(candidate, ec)) {
                fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace);
                path = candidate;
                // Marks the directory as this run's own; BaseIsOurs accepts no other base.
                createdBase = candidate;
                return true;
            }
            // If nothing stands under that name, the failure was not a name already taken and
            // another number would not help.
            if (ec && fs::symlink_status(candidate).type() == fs::file_type::not_found) {
                throw fs::filesystem_error("cannot create the work folder", candidate, ec);
            }
        }
        // All 100 names were taken; this is the one failure that shows no message.
        return false;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool InitHeaFolders() {
    std::string base;
    // The path variables keep their old values when no base could be made.
    if (!MakeUniqueFolderName(base)) return false;
    HeaWorkBase = base;
    // From here on only texts are set; the folders themselves are made by MakeHeaFolder.
    HeaFolderPath = HeaWorkBase + HeaFolderTag;
    MainDataFolder = HeaFolderPath + "/MainData";
    HgfFileFolder = HeaFolderPath + "/HgfFile";
    CommandFileFolder = HeaFolderPath + "/CommandFile";
    OnGsFolder = HeaFolderPath + "/OnGs";
    OffGsFolder = HeaFolderPath + "/OffGS";
    return true;
}

bool MakeHeaFolder() {
    try {
        // HeaFolderPath has to stay first: the others lie in it, and MakeFresh creates one level
        // at a time.
        const std::string* subfolders[] = {&HeaFolderPath, &HgfFileFolder, &CommandFileFolder,
                                           &OffGsFolder,   &OnGsFolder,    &MainDataFolder};
        if (!BaseIsOurs()) {
            RefuseFolder();
            return false;
        }
        // All paths are tested before the first removal, so a refusal leaves the disk as it was.
        for (const std::string* folder : subfolders) {
            if (!IsInsideBase(*folder)) {
                RefuseFolder();
                return false;
            }
        }
        // The base stays (it keeps its name for this run); everything in it goes.
        for (const fs::directory_entry& entry : fs::directory_iterator(HeaWorkBase)) RemoveTree(entry.path());
        for (const std::string* folder : subfolders) MakeFresh(*folder);
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool DeleteHeaFolder() {
    try {
        // Nothing to delete counts as success.
        if (HeaWorkBase.empty() || fs::symlink_status(HeaWorkBase).type() == fs::file_type::not_found) return true;
        if (!BaseIsOurs()) {
            RefuseFolder();
            return false;
        }
        RemoveTree(HeaWorkBase);
        // HeaWorkBase keeps the old path, but without this mark BaseIsOurs refuses it, so
        // InitHeaFolders has to run again before a new tree can be made.
        createdBase.clear();
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

// Needs the tree of MakeHeaFolder, because the parent folder is not created here.
bool MakeOffGsFolder() { return RecreateFolder(OffGsFolder); }

bool RecreateFolder(const std::string& path) {
    try {
        if (!IsInsideBase(path)) {
            RefuseFolder();
            return false;
        }
        MakeFresh(path);
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool FolderPart(const std::string& path, std::string& folder) {
    // Either separator counts, and it stays on the result: "a/b.txt" gives "a/". Without one the
    // caller's folder is left unchanged, and the result is true all the same.
    const std::size_t at = path.find_last_of("/\\");
    if (at != std::string::npos) folder = path.substr(0, at + 1);
    return true;
}

bool FileNamePart(const std::string& path, std::string& name, bool strip) {
    name.clear();
    const std::size_t at = path.find_last_of("/\\");
    // A bare "b.txt" without a separator gives an empty name, not "b.txt".
    if (at == std::string::npos) return true;
    name = path.substr(at + 1);
    if (strip) {
        // Cuts at the last dot: "a/b.c.txt" gives "b.c", and "a/.cfg" gives an empty name.
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    return true;
}

// Forgets the paths without touching the disk. Call DeleteHeaFolder before it if the tree should
// go: afterwards HeaWorkBase is empty, and that routine returns true without removing anything.
void ResetWorkFolderState() {
    HeaWorkBase.clear();
    HeaFolderPath.clear();
    MainDataFolder.clear();
    HgfFileFolder.clear();
    CommandFileFolder.clear();
    OnGsFolder.clear();
    OffGsFolder.clear();
    createdBase.clear();
}

}  // namespace twr::advgs
