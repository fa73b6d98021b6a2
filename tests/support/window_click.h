// Clicks as the window system delivers them: to the top-level window under the pointer, which
// hands the press to the widget there, so that the program's filters on the window see it first
// (QTest's widget clicks skip that step). With a click-to-focus window manager the clicked window
// then becomes the active window; on a platform without one (offscreen) the click does it here,
// after the press, the later of the two orders a window manager may take.
#pragma once
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace twr::test {

enum class ClickKind { Single, Double };

// A click on `widget` at `at` (its own coordinates; its centre when null).
inline void ClickInWindow(QWidget* widget, QPoint at = {}, ClickKind kind = ClickKind::Single,
                          Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    if (at.isNull()) at = widget->rect().center();
    QWidget* top = widget->window();
    QWindow* handle = top->windowHandle();
    const QPoint inWindow = widget->mapTo(top, at);
    if (kind == ClickKind::Double) {
        QTest::mouseDClick(handle, button, modifiers, inWindow);
    } else {
        QTest::mouseClick(handle, button, modifiers, inWindow);
    }
    // A window a modal one blocks does not come to the front.
    QWidget* modal = QApplication::activeModalWidget();
    if (top->isVisible() && QApplication::activeWindow() != top && (!modal || modal == top) &&
        !QApplication::activePopupWidget())
        QApplication::setActiveWindow(top);
    QApplication::processEvents();
}

}  // namespace twr::test
