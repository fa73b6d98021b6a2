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

}  // namespace twr::text
