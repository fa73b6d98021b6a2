// Starting a new project: the checks of the new-project window's three texts (location, project
// name, project label), the project folder they make, the first set of project files written from
// the model's initial data, and the switch of the main window to the new project. The window
// (src/project/gui/pronewmake_frm) shows the fields. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::project {

// The Enter key in a field of the window (0 location, 1 name, 2 label) holding text as typed:
// an empty location shows "0217", an empty name "0211" (OK/Cancel, the answer not used), and the
// focus stays; otherwise the focus moves on (location -> name -> label -> location). Gives the
// field that gets the focus.
int NewProjectEnterKey(int field, const std::string& text);

// The OK button over the three texts as typed. Checks the name ("0211", "0355", "0360"), the
// label ("0358", "0359") and the location ("0209"); the project folder is
// ProjectFolderPath(location, name), and the name can never lead outside the location. Asks
// "0215" before it replaces a project and "0213" before it uses a folder without one or creates
// a missing one. Then writes the project's files (PrjDataSet), closes the other windows
// (CloseChildWindows mode 1), shows the new project's tree and caption, applies the model's
// menus and opens the project. True when the project was created and is open (the window is to
// close). On every stop the open project's texts, folder and in-memory data are as they were;
// files written before a refused closing of the windows stay.
bool CreateNewProject(const std::string& location, const std::string& name, const std::string& label);

// Writes the files of a new project into ProjectFolder from ProjectLocation, ProjectFolderName
// and ProjectLabel: "project.prj", "paramet.prm" (the model's initial values, PA19 kept) and
// "device.prd"; type 23 also "point.ptb" (the model's template), type 25 "point.ptbn" and
// "program.pgfn" (empty programs). The parameter table, CurrentBlockValue, the device settings
// and the point and program tables hold the new project's data afterwards. The files replace
// their namesakes only once all were written; the fixed files of another type go after that.
// -1 when written; 0 after the failing writer's message (the folder's files as they were).
std::int16_t PrjDataSet();

}  // namespace twr::project
