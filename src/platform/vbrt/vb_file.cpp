#include "platform/vbrt/vb_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/state/state_resets.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::vb {

namespace {

namespace fs = std::filesystem;

struct OpenFile {
    std::string key;  // the absolute path, to find a file open under two numbers
    OpenMode mode = OpenMode::Input;
    OpenAccess access = OpenAccess::Default;
    std::int64_t recordLength = 0;
    std::FILE* fp = nullptr;
    std::string data;      // Input: the whole file
    std::int64_t pos = 0;  // next byte offset (Input, Random, Binary)
    bool lastGetShort = false;

    ~OpenFile() {
        if (fp) std::fclose(fp);
    }
};

// Text of the file's code page as UTF-8, and back. Both code pages the program uses (1252 and 932)
// hold the ASCII characters unchanged, so plain ASCII (numbers, most lines of the list form)
// needs no conversion.
bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
std::string FromFileText(std::string bytes) { return IsAscii(bytes) ? bytes : text::FromCodePage(bytes); }
std::string ToFileText(std::string_view text) { return IsAscii(text) ? std::string(text) : text::ToCodePage(text); }

std::mutex tableMutex;
std::map<int, std::unique_ptr<OpenFile>> openFiles;

std::string KeyOf(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return p.string();
}

bool FolderMissing(const std::string& path) {
    // An empty path names no folder: what is missing is the file.
    if (path.empty()) return false;
    std::error_code ec;
    const fs::path parent = fs::absolute(path, ec).parent_path();
    if (ec) return true;
    return !fs::is_directory(parent, ec);
}

[[noreturn]] void RaiseErrno(const std::string& path, int err) {
    RaiseVbError(VbErrorFromErrno(err, err == ENOENT && FolderMissing(path)));
}

// A full disk, quota or file-size limit is "disk full"; any other write failure a device error.
[[noreturn]] void RaiseWriteError() {
    RaiseVbError(errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? VbErrDiskFull : VbErrDeviceIo);
}

void CheckNumber(int fileNumber) {
    if (fileNumber < 1 || fileNumber > MaxFileNumber) RaiseVbError(VbErrBadFileNameOrNumber);
}

OpenFile& Find(int fileNumber) {
    CheckNumber(fileNumber);
    const auto it = openFiles.find(fileNumber);
    if (it == openFiles.end()) RaiseVbError(VbErrBadFileNameOrNumber);
    return *it->second;
}

bool IsSequentialOut(OpenMode m) { return m == OpenMode::Output || m == OpenMode::Append; }
bool IsRecordMode(OpenMode m) { return m == OpenMode::Random || m == OpenMode::Binary; }

void RequireMode(bool ok) {
    if (!ok) RaiseVbError(VbErrBadFileMode);
}

void WriteBytes(OpenFile& f, std::string_view bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.fp) != bytes.size()) RaiseWriteError();
}

std::int64_t FileLength(OpenFile& f) {
    if (f.mode == OpenMode::Input) return static_cast<std::int64_t>(f.data.size());
    if (std::fflush(f.fp) != 0) RaiseWriteError();
    struct stat st {};
    if (fstat(fileno(f.fp), &st) != 0) RaiseVbError(VbErrDeviceIo);
    return static_cast<std::int64_t>(st.st_size);
}

// Reads count bytes at offset; the part beyond the end of the file is zero. True when all were
// there.
bool ReadAt(OpenFile& f, std::int64_t offset, std::string& buffer) {
    std::fill(buffer.begin(), buffer.end(), '\0');
    if (std::fseek(f.fp, static_cast<long>(offset), SEEK_SET) != 0) RaiseVbError(VbErrDeviceIo);
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f.fp);
    if (std::ferror(f.fp)) RaiseVbError(VbErrDeviceIo);
    return n == buffer.size();
}

void WriteAt(OpenFile& f, std::int64_t offset, std::string_view bytes) {
    if (f.access == OpenAccess::Read) RaiseVbError(VbErrPermissionDenied);
    if (std::fseek(f.fp, static_cast<long>(offset), SEEK_SET) != 0) RaiseVbError(VbErrDeviceIo);
    WriteBytes(f, bytes);
}

