#include "advgs/gui/hea_project_file.h"

#include <filesystem>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/work_folders.h"
#include "advgs/wizard/hea_project.h"
#include "advgs/wizard/wizard_nav.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "platform/forms/form.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"

namespace twr::advgs {

namespace fs = std::filesystem;

std::string HeaProjectPath;
bool LoadingProject = false;

namespace {

// The hourglass for the life of the guard.
struct HeaBusyCursor {
    HeaBusyCursor() { forms::SetMousePointer(forms::vbHourglass); }
    ~HeaBusyCursor() { forms::SetMousePointer(forms::vbDefault); }
};

bool FolderHoldsGraphFiles(const std::string& folder) { return !text::ListFiles(folder, "*.gpf").empty(); }

// The staging folder of an open, inside the work set.
std::string HeaOpenStaging() { return HeaWorkBase + "/OpenStaging"; }

// A graph-folder name from a project file: empty (the project's own folder) or one plain name.
bool PlainGraphFolderName(const std::string& name) {
    if (name.empty()) return true;
    return name != "." && name != ".." && name.find('\0') == std::string::npos && !text::IsReservedPathChar(name);
}

// Copies a folder's tree, never following a symbolic link inside it.
void CopyHeaTree(const fs::path& from, const fs::path& into) {
    std::error_code ec;
    fs::create_directories(into, ec);
    if (ec) vb::RaiseVbError(vb::VbErrPathFileAccess);
    for (const auto& e : fs::directory_iterator(from, ec)) {
        if (e.is_symlink(ec)) continue;
        const fs::path target = into / e.path().filename();
        if (e.is_directory(ec)) {
            CopyHeaTree(e.path(), target);
        } else if (e.is_regular_file(ec)) {
            fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, ec);
            if (ec) vb::RaiseVbError(vb::VbErrPathFileAccess);
        }
    }
}

}  // namespace

void ResetHeaProjectFileState() {
    HeaProjectPath.clear();
    LoadingProject = false;
}

bool SaveHEA(DivoDevUDE_frm& w) {
    w.ResultSaveGpfFile = 7;
    if (FolderHoldsGraphFiles(OffGsFolder) || FolderHoldsGraphFiles(OnGsFolder)) {
        if (forms::Form* dialog = forms::FormInstance("heaGpfSave_frm")) {
            dialog->Show(forms::vbModal);
        } else {
            app::ShowMessage("9900", "heaGpfSave_frm", app::kStyleExclamation, 0);
        }
    }
    if (w.ResultSaveGpfFile == 7 || w.ResultSaveGpfFile == 2) w.GpfFolderName.clear();
    HeaBusyCursor busy;
    std::string failure;
    if (!SaveHEAFile(w, app::SelectedFilePath, failure)) {
        app::ShowMessage("0427", failure, app::kStyleExclamation, 0);
        return false;
    }
    return true;
}

bool LoadHEAFile(DivoDevUDE_frm& w) {
    const std::int32_t kept = w.FrameIndex;
    HeaProjectPath = app::SelectedFilePath;
    {
        HeaBusyCursor busy;
        if (!OpenHEAFile(w)) {
            w.FrameIndex = kept;
            HeaProjectPath.clear();
            return false;
        }
    }
    std::int32_t page = kept;
    SetFrameIndex(w, page);
    w.FlowClick(page);
    if (w.ResultSaveGpfFile == 1) CopyGsGpfFolder(w, HeaProjectPath);
    HeaProjectPath.clear();
    app::SelectedFilePath.clear();
    w.FrameIndex = page;
    return true;
}

bool OpenHEAFile(DivoDevUDE_frm& w) {
    bool runWindowOpen = false;
    IsHeaFormOpen(3, runWindowOpen);
    if (runWindowOpen) {
        app::ShowMessage("0467", "", app::kStyleExclamation, 0);
        return false;
    }
    HeaBusyCursor busy;
    const std::int32_t kept = w.FrameIndex;
    auto refuse = [&] {
        app::ShowMessage("0465", "", app::kStyleExclamation, 0);
        w.FrameIndex = kept;
        return false;
    };
    // The whole file is read, and its amplifier checked, before anything of the wizard changes.
    HeaProject ident;
    if (!ReadHEAProject(HeaProjectPath, ident, {}, true)) return refuse();
    if (!CheckAmpTypeOfHEAFile(ident.AmpIdent, w)) return refuse();
    // The file names its rows by abbreviation only: they are read over the initial record, which
    // gives each row its group, number and range.
    HeaProject project;
    if (!InitHeaValues(project.ConditionsHea)) return refuse();
    const std::string staging = HeaOpenStaging();
    if (!ReadHEAProject(HeaProjectPath, project, staging)) return refuse();
    if (!CommitStagedHeaFiles(staging)) return refuse();

    w.InitialFormatOfHeaVal();
    w.ConditionsHea = std::move(project.ConditionsHea);
    w.FbTuneHea = std::move(project.FbTuneHea);
    w.OffGsHea = std::move(project.OffGsHea);
    w.OnGsHea = std::move(project.OnGsHea);
    w.OffGsResultTable = std::move(project.OffGsResultTable);
    w.OnGsResultTable = std::move(project.OnGsResultTable);
    w.ResultSaveGpfFile = project.ResultSaveGpfFile;
    w.GpfFolderName = project.GpfFolderName;
    w.GpfFileID = project.GpfFileID;
    HeaPageDone = project.PageDone;
    const bool shown = DispHEAFileData(w);
    w.FrameIndex = kept;
    if (!shown) {
        // The pages that could be shown stay open; the later ones are cleared by the show.
        app::ShowMessage("0465", "", app::kStyleExclamation, 0);
        return true;
    }
    std::string name;
    FileNamePart(HeaProjectPath, name, true);
    w.SetCaption(w.WizardText[1] + w.WizardText[117] + name);
    return true;
}

