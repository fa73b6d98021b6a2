/*
 * Brings paths to one form with "/" and takes them apart, joins them, matches names and looks at
 * or creates folders. The text functions build on NormalizePath and do not touch the disk. The
 * functions that query the file system use their path as given, so a Windows path has to be
 * normalised before it reaches them. Queries answer with false or an empty list, while
 * MakeFolderPath raises a VbError.
 */
#include "platform/text/path_util.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/utf.h"
#include "platform/text/vb_error.h"

namespace twr::text {

namespace fs = std::filesystem;

std::string NormalizePath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        p.erase(0, 2);
        // What follows the drive is made absolute even without a separator: "C:x.prm" becomes
        // "/x.prm" and "C:" becomes "/".
        if (p.empty() || p[0] != '/') p.insert(0, "/");
    }
    // Collapse doubled separators inside the path (kept at the start for UNC paths).
    std::string out;
    out.reserve(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The test on i lets a second leading separator through but no third: "//host//share"
        // becomes "//host/share", and "///a" becomes "//a".
        if (p[i] == '/' && !out.empty() && out.back() == '/' && i > 1) continue;
        out += p[i];
    }
    return out;
}

std::string WithoutTrailingSeparator(std::string_view folder) {
    std::string f = NormalizePath(folder);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

std::string WithTrailingSeparator(std::string_view folder) {
    if (folder.empty()) return {};
    std::string f = WithoutTrailingSeparator(folder);
    if (f != "/") f += '/';
    return f;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string n = NormalizePath(name);
    // Without a folder the name keeps its leading "/" and can stay absolute; with one they are
    // stripped, so "/a/" and "/b" give "/a/b".
    if (folder.empty()) return n;
    while (!n.empty() && n.front() == '/') n.erase(0, 1);
    return WithTrailingSeparator(folder) + n;
}

std::string FileNamePart(std::string_view path) {
    const std::string p = NormalizePath(path);
    const std::size_t at = p.rfind('/');
    // A path that ends in a separator has an empty name.
    return at == std::string::npos ? p : p.substr(at + 1);
}

std::string FolderPart(std::string_view path) {
    const std::string p = NormalizePath(path);
    const std::size_t at = p.rfind('/');
    if (at == std::string::npos) return {};
    // For "/a" the folder is the root itself; cutting before the separator would give an empty
    // text, which stands for no folder.
    return at == 0 ? "/" : p.substr(0, at);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Works on code points so that "?" matches one whole character.
    const std::u16string n = Utf8ToUtf16(name);
    const std::u16string p = Utf8ToUtf16(pattern);
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
    // starP is the place of the latest "*" in the pattern, and starN the place in the name where
    // the run it covers ends.
    std::size_t ni = 0, pi = 0, starP = std::u16string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || lower(p[pi]) == lower(n[ni]))) {
            ++ni;
            ++pi;
        } else if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::u16string::npos) {
            // On a mismatch the latest "*" takes one more character and matching resumes behind
            // it. For "abc" and "a*c", "c" fails against "b", the star takes "b", and then "c"
            // matches.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
}

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // The lookup has its own error code, so an entry that cannot be examined is skipped
        // without ending the loop, which tests ec.
        if (!it->is_regular_file(typeEc)) continue;
        std::string name = it->path().filename().string();
        if (MatchesPattern(name, pattern)) names.push_back(std::move(name));
    }
    // A directory iterator has no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool IsReservedPathChar(std::string_view text) {
    return text.find_first_of("\\/:*?\"<>|") != std::string_view::npos;
}

bool CheckDrivePath(const std::string& path, std::string& driveName) {
    driveName.clear();
    if (path.empty() || path.front() != '/') return false;
    // The nearest folder of the path that exists: the location may still have to be created.
    fs::path existing = fs::path(path).lexically_normal();
    struct stat st {};
    // Climbs one folder at a time, leaving st filled for the one that was found. If only "/a"
    // exists, "/a/b/c" takes three lookups; the test on the root ends the climb.
    while (::stat(existing.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (existing == existing.root_path()) return false;
        existing = existing.parent_path();
    }
    // Up to the mount point: the last folder on the same device.
    fs::path mount = existing;
    while (mount != mount.root_path()) {
        struct stat parent {};
        // A different device number in the parent means that mount is the top folder of its file
        // system.
        if (::stat(mount.parent_path().c_str(), &parent) != 0 || parent.st_dev != st.st_dev) break;
        mount = mount.parent_path();
    }
    driveName = mount.string();
    // For a folder, X_OK asks for the right to enter it.
    return ::access(mount.c_str(), R_OK | X_OK) == 0;
}

void MakeFolderPath(const std::string& path) {
    fs::path built;
    for (const fs::path& part : fs::path(path)) {
        built /= part;
        // The root needs no creating, and a trailing "/" yields an empty last part.
        if (part == built.root_path() || part.empty()) continue;
        std::error_code ec;
        if (fs::is_directory(built, ec)) continue;
        if (fs::exists(built, ec)) vb::RaiseVbError(vb::VbErrPathFileAccess);
        // No creation and no error means the folder appeared since the check above, which is fine.
        if (!fs::create_directory(built, ec) && ec) {
            // ENOENT here can only concern a parent folder, hence the true.
            vb::RaiseVbError(vb::VbErrorFromErrno(ec.value(), true));
        }
    }
}

}  // namespace twr::text