// The bytes of the next sequential line, without its line end; the position moves past it.
std::string NextLineBytes(OpenFile& f) {
    const std::size_t size = f.data.size();
    std::size_t i = static_cast<std::size_t>(f.pos);
    const std::size_t start = i;
    while (i < size && f.data[i] != '\r' && f.data[i] != '\n') ++i;
    std::string line = f.data.substr(start, i - start);
    if (i < size) i += (f.data[i] == '\r' && i + 1 < size && f.data[i + 1] == '\n') ? 2 : 1;
    f.pos = static_cast<std::int64_t>(i);
    return line;
}

void GetLocked(OpenFile& f, std::int64_t recordNumber, std::string& buffer) {
    RequireMode(IsRecordMode(f.mode));
    if (f.access == OpenAccess::Write) RaiseVbError(VbErrPermissionDenied);
    if (recordNumber < 1) RaiseVbError(VbErrBadRecordNumber);
    std::int64_t offset = recordNumber - 1;
    if (f.mode == OpenMode::Random) {
        offset *= f.recordLength;
        buffer.resize(static_cast<std::size_t>(f.recordLength));
    }
    f.lastGetShort = !ReadAt(f, offset, buffer);
    f.pos = offset + static_cast<std::int64_t>(buffer.size());
}

void PutLocked(OpenFile& f, std::int64_t recordNumber, std::string_view bytes) {
    RequireMode(IsRecordMode(f.mode));
    if (recordNumber < 1) RaiseVbError(VbErrBadRecordNumber);
    std::int64_t offset = recordNumber - 1;
    if (f.mode == OpenMode::Random) {
        if (static_cast<std::int64_t>(bytes.size()) > f.recordLength) RaiseVbError(VbErrBadRecordLength);
        offset *= f.recordLength;
        std::string record(bytes);
        record.resize(static_cast<std::size_t>(f.recordLength), ' ');
        WriteAt(f, offset, record);
        f.pos = offset + f.recordLength;
    } else {
        WriteAt(f, offset, bytes);
        f.pos = offset + static_cast<std::int64_t>(bytes.size());
    }
}

std::int64_t CurrentRecordNumber(const OpenFile& f) {
    return f.mode == OpenMode::Random ? f.pos / f.recordLength + 1 : f.pos + 1;
}

}  // namespace

int FreeFile() {
    std::lock_guard lock(tableMutex);
    for (int n = 1; n <= 255; ++n)
        if (!openFiles.contains(n)) return n;
    RaiseVbError(VbErrTooManyFiles);
}