bool DispHEAFileData(DivoDevUDE_frm& w) {
    LoadingProject = true;
    struct EndLoading {
        ~EndLoading() { LoadingProject = false; }
    } endLoading;
    const auto kept = HeaPageDone;
    HeaPageDone[3] = HeaPageDone[4] = HeaPageDone[5] = false;
    w.FrameIndex = 0;
    if (!w.SetHeaDataToWindow(1)) return false;
    HeaEditData = w.ConditionsHea;
    w.ChangeFrameArray();
    HeaPageDone = kept;
    if (!HeaPageDone[3]) {
        w.OnInitialFBtuneFrame();
    } else {
        HeaEditData = w.FbTuneHea;
        w.FrameIndex = 3;
        if (!w.SetHeaDataToFBWindow()) {
            for (int p = 2; p <= 5; ++p) HeaPageDone[static_cast<std::size_t>(p)] = false;
            return false;
        }
    }
    // A search page that cannot show its record is not done, nor is any page after it.
    if (!HeaPageDone[4]) {
        w.OnInitialOffGsFrame();
    } else {
        HeaEditData = w.OffGsHea;
        w.FrameIndex = 4;
        if (!w.SetHeaDataToOffGsWindow()) {
            HeaPageDone[4] = HeaPageDone[5] = false;
            return false;
        }
    }
    if (!HeaPageDone[5]) {
        w.OnInitialOnGsFrame();
    } else {
        HeaEditData = w.OnGsHea;
        w.FrameIndex = 5;
        if (!w.SetHeaDataToOnGsWindow()) {
            HeaPageDone[5] = false;
            return false;
        }
    }
    return true;
}

bool CheckGpfIDFile(const DivoDevUDE_frm& w, const std::string& folder) {
    const fs::path id = fs::path(folder) / "GraphID.dat";
    std::error_code ec;
    if (!fs::is_regular_file(id, ec)) return false;
    try {
        const int f = vb::OpenFreeFile(id.string(), vb::OpenMode::Input);
        std::string text;
        try {
            for (int i = 0; i < 4; ++i) vb::InputNumber(f);
            text = vb::InputItem(f);
        } catch (...) {
            vb::Close(f);
            throw;
        }
        vb::Close(f);
        return text == w.GpfFileID;
    } catch (const vb::VbError&) {
        return false;
    }
}

bool CopyGsGpfFolder(DivoDevUDE_frm& w, const std::string& projectPath) {
    std::error_code ec;
    const fs::path projectFolder = fs::path(projectPath).parent_path();
    const fs::path graphs = w.GpfFolderName.empty() ? projectFolder : projectFolder / w.GpfFolderName;
    // Only the project's own folder or a plain folder directly in it, never through a link.
    const bool safe = PlainGraphFolderName(w.GpfFolderName) && fs::is_directory(graphs, ec) &&
                      (w.GpfFolderName.empty() || !fs::is_symlink(graphs, ec));
    if (!safe || !CheckGpfIDFile(w, graphs.string())) {
        app::ShowMessage("0428", "", app::kStyleExclamation, 0);
        return false;
    }
    HeaBusyCursor busy;
    try {
        if (fs::exists(OnGsFolder, ec)) RecreateFolder(OnGsFolder);
        if (fs::exists(OffGsFolder, ec)) RecreateFolder(OffGsFolder);
        for (const char* sub : {"OffGS", "OnGs"}) {
            const fs::path from = graphs / sub;
            if (fs::is_directory(from, ec) && !fs::is_symlink(from, ec))
                CopyHeaTree(from, fs::path(HeaFolderPath) / sub);
        }
        const fs::path id = graphs / "GraphID.dat";
        if (!fs::is_symlink(id, ec))
            fs::copy_file(id, fs::path(HeaFolderPath) / "GraphID.dat", fs::copy_options::overwrite_existing, ec);
        if (ec) vb::RaiseVbError(vb::VbErrPathFileAccess);
        return true;
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        return false;
    }
}

}  // namespace twr::advgs
