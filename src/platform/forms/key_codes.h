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

// Whether a focus change of a control's widget is raised as GotFocus / LostFocus. A control does
// not lose the focus when the whole program is switched away (to another program, or to a popup
// menu) and does not get it again when the program comes back; it does when the focus moves to
// or from a control of another window of the program, an MDI child being activated included.
bool RaisesGotFocus(QObject* widget, Qt::FocusReason reason);
bool RaisesLostFocus(QObject* widget, Qt::FocusReason reason);

}  // namespace twr::forms