namespace {

// Open with the table locked by the caller.
void OpenLocked(const std::string& path, OpenMode mode, int fileNumber, int recordLength, OpenAccess access) {
    CheckNumber(fileNumber);
    if (openFiles.contains(fileNumber)) RaiseVbError(VbErrFileAlreadyOpen);
    if (path.empty()) RaiseVbError(VbErrPathFileAccess);
    if (recordLength < 0) RaiseVbError(VbErrBadRecordLength);
    auto f = std::make_unique<OpenFile>();
    f->key = KeyOf(path);
    f->mode = mode;
    f->access = access;
    f->recordLength = recordLength == 0 ? DefaultRecordLength : recordLength;
    for (const auto& [number, other] : openFiles)
        if (other->key == f->key && (IsSequentialOut(mode) || IsSequentialOut(other->mode)))
            RaiseVbError(VbErrFileAlreadyOpen);
    std::error_code ec;
    if (fs::is_directory(path, ec)) RaiseVbError(VbErrPathFileAccess);

    switch (mode) {
    case OpenMode::Input: {
        f->fp = std::fopen(path.c_str(), "rb");
        if (!f->fp) RaiseErrno(path, errno);
        // A file of known size is read in one piece, straight into place; whatever follows
        // (a file that grew, a device) in further pieces.
        struct stat st {};
        if (::fstat(::fileno(f->fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            f->data.resize(static_cast<std::size_t>(st.st_size));
            f->data.resize(std::fread(f->data.data(), 1, f->data.size(), f->fp));
        }
        char buffer[8192];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f->fp)) > 0) f->data.append(buffer, n);
        if (std::ferror(f->fp)) RaiseVbError(VbErrDeviceIo);
        std::fclose(f->fp);
        f->fp = nullptr;
        break;
    }
    case OpenMode::Output:
    case OpenMode::Append:
        f->fp = std::fopen(path.c_str(), mode == OpenMode::Output ? "wb" : "ab");
        if (!f->fp) RaiseErrno(path, errno);
        break;
    case OpenMode::Random:
    case OpenMode::Binary:
        f->fp = std::fopen(path.c_str(), access == OpenAccess::Read ? "rb" : "r+b");
        if (!f->fp && errno == ENOENT && access != OpenAccess::Read) f->fp = std::fopen(path.c_str(), "w+b");
        if (!f->fp) RaiseErrno(path, errno);
        // Unbuffered, so that the same file open under two numbers always sees the other's
        // writes.
        std::setvbuf(f->fp, nullptr, _IONBF, 0);
        break;
    }
    openFiles[fileNumber] = std::move(f);
}

// The process's file-creation mask, read without changing it where the system tells it
// (/proc/self/status); elsewhere it is set and put back under a lock, so that two threads
// replacing files at once never leave the mask cleared.
mode_t CurrentUmask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    static std::mutex umaskMutex;
    std::lock_guard lock(umaskMutex);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

void Open(const std::string& path, OpenMode mode, int fileNumber, int recordLength, OpenAccess access) {
    std::lock_guard lock(tableMutex);
    OpenLocked(path, mode, fileNumber, recordLength, access);
}

int OpenFreeFile(const std::string& path, OpenMode mode, int recordLength, OpenAccess access) {
    std::lock_guard lock(tableMutex);
    int fileNumber = 0;
    for (int n = 1; n <= 255 && fileNumber == 0; ++n)
        if (!openFiles.contains(n)) fileNumber = n;
    if (fileNumber == 0) RaiseVbError(VbErrTooManyFiles);
    OpenLocked(path, mode, fileNumber, recordLength, access);
    return fileNumber;
}

void Close(int fileNumber) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    int result = 0;
    if (f.fp) {
        result = std::fclose(f.fp);
        f.fp = nullptr;
    }
    openFiles.erase(fileNumber);
    if (result != 0) RaiseWriteError();
}

void CloseAll() {
    std::lock_guard lock(tableMutex);
    openFiles.clear();
}

void ResetFileState() { CloseAll(); }

bool IsFileOpen(int fileNumber) {
    std::lock_guard lock(tableMutex);
    return openFiles.contains(fileNumber);
}

std::string LineInput(int fileNumber) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    RequireMode(f.mode == OpenMode::Input);
    if (f.pos >= static_cast<std::int64_t>(f.data.size())) RaiseVbError(VbErrInputPastEnd);
    return FromFileText(NextLineBytes(f));
}

void PrintText(int fileNumber, std::string_view text) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    RequireMode(IsSequentialOut(f.mode));
    WriteBytes(f, ToFileText(text));
}

void PrintLine(int fileNumber, std::string_view text) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    RequireMode(IsSequentialOut(f.mode));
    WriteBytes(f, ToFileText(text) + "\r\n");
}

WriteItem::WriteItem(double number) : text_(Str(number)) {
    if (!text_.empty() && text_[0] == ' ') text_.erase(0, 1);
}

WriteItem::WriteItem(float number) : text_(StrSingle(number)) {
    if (!text_.empty() && text_[0] == ' ') text_.erase(0, 1);
}

std::string WriteItem::Written() const { return quoted_ ? "\"" + text_ + "\"" : text_; }

