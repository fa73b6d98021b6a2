// The graph buttons of the off-line and on-line search pages: the waveform of the chosen result,
// or one the user picks, opened in the graph window.
#include "advgs/engine/offline_runs.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/records/value_ranges.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace result_graphs {

// The graph window's kind in the window file operations.
constexpr std::int16_t kGraphWindowFileKind = 11;

// Shows the graph window, gives it the focus and reads SelectedFilePath into it; the path is
// cleared afterwards.
void ShowInGraphWindow() {
    forms::Form* graph = forms::ShowForm("graph2_frm");
    if (!graph) throw vb::VbError(vb::VbErrObjectNotSet);
    graph->Activate();
    if (const app::WindowFileOperations* files = app::FindWindowFileOperations(kGraphWindowFileKind);
        files && files->open)
        files->open();
    app::SelectedFilePath.clear();
}

}  // namespace result_graphs

bool DivoDevUDE_frm::OpenGpfOfGs(std::int32_t page) {
    if (page != 4 && page != 5) return false;
    try {
        const HeaData record = page == 4 ? OffGsHea : OnGsHea;
        const int k = page == 4 ? 1 : 2;
        std::int16_t position = 0, command = 0;
        GetSelectedPosCmd(static_cast<std::int16_t>(ComboSetPosition[k]->ListIndex()),
                          static_cast<std::int16_t>(ComboSetCommand[k]->ListIndex()), position, command, record);
        std::int32_t index = 1;
        GetChosenResultIndex(index, record);
        std::int16_t direction = 0;
        if (page == 5) {
            direction = ConditionsHea.BothDirections ? static_cast<std::int16_t>(ComboSetCcwOrCw->ListIndex() - 1)
                                                     : std::int16_t{2};
        }
        std::string path;
        if (!OpenResultGraph(path, page, index, position, command, direction)) return false;
        app::SelectedFilePath = path;
        result_graphs::ShowInGraphWindow();
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

bool DivoDevUDE_frm::OpenMediateGpf(std::int32_t page) {
    if (page != 4 && page != 5) return false;
    try {
        HeaEditData = page == 4 ? OffGsHea : OnGsHea;
        forms::Form* dialog = forms::FormInstance("HeaOutPutGpf_frm");
        if (!dialog) {
            NotYetAvailable("HeaOutPutGpf_frm");
            return false;
        }
        // The dialog names the file it chose in SelectedFilePath; nothing named: it was cancelled.
        app::SelectedFilePath.clear();
        dialog->Show(forms::vbModal);
        if (!app::SelectedFilePath.empty()) result_graphs::ShowInGraphWindow();
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

}  // namespace twr::advgs
