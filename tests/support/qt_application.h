// The one QApplication of a test program, made on first use and kept to the end of the process.
#pragma once

namespace twr::test {

void EnsureQtApplication();

// As the first member of a fixture: the application exists before the fixture's widgets.
struct QtApp {
    QtApp() { EnsureQtApplication(); }
};

}  // namespace twr::test