void WriteLine(int fileNumber, std::initializer_list<WriteItem> items) {
    std::string line;
    bool first = true;
    for (const auto& item : items) {
        if (!first) line += ',';
        line += item.Written();
        first = false;
    }
    PrintLine(fileNumber, line);
}

std::string InputItem(int fileNumber) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    RequireMode(f.mode == OpenMode::Input);
    const std::string& d = f.data;
    const std::size_t size = d.size();
    std::size_t i = static_cast<std::size_t>(f.pos);
    while (i < size && (d[i] == ' ' || d[i] == '\t')) ++i;
    if (i >= size) RaiseVbError(VbErrInputPastEnd);
    std::string item;
    if (d[i] == '"') {
        const std::size_t close = d.find('"', i + 1);
        const std::size_t end = close == std::string::npos ? size : close;
        item = d.substr(i + 1, end - i - 1);
        i = close == std::string::npos ? size : close + 1;
        // Anything between the closing quote and the delimiter is skipped.
        while (i < size && d[i] != ',' && d[i] != '\r' && d[i] != '\n') ++i;
    } else {
        const std::size_t start = i;
        while (i < size && d[i] != ',' && d[i] != '\r' && d[i] != '\n') ++i;
        item = d.substr(start, i - start);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    }
    if (i < size) {
        if (d[i] == ',') {
            ++i;
        } else {
            i += (d[i] == '\r' && i + 1 < size && d[i + 1] == '\n') ? 2 : 1;
        }
    }
    f.pos = static_cast<std::int64_t>(i);
    return FromFileText(std::move(item));
}

double InputNumber(int fileNumber) { return Val(InputItem(fileNumber)); }

bool ParseFileNumber(std::string_view text, double& value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto digits = [&] {
        const std::size_t start = i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t mantissa = digits();
    if (i < n && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
        if (digits() == 0) return false;
    }
    if (i != n) return false;
    value = Val(text);  // 6 for a value beyond a double
    return true;
}

double StrictNumber(std::string_view text) {
    double value = 0;
    if (!ParseFileNumber(text, value)) RaiseVbError(VbErrTypeMismatch);
    return value;
}

std::int16_t StrictInteger(std::string_view text) { return CInt(StrictNumber(text)); }
std::int32_t StrictLong(std::string_view text) { return CLng(StrictNumber(text)); }

bool StrictTruth(std::string_view text) {
    if (text == "#TRUE#") return true;
    if (text == "#FALSE#") return false;
    return StrictNumber(text) != 0;
}

double InputStrictNumber(int fileNumber) { return StrictNumber(InputItem(fileNumber)); }
std::int16_t InputInteger(int fileNumber) { return StrictInteger(InputItem(fileNumber)); }
std::int32_t InputLong(int fileNumber) { return StrictLong(InputItem(fileNumber)); }
bool InputTruth(int fileNumber) { return StrictTruth(InputItem(fileNumber)); }

bool Eof(int fileNumber) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    switch (f.mode) {
    case OpenMode::Input: return f.pos >= static_cast<std::int64_t>(f.data.size());
    case OpenMode::Random:
    case OpenMode::Binary: return f.lastGetShort;
    default: return true;
    }
}

std::int64_t Lof(int fileNumber) {
    std::lock_guard lock(tableMutex);
    return FileLength(Find(fileNumber));
}

std::int64_t Seek(int fileNumber) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    if (IsSequentialOut(f.mode)) return FileLength(f) + 1;
    return CurrentRecordNumber(f);
}

void Seek(int fileNumber, std::int64_t position) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    if (position < 1) RaiseVbError(VbErrBadRecordNumber);
    if (IsSequentialOut(f.mode)) RaiseVbError(VbErrBadFileMode);
    f.pos = f.mode == OpenMode::Random ? (position - 1) * f.recordLength : position - 1;
}

void Get(int fileNumber, std::int64_t recordNumber, std::string& buffer) {
    std::lock_guard lock(tableMutex);
    GetLocked(Find(fileNumber), recordNumber, buffer);
}

