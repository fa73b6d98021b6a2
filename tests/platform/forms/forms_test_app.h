// The one QApplication of the forms test program.
#pragma once

namespace twr::test {
void EnsureQtApplication();
// As the first member of a fixture: the application exists before the fixture's widgets.
struct QtApp {
    QtApp() { EnsureQtApplication(); }
};
}
