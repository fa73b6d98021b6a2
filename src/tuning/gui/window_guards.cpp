/*
 * Decides from the names of the loaded windows whether another may open. Nothing is cached: both
 * checks walk the list of loaded forms at each call, and the second also shows the refusal message
 * itself.
 */
#include "tuning/gui/window_guards.h"

#include "app/message_service.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

bool IsOperationWindowOpen() {
    for (forms::Form* form : forms::LoadedForms()) {
        const std::string& name = form->Name();
        if (name == "prgope_frm" || name == "prgedit_frm" || name == "autoope_frm") return true;
    }
    return false;
}

std::int16_t ChkAnalyzerWindowBusy(std::int16_t kind) {
    std::string first;
    std::string second;
    if (kind == 1 || kind == 2) {
        first = "macana_frm";
    } else if (kind == 3) {
        first = "robust_frm";
        second = "graphRobust_frm";
    } else {
        return -1;
    }
    bool firstFound = false;
    bool secondFound = false;
    for (forms::Form* form : forms::LoadedForms()) {
        if (form->Name() == first) firstFound = true;
        if (!second.empty() && form->Name() == second) {
            // The second window alone is enough to refuse, so the search can stop and the first
            // window's option is not asked.
            secondFound = true;
            break;
        }
    }
    if (!firstFound && !secondFound) return -1;
    if (kind == 2 && RobustSavedState.Mode != 0) return -1;
    if (kind == 3 && !secondFound) {
        // The first window is known to be loaded here, since neither found would have returned
        // above. A missing option control counts as free.
        auto* option = dynamic_cast<forms::OptionButton*>(forms::FindLoadedForm(first)->FindControl("Option1", 0));
        if (option == nullptr || !option->Value()) return -1;
    }
    app::ShowMessage(kind == 3 ? "0336" : "0335", "", app::kStyleExclamation, 0);
    return 0;
}

}  // namespace twr::tuning
