#include "app/variant_sets.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "platform/installation/installation.h"
#include "platform/registry/vb_settings.h"
#include "platform/text/code_page.h"
#include "platform/text/line_file.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

SpecialSetsState specialSetsState;

namespace fs = std::filesystem;

namespace {

constexpr int kSpecialFieldCount = 16;
constexpr std::size_t kSetFileRecordLength = 42;
constexpr std::size_t kSpecialCodeLowByte = 478;
constexpr std::size_t kSpecialCodeHighByte = 479;

// Fields of a comma-separated file: commas and line ends separate, a field in double quotes may
// hold commas, every field is trimmed.
std::vector<std::string> CsvFields(const std::string& content) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool any = false;         // the field had quotes
    bool afterComma = false;  // a comma on this line asks for one more field
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"' && text::Trim(field).empty()) {
            field.clear();
            quoted = true;
            any = true;
        } else if (c == ',') {
            fields.push_back(text::Trim(field));
            field.clear();
            any = false;
            afterComma = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
            // A blank line is no field; the end of a line with fields ends its last one.
            if (afterComma || any || !text::Trim(field).empty()) fields.push_back(text::Trim(field));
            field.clear();
            any = false;
            afterComma = false;
        } else {
            field += c;
        }
    }
    if (afterComma || any || !text::Trim(field).empty()) fields.push_back(text::Trim(field));
    return fields;
}

std::int32_t NumberOf(const std::string& t) { return static_cast<std::int32_t>(vb::Val(text::Trim(t))); }

// The folder that holds the work folder, without a trailing "/".
std::string WorkParent() { return text::FolderPart(text::WithoutTrailingSeparator(WorkFolder)); }

// A name that is one folder below its parent: not empty, not "." or "..", no separator, drive
// or wildcard character, no control character.
bool IsPlainFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (text::IsReservedPathChar(name)) return false;
    for (unsigned char c : name) {
        if (c < 0x20) return false;
    }
    return true;
}

[[noreturn]] void RaiseFromErrorCode(const std::error_code& ec) {
    vb::RaiseVbError(vb::VbErrorFromErrno(ec.value() != 0 ? ec.value() : EIO));
}

void MakeFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(text::WithoutTrailingSeparator(folder), ec);
    if (ec) RaiseFromErrorCode(ec);
}

// Copies one file into a folder, replacing a file of that name, and gives the copy the owner's
// write right. A missing source raises 53.
void CopyInto(const std::string& source, const std::string& folder) {
    const std::string target = folder + text::FileNamePart(source);
    vb::FileCopy(source, target);
    std::error_code ec;
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec) RaiseFromErrorCode(ec);
}

// The files of a folder that match a pattern, copied into another.
void CopyMatching(const std::string& from, const std::string& pattern, const std::string& to) {
    for (const std::string& name : text::ListFiles(from, pattern)) CopyInto(from + name, to);
}

void DeleteMatching(const std::string& folder, const std::string& pattern) {
    for (const std::string& name : text::ListFiles(folder, pattern)) {
        std::error_code ec;
        fs::remove(folder + name, ec);
        if (ec) RaiseFromErrorCode(ec);
    }
}

// Line 2 of a set's version file; a file of fewer lines raises 62.
std::string VersionText(const std::string& folder) {
    const std::vector<std::string> lines = text::ReadAllLines(folder + kSpecialVersionFile);
    if (lines.size() < 2) vb::RaiseVbError(vb::VbErrInputPastEnd);
    return lines[1];
}

// The records of "SpFile.idx": type code, sub-kind and buffer digit as numbers, the file name.
struct SetFileRecord {
    std::int32_t type = 0;
    std::int32_t subKind = 0;
    std::int32_t buffer = 0;
    std::string name;
};
std::vector<SetFileRecord> SetFileRecords() {
    const std::string path = DataFolder + kSpecialSetFilesFile;
    if (!text::FileExists(path)) return {};
    const std::string bytes = text::FromCodePage(text::ReadFileBytes(path));
    std::vector<SetFileRecord> records;
    for (std::size_t at = 0; at + kSetFileRecordLength <= bytes.size(); at += kSetFileRecordLength) {
        const std::string r = bytes.substr(at, kSetFileRecordLength);
        records.push_back({NumberOf(r.substr(0, 2)), NumberOf(r.substr(3, 1)), NumberOf(r.substr(5, 1)),
                           text::Trim(r.substr(10, 30))});
    }
    return records;
}

// A file named by "SpFile.idx" must be a plain name of the data folder.
std::string DataFileOf(const std::string& name) {
    if (!IsPlainFolderName(name)) vb::RaiseVbError(vb::VbErrBadFileNameOrNumber);
    return DataFolder + name;
}

