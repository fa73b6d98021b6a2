// The project file of a whole gain search (".hea"): the amplifier identification, what happened to
// the graph files, the page-done flags, the records of the pages that are done, their result
// tables and the registered files. The file is written whole or not at all (the previous one
// stays until the new one is on disk), and read whole into a HeaProject before anything of the
// wizard changes: the embedded files go to a staging folder of the work set and reach their copy
// folders only when the whole file was read. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "advgs/records/hea_records.h"
#include "advgs/wizard/wizard_state.h"

namespace twr::advgs {

// Everything a project file holds.
struct HeaProject {
    std::int16_t Version = 0;
    HeaAmpIdent AmpIdent;
    std::int32_t ResultSaveGpfFile = 7;
    std::string GpfFolderName;
    std::string GpfFileID;
    std::array<bool, kWizardPages> PageDone{};
    HeaData ConditionsHea;
    HeaData FbTuneHea;
    HeaData OffGsHea;
    HeaData OnGsHea;
    GsResultTable OffGsResultTable;
    GsResultTable OnGsResultTable;
};

// The first text of the wizard's records that the file cannot hold (a double quote or a line
// break in a text item, a comma in the path line of an embedded file), or empty.
std::string UnstorableHeaText(const WizardState& wizard);

// Writes the project of the wizard (its records, HeaPageDone, its graph-file variables and the
// registered files: the work-folder copy, or the registered file when the copy is missing) to
// `path`. False with `failure` naming what could not be saved: a text the format cannot hold, a
// registered file found nowhere, or the write itself (after "0039"); the previous file is then
// unchanged.
bool SaveHEAFile(const WizardState& wizard, const std::string& path, std::string& failure);

// Reads the whole project file into `project`; the embedded files are written under `staging`
// (a folder of the work set, made afresh). The file's tables are merged by abbreviation over
// `project.ConditionsHea` as the caller gives it (the initial record, which holds every row's
// definition: group, number, range), and each later page's record starts from the one before.
// False after "0039" or on a section that does not fit; `project` is then unchanged. The
// amplifier identification is read first, so a caller can check it (`ampOnly`) before reading
// the rest.
bool ReadHEAProject(const std::string& path, HeaProject& project, const std::string& staging, bool ampOnly = false);

// The description of a project's amplifier for message "0429" (the wizard's texts 125-132).
std::string HeaAmpDescription(const HeaAmpIdent& ident, const WizardState& wizard);
// True when the identification matches the connected amplifier; else "0429" with its description.
bool CheckAmpTypeOfHEAFile(const HeaAmpIdent& ident, const WizardState& wizard);

// Moves the staged copies into the work set's copy folders (HgfFileFolder, CommandFileFolder),
// replacing what is there, and removes the staging folder.
bool CommitStagedHeaFiles(const std::string& staging);

}  // namespace twr::advgs
