#include "support/qt_application.h"

#include <QApplication>
#include <QThreadPool>

namespace twr::test {

void EnsureQtApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "twr_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it among the exit-time statics crashes Qt.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // Qt's pooled threads (image conversion and scaling) end after 30 idle seconds; one ending
    // while the leak check at exit suspends the threads crashes that check. They stay instead.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
}

}  // namespace twr::test
