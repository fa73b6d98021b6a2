// The pieces of a gain search's project file: the settings section of a record of one kind (the
// lines each kind holds), a parameter table merged back by abbreviation, and the copies of the
// registered machine and command files embedded line by line. Items use the list form of the
// run-time layer: quoted texts, numbers with "." in their shortest form, flags as -1 and 0.
// Stored paths use "\" as the file format has it; reading takes either separator, and paths in
// the program are "/" paths. A failure shows "0039" and gives false. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

inline constexpr const char* kHeaSectionStart = "1234123412341234123412341234";
inline constexpr const char* kHeaSettingsEnd = "4321432143214321432143214321";
inline constexpr const char* kEmbeddedFileStart = "111111111111111111111111111111";
inline constexpr const char* kEmbeddedFileEnd = "999999999999999999999999999999";

// Settings-section kinds: the conditions, the F/B tuning, the off-line and the on-line search.
constexpr std::int32_t kHeaConditionsKind = 0;
constexpr std::int32_t kHeaFbTuneKind = 3;
constexpr std::int32_t kHeaOffGsKind = 4;
constexpr std::int32_t kHeaOnGsKind = 5;

// The format version this program writes (line 1's fourth number).
constexpr std::int16_t kHeaFormatVersion = 3;

// A path as the file stores it ("\" separators) and back as the program uses it ("/").
std::string StoredHeaPath(const std::string& path);
std::string ProgramHeaPath(const std::string& stored);

// Writes one settings section of `record` for `kind` to the text file open under `fileNumber`.
bool WriteHeaTables(const HeaData& record, int fileNumber, std::int32_t kind);
// Reads the next settings section of `kind` into `record`, as a file of `version` holds it. On a
// failure the record is as before the call.
bool ReadHeaTables(HeaData& record, int fileNumber, std::int32_t kind, std::int16_t version);
// Reads one parameter table of a settings section and merges it into `table` by abbreviation (the
// last equal row of the file wins); rows the table does not hold are dropped, rows the file does
// not name keep their values. On a failure the table is unchanged.
bool ReadParamTable(std::vector<HeaParamRow>& table, int fileNumber);

// Appends the file at `path` as one embedded file: the start marker, the stored path (`storedAs`,
// or `path` when empty), its lines, the end marker.
bool EmbedFileInHea(int fileNumber, const std::string& path, const std::string& storedAs = {});
// Reads the next item; when it starts an embedded file, writes the file into `base` (the current
// work base when empty) at HEAFolder/HgfFile/<i> or HEAFolder/CommandFile/<i>, replacing a file
// there. The stored folder must be one of those two with a decimal index below the record's
// position or command count, and the stored name a plain name; anything else is refused (false,
// nothing written). `extracted` tells whether a file was written.
bool ExtractFileFromHea(int fileNumber, const HeaData& record, bool& extracted, const std::string& base = {});

}  // namespace twr::advgs
