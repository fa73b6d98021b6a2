#include "tuning/gui/window_guards.h"

#include "app/message_service.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace twr::tuning {

bool IsOperationWindowOpen() {
    for (forms::Form* form : forms::LoadedForms()) {
        const std::string& name = form->Name();
        if (name == "prgope_frm" || name == "prgedit_frm" || name == "autoope_frm") return true;
    }
    return false;
}

bool ChkAnalyzerWindowBusy(std::int16_t kind) {
    if (kind != 3) return true;
    bool busy = forms::FindLoadedForm("graphRobust_frm") != nullptr;
    if (!busy) {
        if (forms::Form* robust = forms::FindLoadedForm("robust_frm")) {
            auto* first = dynamic_cast<forms::OptionButton*>(robust->FindControl("Option1", 0));
            busy = first != nullptr && first->Value();
        }
    }
    if (!busy) return true;
    app::ShowMessage("0336", "", app::kStyleExclamation, 0);
    return false;
}

}  // namespace twr::tuning
