/*
 * Disables the program's windows for the host and remembers which ones it changed. Loaded forms go
 * first, then visible top-level widgets; a widget reached both ways is listed once, because the
 * second visit finds it already disabled.
 */
#include "project/gui/host_windows.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/forms/form.h"

namespace twr::project {

namespace {
std::vector<QPointer<QWidget>> disabledForHost;

void DisableOnce(QWidget* widget) {
    if (!widget || !widget->isEnabled()) return;
    widget->setEnabled(false);
    disabledForHost.emplace_back(widget);
}
}  // namespace

// A repeated call adds only widgets that are enabled at that moment.
void DisableAllWindows() {
    for (forms::Form* form : forms::LoadedForms()) DisableOnce(form->Widget());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) DisableOnce(widget);
    }
}

void EnableAllWindows() {
    for (const QPointer<QWidget>& widget : disabledForHost) {
        if (widget) widget->setEnabled(true);
    }
    disabledForHost.clear();
}

}  // namespace twr::project
