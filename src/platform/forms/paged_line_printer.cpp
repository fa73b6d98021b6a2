#include "platform/forms/paged_line_printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "platform/forms/printer_qt.h"
#include "platform/forms/printing.h"
#include "platform/text/vb_error.h"

namespace twr::forms {

namespace {

constexpr int kPrinterError = 482;

QFont FontOf(const std::string& name, double size) {
    QFont font(QString::fromStdString(name));
    font.setPointSizeF(size > 0 ? size : 8);
    return font;
}

// The height of a line on the printer: the largest font of the line.
double LineHeight(const PagedLinePrinter::Line& line, QPaintDevice* device, double emptyHeight) {
    double height = emptyHeight;
    for (const auto& piece : line)
        height = std::max(height, QFontMetricsF(FontOf(piece.fontName, piece.fontSize), device).lineSpacing());
    return height;
}

}  // namespace

PagedLinePrinter::PagedLinePrinter(PrinterSettings target) : target_(std::move(target)) {}

void PagedLinePrinter::Print(const std::string& text, bool endLine) {
    lines_.back().push_back({currentX_, text, fontName_, fontSize_});
    lineOpen_ = true;
    if (endLine) {
        lines_.emplace_back();
        lineOpen_ = false;
        currentX_ = 0;
    } else {
        currentX_ = kFollows;
    }
}

void PagedLinePrinter::NewPage() {
    if (lineOpen_) {
        lines_.emplace_back();
        lineOpen_ = false;
        currentX_ = 0;
    }
    pageStarts_.push_back(lines_.size() - 1);
}

std::vector<std::vector<PagedLinePrinter::Line>> PagedLinePrinter::LayOut(int linesPerPage) const {
    linesPerPage = std::max(1, linesPerPage);
    std::vector<std::vector<Line>> pages;
    // The empty line after the last line end is not a line of its own.
    const std::size_t count = lineOpen_ ? lines_.size() : lines_.size() - 1;
    std::size_t onPage = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const bool asked = std::find(pageStarts_.begin(), pageStarts_.end(), i) != pageStarts_.end();
        if (pages.empty() || onPage == static_cast<std::size_t>(linesPerPage) || asked) {
            pages.emplace_back();
            onPage = 0;
        }
        pages.back().push_back(lines_[i]);
        ++onPage;
    }
    return pages;
}

void PagedLinePrinter::EndDoc() {
    // The page height and the line height on this printer decide how many lines fit.
    QPrinter measure(QPrinter::HighResolution);
    ApplyPrinterSettings(measure, target_);
    const QRectF paint = measure.pageLayout().paintRectPixels(measure.resolution());
    const double lineHeight = QFontMetricsF(FontOf(fontName_, fontSize_), &measure).lineSpacing();
    const int linesPerPage = std::max(1, static_cast<int>(std::floor(paint.height() / std::max(1.0, lineHeight))));
    const auto pages = LayOut(linesPerPage);
    if (pages.empty()) return;
    std::string error;
    const bool printed = PrintPages(
        target_, static_cast<int>(pages.size()),
        [&](QPainter& painter, const QRectF& page, int number) {
            const double pixelsPerTwip = painter.device()->logicalDpiX() / 1440.0;
            double y = page.top();
            for (const Line& line : pages[static_cast<std::size_t>(number)]) {
                const double height = LineHeight(line, painter.device(), lineHeight);
                double x = page.left();
                for (const auto& piece : line) {
                    const QFont font = FontOf(piece.fontName, piece.fontSize);
                    painter.setFont(font);
                    const QFontMetricsF metrics(font, painter.device());
                    const QString text = QString::fromStdString(piece.text);
                    if (piece.xTwips != kFollows) x = page.left() + piece.xTwips * pixelsPerTwip;
                    painter.drawText(QPointF(x, y + metrics.ascent()), text);
                    x += metrics.horizontalAdvance(text);
                }
                y += height;
            }
        },
        &error);
    lines_.assign(1, Line{});
    lineOpen_ = false;
    pageStarts_.clear();
    if (!printed) throw vb::VbError(kPrinterError, "Printer error: " + error);
}

void InstallPagedLinePrinter() {
    SetLinePrinterFactory([] { return std::make_unique<PagedLinePrinter>(CurrentPrinter()); });
}

}  // namespace twr::forms
