// The point-table files: the point text file (fixed columns, with a "PNT" header line except on
// type 23), the old 48-byte record file (read only, after the user agrees) and the CSV form for
// spreadsheets. A read fills a table of its own and takes it over only when it succeeds, so a
// failed read leaves the table, the grid, the STM choice and the file path as they were. Both
// work on SelectedFilePath. GUI thread only.
#pragma once
#include <cstdint>

namespace twr::testrun {

// The old record form is taken only for a headerless ".ptb" file of at most this size.
constexpr std::int64_t kOldPointFileLargestBytes = 1488;
// A larger file is not read as a point file.
constexpr std::int64_t kPointFileLargestBytes = 1 << 20;
// The File menu's window kind of the point-table window.
constexpr std::int16_t kPointWindowKind = 17;

// Mode 1 reads into PointTableRows and fills the loaded window; mode 0 only the rows and refuses
// the old record form ("0223"). False when a check ("9612"), the template reload or a run-time
// error ("0039") stopped the read; true otherwise, also when the user declined an old file.
bool PtbFileLoad(std::int16_t mode);
// Writes PointTableRows: a name ending in ".csv" (any case) the CSV form, any other the point
// text form. A failed write leaves the old file ("0012" or "0039") and gives false.
bool PtbFileSave();

// Prints grid rows 1 to PrintPointCount of the loaded window, 60 points a page, each page headed
// by the window's title and file path, the column headings and a rule. A printer error is raised.
void PtbPrint();

// Fills the project routines' point-file hooks and registers the File menu's open and save of
// window kind 17.
void WirePointFiles();

}  // namespace twr::testrun