void ResizeSpecialSetTables(std::int16_t count) {
    Hooks().resizeSpecialSetTables.Run("app::Hooks().resizeSpecialSetTables", count);
}

// ---- the host start

// The station's two code bytes of the shared parameter image (generation 0: the file
// "svparaH.bin"; otherwise HostParamImage); a station beyond the image has code 0.
std::int16_t StationSpecialCode(std::int16_t station) {
    if (station < 1 || station > 32) return 0;
    const std::size_t block = static_cast<std::size_t>(station - 1) * kSharedStationBlockBytes;
    std::string image;
    if (HostToolKind != 0) {
        image = HostParamImage;
    } else {
        const std::string path = SharedParameterFilePath();
        if (!text::FileExists(path)) return 0;
        image = text::ReadFileBytes(path);
    }
    if (image.size() < block + kSharedStationBlockBytes) return 0;
    const auto low = static_cast<unsigned char>(image[block + kSpecialCodeLowByte]);
    const auto high = static_cast<unsigned char>(image[block + kSpecialCodeHighByte]);
    return static_cast<std::int16_t>(vb::Val(vb::Format(high, "00") + vb::Format(low, "00")));
}

// Writes code 0 into the image for the given stations (hostList: every station of
// HostStationList).
void WriteStationCodesZero(const std::vector<std::string>& stations, bool hostList) {
    const std::vector<std::string>& list = hostList ? HostStationList : stations;
    const std::vector<std::array<std::string, 2>> codes(list.size(), {"0", "0"});
    WriteSharedStationBlocks(list, codes, hostList);
}

}  // namespace

std::string SpecialSetFolder(const std::string& field) {
    const std::string path = text::Trim(field);
    if (path.find(':') != std::string::npos) return text::WithTrailingSeparator(JoinDataPath(path));
    const std::string normal = text::NormalizePath(path);
    if (normal.empty() || normal.front() == '/') return "";
    std::size_t at = 0;
    while (at <= normal.size()) {
        const std::size_t end = std::min(normal.find('/', at), normal.size());
        if (normal.substr(at, end - at) == "..") return "";
        at = end + 1;
    }
    return text::WithTrailingSeparator(JoinDataPath(normal));
}

