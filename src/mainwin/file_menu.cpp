// The File menu of the main window: the project items (new, open, close, save, save as), the
// active window's file (open, save, save as JPEG, print) and Exit.
#include "mainwin/file_menu.h"

#include <filesystem>

#include "app/app_state.h"
#include "app/gui/printer_choice.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "project/file_dialogs.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "testrun/point_table.h"

namespace twr::mainwin {

std::int16_t WindowKind = 0;
std::string DialogFilter;
std::string DialogDefaultExt;

namespace {

// Item indexes of the File menu that the handler also tests directly.
constexpr int kOpenFileItem = 6;
constexpr int kSaveFileItem = 7;
constexpr int kPrintItem = 10;

void SetDialog(const std::string& filter, const std::string& ext, const std::string& secondExt = {}) {
    DialogFilter = filter;
    DialogDefaultExt = ext;
    project::DialogExtensionList = {ext, secondExt};
}

bool IsFileError(int n) { return n == 52 || (n >= 61 && n <= 71) || n == 75 || n == 76; }
// Printer error, property not supported by the driver, printer information unavailable, page
// image not printable on this printer.
bool IsPrinterError(int n) { return n == 482 || n == 483 || n == 484 || n == 486; }

// The File menu's report of a failed step: the number and, on the next line, its text.
void ReportStepError(const vb::VbError& e) {
    forms::SetMousePointer(forms::vbDefault);
    const std::string detail = std::to_string(e.number) + "\r\n" + e.description;
    if (IsFileError(e.number))
        app::ShowMessage("0012", detail, app::kStyleExclamation, 0);
    else if (IsPrinterError(e.number))
        app::ShowMessage("0284", detail, app::kStyleExclamation, 0);
    else
        app::ShowMessage("0039", detail, app::kStyleExclamation, 0);
}

// Runs one step of a File-menu click; a failure is reported and the click goes on. False when
// the step failed.
template <class F>
bool Step(F&& step) {
    try {
        step();
        return true;
    } catch (const vb::VbError& e) {
        ReportStepError(e);
    } catch (const std::exception& e) {
        ReportStepError(vb::VbError(vb::VbErrInvalidCall, e.what()));
    }
    return false;
}

}  // namespace

void ResetFileMenu() {
    WindowKind = 0;
    DialogFilter.clear();
    DialogDefaultExt.clear();
    project::ResetFileDialogs();
}

void ClassifyActiveWindow(const std::string& w, int item) {
    const bool type12or13 = app::AmplifierType == 12 || app::AmplifierType == 13;
    if (w == "paramet_frm") {
        WindowKind = 2;
        if (type12or13)
            SetDialog("*.pri|*.pri|All File|*.*", "pri");
        else
            SetDialog("*.prm|*.prm", "prm");
    } else if (w == "prgope_frm") {
        WindowKind = 5;
        SetDialog("*.prg|*.prg", "prg");
    } else if (w == "alarmdsp_frm") {
        WindowKind = 6;
        SetDialog("*.amo|*.amo", "amo");
    } else if (w == "macana_frm") {
        WindowKind = 9;
        SetDialog("*.hgf|*.hgf", "hgf");
    } else if (w == "gain_frm") {
        WindowKind = 101;
        SetDialog("*.gan|*.gan", "gan");
    } else if (w == "graph2_frm") {
        WindowKind = 11;
        if (item == kSaveFileItem) {
            SetDialog(
                "*.gpf|*.gpf;*.GPF;*.GPf;*.GpF;*.Gpf;*.gPF;*.gPf;*.gpF|*.csv|*.csv;*.CSV;*.CSv;*.CsV;*.Csv;*.cSV;*.cSv;"
                "*.csV",
                "gpf", "csv");
        } else {
            SetDialog("*.gpf|*.gpf", "gpf");
        }
    } else if (w == "graph3_frm") {
        WindowKind = 111;
        SetDialog("*.gpf|*.gpf", "gpf");
    } else if (w == "msimu_frm") {
        WindowKind = 12;
        SetDialog("*.prm|*.prm", "prm");
    } else if (w == "msimumot_frm") {
        WindowKind = 13;
        SetDialog("*.hgf|*.hgf", "hgf");
    } else if (w == "msimGraph_frm") {
        WindowKind = 14;
    } else if (w == "DidoDevChk_frm" || w == "DidoDevLst_frm" || w == "DidoDevSet_frm") {
        WindowKind = 16;
        SetDialog("*.prd|*.prd", "prd");
    } else if (w == "PointDt_frm") {
        WindowKind = 17;
        if (app::AmplifierType == 25) {
            SetDialog("*.ptbn|*.ptbn|*.csv|*.csv", "ptbn", "csv");
        } else {
            SetDialog(
                "*.ptb|*.ptb;*.PTB;*.PTb;*.PtB;*.Ptb;*.pTB;*.pTb;*.ptB|*.csv|*.csv;*.CSV;*.CSv;*.CsV;*.Csv;*.cSV;*.cSv;"
                "*.csV",
                "ptb", "csv");
        }
    } else if (w == "prgope2_frm" || w.rfind("prgedit2_frm", 0) == 0) {
        WindowKind = 18;
        if (item == kOpenFileItem)
            SetDialog("*.pgfn|*.pgfn|*.pgf|*.pgf", "pgfn", "pgf");
        else if (item == kSaveFileItem)
            SetDialog("*.pgfn|*.pgfn", "pgfn");
    } else if (w == "graphFFT_frm") {
        WindowKind = 20;
    } else if (w == "DivoDevUDE_frm") {
        WindowKind = 82;
        SetDialog("*.hea|*.hea", "hea");
    } else {
        WindowKind = 0;
    }
}

void DisableIndexedMenus() {
    if (app::ParamDataLoaded) return;
    mdimain_frm* w = LoadedMainWindow();
    if (!w) return;
    for (int row : {6, 8}) {
        if (forms::MenuItem* item = w->SubMenu(1, MenuIndexTable[0][static_cast<std::size_t>(row)]))
            item->SetEnabled(false);
    }
}

// ---- the handlers

void mdimain_frm::submenu1_Click(int index) {
    WindowKind = 0;
    const int row = RowOfItem(0, index);
    if (row == 9) {
        // Exit: the close request asks first and may cancel; nothing else follows.
        Unload();
        return;
    }
    Step([&] { ClassifyActiveWindow(ActiveChildName(), index); });
    if (index == kPrintItem && !PreparePrinter()) return;
    if (row >= 0 && row <= 8) {
        Step([&] {
            switch (row) {
            case 0: ProNewMake(); break;
            case 1: submenu012_Click(0); break;
            case 2: CloseProject(); break;
            case 3: SaveProject(); break;
            case 4:
                project::ProjectDialogMode = 3;
                submenu014_Click(0);
                break;
            case 5: submenu012_Click(1); break;
            case 6: submenu014_Click(1); break;
            case 7: submenu014_Click(2); break;
            case 8: PrintWindowFile(); break;
            default: break;
            }
        });
    }
    Step([] {
        if (forms::Form* dialogHost = forms::FindLoadedForm("cmddialo_frm")) dialogHost->Unload();
    });
}

// The printer for a print: the point table's range first, then the printer dialog. False when
// cancelled, and when the preparation failed (its message was shown; nothing is printed then).
bool mdimain_frm::PreparePrinter() {
    try {
        if (WindowKind == 17) {
            forms::Form* range = forms::FormInstance("PointPri_frm");
            if (!range) return false;
            testrun::PrintConfirmed = false;
            range->Show(forms::vbModal);
            if (!testrun::PrintConfirmed) return false;
        }
        if (app::GetOsKind() != 0) return app::ChoosePrinter(this, forms::PD_PRINTSETUP) != 0;
        return app::ShowPrinterSetup(forms::PD_PRINTSETUP) == 0;
    } catch (const vb::VbError& e) {
        ReportStepError(e);
    } catch (const std::exception& e) {
        ReportStepError(vb::VbError(vb::VbErrInvalidCall, e.what()));
    }
    return false;
}

void mdimain_frm::PrintWindowFile() {
    const app::WindowFileOperations* operations = app::FindWindowFileOperations(WindowKind);
    if (!operations || !operations->print) return;
    forms::SetMousePointer(forms::vbHourglass);
    operations->print();
    forms::SetMousePointer(forms::vbDefault);
}

void mdimain_frm::submenu012_Click(int index) {
    if (index == 0) {
        project::ProjectLocation = app::DefaultProjectLocation;
        project::ProjectDialogMode = 2;
        ShowProjectDialog(1);
        return;
    }
    if (index != 1) return;
    if (project::ShowOpenDialog(DialogFilter, DialogDefaultExt, app::ProjectFolder) != 1) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(app::SelectedFilePath, ec)) {
        app::ShowMessage("0131", "", app::kStyleExclamation, 0);
        return;
    }
    const app::WindowFileOperations* operations = app::FindWindowFileOperations(WindowKind);
    std::int16_t state = 3;  // a kind without a reader leaves the menus as after a read
    if (operations && operations->open) state = operations->open();
    if (state == -1 || state == app::kMenuStateUnchanged) return;
    SetMenuState(state, 0);
    if (WindowKind == 2) DisableIndexedMenus();
}