void Get(int fileNumber, std::string& buffer) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    RequireMode(IsRecordMode(f.mode));
    GetLocked(f, CurrentRecordNumber(f), buffer);
}

void Put(int fileNumber, std::int64_t recordNumber, std::string_view bytes) {
    std::lock_guard lock(tableMutex);
    PutLocked(Find(fileNumber), recordNumber, bytes);
}

void Put(int fileNumber, std::string_view bytes) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    RequireMode(IsRecordMode(f.mode));
    PutLocked(f, CurrentRecordNumber(f), bytes);
}

std::int64_t RecordCount(int fileNumber) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    RequireMode(f.mode == OpenMode::Random);
    return FileLength(f) / f.recordLength;
}

std::string ReadRecordBytes(int fileNumber, std::int64_t recordNumber) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    RequireMode(f.mode == OpenMode::Random);
    if (recordNumber < 1) RaiseVbError(VbErrBadRecordNumber);
    const std::int64_t length = FileLength(f);
    if ((recordNumber - 1) * f.recordLength >= length) RaiseVbError(VbErrInputPastEnd);
    std::string buffer;
    GetLocked(f, recordNumber, buffer);
    const std::int64_t available = length - (recordNumber - 1) * f.recordLength;
    if (available < f.recordLength)
        buffer.replace(static_cast<std::size_t>(available), std::string::npos,
                       static_cast<std::size_t>(f.recordLength - available), ' ');
    return buffer;
}

std::string ReadRecord(int fileNumber, std::int64_t recordNumber) {
    return text::FromCodePage(ReadRecordBytes(fileNumber, recordNumber));
}

void WriteRecord(int fileNumber, std::int64_t recordNumber, std::string_view text) {
    std::lock_guard lock(tableMutex);
    OpenFile& f = Find(fileNumber);
    RequireMode(f.mode == OpenMode::Random);
    const std::string padded = text::PadBytes(text, static_cast<int>(f.recordLength));
    PutLocked(f, recordNumber, text::ToCodePage(padded));
}

namespace {

bool IsOpenUnderANumber(const std::string& path) {
    const std::string key = KeyOf(path);
    std::lock_guard lock(tableMutex);
    for (const auto& [number, f] : openFiles)
        if (f->key == key) return true;
    return false;
}

void RequireExistingFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) RaiseVbError(FolderMissing(path) ? VbErrPathNotFound : VbErrFileNotFound);
    if (fs::is_directory(st)) RaiseVbError(VbErrPathFileAccess);
}

[[noreturn]] void RaiseFromCode(const std::string& path, const std::error_code& ec) { RaiseErrno(path, ec.value()); }

// The file a path leads to through its symbolic links: the last link's target, which need not
// exist. A relative target counts from the link's own folder; a loop of links is refused (75).
std::string FollowLinks(const std::string& path) {
    std::error_code absoluteError;
    fs::path p = fs::absolute(path, absoluteError);
    if (absoluteError) RaiseVbError(VbErrPathFileAccess);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
        std::error_code ec;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) RaiseFromCode(p.string(), ec);
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    RaiseVbError(VbErrPathFileAccess);
}

}  // namespace

void Kill(const std::string& path) {
    RequireExistingFile(path);
    if (IsOpenUnderANumber(path)) RaiseVbError(VbErrPathFileAccess);
    std::error_code ec;
    if (!fs::remove(path, ec) || ec) RaiseFromCode(path, ec);
}

void FileCopy(const std::string& source, const std::string& destination) {
    RequireExistingFile(source);
    if (IsOpenUnderANumber(source) || IsOpenUnderANumber(destination)) RaiseVbError(VbErrPathFileAccess);
    if (FolderMissing(destination)) RaiseVbError(VbErrPathNotFound);
    std::error_code ec;
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
    if (ec) RaiseFromCode(destination, ec);
}

