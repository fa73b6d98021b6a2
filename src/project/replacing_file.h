// Writing a document file as a whole: the bytes go to a new file beside the target, which takes
// the target's name only once every byte is written and flushed. A failed write leaves the old
// file as it was, and a shorter document never keeps the tail of a longer old file.
#pragma once
#include <string>
#include <string_view>

namespace twr::project {

// Replaces (or creates) `path` with `bytes`. Raises VbError with the run-time file error that fits:
// 76 when the folder does not exist (or a part of the path is not a folder), 75 when the target
// cannot be replaced (a folder, no access), 61 when the disk (or the file size limit) is full,
// 57 for any other input/output error. The temporary file is removed on every failure.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace twr::project
