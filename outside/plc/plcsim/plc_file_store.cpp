// The file operations of the PLC's stores: the drive store's files listed in the PLC's 54-byte file
// entries with their attribute, the time and date of their last change (the PLC's calendar) and
// their title (the title item of their common header), written whole, copied, deleted, their
// attribute changed and their common header read and written. The current file register is listed
// as a system file.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "outside/plc/model/machine.h"
#include "outside/plc/plcsim/plc_stores.h"

namespace twr::plc {

using namespace protocol;

namespace {

constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kTitleAt = 4, kTitleBytes = 32;

std::vector<std::uint8_t> RestBytes(Reader& in) {
    std::vector<std::uint8_t> bytes(in.Left());
    for (auto& b : bytes) {
        std::uint32_t v = 0;
        in.U8(v);
        b = static_cast<std::uint8_t>(v);
    }
    return bytes;
}

// A name of the PLC's file entries: at most 8 characters, a "." and at most 3.
bool SplitName(const std::string& path, std::string& base, std::string& extension) {
    const auto slash = path.find('\\');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash != std::string::npos && (slash == 0 || name.find('\\') != std::string::npos)) return false;
    const auto dot = name.find('.');
    base = name.substr(0, dot);
    extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    return !base.empty() && base.size() <= 8 && extension.size() <= 3 && extension.find('.') == std::string::npos;
}

void Padded(char* field, std::size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

}  // namespace

void PlcStores::Touch(const FileKey& key) {
    if (calendarBase_ == 0) calendarBase_ = static_cast<std::int64_t>(std::time(nullptr));
    const std::time_t now =
        static_cast<std::time_t>(calendarBase_ + static_cast<std::int64_t>(machine_.ClockMs() / 1000));
    std::tm local{};
    localtime_r(&now, &local);
    FileInfo& info = fileInfo_[key];
    info.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    info.day = static_cast<std::uint16_t>((local.tm_year + 1900 - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

std::uint32_t PlcStores::FileList(Reader& in, Writer& out) {
    std::uint32_t drive = 0;
    std::string folder;  // empty: the drive's root
    if (!in.U32(drive) || (in.Left() != 0 && (!in.Text(folder) || in.Left() != 0))) return kArgumentInvalid;
    if (!folder.empty() && !folders_.count({drive, folder})) return kFolderState;
    const std::string prefix = folder.empty() ? "" : folder + "\\";
    std::vector<PlcFileEntry> entries;
    const auto add = [&](const std::string& name, std::uint32_t type, std::uint32_t size, const FileInfo* info,
                         std::uint8_t attribute) {
        PlcFileEntry e;
        std::memset(&e, 0, sizeof e);
        std::string base, extension;
        SplitName(name, base, extension);
        Padded(e.name, sizeof e.name, base);
        Padded(e.extension, sizeof e.extension, extension);
        e.attribute = attribute;
        e.size = size;
        e.fileType = static_cast<std::uint16_t>(type);
        std::memset(e.title, ' ', sizeof e.title);
        if (info) {
            e.time = info->time;
            e.day = info->day;
            if (info->header.size() == kHeaderBytes) std::memcpy(e.title, info->header.data() + kTitleAt, kTitleBytes);
        }
        entries.push_back(e);
    };
    if (folder.empty() && drive == config_.fileRegisterDrive && machine_.Type().Count(DeviceCode::ZR) > 0)
        add(config_.fileRegisterFile, kFileRegisterType, FileRegisterBytes(), nullptr, kPlcFileSystem);
    for (const auto& [key, bytes] : files_) {
        const std::string& name = std::get<1>(key);
        if (std::get<0>(key) != drive || name.compare(0, prefix.size(), prefix) != 0 ||
            name.find('\\', prefix.size()) != std::string::npos)
            continue;
        const auto info = fileInfo_.find(key);
        const FileInfo* i = info == fileInfo_.end() ? nullptr : &info->second;
        add(name.substr(prefix.size()), std::get<2>(key), static_cast<std::uint32_t>(bytes.size()), i,
            i ? i->attribute : 0);
    }
    if (entries.size() * sizeof(PlcFileEntry) + 2 > kMaxPayload - 64) return kRangeExceeded;
    out.U16(static_cast<std::uint32_t>(entries.size()));
    const auto* b = reinterpret_cast<const std::uint8_t*>(entries.data());
    out.bytes.insert(out.bytes.end(), b, b + entries.size() * sizeof(PlcFileEntry));
    return kOk;
}

std::uint32_t PlcStores::FileWrite(Reader& in) {
    std::uint32_t drive, type;
    std::string name, base, extension;
    if (!in.U32(drive) || !in.U16(type) || !in.Text(name) || !SplitName(name, base, extension)) return kArgumentInvalid;
    if (IsFileRegister(drive, name, type)) return kArgumentInvalid;  // the ZR device: written in parts
    if (!FolderOf(drive, name)) return kFolderState;
    const FileKey key{drive, name, type};
    if (const auto info = fileInfo_.find(key); info != fileInfo_.end() && (info->second.attribute & kPlcFileSystem))
        return kSystemFile;
    std::vector<std::uint8_t> bytes = RestBytes(in);
    const auto old = files_.find(key);
    const std::uint64_t used = DriveUsed(drive) - (old == files_.end() ? 0 : old->second.size());
    if (used + bytes.size() > Capacity(drive)) return kDriveFull;
    files_[key] = std::move(bytes);
    Touch(key);
    return kOk;
}

std::uint32_t PlcStores::FileCopy(Reader& in) {
    std::uint32_t drive, type, toDrive;
    std::string name, toName, base, extension;
    if (!in.U32(drive) || !in.U16(type) || !in.Text(name) || !in.U32(toDrive) || !in.Text(toName) || in.Left() != 0 ||
        !SplitName(toName, base, extension))
        return kArgumentInvalid;
    if (IsFileRegister(toDrive, toName, type)) return kArgumentInvalid;
    if (!FolderOf(toDrive, toName)) return kFolderState;
    std::vector<std::uint8_t> bytes;
    if (!File(drive, name, type, bytes)) return kNoFile;
    const FileKey from{drive, name, type}, to{toDrive, toName, type};
    if (from == to) return kOk;
    if (const auto info = fileInfo_.find(to); info != fileInfo_.end() && (info->second.attribute & kPlcFileSystem))
        return kSystemFile;
    const auto old = files_.find(to);
    const std::uint64_t used = DriveUsed(toDrive) - (old == files_.end() ? 0 : old->second.size());
    if (used + bytes.size() > Capacity(toDrive)) return kDriveFull;
    files_[to] = std::move(bytes);
    FileInfo copied;
    if (const auto info = fileInfo_.find(from); info != fileInfo_.end()) copied = info->second;
    copied.attribute = static_cast<std::uint8_t>(copied.attribute & ~kPlcFileSystem);
    fileInfo_[to] = copied;
    Touch(to);
    return kOk;
}

std::uint32_t PlcStores::FileDelete(Reader& in) {
    std::uint32_t drive, type;
    std::string name;
    if (!in.U32(drive) || !in.U16(type) || !in.Text(name) || in.Left() != 0) return kArgumentInvalid;
    if (IsFileRegister(drive, name, type)) return kSystemFile;
    const FileKey key{drive, name, type};
    if (!files_.count(key)) return kNoFile;
    if (const auto info = fileInfo_.find(key); info != fileInfo_.end() && (info->second.attribute & kPlcFileSystem))
        return kSystemFile;
    files_.erase(key);
    fileInfo_.erase(key);
    return kOk;
}

std::uint32_t PlcStores::FileAttribute(Reader& in) {
    std::uint32_t drive, type, attribute;
    std::string name;
    if (!in.U32(drive) || !in.U16(type) || !in.Text(name) || !in.U8(attribute) || in.Left() != 0)
        return kArgumentInvalid;
    if (IsFileRegister(drive, name, type)) return kSystemFile;
    const FileKey key{drive, name, type};
    if (!files_.count(key)) return kNoFile;
    FileInfo& info = fileInfo_[key];
    if ((info.attribute & kPlcFileSystem) || (attribute & kPlcFileSystem)) return kSystemFile;
    info.attribute = static_cast<std::uint8_t>(attribute);
    return kOk;
}

std::uint32_t PlcStores::HeaderRead(Reader& in, Writer& out) {
    std::uint32_t drive, type;
    std::string name;
    if (!in.U32(drive) || !in.U16(type) || !in.Text(name) || in.Left() != 0) return kArgumentInvalid;
    const FileKey key{drive, name, type};
    if (!files_.count(key)) return kNoFile;
    const auto info = fileInfo_.find(key);
    if (info == fileInfo_.end() || info->second.header.size() != kHeaderBytes) return kNoFile;
    out.bytes = info->second.header;
    return kOk;
}

std::uint32_t PlcStores::HeaderWrite(Reader& in) {
    std::uint32_t drive, type;
    std::string name;
    if (!in.U32(drive) || !in.U16(type) || !in.Text(name) || in.Left() != kHeaderBytes) return kArgumentInvalid;
    const FileKey key{drive, name, type};
    if (!files_.count(key)) return kNoFile;
    std::vector<std::uint8_t> header = RestBytes(in);
    if (header[0] != kHeaderBytes || header[1] != 0) return kLayoutInvalid;
    FileInfo& info = fileInfo_[key];
    if (info.attribute & kPlcFileSystem) return kSystemFile;
    info.header = std::move(header);
    Touch(key);
    return kOk;
}

std::uint32_t PlcStores::DriveUsed(std::uint32_t drive) const {
    std::uint64_t used =
        drive == config_.fileRegisterDrive && machine_.Type().Count(DeviceCode::ZR) > 0 ? FileRegisterBytes() : 0;
    for (const auto& [key, bytes] : files_)
        if (std::get<0>(key) == drive) used += bytes.size();
    if (const auto area = binary_.find(drive); area != binary_.end()) used += area->second.size();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(used, 0xFFFFFFFF));
}

std::uint32_t PlcStores::DriveErase(Reader& in) {
    std::uint32_t drive = 0;
    if (!in.U32(drive) || in.Left() != 0) return kArgumentInvalid;
    for (auto it = files_.begin(); it != files_.end();) {
        const auto info = fileInfo_.find(it->first);
        const bool system = info != fileInfo_.end() && (info->second.attribute & kPlcFileSystem);
        if (std::get<0>(it->first) == drive && !system) {
            fileInfo_.erase(it->first);
            it = files_.erase(it);
        } else {
            ++it;
        }
    }
    binary_.erase(drive);
    return kOk;
}

std::uint32_t PlcStores::DriveInformation(Reader& in, Writer& out) {
    std::uint32_t drive = 0;
    if (!in.U32(drive) || in.Left() != 0) return kArgumentInvalid;
    out.U32(Capacity(drive));
    out.U32(DriveUsed(drive));
    return kOk;
}

bool PlcStores::StartJob(CopyJob& job, std::uint32_t toDrive) {
    if (job.state == 1) return false;
    job = CopyJob{};
    job.state = 1;
    job.toDrive = toDrive;
    for (const auto& [key, bytes] : files_) {
        const auto info = fileInfo_.find(key);
        if (std::get<0>(key) == 0 && !(info != fileInfo_.end() && (info->second.attribute & kPlcFileSystem)))
            job.files.push_back(key);
    }
    return true;
}

void PlcStores::Scans(std::uint32_t ms, std::uint32_t scanMs) {
    if (backup_.state != 1 && driveCopy_.state != 1) return;
    jobMs_ += ms;
    const std::uint32_t scan = scanMs == 0 ? 10 : scanMs;
    for (; jobMs_ >= scan; jobMs_ -= scan)
        for (CopyJob* job : {&backup_, &driveCopy_}) {
            if (job->state != 1) continue;
            if (job->copied >= job->files.size()) {
                job->state = 2;
                continue;
            }
            // One file a scan (a file deleted meanwhile is passed over).
            const FileKey& from = job->files[job->copied++];
            const auto it = files_.find(from);
            if (it == files_.end()) continue;
            const FileKey to{job->toDrive, std::get<1>(from), std::get<2>(from)};
            files_[to] = it->second;
            if (const auto info = fileInfo_.find(from); info != fileInfo_.end()) fileInfo_[to] = info->second;
            if (job->copied >= job->files.size()) job->state = 2;
        }
    if (backup_.state != 1 && driveCopy_.state != 1) jobMs_ = 0;
}

std::uint32_t PlcStores::Job(Reader& in, Writer& out) {
    std::uint32_t operation = 0;
    if (!in.U8(operation) || in.Left() != 0 || operation > 4) return kArgumentInvalid;
    switch (operation) {
    case 0: return StartJob(backup_, kBackupDrive) ? kOk : kJobState;
    case 1:
        out.U32(backup_.state);
        out.U32(backup_.copied);
        return kOk;
    case 2:
        if (backup_.state != 1) return kJobState;
        backup_.state = 3;  // the files copied so far stay
        out.U32(backup_.copied);
        return kOk;
    case 3: return StartJob(driveCopy_, 1) ? kOk : kJobState;
    default:
        out.U32(driveCopy_.state);
        out.U32(driveCopy_.copied);
        out.U32(static_cast<std::uint32_t>(driveCopy_.files.size()));
        return kOk;
    }
}

bool PlcStores::FolderOf(std::uint32_t drive, const std::string& name) const {
    const auto slash = name.find('\\');
    return slash == std::string::npos || folders_.count({drive, name.substr(0, slash)}) != 0;
}

std::uint32_t PlcStores::Folder(Reader& in) {
    std::uint32_t operation = 0, drive = 0;
    std::string name;
    if (!in.U8(operation) || operation > 4 || !in.U32(drive) || !in.Text(name) || name.empty() || name.size() > 8 ||
        name.find_first_of("\\.") != std::string::npos)
        return kArgumentInvalid;
    const auto folder = folders_.find({drive, name});
    const std::string prefix = name + "\\";
    const auto inFolder = [&](const FileKey& key) {
        return std::get<0>(key) == drive && std::get<1>(key).compare(0, prefix.size(), prefix) == 0;
    };
    if (operation == 0) {
        if (in.Left() != 0) return kArgumentInvalid;
        if (folder != folders_.end()) return kFolderState;
        folders_[{drive, name}] = 0;
        return kOk;
    }
    if (folder == folders_.end()) return kFolderState;
    if (operation == 1) {
        if (in.Left() != 0) return kArgumentInvalid;
        for (const auto& [key, bytes] : files_)
            if (inFolder(key)) return kFolderState;  // not empty
        folders_.erase(folder);
        return kOk;
    }
    if (operation == 4) {
        std::uint32_t attribute = 0;
        if (!in.U8(attribute) || in.Left() != 0) return kArgumentInvalid;
        folder->second = static_cast<std::uint8_t>(attribute);
        return kOk;
    }
    // Remove (a move) or copy to a new name on a drive.
    std::uint32_t toDrive = 0;
    std::string toName;
    if (!in.U32(toDrive) || !in.Text(toName) || in.Left() != 0 || toName.empty() || toName.size() > 8 ||
        toName.find_first_of("\\.") != std::string::npos)
        return kArgumentInvalid;
    if (folders_.count({toDrive, toName})) return kFolderState;
    std::vector<FileKey> moved;
    std::uint64_t bytesMoved = 0;
    for (const auto& [key, bytes] : files_)
        if (inFolder(key)) {
            moved.push_back(key);
            bytesMoved += bytes.size();
        }
    // A move within its drive takes no room; a copy, or a move to another drive, takes the files' bytes.
    if ((operation == 3 || toDrive != drive) && DriveUsed(toDrive) + bytesMoved > Capacity(toDrive)) return kDriveFull;
    const std::uint8_t attribute = folder->second;
    folders_[{toDrive, toName}] = attribute;
    for (const FileKey& from : moved) {
        const FileKey to{toDrive, toName + "\\" + std::get<1>(from).substr(prefix.size()), std::get<2>(from)};
        files_[to] = files_[from];
        if (const auto info = fileInfo_.find(from); info != fileInfo_.end()) fileInfo_[to] = info->second;
        if (operation == 2) {
            files_.erase(from);
            fileInfo_.erase(from);
        }
    }
    if (operation == 2) folders_.erase({drive, name});
    return kOk;
}

std::uint32_t PlcStores::Capacity(std::uint32_t drive) const {
    const auto sized = config_.driveBytes.find(drive);
    return sized == config_.driveBytes.end() ? kDriveCapacity : sized->second;
}

std::uint32_t PlcStores::Binary(Reader& in, Writer& out) {
    std::uint32_t operation = 0, drive = 0, address = 0;
    if (!in.U8(operation) || operation > 1 || !in.U32(drive) || !in.U32(address)) return kArgumentInvalid;
    std::vector<std::uint8_t>& area = binary_[drive];
    if (operation == 0) {
        std::uint32_t size = 0;
        if (!in.U32(size) || in.Left() != 0) return kArgumentInvalid;
        if (address > area.size() || size > area.size() - address) return kRangeExceeded;
        out.bytes.assign(area.begin() + address, area.begin() + address + size);
        return kOk;
    }
    const std::vector<std::uint8_t> bytes = RestBytes(in);
    if (address > area.size()) return kRangeExceeded;  // a write may not start beyond the area's end
    const std::uint64_t end = static_cast<std::uint64_t>(address) + bytes.size();
    if (end > area.size() && DriveUsed(drive) + (end - area.size()) > Capacity(drive)) return kDriveFull;
    if (end > area.size()) area.resize(static_cast<std::size_t>(end));
    std::copy(bytes.begin(), bytes.end(), area.begin() + address);
    return kOk;
}

std::uint32_t PlcStores::FooterRead(Reader& in, Writer& out) {
    std::uint32_t drive, type;
    std::string name;
    if (!in.U32(drive) || !in.U16(type) || !in.Text(name) || in.Left() != 0) return kArgumentInvalid;
    std::vector<std::uint8_t> bytes;
    if (!File(drive, name, type, bytes)) return kNoFile;
    std::uint32_t sum = 0;
    for (const std::uint8_t b : bytes) sum += b;
    out.U32(static_cast<std::uint32_t>(bytes.size()));
    out.U32(sum);
    return kOk;
}

std::uint32_t PlcStores::DriveCapacityRead(Reader& in, Writer& out) {
    std::uint32_t drive = 0;
    if (!in.U32(drive) || in.Left() != 0) return kArgumentInvalid;
    std::uint32_t files = drive == config_.fileRegisterDrive && machine_.Type().Count(DeviceCode::ZR) > 0 ? 1 : 0,
                  folders = 0;
    for (const auto& [key, bytes] : files_)
        if (std::get<0>(key) == drive) ++files;
    for (const auto& [key, attribute] : folders_)
        if (key.first == drive) ++folders;
    out.U32(Capacity(drive));
    out.U32(DriveUsed(drive));
    out.U16(std::min<std::uint32_t>(files, 0xFFFF));
    out.U16(std::min<std::uint32_t>(folders, 0xFFFF));
    return kOk;
}

}  // namespace twr::plc
