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

// The system font library keeps caches for the life of the process; the leak checker of the
// sanitizer build is told to ignore them (they are not this program's allocations).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
