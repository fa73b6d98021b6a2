/*
 * Disables the program's windows and later enables the same ones from a record of the widgets it
 * changed. WindowsDisabled makes this one level deep: a second disable does nothing, so a single
 * enable undoes several disables in a row.
 */
#include "project/gui/host_window_control.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/forms/form.h"

namespace twr::project {

bool WindowsDisabled = false;

namespace {

// What was disabled: the window itself (state 1) or a top-level window it owns (state 2).
struct DisabledWindow {
    // A QPointer turns null when its widget is destroyed, so an entry may outlive its window.
    QPointer<QWidget> widget;
    int state = 0;
};
std::vector<DisabledWindow>& Disabled() {
    static std::vector<DisabledWindow> list;
    return list;
}

}  // namespace

QWidget* FindOwnedWindow(const forms::Form& owner) {
    QWidget* ownerWindow = owner.Window();
    if (!ownerWindow) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == ownerWindow || !top->isVisible() || !top->isEnabled()) continue;
        QWidget* below = top;
        for (QWidget* parent = top->parentWidget(); parent; parent = parent->parentWidget()) {
            if (parent == ownerWindow || parent == owner.Widget()) return below;
            // The variable trails one step behind parent, so on a match it holds the window just
            // under the owner. With an owner, its child A and A's child B, a walk from B moves it
            // from B to A and returns A.
            below = parent;
        }
    }
    return nullptr;
}

void DisableAllWindows() {
    if (WindowsDisabled) return;
    Disabled().clear();
    for (forms::Form* form : forms::LoadedForms()) {
        if (form->Enabled()) {
            form->SetEnabled(false);
            // Only a window that was enabled is recorded, so one disabled for another reason is
            // not enabled by EnableAllWindows.
            Disabled().push_back({form->Widget(), 1});
        } else if (QWidget* owned = FindOwnedWindow(*form)) {
            owned->setEnabled(false);
            Disabled().push_back({owned, 2});
        }
    }
    WindowsDisabled = true;
}

void EnableAllWindows() {
    if (!WindowsDisabled) return;
    for (DisabledWindow& d : Disabled()) {
        if (d.widget) d.widget->setEnabled(true);
        d.state = 0;
    }
    Disabled().clear();
    WindowsDisabled = false;
}

// Forgets the record without enabling a widget.
void ResetHostWindowControl() {
    WindowsDisabled = false;
    Disabled().clear();
}

}  // namespace twr::project
