// Paths. The program joins a folder that ends in a separator directly with a file name; here the
// separator is "/". Paths that a Windows tool may have written into a file ("C:\x\y.prm") are
// normalised when read: backslashes become "/", and a drive letter ("C:") is dropped so that the
// rest is an absolute path on this machine ("C:\x\y.prm" -> "/x/y.prm"); a UNC path
// ("\\host\share\x") keeps its two leading separators ("//host/share/x").
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace twr::text {

std::string NormalizePath(std::string_view path);

// The folder with exactly one trailing "/" (an empty folder stays empty).
std::string WithTrailingSeparator(std::string_view folder);
// The folder without trailing separators ("/" stays "/").
std::string WithoutTrailingSeparator(std::string_view folder);

// folder + name, with one "/" between them whether or not the folder ends in one; both parts
// are normalised first. An empty folder gives the name.
std::string JoinPath(std::string_view folder, std::string_view name);

// The part after the last separator, and the part before it (without the separator).
std::string FileNamePart(std::string_view path);
std::string FolderPart(std::string_view path);

bool FileExists(const std::string& path);    // a regular file (or a link to one)
bool FolderExists(const std::string& path);  // a directory

// Names (not paths) of the regular files in folder that match a pattern with "*" and "?",
// compared case-insensitively (ASCII), sorted by name. A missing folder gives an empty list.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern);

// Whether name matches the pattern ("*" any run, "?" one character), ASCII case-insensitive.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Whether the text holds a character no file or folder name may hold: backslash, slash, colon,
// asterisk, question mark, double quote, less-than, greater-than or vertical bar.
bool IsReservedPathChar(std::string_view text);

// A typed folder location checked before anything is written there: an absolute path (a relative
// one is refused, as a path without a drive is) whose file system is mounted and readable. The
// location itself need not exist yet; driveName receives the mount point of the file system that
// holds it (or would hold it). False, with driveName as far as it was found, otherwise.
bool CheckDrivePath(const std::string& path, std::string& driveName);

// Creates every missing folder of an absolute path, the top-most first. A failure (no access, a
// file in the way) raises VbError (75 path/file access error, 76 path not found, ...).
void MakeFolderPath(const std::string& path);

}  // namespace twr::text
