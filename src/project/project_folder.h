// Project folders: the project file "project.prj" (where and under which name the project was
// saved, its descriptive text and the eleven saved system settings), saving the current work into
// a folder, and opening a project, which makes its settings current and restarts the program for
// its amplifier. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace twr::project {

inline constexpr const char* kProjectFileName = "project.prj";
inline constexpr const char* kProjectParamFileName = "paramet.prm";

// The name recorded on line 2 of the project file PrjFileLoad read last.
extern std::string StoredProjectName;
// The rename a project save moves its files with (::rename); a test sets one that fails part-way.
// ResetProjectFolderState puts ::rename back.
extern int (*SaveRename)(const char* from, const char* to);

// The project folder of a location and a name: one "/" between them.
std::string ProjectFolderPath(const std::string& location, const std::string& name);

// The 14 lines of a project file: the location, the name and the label, then the eleven saved
// system settings. False after "0005" (a setting missing).
bool ProjectFileLines(const std::string& location, const std::string& name, const std::string& label,
                      std::vector<std::string>& lines);
// Writes lines to path as a text file (replacing it only once written); a failure is raised.
void WriteProjectFileLines(const std::string& path, const std::vector<std::string>& lines);

// Writes the files of a project into `folder`, all or none: a missing folder is created (every
// missing level), `write` writes the files into a staging folder inside it (the path given) and
// gives false after its own message; then every file written replaces its namesake in the
// folder, the old ones going only once all new ones are in place, and the fixed files the
// amplifier type does not keep ("point.ptb", "point.ptbn", "program.pgfn") go last. Any failure
// leaves the folder's files as they were and removes the folders it created. True when placed;
// false after a message (file errors are reported here). SelectedFilePath is empty afterwards.
bool WriteProjectFilesTogether(const std::string& folder, const std::function<bool(const std::string& staging)>& write);

// Writes "project.prj" into ProjectFolder from ProjectLocation, ProjectFolderName, ProjectLabel
// and the saved system settings (program values untouched). -1 when written; 0 after "0005" (a
// setting missing) or "0012"/"0039" (the previous file stays as it was).
std::int16_t PrjFileSave();

// Reads "project.prj" of ProjectFolder. Mode 0 sets StoredProjectName only; mode 1 also sets
// ProjectLabel and saves the file's settings as the saved system settings, but only a complete,
// valid set (whole numbers, a listed model, a usable combination). False after "0039" (unreadable,
// not a regular file or longer than 14 lines can be, more than 14 lines) or, in mode 1, the first line of "0213" (not a
// usable project file); nothing is saved then.
bool PrjFileLoad(std::int16_t mode);

// The value of "PA19" of the parameter file at path (trimmed) into value; value unchanged when
// the file has no such record. A failure to read is raised (VbError; 321 for what is not a
// regular file or is longer than a parameter file can be).
void PrmPA19Read(const std::string& path, std::string& value);

// Saves the current work into ProjectFolderPath(ProjectLocation, ProjectFolderName): the project
// file, the parameter file (the model's initial values when no parameter was read yet) and the
// device file. Asks "0213" before it creates a missing folder and, except in ProjectDialogMode 4,
// "0215" before it replaces a project. Every file is written beside the folder first and replaces
// the old one only once all were written; the old files go only once every new one is in place:
// a failure at any step leaves the old project as it was, and a folder the save created is
// removed again. 0 when saved, 1 when declined or failed (after its message).
std::int16_t SaveProjectFolder();

// The restart of the program for the saved settings: ReloadMainWindow set, CloseAllConnections,
// RestartFlag set, Main.
void RestartProgram();

// Opens the project `name` in `location` (the project dialog's fields; clickedName is the folder
// the user last clicked in its list). True when opened: saved settings replaced, program
// restarted, parameters and device settings loaded, ProjectOpen/ProjectHasFolder set. False after
// its message; when a step after the restart refuses the project, the previous saved settings are
// put back and the program restarted again. windowsKept (when given) tells whether it stopped
// because the other windows were not closed.
bool OpenProject(const std::string& location, const std::string& name, const std::string& clickedName,
                 bool* windowsKept = nullptr);

void ResetProjectFolderState();

}  // namespace twr::project
