// The graph window's print entry and the File menu's Print for it.
#include "app/window_files.h"
#include "graph/cls_graph2.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "platform/text/vb_error.h"

namespace twr::graph {

namespace {
constexpr std::int16_t kGraphWindowKind = 11;  // the File menu's kind of the graph window
}  // namespace

void graph2_frm::Graph2Print() { m_clsGraph2->PrintGraph(); }

void RegisterGraphWindowPrint() {
    // The graph window's other file operations may be registered already: only Print is added.
    app::WindowFileOperations operations;
    if (const app::WindowFileOperations* existing = app::FindWindowFileOperations(kGraphWindowKind))
        operations = *existing;
    operations.print = [] {
        auto* window = dynamic_cast<graph2_frm*>(LoadedGraph2Window());
        if (!window) vb::RaiseVbError(vb::VbErrObjectNotSet);
        window->Graph2Print();
    };
    app::RegisterWindowFileOperations(kGraphWindowKind, std::move(operations));
}

}  // namespace twr::graph
