/*
 * Keeps, per window, a list of the scroll bars given a colour, so the colour can be taken off
 * again. A window must be installed before bars are added; removal resets the bars still alive and
 * forgets the window.
 */
#include "graph/gui/scroll_bar_color.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/forms/controls.h"

namespace twr::graph {

namespace {
struct Registered {
    forms::ScrollBar* bar;
    QPointer<QWidget> widget;  // null once the bar is gone
};
std::map<const forms::Form*, std::vector<Registered>>& Registries() {
    static std::map<const forms::Form*, std::vector<Registered>> registries;
    return registries;
}

// `bar` is a plain pointer that may dangle, so it is used only while the QPointer shows its widget
// still exists.
void GiveBack(std::vector<Registered>& bars) {
    for (Registered& r : bars)
        if (r.widget) r.bar->SetBarColor(forms::ScrollBar::kNoBarColor);
    bars.clear();
}
}  // namespace

void InstallScrollBarColor(forms::Form& window) {
    // Installing twice starts afresh: bars from the earlier registration lose their colour first.
    RemoveScrollBarColor(window);
    Registries()[&window];
}

void AddScrollBarColor(forms::Form& window, forms::ScrollBar& bar, forms::VbColor color) {
    auto found = Registries().find(&window);
    // Without a prior install the bar is neither recorded nor coloured.
    if (found == Registries().end()) return;
    std::vector<Registered>& bars = found->second;
    // A live bar added again keeps its first colour. The widget test lets a new bar at a destroyed
    // one's address register.
    if (std::any_of(bars.begin(), bars.end(), [&](const Registered& r) { return r.bar == &bar && r.widget; })) return;
    bars.push_back({&bar, QPointer<QWidget>(bar.Widget())});
    bar.SetBarColor(color);
}

void RemoveScrollBarColor(forms::Form& window) {
    auto found = Registries().find(&window);
    if (found == Registries().end()) return;
    GiveBack(found->second);
    Registries().erase(found);
}

void RemoveEveryScrollBarColor() {
    for (auto& [window, bars] : Registries()) GiveBack(bars);
    Registries().clear();
}

int ScrollBarColorCount(const forms::Form& window) {
    auto found = Registries().find(&window);
    // Entries whose widget is gone still count until the list is cleared.
    return found == Registries().end() ? 0 : static_cast<int>(found->second.size());
}

int ScrollBarColorCount() {
    int count = 0;
    for (const auto& [window, bars] : Registries()) count += static_cast<int>(bars.size());
    return count;
}

}  // namespace twr::graph
