/*
 * Reads and writes whole files as bytes and builds line-wise text access on top. Reading goes from
 * bytes to split lines to UTF-8; writing encodes and joins the lines first and then hands over one
 * block. Every open goes through OpenOrRaise, which turns a failure into a VbError, and the file
 * handle closes itself when an error is thrown.
 */
#include "platform/text/line_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/text/vb_error.h"

namespace twr::text {

namespace {

// unique_ptr calls this only for a non-null handle, so fclose gets an open file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool FolderMissing(const std::string& path) {
    // A bare file name has an empty parent and means the current folder, which does not count as
    // missing.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    return !parent.empty() && !std::filesystem::is_directory(parent, ec);
}

[[noreturn]] void RaiseOpenError(const std::string& path, int err) {
    // ENOENT alone does not tell a missing file from a missing folder, so the folder is looked up
    // just for that code.
    vb::RaiseVbError(vb::VbErrorFromErrno(err, err == ENOENT && FolderMissing(path)));
}

FilePtr OpenOrRaise(const std::string& path, const char* mode) {
    if (path.empty()) vb::RaiseVbError(vb::VbErrBadFileNameOrNumber);
    std::FILE* f = std::fopen(path.c_str(), mode);
    // errno is passed by value right after fopen, before the folder lookup can change it.
    if (!f) RaiseOpenError(path, errno);
    return FilePtr(f);
}

std::string JoinLines(const std::vector<std::string>& lines, CodePage codePage) {
    std::string out;
    for (const auto& line : lines) {
        out += ToCodePage(line, codePage);
        out += "\r\n";
    }
    return out;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < content.size()) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(content.substr(start, i - start));
            // CR LF is consumed as one line end; without the look ahead it would give an extra
            // empty line.
            i += (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // "a\r\nb" gives "a" and "b", "a\r\n" gives only "a", and empty content gives no lines.
    if (start < content.size()) lines.emplace_back(content.substr(start));
    return lines;
}

std::string ReadFileBytes(const std::string& path) {
    std::error_code ec;
    // On Linux fopen can open a folder for reading and only the read fails, which would then be
    // reported as a device error.
    if (std::filesystem::is_directory(path, ec)) vb::RaiseVbError(vb::VbErrPathFileAccess);
    FilePtr f = OpenOrRaise(path, "rb");
    std::string content;
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) content.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    if (std::ferror(f.get())) vb::RaiseVbError(vb::VbErrDeviceIo);
    return content;
}

void WriteFileBytes(const std::string& path, std::string_view bytes, bool append) {
    FilePtr f = OpenOrRaise(path, append ? "ab" : "wb");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        vb::RaiseVbError(errno == ENOSPC ? vb::VbErrDiskFull : vb::VbErrDeviceIo);
    // Buffered bytes may reach the disk only here. The closer does not look at the result of
    // fclose, so a full disk has to show up at this flush.
    if (std::fflush(f.get()) != 0) vb::RaiseVbError(errno == ENOSPC ? vb::VbErrDiskFull : vb::VbErrDeviceIo);
}

std::vector<std::string> ReadAllLines(const std::string& path) { return ReadAllLines(path, CurrentCodePage()); }

std::vector<std::string> ReadAllLines(const std::string& path, CodePage codePage) {
    // Splitting before decoding is sound because a second byte in cp932 is 0x40 or higher and so
    // is not a CR or LF.
    std::vector<std::string> lines = SplitLines(ReadFileBytes(path));
    for (auto& line : lines) line = FromCodePage(line, codePage);
    return lines;
}

void WriteAllLines(const std::string& path, const std::vector<std::string>& lines) {
    WriteAllLines(path, lines, CurrentCodePage());
}

void WriteAllLines(const std::string& path, const std::vector<std::string>& lines, CodePage codePage) {
    WriteFileBytes(path, JoinLines(lines, codePage), false);
}

void AppendLines(const std::string& path, const std::vector<std::string>& lines) {
    AppendLines(path, lines, CurrentCodePage());
}

void AppendLines(const std::string& path, const std::vector<std::string>& lines, CodePage codePage) {
    WriteFileBytes(path, JoinLines(lines, codePage), true);
}

}  // namespace twr::text
