/*
 * Checks the texts of a new project, asks before a folder is used or a project replaced, and
 * writes the first set of files. CreateNewProject closes the other windows, keeps a copy of the
 * open project's state, sets the shared project texts and calls PrjDataSet, which has
 * WriteNewProjectFiles fill a staging folder. The writers take their input from the shared state,
 * so the texts must be set first. A failure puts the copy back; success goes on to the tree, the
 * shell and the menus.
 */
#include "project/new_project.h"

#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "platform/text/fixed_record.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "project/device_file.h"
#include "project/hooks.h"
#include "project/project_dialog.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "project/project_tree.h"

namespace twr::project {

namespace {

constexpr std::int16_t kStyleYesNoQuestion = 36;
constexpr std::int16_t kTwoLines = 2;

bool Stop(const char* number, std::int16_t lines = 0) {
    app::ShowMessage(number, "", app::kStyleExclamation, lines);
    return false;
}

// What the open project holds before a creation replaces it, put back when the creation stops.
class OpenProjectKept {
public:
    // Copies the state as it is at construction, so the object has to exist before the first
    // shared value is overwritten.
    OpenProjectKept()
        : location_(ProjectLocation),
          name_(ProjectFolderName),
          label_(ProjectLabel),
          folder_(app::ProjectFolder),
          params_(std::make_unique<app::ParamTableType>(app::ParamTable)),
          dataLoaded_(app::ParamDataLoaded),
          block_(params::CurrentBlockValue),
          groups_(params::GroupEnabled),
          modelName_(params::TableModelName),
          modelCode_(params::TableModelCode),
          specialNo_(params::TableSpecialNo),
          devices_(app::DevSetTable) {
        // The test-run tables are held through an opaque pointer made by the hook; without the
        // hook it stays null and PutBack leaves those tables alone.
        if (app::Hooks().KeepTestRunTables) testRun_ = app::Hooks().KeepTestRunTables();
    }
    // Has to be called explicitly: there is no restoring destructor, so a successful creation just
    // drops the copies.
    void PutBack() {
        ProjectLocation = location_;
        ProjectFolderName = name_;
        ProjectLabel = label_;
        app::ProjectFolder = folder_;
        app::SelectedFilePath.clear();
        app::ParamTable = *params_;
        app::ParamDataLoaded = dataLoaded_;
        params::CurrentBlockValue = block_;
        params::GroupEnabled = groups_;
        params::TableModelName = modelName_;
        params::TableModelCode = modelCode_;
        params::TableSpecialNo = specialNo_;
        app::DevSetTable = devices_;
        if (testRun_ && app::Hooks().RestoreTestRunTables) app::Hooks().RestoreTestRunTables(testRun_);
    }

private:
    std::string location_, name_, label_, folder_;
    // On the heap, so a copy of the whole parameter table does not take up stack space.
    std::unique_ptr<app::ParamTableType> params_;
    bool dataLoaded_;
    std::string block_;
    std::array<std::int16_t, app::kParamGroupRows> groups_;
    std::string modelName_, modelCode_;
    std::int16_t specialNo_;
    std::vector<app::ParamRecord> devices_;
    std::shared_ptr<void> testRun_;
};

// The model's point-table template into the point table and the point file at path.
bool WriteTemplatePoints(const std::string& path) {
    // A creation without the point-table routines cannot load the template and fails.
    if (!app::Hooks().OpPntDt) app::LogEmptyHook("app::Hooks().OpPntDt");
    if (!app::Hooks().OpPntDt || app::Hooks().OpPntDt(4, 0) == 0) return false;
    // The shared path names the file only while the hook runs and is emptied whatever the hook
    // returns.
    app::SelectedFilePath = path;
    const bool written = app::CallHook(Hooks().saveProjectPoints, "project::Hooks().saveProjectPoints", true, path);
    app::SelectedFilePath.clear();
    return written;
}

// Emptied positioning programs and their file at path.
bool WriteEmptyPrograms(const std::string& path) {
    // Unlike the missing template routine above, a missing clearing routine is only logged and the
    // save still follows.
    if (app::Hooks().ClearProgramTable)
        app::Hooks().ClearProgramTable();
    else
        app::LogEmptyHook("app::Hooks().ClearProgramTable");
    app::SelectedFilePath = path;
    const bool written = app::CallHook(Hooks().saveProjectPrograms, "project::Hooks().saveProjectPrograms", true, path);
    app::SelectedFilePath.clear();
    return written;
}

// The files of a new project written into the staging folder; false after a writer's message.
bool WriteNewProjectFiles(const std::string& staging) {
    std::vector<std::string> lines;
    if (!ProjectFileLines(ProjectLocation, ProjectFolderName, ProjectLabel, lines)) return false;
    WriteProjectFileLines(text::JoinPath(staging, kProjectFileName), lines);

    // Success is -1 here and for CreateProjectDeviceFile, while the other writers give true.
    if (params::LoadParamDefaults() != -1) return false;
    // The path stays set until the load is done, since the save, the PA19 step and the load all
    // belong to this one staged file.
    app::SelectedFilePath = text::JoinPath(staging, kProjectParamFileName);
    if (!params::PrmFileSave()) return false;
    PrmPA19Read(app::SelectedFilePath, params::CurrentBlockValue);
    if (!params::PrmFileLoad(0, 1)) return false;
    app::SelectedFilePath.clear();

    if (CreateProjectDeviceFile(staging) != -1) return false;
    // Type 23 gets a point file alone, type 25 a point file under another extension and a program
    // file, other types neither.
    if (app::AmplifierType == 23 && !WriteTemplatePoints(text::JoinPath(staging, "point.ptb"))) return false;
    if (app::AmplifierType == 25) {
        if (!WriteTemplatePoints(text::JoinPath(staging, "point.ptbn"))) return false;
        if (!WriteEmptyPrograms(text::JoinPath(staging, "program.pgfn"))) return false;
    }
    return true;
}

}  // namespace

// Fields 0 and 1 keep the focus only when wholly empty: a name of blanks moves on here and is
// refused later by ProjectNameProblem, which trims it. The remainder wraps the label back to the
// location: (2 + 1) % 3 = 0.
int NewProjectEnterKey(int field, const std::string& text) {
    if (field == 0 && text.empty()) {
        app::ShowMessage("0217", "", app::kStyleOkCancelExclamation, kTwoLines);
        return field;
    }
    if (field == 1 && text.empty()) {
        app::ShowMessage("0211", "", app::kStyleOkCancelExclamation, kTwoLines);
        return field;
    }
    return (field + 1) % 3;
}

std::int16_t PrjDataSet() {
    const bool written = WriteProjectFilesTogether(app::ProjectFolder, WriteNewProjectFiles);
    // A writer that stops early can return with the path still set, so it is emptied here on both
    // outcomes.
    app::SelectedFilePath.clear();
    return written ? -1 : 0;
}

bool CreateNewProject(const std::string& location, const std::string& name, const std::string& label) {
    // The name is one plain folder name (no separator, not "." or ".."), so the project folder
    // always lies inside the location.
    if (const std::string problem = ProjectNameProblem(name); !problem.empty())
        return Stop(problem.c_str(), problem == "0211" ? kTwoLines : 0);
    const std::string trimmedLabel = text::Trim(label);
    if (trimmedLabel.empty()) return Stop("0358");
    // Counted in bytes, not characters: 50 pass and 51 stop, so a label with multi-byte characters
    // reaches the limit sooner.
    if (text::ByteLength(trimmedLabel) > kMaxProjectTextBytes) return Stop("0359");
    if (!DriveChk(location)) return false;

    const std::string folder = ProjectFolderPath(location, name);
    try {
        // Only a folder holding a project file counts as a project to replace; an existing folder
        // without one gets the same question as a missing folder.
        if (text::FolderExists(folder) && text::FileExists(text::JoinPath(folder, kProjectFileName))) {
            if (app::ShowMessage("0215", "", kStyleYesNoQuestion, kTwoLines) != app::kButtonYes) return false;
        } else if (app::ShowMessage("0213", "", kStyleYesNoQuestion, kTwoLines) != app::kButtonYes) {
            return false;
        }
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return false;
    }

    // The other windows are closed (the person is asked) before anything is written: a refusal
    // leaves the disk as it was and the open project goes on with its own data.
    if (app::CallHook(Hooks().closeChildWindows, "project::Hooks().closeChildWindows", std::int16_t{0},
                      std::int16_t{1}) != 0)
        return false;
    app::ChildWindowsClosed = false;
    // Made after the last refusal that needs no undoing and before the first assignment below.
    OpenProjectKept kept;
    ProjectLocation = location;
    ProjectFolderName = name;
    ProjectLabel = label;
    app::ProjectFolder = folder;
    if (PrjDataSet() != -1) {
        kept.PutBack();
        return false;
    }
    app::ParamDataLoaded = true;
    // The tree of a new project shows the model's default block setting.
    RefreshProjectTree(app::DefaultBlockSetting, 0, std::string());
    if (app::MainShell* shell = app::Shell()) shell->ApplySystem();
    SetProjectOpen(true);
    app::ShellSetMenuState(0, 0);
    return true;
}

}  // namespace twr::project
