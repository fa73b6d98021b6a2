// Printing, JPEG pictures and the clipboard.
#include "platform/forms/printing.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinterInfo>
#include <QWidget>
#include <optional>

#include "platform/forms/printer_qt.h"
#include "platform/forms/qt_convert.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"

namespace twr::forms {

namespace {

// Turns plain printer settings into a configured QPrinter, paints pages through a caller's
// function, and encodes images as JPEG. PrintImage is a one-page PrintPages, which checks the
// target before ApplyPrinterSettings configures the printer. ReadPrinterSettings goes the other
// way and shares the paper table with it. Two values last between calls: the current printer,
// filled on first use, and an optional list that stands in for the system's printers. Failures
// found here come back as false or an empty result, with a reason when the caller passed an error
// string.
struct PaperMap {
    int windowsCode;
    QPageSize::PageSizeId id;
};
// Searched by code when settings are applied and by page size when they are read back. Both loops
// run to the end, so with a duplicate the last entry would win.
constexpr PaperMap kPapers[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3},        {9, QPageSize::A4},
    {11, QPageSize::A5},    {13, QPageSize::B5},   {7, QPageSize::Executive}, {24, QPageSize::Ledger},
};

// Empty until the first CurrentPrinter call, so the system is not asked for its default printer
// during static initialisation.
std::optional<PrinterSettings> currentPrinter;

}  // namespace

// An output file wins over a device name. With neither, the printer stays on the device it was
// constructed with.
void ApplyPrinterSettings(QPrinter& printer, const PrinterSettings& settings) {
    if (!settings.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQ(settings.outputFile));
    } else if (!settings.deviceName.empty()) {
        printer.setPrinterName(ToQ(settings.deviceName));
    }
    printer.setCopyCount(std::max(settings.copies, 1));
    printer.setPageOrientation(settings.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDuplex(settings.duplex == 2   ? QPrinter::DuplexLongSide
                      : settings.duplex == 3 ? QPrinter::DuplexShortSide
                                             : QPrinter::DuplexNone);
    for (const auto& paper : kPapers) {
        // A paper code that is not in the table leaves the printer's page size as it was.
        if (paper.windowsCode == settings.paperSize) printer.setPageSize(QPageSize(paper.id));
    }
}

PrinterSettings ReadPrinterSettings(const QPrinter& printer, const PrinterSettings& previous) {
    // Starting from the previous settings keeps what is not read back below, such as the device
    // name while printing to a file, or a paper code whose page size is not in the table.
    PrinterSettings s = previous;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        s.outputFile = FromQ(printer.outputFileName());
    } else {
        // A file name left here would make ApplyPrinterSettings choose PDF output again and ignore
        // the device.
        s.outputFile.clear();
        s.deviceName = FromQ(printer.printerName());
    }
    s.copies = printer.copyCount();
    s.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: s.duplex = 2; break;
    case QPrinter::DuplexShortSide: s.duplex = 3; break;
    default: s.duplex = 1; break;
    }
    QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
    for (const auto& paper : kPapers) {
        if (paper.id == id) s.paperSize = paper.windowsCode;
    }
    return s;
}

// Returns a reference to the shared settings, so a caller's changes are seen by later callers.
PrinterSettings& CurrentPrinter() {
    if (!currentPrinter) {
        currentPrinter.emplace();
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull()) currentPrinter->deviceName = FromQ(info.printerName());
    }
    return *currentPrinter;
}

namespace {
std::optional<std::vector<std::string>> installedOverride;
}  // namespace

void SetInstalledPrinters(std::optional<std::vector<std::string>> names) { installedOverride = std::move(names); }

std::vector<std::string> InstalledPrinters() {
    // An override holding an empty list counts as set and reports no printers.
    if (installedOverride) return *installedOverride;
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(FromQ(name));
    return names;
}

bool PrintPages(const PrinterSettings& target, int pageCount, const PagePainter& draw, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    QPrinter printer(QPrinter::HighResolution);
    // The printer checks are skipped for a PDF file, which needs no installed printer.
    if (target.outputFile.empty()) {
        if (QPrinterInfo::availablePrinterNames().isEmpty()) return fail("no printer is installed");
        if (!target.deviceName.empty() && QPrinterInfo::printerInfo(ToQ(target.deviceName)).isNull()) {
            return fail("printer not found: " + target.deviceName);
        }
    }
    ApplyPrinterSettings(printer, target);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return fail(target.outputFile.empty() ? "the printer cannot be opened" : "cannot write " + target.outputFile);
    }
    QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The painter's origin is already the corner of the printable area, so keeping the rectangle's
    // offset would add the margin twice.
    page.moveTo(0, 0);
    for (int i = 0; i < pageCount; ++i) {
        // begin() has already opened the first page: three pages need two newPage calls.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return fail("the printer refused a new page");
        }
        draw(painter, page, i);
    }
    if (!painter.end()) return fail("printing failed");
    return true;
}

bool PrintImage(const QImage& image, const PrinterSettings& target, std::string* error) {
    if (image.isNull()) {
        if (error) *error = "empty image";
        return false;
    }
    return PrintPages(
        target, 1,
        [&image](QPainter& painter, const QRectF& page, int) {
            // An image of 4000 x 3000 on a page area of 2000 x 2000 becomes 2000 x 1500, placed at
            // the top left. Smaller images are enlarged the same way.
            QSizeF size = QSizeF(image.size()).scaled(page.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(page.topLeft(), size), image);
        },
        error);
}

QImage GrabWidget(QWidget* widget) {
    if (!widget) return {};
    return widget->grab().toImage();
}

std::string EncodeJpeg(const QImage& image, int quality) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    // A negative quality leaves the writer's default; 150 becomes 100.
    if (quality >= 0) writer.setQuality(std::min(quality, 100));
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888))) return {};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool SaveJpeg(const QImage& image, const std::string& path, int quality, std::string* error) {
    if (image.isNull()) {
        if (error) *error = "empty image";
        return false;
    }
    // Encoding in memory first means that an encoder failure leaves the file at path untouched.
    const std::string bytes = EncodeJpeg(image, quality);
    if (bytes.empty()) {
        if (error) *error = "the JPEG encoder failed";
        return false;
    }
    try {
        vb::WriteFileReplacing(path, vb::OpenMode::Binary, 0, [&](int file) { vb::Put(file, bytes); });
    } catch (const vb::VbError& e) {
        if (error) *error = e.description;
        return false;
    }
    return true;
}

void CopyImageToClipboard(const QImage& image) { QApplication::clipboard()->setImage(image); }

}  // namespace twr::forms
