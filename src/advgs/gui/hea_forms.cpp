#include "advgs/gui/hea_forms.h"

#include <array>

#include "app/message_service.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

void IsHeaFormOpen(std::int16_t kind, std::int16_t& answer) {
    static constexpr std::array<const char*, 11> kNames = {
        "macana_frm",     "graph2_frm",       "graphMltAxSel_frm", "HeaGS_frm",   "HeaFBCursor_frm", "HeaFBSet_frm",
        "heaGpfSave_frm", "HeaOutPutGpf_frm", "HEASetting_frm",    "manadat_frm", "DivoDevUDE_frm"};
    answer = 0;
    if (kind < 0 || kind >= static_cast<std::int16_t>(kNames.size())) {
        app::ReportRunTimeError(vb::VbError(vb::VbErrSubscript));
        return;
    }
    answer = forms::FindLoadedForm(kNames[static_cast<std::size_t>(kind)]) != nullptr ? -1 : 0;
}

}  // namespace twr::advgs
