// The private work folders of one advanced gain search window, under the program's WorkFolder:
// a base folder with a random decimal name, created when it is named (owner-only) so that no
// other run can take it, and below it "HEAFolder" with MainData, HgfFile, CommandFile, OnGs and
// OffGS. Only a base created by this run, directly under WorkFolder, and what lies inside it are
// ever removed; a symbolic link inside is removed as a link, its target never touched. "/" is the
// separator of these paths. A failure shows "0039" and gives false. GUI thread only.
#pragma once
#include <string>

namespace twr::advgs {

// The path globals, set by InitHeaFolders.
extern std::string HeaWorkBase;
extern const std::string HeaFolderTag;  // "/HEAFolder"
extern std::string HeaFolderPath;
extern std::string MainDataFolder;
extern std::string HgfFileFolder;
extern std::string CommandFileFolder;
extern std::string OnGsFolder;
extern std::string OffGsFolder;

// Creates a new folder with a name of decimal digits directly under WorkFolder (up to 100
// candidates; a name that exists is never taken) and sets `path` to it. False, `path` unchanged,
// when none could be created.
bool MakeUniqueFolderName(std::string& path);
// Names and creates the base, then sets the other seven path texts. False when no base could be
// created (the texts unchanged): the wizard does not open then.
bool InitHeaFolders();
// The whole set made afresh and empty, inside the base this run created.
bool MakeHeaFolder();
// Removes the base with everything in it (read-only entries included); true when there is none.
bool DeleteHeaFolder();
// OffGsFolder made afresh and empty.
bool MakeOffGsFolder();
// The folder made afresh and empty; only a folder inside the base this run created.
bool RecreateFolder(const std::string& path);

// The path up to and including its last "/" or "\" ("C:\a\b.hea" gives "C:\a\"); without one
// `folder` is left unchanged. True.
bool FolderPart(const std::string& path, std::string& folder);
// The part after the last "/" or "\" (empty without one), without its extension when `strip` is
// set ("a.b.hea" gives "a.b"). True.
bool FileNamePart(const std::string& path, std::string& name, bool strip);

void ResetWorkFolderState();

}  // namespace twr::advgs
