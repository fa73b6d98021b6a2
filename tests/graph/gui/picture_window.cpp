/*
 * Builds a form with a black graph picture and a white scale strip to its right, both scaled in
 * pixels, and reads single pixels back from their images.
 */
#include "picture_window.h"

#include <QColor>
#include <QImage>

#include "support/qt_application.h"

namespace twr::test {

namespace {
// The comma expression in the constructor below runs this before the Form base is built, since Qt
// needs its application object before any widget.
struct AppFirst {
    AppFirst() { EnsureQtApplication(); }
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

forms::Picture Solid(QColor color) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    return forms::Picture::FromImage(image);
}

// Coordinates count from 0, so x ends at 999 here; QImage gives an invalid colour outside the
// image.
QColor PictureWindow::GraphPixel(int x, int y) const { return PicGraphBox.Image().pixelColor(x, y); }
QColor PictureWindow::ScalePixel(int x, int y) const { return PicScaleBox.Image().pixelColor(x, y); }

}  // namespace twr::test