void mdimain_frm::submenu014_Click(int index) {
    if (index == 0) {
        if (project::ProjectLocation.empty()) project::ProjectLocation = app::DefaultProjectLocation;
        ShowProjectDialog(project::ProjectDialogMode == 3 ? 4 : 3);
        return;
    }
    const app::WindowFileOperations* operations = app::FindWindowFileOperations(WindowKind);
    if (index == 1) {
        if (operations && operations->beforeSave && !operations->beforeSave()) return;
        if (project::ShowSaveDialog(DialogFilter, DialogDefaultExt, app::ProjectFolder) != 1) return;
        if (app::SelectedFilePath.empty()) return;
        // The writer replaces the file only once the new one is complete: nothing is deleted first.
        if (operations && operations->save) operations->save();
        return;
    }
    if (index == 2) {
        SetDialog("*.jpeg|*.jpeg", "jpeg");
        if (project::ShowSaveDialog(DialogFilter, DialogDefaultExt, app::ProjectFolder) != 1) return;
        if (app::SelectedFilePath.empty()) return;
        if (operations && operations->saveJpeg) operations->saveJpeg(app::SelectedFilePath);
    }
}

// The project dialog (modeless) acts by ProjectDialogMode; a build without it says the File-menu
// row that asked for it is not available.
void mdimain_frm::ShowProjectDialog(int row) {
    if (forms::Form* dialog = forms::FormInstance("MakePro_frm")) {
        dialog->Show();
        return;
    }
    NotAvailable(0, row);
}

