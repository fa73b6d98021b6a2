#include "graph/gui/scroll_bar_color.h"

#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/forms/controls.h"

namespace twr::graph {

namespace {
struct Registered {
    forms::ScrollBar* bar;
    QPointer<QWidget> widget;  // null once the bar is gone
};
forms::Form* subclassed = nullptr;
std::vector<Registered> bars;
}  // namespace

void InstallScrollBarColor(forms::Form& window) {
    RemoveScrollBarColor();
    subclassed = &window;
}

void AddScrollBarColor(forms::ScrollBar& bar, forms::VbColor color) {
    bars.push_back({&bar, QPointer<QWidget>(bar.Widget())});
    bar.SetBarColor(color);
}

void RemoveScrollBarColor() {
    for (Registered& r : bars)
        if (r.widget) r.bar->SetBarColor(forms::ScrollBar::kNoBarColor);
    bars.clear();
    subclassed = nullptr;
}

int ScrollBarColorCount() { return static_cast<int>(bars.size()); }

}  // namespace twr::graph