bool LoadSpecialKindsTable() {
    SpecialKindsTable.clear();
    try {
        const std::vector<std::string> fields =
            CsvFields(text::FromCodePage(text::ReadFileBytes(DataFolder + kSpecialCatalogueFile)));
        if (fields.size() % kSpecialFieldCount != 0) vb::RaiseVbError(vb::VbErrInputPastEnd);
        for (std::size_t at = 0; at < fields.size(); at += kSpecialFieldCount) {
            SpecialKindRecord r;
            r.typeText = fields[at];
            r.subKindText = fields[at + 1];
            r.modelName = fields[at + 2];
            r.setNumberText = fields[at + 3];
            r.modelCode = fields[at + 4];
            for (std::size_t k = 0; k < r.further.size(); ++k) r.further[k] = fields[at + 5 + k];
            r.folder = SpecialSetFolder(fields[at + 15]);
            SpecialKindsTable.push_back(std::move(r));
        }
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

void ResetSpecialSettings() {
    SpecialFlag = 0;
    ExtUnitNumber = 0;
    reg::SaveSetting(install::SettingsApp, install::SysFixSection, "SpecialFlg", "0");
    reg::SaveSetting(install::SettingsApp, install::SysFixSection, "ExUnitNo", "0");
    SpecialWorkFolder = DataFolder;
}

std::string NormalSpecialWorkFolder() { return WorkParent() + "/SpecialWork/"; }

std::string HostSpecialFolder() {
    const std::string name = text::Trim(HostToolKind != 0 ? HostIdText : HostToolCode);
    // Without a work folder there is no place beside it.
    if (!IsPlainFolderName(name) || text::Trim(WorkFolder).empty()) return "";
    return WorkParent() + "/MltSpWork/" + name + "/";
}

void RemoveHostSpecialFolder() {
    const std::string folder = HostSpecialFolder();
    if (folder.empty()) return;
    std::error_code ec;
    // The host folder must lie in a real "MltSpWork" folder: a link there could lead anywhere.
    const fs::path parent = fs::path(text::WithoutTrailingSeparator(folder)).parent_path();
    if (fs::symlink_status(parent, ec).type() != fs::file_type::directory) return;
    const fs::path host = text::WithoutTrailingSeparator(folder);
    const fs::file_type type = fs::symlink_status(host, ec).type();
    if (type == fs::file_type::not_found || type == fs::file_type::none) return;
    if (type == fs::file_type::directory) {
        // Read-only folders inside are opened first; links are not followed.
        for (auto it = fs::recursive_directory_iterator(host, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->symlink_status().type() == fs::file_type::directory)
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                                ec);
        }
        ec.clear();
        fs::permissions(host, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
        ec.clear();
    }
    fs::remove_all(host, ec);
    if (ec) RaiseFromErrorCode(ec);
}

std::string InstallSpecialSet() {
    // 1.
    if (!text::FileExists(DataFolder + kSpecialCatalogueFile)) {
        ResetSpecialSettings();
        return "9748";
    }
    // 2. The last record with the set's number wins.
    const std::vector<std::string> fields =
        CsvFields(text::FromCodePage(text::ReadFileBytes(DataFolder + kSpecialCatalogueFile)));
    const std::size_t count = fields.size() / kSpecialFieldCount;
    bool found = false;
    std::string folder;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = k * kSpecialFieldCount;
        if (NumberOf(fields[at + 3]) != SpecialFlag) continue;
        found = true;
        SpecialModelName = fields[at + 2];
        SpecialModelCode = text::Left(fields[at + 4], 11);
        folder = SpecialSetFolder(fields[at + 15]);
        SpecialEntryIndex = static_cast<std::int16_t>(k + 1);
    }
    if (fields.size() % kSpecialFieldCount != 0) vb::RaiseVbError(vb::VbErrInputPastEnd);
    // 3.
    if (!found) {
        ResetSpecialSettings();
        return "9747";
    }
    // 4.
    ResizeSpecialSetTables(static_cast<std::int16_t>(count));
    // 5.
    if (folder.empty() || !text::FolderExists(folder)) {
        ResetSpecialSettings();
        return "9749";
    }
    // 6.
    SpecialWorkFolder = NormalSpecialWorkFolder();
    MakeFolder(SpecialWorkFolder);
    // 7.
    if (!text::FileExists(folder + kSpecialVersionFile)) {
        ResetSpecialSettings();
        return "9748";
    }
    // 8.
    SpecialVersionText = VersionText(folder);
    // 9. Files of an earlier set go; a folder without "*.dat" files keeps its "*.idx" files.
    if (!text::ListFiles(SpecialWorkFolder, "*.dat").empty()) {
        DeleteMatching(SpecialWorkFolder, "*.dat");
        DeleteMatching(SpecialWorkFolder, "*.idx");
    }
    // 10. The model files of the data folder the set needs.
    for (const SetFileRecord& r : SetFileRecords()) {
        if (r.type == AmplifierType && r.subKind == AmplifierSubKind && r.buffer == (BufferFlag ? 1 : 0))
            CopyInto(DataFileOf(r.name), SpecialWorkFolder);
    }
    // 11. The set's own files.
    CopyMatching(folder, "*.dat", SpecialWorkFolder);
    CopyMatching(folder, "*.idx", SpecialWorkFolder);
    return "";
}

void InstallHostSpecialSets(std::string& message, std::string& stations) {
    message.clear();
    stations.clear();
    if (HostStartMode != 1) return;
    // 1.
    if (HostTransferBusy) {
        message = "0338";
        return;
    }
    HostTransferBusy = true;
    try {
        // 2, 3. Each listed station with the code of its block.
        SpecialStationTable.clear();
        SpecialSetList.clear();
        SpecialSetCount = 0;
        SpecialSetActive = false;
        std::vector<std::size_t> positions;  // position in HostStationList of each entry
        for (std::size_t k = 0; k < HostStationList.size(); ++k) {
            const std::string key = text::Trim(HostStationList[k]);
            if (key.empty()) continue;
            SpecialStationEntry e(key, DataFolder, StationSpecialCode(static_cast<std::int16_t>(vb::Val(key))));
            e.typeText = k < HostStationTypes.size() ? HostStationTypes[k] : "";
            e.subKindText = k < HostStationSubKinds.size() ? HostStationSubKinds[k] : "";
            SpecialStationTable.push_back(std::move(e));
            positions.push_back(k);
        }
        HostTransferBusy = false;
        std::string hostFolder;
        for (SpecialStationEntry& e : SpecialStationTable) {
            if (e.specialNumber == 0) continue;
            SpecialSetActive = true;
            hostFolder = HostSpecialFolder();
            // Without a usable host folder name no work folder can be made.
            if (hostFolder.empty()) vb::RaiseVbError(vb::VbErrPathFileAccess);
            e.workFolder = hostFolder + e.key + "/";
        }
        // 4.
        if (!SpecialSetActive) return;
        // 5.
        if (!text::FileExists(DataFolder + kSpecialCatalogueFile)) {
            message = "0349";
            SpecialSetActive = false;
            for (SpecialStationEntry& e : SpecialStationTable) {
                e.specialNumber = 0;
                e.workFolder = DataFolder;
            }
            WriteStationCodesZero({}, true);
            return;
        }
        // 6.
        for (const SpecialKindRecord& r : SpecialKindsTable) {
            bool matched = false;
            for (SpecialStationEntry& e : SpecialStationTable) {
                if (e.specialNumber == 0 || e.specialNumber != NumberOf(r.setNumberText)) continue;
                e.specialName = r.modelName;
                e.modelCode = r.modelCode;
                e.sourceFolder = r.folder;
                matched = true;
            }
            if (matched) ++SpecialSetCount;
        }
        // 7. A set without its folder, version file or catalogue record is dropped.
        std::vector<std::string> resetList;
        std::int16_t kept = 0;
        for (std::size_t i = 0; i < SpecialStationTable.size(); ++i) {
            SpecialStationEntry& e = SpecialStationTable[i];
            if (e.specialNumber == 0) continue;
            if (e.specialName.empty() || e.sourceFolder.empty() ||
                !text::FileExists(e.sourceFolder + kSpecialVersionFile)) {
                e.specialNumber = 0;
                e.specialName.clear();
                e.modelCode.clear();
                e.sourceFolder.clear();
                e.workFolder = DataFolder;
                stations += "," + e.key;
                resetList.push_back(e.key);
                message = "0339";
                continue;
            }
            e.versionText = VersionText(e.sourceFolder);
            if (positions[i] < HostStationModels.size()) HostStationModels[positions[i]] = e.specialName;
            ++kept;
        }
        if (!stations.empty()) stations.erase(0, 1);
        // 8.
        if (!resetList.empty()) WriteStationCodesZero(resetList, false);
        if (kept == 0) {
            SpecialSetActive = false;
            return;
        }
        // 9.
        ResizeSpecialSetTables(kept);
        // 10. The host folder afresh, one work folder per station with a set.
        RemoveHostSpecialFolder();
        MakeFolder(hostFolder);
        for (const SpecialStationEntry& e : SpecialStationTable) {
            if (e.specialNumber != 0) MakeFolder(e.workFolder);
        }
        // 11. The data-folder files each station's model needs (the buffer setting is not compared).
        for (const SetFileRecord& r : SetFileRecords()) {
            for (const SpecialStationEntry& e : SpecialStationTable) {
                if (e.specialNumber != 0 && NumberOf(e.typeText) == r.type && NumberOf(e.subKindText) == r.subKind)
                    CopyInto(DataFileOf(r.name), e.workFolder);
            }
        }
        // 12. The sets' own files.
        for (const SpecialStationEntry& e : SpecialStationTable) {
            if (e.specialNumber == 0) continue;
            CopyMatching(e.sourceFolder, "*.dat", e.workFolder);
            CopyMatching(e.sourceFolder, "*.idx", e.workFolder);
        }
        // 13. The current station's set.
        std::string current =
            text::Trim(CallHook(Hooks().currentStationKey, "app::Hooks().currentStationKey", std::string()));
        if (current.empty()) current = text::Trim(HostStartStation);
        if (current == "0" && !HostStationList.empty()) current = text::Trim(HostStationList[0]);
        std::int16_t counted = 0;
        for (const SpecialStationEntry& e : SpecialStationTable) {
            if (e.specialNumber != 0) ++counted;
            if (e.key != current) continue;
            SpecialFlag = e.specialNumber;
            SpecialModelName = e.specialName;
            SpecialModelCode = text::Left(e.modelCode, 11);
            SpecialVersionText = e.versionText;
            SpecialWorkFolder = e.workFolder;
            SpecialEntryIndex = counted;
            break;
        }
        // 14. The distinct sets.
        for (const SpecialStationEntry& e : SpecialStationTable) {
            if (e.specialNumber == 0) continue;
            bool listed = false;
            for (const SpecialSetEntry& s : SpecialSetList) listed = listed || s.specialNumber == e.specialNumber;
            if (!listed) SpecialSetList.push_back({e.typeText, e.subKindText, e.specialNumber, e.workFolder});
        }
        SpecialSetCount = static_cast<std::int16_t>(SpecialSetList.size());
    } catch (const vb::VbError& error) {
        ReportFileError(error);
        HostTransferBusy = false;
        if (SpecialSetActive) {
            SpecialFlag = 0;
            SpecialSetActive = false;
            SpecialSetCount = 0;
            SpecialSetList.clear();
            SpecialWorkFolder = DataFolder;
            for (SpecialStationEntry& e : SpecialStationTable) {
                e.specialNumber = 0;
                e.workFolder = DataFolder;
            }
            WriteStationCodesZero({}, true);
            message = "0350";
        }
    }
}

void ResetSpecialSets() { specialSetsState = {}; }

}  // namespace twr::app