void mdimain_frm::SaveProject() {
    project::ProjectDialogMode = 4;
    if (!project::ProjectHasFolder) {
        submenu014_Click(0);
        return;
    }
    if (app::ShowMessage("0206", "", app::kStyleExclamation | 3, 0) != app::kButtonYes) return;
    if (project::SaveProjectFolder() == 0) SetMenuState(0, 0);
}

void mdimain_frm::CloseProject() {
    if (app::ShowMessage("0205", "", app::kStyleExclamation | 4, 0) != app::kButtonYes) return;
    app::ChildWindowsClosed = true;
    project::ClosingWindows = true;
    // The feature windows close; the main window and the settings, serial host and dialog host
    // windows stay. A window that refuses to close is passed over.
    std::size_t position = 0;
    for (;;) {
        const std::vector<forms::Form*> loaded = forms::LoadedForms();
        if (position >= loaded.size()) break;
        forms::Form* form = loaded[position];
        const std::string& name = form->Name();
        if (name == "mdimain_frm" || name == "sysset_frm" || name == "commun_frm" || name == "cmddialo_frm" ||
            !form->Unload()) {
            ++position;
        }
    }
    project::ClosingWindows = false;
    if (app::ShowMessage("0206", "", app::kStyleExclamation | 4, 0) == app::kButtonYes) {
        project::ProjectDialogMode = 5;
        ShowProjectDialog(2);
        app::ProjectFolder.clear();
        return;
    }
    project::ProjectLabel.clear();
    project::ProjectFolderName.clear();
    app::ParamDataLoaded = false;
    project::RestartProgram();
    ApplySystemToMainWindow(*this);
    project::SetProjectOpen(false);
    SetMenuState(0, 0);
    app::ProjectFolder.clear();
}

}  // namespace twr::mainwin
