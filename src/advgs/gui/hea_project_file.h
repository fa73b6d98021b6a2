// File Save and File Open of the gain search wizard: the project file (".hea") written from the
// wizard's records and read back onto its pages, and the saved graph files brought back from
// the folder beside the project. An open that fails leaves the wizard exactly as it was. GUI
// thread only.
#pragma once
#include <string>

namespace twr::advgs {

class DivoDevUDE_frm;

// The project file being opened, and set while a loaded project is shown on the pages (the page
// handlers then leave the position and command counts alone).
extern std::string HeaProjectPath;
extern bool LoadingProject;

// File Save: offers to keep the graph files when the work folders hold any, then writes the
// project to SelectedFilePath; "0427" when it could not be written (the previous file stays).
bool SaveHEA(DivoDevUDE_frm& w);
// File Open of SelectedFilePath: reads it, shows its pages and brings back its graph files.
bool LoadHEAFile(DivoDevUDE_frm& w);
// Reads HeaProjectPath whole ("0467" while the on-line run window is open, "0429" for another
// amplifier, "0465" when it does not read) and shows it on the pages.
bool OpenHEAFile(DivoDevUDE_frm& w);
// Shows the records on the pages in order; a page that cannot be shown clears its own and the
// later pages' done flags.
bool DispHEAFileData(DivoDevUDE_frm& w);
// The graph files saved beside the project into the work folders; "0428" when the folder is
// missing, names another identification, or is not a plain folder of the project's own folder.
bool CopyGsGpfFolder(DivoDevUDE_frm& w, const std::string& projectPath);
// The folder's GraphID.dat names the wizard's GpfFileID.
bool CheckGpfIDFile(const DivoDevUDE_frm& w, const std::string& folder);

void ResetHeaProjectFileState();

}  // namespace twr::advgs