void Name(const std::string& source, const std::string& destination) {
    std::error_code ec;
    if (!fs::exists(source, ec)) RaiseVbError(FolderMissing(source) ? VbErrPathNotFound : VbErrFileNotFound);
    if (fs::exists(destination, ec)) RaiseVbError(VbErrFileAlreadyExists);
    if (IsOpenUnderANumber(source)) RaiseVbError(VbErrPathFileAccess);
    if (FolderMissing(destination)) RaiseVbError(VbErrPathNotFound);
    fs::rename(source, destination, ec);
    if (ec) RaiseFromCode(destination, ec);
}

void MkDir(const std::string& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) RaiseVbError(VbErrPathFileAccess);
    if (FolderMissing(path)) RaiseVbError(VbErrPathNotFound);
    fs::create_directory(path, ec);
    if (ec) RaiseFromCode(path, ec);
}

void RmDir(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) RaiseVbError(VbErrPathNotFound);
    if (!fs::is_empty(path, ec)) RaiseVbError(VbErrPathFileAccess);
    fs::remove(path, ec);
    if (ec) RaiseFromCode(path, ec);
}

void CheckChosenFile(const std::string& path, std::int64_t largestBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) RaiseErrno(path, errno);
    // A folder, FIFO or device is no file of any format (a FIFO would block the read), and a
    // file longer than the format's largest is not one either: refused before it is read.
    if (!S_ISREG(st.st_mode) || st.st_size > largestBytes) RaiseVbError(VbErrInvalidFileFormat);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) RaiseErrno(folder, errno);
    const int synced = ::fsync(fd);
    ::close(fd);
    if (synced != 0) RaiseWriteError();
}

std::int64_t FileLen(const std::string& path) {
    RequireExistingFile(path);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) RaiseFromCode(path, ec);
    return static_cast<std::int64_t>(size);
}

void WriteFileReplacing(const std::string& givenPath, OpenMode mode, int recordLength,
                        const std::function<void(int fileNumber)>& write) {
    if (mode == OpenMode::Input || mode == OpenMode::Append) RaiseVbError(VbErrBadFileMode);
    if (givenPath.empty()) RaiseVbError(VbErrPathFileAccess);
    // A link is kept: the new file takes the place of the file it leads to.
    const std::string path = FollowLinks(givenPath);
    if (FolderMissing(path)) RaiseVbError(VbErrPathNotFound);
    mode_t fileMode = 0;
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) RaiseVbError(VbErrPathFileAccess);
        // Read-only by its mode bits (also for a user whom the system would let write).
        if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) RaiseVbError(VbErrPathFileAccess);
        fileMode = target.st_mode & 07777;
    } else {
        fileMode = 0666 & ~CurrentUmask();
    }
    if (IsOpenUnderANumber(path)) RaiseVbError(VbErrPathFileAccess);

    const std::string folder = fs::path(path).parent_path().string();
    std::string temporary = (fs::path(folder) / ("." + fs::path(path).filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) RaiseErrno(path, errno);
    ::fchmod(fd, fileMode);
    ::close(fd);
    auto discard = [&] {
        std::error_code ec;
        fs::remove(temporary, ec);
    };
    int file = 0;
    try {
        file = OpenFreeFile(temporary, mode, recordLength, OpenAccess::Default);
        write(file);
        Close(file);
        file = 0;
        // The data reach the disk before the name points at them.
        const int syncFd = ::open(temporary.c_str(), O_RDONLY);
        if (syncFd < 0) RaiseErrno(temporary, errno);
        const int synced = ::fsync(syncFd);
        ::close(syncFd);
        if (synced != 0) RaiseWriteError();
        if (::rename(temporary.c_str(), path.c_str()) != 0) RaiseErrno(path, errno);
    } catch (...) {
        if (file != 0 && IsFileOpen(file)) {
            try {
                Close(file);
            } catch (...) {
            }
        }
        discard();
        throw;
    }
    // The new name reaches the disk too: a crash now leaves the new file, never none.
    SyncFolder(folder);
}

}  // namespace twr::vb

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_platform_files, twr::state::kRankPlatformFiles, "platform files",
                twr::vb::ResetFileState)
