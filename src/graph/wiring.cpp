#include "graph/wiring.h"

#include "app/hooks.h"
#include "graph/graph_settings.h"
#include "graph/gui/graph2_frm.h"

namespace twr::graph {

void Wire() {
    RegisterGraphWindows();
    RegisterGraphWindowFiles();
    RegisterGraphWindowPrint();
    // The remembered graph settings of every model on a first start.
    app::Hooks().initRememberedTables.Add([] { InitRememberedGraphSettings(); });
}

}  // namespace twr::graph
