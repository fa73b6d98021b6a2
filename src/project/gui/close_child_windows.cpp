/*
 * Unloads the feature windows, working from a list gathered before the first one goes. The
 * refusals come first and leave the shared flags alone; ClosingWindows is true only while windows
 * are gathered and unloaded, and both the normal end and the VbError handler lower it again.
 */
#include "project/gui/close_child_windows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/message_service.h"
#include "app/startup.h"
#include "params/param_tables.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "project/project_state.h"

namespace twr::project {

namespace {

// The names are compared exactly, upper and lower case included.
bool IsKept(const std::string& name, std::int16_t mode) {
    if (name == "mdimain_frm" || name == "commun_frm" || name == "cmddialo_frm" || name == "RebMes_frm") return true;
    return mode == 1 && name == "sysset_frm";
}

// The pointer is only compared, never followed, so a form that is already gone can be asked about.
bool IsLoaded(forms::Form* form) {
    const std::vector<forms::Form*> loaded = forms::LoadedForms();
    return std::find(loaded.begin(), loaded.end(), form) != loaded.end();
}

}  // namespace

std::int16_t CloseChildWindows(std::int16_t mode) {
    try {
        if (params::WindowBusyFlags[0] || params::ParamWriteBusy) {
            app::ShowMessage("9603", "", app::kStyleExclamation, 0);
            return 1;
        }
        if (mode == 1) {
            if (app::ShowMessage("0165", "", 49, 0) == app::kButtonCancel) return 1;
        } else {
            forms::Form* main = forms::FindLoadedForm("mdimain_frm");
            if (main && main->WindowState() == forms::vbMinimized) main->SetWindowState(forms::vbMaximized);
            if (forms::Form* notice = forms::FormInstance("RebMes_frm")) notice->Show(forms::vbModal);
        }
        app::ChildWindowsClosed = true;
        ClosingWindows = true;
        // Unloading changes the set of loaded forms, so the windows are collected first and the
        // loops below run over this list.
        std::vector<forms::Form*> collected;
        for (forms::Form* form : forms::LoadedForms()) {
            if (!IsKept(form->Name(), mode)) collected.push_back(form);
        }
        // Last collected first; a window another one's unload took with it is skipped. Then
        // once more from the first for any window still held.
        for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
            if (IsLoaded(*it)) (*it)->Unload();
        }
        bool closed = true;
        for (forms::Form* form : collected) {
            // Only this second pass decides the result: a window that refuses the first Unload but
            // accepts this one still counts as closed.
            if (IsLoaded(form) && !form->Unload()) closed = false;
        }
        ClosingWindows = false;
        return closed ? 0 : 1;
    } catch (const vb::VbError& e) {
        ClosingWindows = false;
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        return 1;
    }
}

}  // namespace twr::project
