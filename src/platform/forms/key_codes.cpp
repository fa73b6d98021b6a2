// Key mapping shared by the text box and the grid.
#include "platform/forms/key_codes.h"

#include <QApplication>
#include <QPointer>

namespace twr::forms {

int VbKeyCode(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Comma: return 188;
    default: return 0;
    }
}

int VbShiftState(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= 1;
    if (modifiers & Qt::ControlModifier) shift |= 2;
    if (modifiers & Qt::AltModifier) shift |= 4;
    if (modifiers & Qt::MetaModifier) shift |= 8;
    return shift;
}

int VbKeyAscii(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    default: break;
    }
    QString text = event.text();
    if (text.size() != 1) return 0;
    return text.at(0).unicode();
}

namespace {

// The widget that got the focus last as far as the program's controls are concerned; it keeps it
// while the program is in the background or a popup menu is open.
QPointer<QObject>& FocusHolder() {
    static QPointer<QObject> holder;
    return holder;
}

bool IsWindowSwitch(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

bool RaisesGotFocus(QObject* widget, Qt::FocusReason reason) {
    if (IsWindowSwitch(reason) && FocusHolder() == widget) return false;  // back from the background
    FocusHolder() = widget;
    return true;
}

bool RaisesLostFocus(QObject* widget, Qt::FocusReason reason) {
    // A popup menu, or no window of the program active any more: the widget keeps the focus.
    if (reason == Qt::PopupFocusReason) return false;
    if (reason == Qt::ActiveWindowFocusReason && QApplication::activeWindow() == nullptr) return false;
    if (FocusHolder() == widget) FocusHolder() = nullptr;
    return true;
}

}  // namespace twr::forms
