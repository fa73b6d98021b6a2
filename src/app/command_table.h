// CommandTable: the model's raw-command table, the data-folder file named by ModelCommonFile.
// Records of 21 bytes: a 4-character key, a blank, the entry text (command code, blank, data
// number) and CR LF. Each window reads its own block, which begins at its key ("6101" for the
// graph window) and runs record by record while the key starts with the same two characters.
#pragma once
#include <string>
#include <vector>

namespace twr::app {

constexpr int kCommandRecordLength = 21;

// The path of the model's command table (DataFolder + ModelCommonFile).
std::string CommandTablePath();

// Fills entries 0, 1, ... with the block that begins at the record whose key is `key`: each
// entry is its record from the 6th character, without the line end and trailing blanks. Records
// before that one are skipped. The block may fill at most entries.size() entries; a longer one
// raises VbError 9 (the entries read so far stay). A file without the key leaves the entries as
// they are. File errors raise VbError (53 when the file is missing).
void ReadCommandBlock(const std::string& path, const std::string& key, std::vector<std::string>& entries);

}  // namespace twr::app
