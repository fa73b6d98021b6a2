// Qt key events as VB key codes, character codes and shift states (for the layer's sources).
#pragma once
#include <QKeyEvent>

namespace twr::forms {

// Windows virtual-key code of a Qt key; 0 for keys without one.
int VbKeyCode(int qtKey);
// VB shift state: 1 Shift, 2 Ctrl, 4 Alt, 8 the Windows (Meta) key.
int VbShiftState(Qt::KeyboardModifiers modifiers);
// The character code a key types (13 Enter, 8 Backspace, 27 Escape...), 0 for none.
int VbKeyAscii(const QKeyEvent& event);

// Focus lost to or regained from another window or a popup menu (not a move between controls).
inline bool IsWindowSwitch(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace twr::forms
