#include "graph/wiring.h"

#include "app/hooks.h"
#include "graph/graph_settings.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/graph3_frm.h"
#include "graph/gui/graph_mlt_ax_frm.h"
#include "graph/gui/graph_mlt_ax_sel_frm.h"
#include "graph/gui/graphfft_frm.h"

namespace twr::graph {

void Wire() {
    RegisterGraphWindows();
    RegisterGraphWindowFiles();
    RegisterGraphWindowPrint();
    RegisterTorqueWindow();
    RegisterFftWindow();
    RegisterMultiAxisGraphWindow();
    RegisterMultiAxisSelectionDialog();
    // The remembered graph settings of every model on a first start.
    app::Hooks().initRememberedTables.Add([] { InitRememberedGraphSettings(); });
    // One remembered graph record per special data set of the catalogue.
    app::Hooks().resizeSpecialSetTables.Add([](std::int16_t count) { ResizeSpecialGraphSet(count); });
}

}  // namespace twr::graph
