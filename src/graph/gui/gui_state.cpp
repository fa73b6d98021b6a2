#include "graph/gui/gui_state.h"

#include "graph/gui/graph2_print_frm.h"
#include "graph/gui/scroll_bar_color.h"
#include "platform/state/state_resets.h"

namespace twr::graph {

// The scroll bars given a colour and the look a test takes before a page is printed.
void ResetGuiFolderState() {
    RemoveEveryScrollBarColor();
    Graph2PrintPage::BeforePrint() = nullptr;
}

}  // namespace twr::graph

TWR_STATE_RESET(twr_state_reset_graph_gui, twr::state::kRankGraph + twr::state::kRankWindows, "graph windows",
                twr::graph::ResetGuiFolderState)
