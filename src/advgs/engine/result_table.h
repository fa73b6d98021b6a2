// The result table of a search and the text section in which one cell's results are written to
// a result file or a project file and read back. The combined members and the cells for all
// positions or all commands are rebuilt by SpreadResults and never written. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

inline constexpr const char* kResultSectionStart = "1234123412341234123412341234";
inline constexpr const char* kResultSectionEnd = "4321432143214321432143214321";

// Sizes the table for the record's positions, commands and gain grid, every cell cleared. False
// after "0039".
bool InitResultArray(GsResultTable& table, const HeaData& record);
// Marks every result of one cell not evaluated; the combined members keep their values. False
// after "0039".
bool ClearResultCell(GsResultTable& table, const HeaData& record, std::int16_t position, std::int16_t command);
// Writes one cell as a result file; the file is replaced only once the new one is on disk. False
// after "0039".
bool SaveResultFile(const HeaData& record, const std::vector<GsResult>& results, const std::string& path);
// Appends one result section to the text file open under `fileNumber`. False after "0039".
bool WriteResultSection(const HeaData& record, const std::vector<GsResult>& results, int fileNumber);
// Reads the next result section of the file into one cell. The section must hold exactly one row
// per gain set of the record, in index order, each with its own digits; otherwise (and on a row
// that is cut or holds no number where one belongs) false without a message, the rows read
// before the fault stored.
bool ReadResultSection(const HeaData& record, GsResultTable& table, std::int16_t position, std::int16_t command,
                       int fileNumber);

}  // namespace twr::advgs
