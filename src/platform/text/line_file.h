// Line files: text files in the installation's code page, one text per line.
// Reading accepts CR LF, LF and a lone CR as line ends; a last line without a line end counts;
// no empty line is invented after a final line end. Writing ends every line with CR LF.
// A file that cannot be opened raises VbError (53 file not found, 76 path not found,
// 75 path/file access error, ...).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/code_page.h"

namespace twr::text {

// Splits raw file content into lines by the rules above (no conversion).
std::vector<std::string> SplitLines(std::string_view content);

std::vector<std::string> ReadAllLines(const std::string& path);
std::vector<std::string> ReadAllLines(const std::string& path, CodePage codePage);

// Creates or empties the file.
void WriteAllLines(const std::string& path, const std::vector<std::string>& lines);
void WriteAllLines(const std::string& path, const std::vector<std::string>& lines, CodePage codePage);

// Adds lines at the end, creating the file when missing.
void AppendLines(const std::string& path, const std::vector<std::string>& lines);
void AppendLines(const std::string& path, const std::vector<std::string>& lines, CodePage codePage);

// Whole-file byte helpers the other readers share; errors as above.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes, bool append);

}  // namespace twr::text
