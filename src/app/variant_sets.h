// Special data sets: folders of modified model files for amplifiers built to a
// customer's own design, listed in the catalogue "KINDSDSP_TOKU.dat" of the data folder. In a
// normal start the set of SpecialFlag is installed into the "SpecialWork" folder beside the work
// folder; in a host start each station of the host project may name its own set by the code in
// its block of the shared parameter image and gets a work folder of its own under "MltSpWork".
// SpecialWorkFolder then points at the set's files. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::app {

// One record of the catalogue: 16 comma-separated fields (a field may be quoted), trimmed.
struct SpecialKindRecord {
    std::string typeText;                   // 1: amplifier type code
    std::string subKindText;                // 2: sub-kind
    std::string modelName;                  // 3: model name of the set
    std::string setNumberText;              // 4: the number SpecialFlg or a station's code selects
    std::string modelCode;                  // 5: model code (its first 11 characters are shown)
    std::array<std::string, 10> further{};  // 6 to 15, kept for the special settings window
    // 16: the set's folder, ending with "/"; empty when the field leads outside the data folder.
    std::string folder;
};

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (specialSetsState = {}).
struct SpecialSetsState {
    std::vector<SpecialKindRecord> SpecialKindsTable;  // the catalogue, in file order
    std::string SpecialModelCode;                      // of the set in use, at most 11 characters
    std::string SpecialVersionText;                    // line 2 of the set's "VERSION_TOKU.dat"
    std::int16_t SpecialSetCount = 0;                  // host start: entries of SpecialSetList
};
extern SpecialSetsState specialSetsState;

inline std::vector<SpecialKindRecord>& SpecialKindsTable = specialSetsState.SpecialKindsTable;
inline std::string& SpecialModelCode = specialSetsState.SpecialModelCode;
inline std::string& SpecialVersionText = specialSetsState.SpecialVersionText;
inline std::int16_t& SpecialSetCount = specialSetsState.SpecialSetCount;

constexpr const char* kSpecialCatalogueFile = "KINDSDSP_TOKU.dat";
constexpr const char* kSpecialVersionFile = "VERSION_TOKU.dat";
constexpr const char* kSpecialSetFilesFile = "SpFile.idx";

// The folder of a set as the catalogue names it, ending with "/": a path naming a drive (holding
// ":") as given; any other inside the data folder. A name that would leave the data folder (an
// absolute path, a ".." part) gives an empty text: such a set has no folder.
std::string SpecialSetFolder(const std::string& field);

// Empties SpecialKindsTable and reads every record of the catalogue into it. False on any error
// (a missing file, a record cut short); nothing is shown, the file is closed.
bool LoadSpecialKindsTable();

// Drops the selection: SpecialFlag and ExtUnitNumber 0 and saved as "0" ("SpecialFlg",
// "ExUnitNo"), SpecialWorkFolder back to DataFolder.
void ResetSpecialSettings();

// The work folder of a normal start's set: the folder that holds WorkFolder, then "SpecialWork/".
std::string NormalSpecialWorkFolder();
// The host's folder under "MltSpWork" beside the work folder (ending with "/"), named by
// HostIdText when HostToolKind is not 0, else by HostToolCode. Empty when that name is not one
// plain, non-empty folder name.
std::string HostSpecialFolder();
// Removes HostSpecialFolder() with everything in it, read-only content included. Symbolic links
// inside are removed, never followed; nothing happens for an empty name or when "MltSpWork" is
// not a real folder. A failing removal raises VbError.
void RemoveHostSpecialFolder();

// The normal start's installation of SpecialFlag's set (HostStartMode 0, SpecialFlag not 0).
// Returns the message number for the end of the start-up ("9747", "9748", "9749", with the
// selection dropped) or an empty text; a run-time error (a file SpFile.idx names that is missing,
// a version file of one line) raises VbError for the start-up's error report.
std::string InstallSpecialSet();

// The host start's installation (HostStartMode 1; otherwise nothing): the set of every station of
// HostStationList named by the code in its block of the shared parameter image. message receives
// "0338", "0339", "0349", "0350" or empty; stations the keys of the stations whose set was dropped,
// joined by ",".
void InstallHostSpecialSets(std::string& message, std::string& stations);

void ResetSpecialSets();

}  // namespace twr::app
