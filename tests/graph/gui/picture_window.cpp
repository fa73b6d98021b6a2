#include "picture_window.h"

#include <QApplication>
#include <QColor>
#include <QImage>

namespace twr::test {

void EnsureGraphQtApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "graph_gui_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it among the exit-time statics crashes Qt.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

namespace {
struct AppFirst {
    AppFirst() { EnsureGraphQtApplication(); }
};
}  // namespace

PictureWindow::PictureWindow() : Form((AppFirst(), "graph_test_frm"), forms::FormKind::TopLevel) {
    PicGraphBox.Move(0, 0, forms::PixelsToTwips(1000), forms::PixelsToTwips(500));
    PicGraphBox.SetScaleMode(forms::vbPixels);
    PicGraphBox.SetBackColor(forms::vbBlack);
    PicScaleBox.Move(forms::PixelsToTwips(1000), 0, forms::PixelsToTwips(60), forms::PixelsToTwips(500));
    PicScaleBox.SetScaleMode(forms::vbPixels);
    PicScaleBox.SetBackColor(forms::vbWhite);
}

QColor PictureWindow::GraphPixel(int x, int y) const { return PicGraphBox.Image().pixelColor(x, y); }
QColor PictureWindow::ScalePixel(int x, int y) const { return PicScaleBox.Image().pixelColor(x, y); }

}  // namespace twr::test

// The system font library keeps caches for the life of the process; the leak checker of the
// sanitizer build is told to ignore them (they are not this program's allocations).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
