// What the graph printings share: captions copied by name from a screen window onto its page,
// and the page released on every way out of a print.
#pragma once
#include <string>

#include "graph/graph_view.h"

namespace twr::graph {

// Copies a caption (or a box's text) to the control of a name on the page.
inline void Copy(const NamedControls& from, NamedControls& to, const std::string& fromName, int fromIndex,
                 const std::string& toName, int toIndex) {
    to.SetCaption(toName, toIndex, from.Caption(fromName, fromIndex));
}
inline void CopySame(const NamedControls& from, NamedControls& to, const std::string& name, int index = -1) {
    Copy(from, to, name, index, name, index);
}
inline void CopyRange(const NamedControls& from, NamedControls& to, const std::string& name, int first, int last) {
    for (int i = first; i <= last; ++i) CopySame(from, to, name, i);
}

// Releases a loaded page when it goes out of scope, so the next print starts from a fresh one.
class PageRelease {
public:
    explicit PageRelease(GraphPrintView& page) : page_(page) {}
    PageRelease(const PageRelease&) = delete;
    PageRelease& operator=(const PageRelease&) = delete;
    ~PageRelease() {
        try {
            page_.Unload();
        } catch (...) {
        }
    }

private:
    GraphPrintView& page_;
};

}  // namespace twr::graph
