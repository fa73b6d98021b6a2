// Printing to a printer or a PDF file, JPEG pictures of windows and images, and the clipboard.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/ui.h"

class QImage;
class QPainter;
class QRectF;
class QWidget;

namespace twr::forms {

// The program's current printer: the print target every window prints to, changed by the
// print dialog. Starts as the system's default printer (or an empty device name when there is
// none).
PrinterSettings& CurrentPrinter();
// Device names of the installed printers, in the system's order.
std::vector<std::string> InstalledPrinters();
// Puts a fixed list in place of the system's printers (tests); nothing: the system's list again.
void SetInstalledPrinters(std::optional<std::vector<std::string>> names);

// Draws page `page` (from 0) on `painter`; `pageRect` is the printable area in device pixels.
using PagePainter = std::function<void(QPainter& painter, const QRectF& pageRect, int page)>;
// Prints `pageCount` pages to `target` (a PDF file when its outputFile is set, else its device;
// an empty device name means the default printer). False with a reason in `error` on failure.
bool PrintPages(const PrinterSettings& target, int pageCount, const PagePainter& draw, std::string* error = nullptr);
// Prints one image on one page, scaled to fit the printable area and keeping its proportions.
bool PrintImage(const QImage& image, const PrinterSettings& target, std::string* error = nullptr);

// What a widget shows now, as an image.
QImage GrabWidget(QWidget* widget);
// The JPEG file's bytes of an image (24 bits per pixel). quality: 0-100, or -1 for the library's
// default. Empty for an empty image or when the encoder fails.
std::string EncodeJpeg(const QImage& image, int quality = -1);
// Writes a JPEG file (24 bits per pixel), replacing an existing one only once the new file is
// complete: on failure an earlier file stays as it was. quality as for EncodeJpeg. False with a
// reason in `error` on failure.
bool SaveJpeg(const QImage& image, const std::string& path, int quality = -1, std::string* error = nullptr);
// Puts an image on the clipboard.
void CopyImageToClipboard(const QImage& image);

}  // namespace twr::forms
