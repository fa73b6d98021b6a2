#include "support/qt_application.h"

#include <QApplication>

namespace twr::test {

void EnsureQtApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "twr_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it among the exit-time statics crashes Qt.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

}  // namespace twr::test
