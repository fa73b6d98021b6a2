/*
 * Collects a document as pages of texts and strokes in twips, and paints it on the target printer
 * only when the document ends. A measuring QPrinter, set up once from the target's settings,
 * supplies the page size and line heights, so Print can advance the position and break pages
 * before anything is painted. Drawing calls append to the last page in pages_, which therefore
 * always holds at least one page. EndDoc takes the finished pages, resets the position for the
 * next document and gives PrintPages a callback that turns twips into device pixels; a failed
 * print becomes a VbError.
 */
#include "platform/forms/paged_line_printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "platform/forms/printer_qt.h"
#include "platform/forms/printing.h"
#include "platform/forms/qt_convert.h"
#include "platform/text/vb_error.h"

namespace twr::forms {

namespace {

constexpr int kPrinterError = 482;

// No name: the program's own font, as a printer keeps its current font until one is chosen.
QFont FontOf(const std::string& name, double size) {
    QFont font = WithFace(QFont(), name);
    font.setPointSizeF(size > 0 ? size : 8);
    return font;
}

// A twip is 1/1440 inch, so 300 pixels at 600 dpi are half an inch, or 720 twips.
int ToTwips(double pixels, double dpi) {
    return static_cast<int>(std::lround(pixels * static_cast<double>(kTwipsPerInch) / dpi));
}

}  // namespace

PagedLinePrinter::PagedLinePrinter(PrinterSettings target)
    : target_(std::move(target)), measure_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    ApplyPrinterSettings(*measure_, target_);
    const QRectF paint = measure_->pageLayout().paintRectPixels(measure_->resolution());
    pageWidth_ = ToTwips(paint.width(), measure_->resolution());
    pageHeight_ = ToTwips(paint.height(), measure_->resolution());
}

PagedLinePrinter::~PagedLinePrinter() = default;

int PagedLinePrinter::TextHeight() const {
    // At least 1, because Print reads a lineHeight_ of 0 as "no line open".
    return std::max(
        1, ToTwips(QFontMetricsF(FontOf(fontName_, fontSize_), measure_.get()).lineSpacing(), measure_->resolution()));
}

// Only the first piece of a line can move to a new page; once it has set lineHeight_, the pieces
// after it stay on its page. Pieces 200 and 280 twips high on a line at 1000 move currentY_ to
// 1280 when the line ends, since the tallest counts.
void PagedLinePrinter::Print(const std::string& text, bool endLine) {
    const int height = TextHeight();
    // A line that would reach past the bottom starts the next page (never an empty one).
    if (lineHeight_ == 0 && currentY_ > 0 && currentY_ + height > pageHeight_ && !pages_.back().Empty()) {
        pages_.emplace_back();
        currentY_ = 0;
    }
    pages_.back().pieces.push_back({currentX_, currentY_, text, fontName_, fontSize_});
    lineHeight_ = std::max(lineHeight_, height);
    if (endLine) {
        currentY_ += lineHeight_;
        lineHeight_ = 0;
        currentX_ = 0;
    } else {
        currentX_ = kFollows;
    }
}

void PagedLinePrinter::DrawLine(int x1, int y1, int x2, int y2, int width) {
    pages_.back().strokes.push_back({x1, y1, x2, y2, std::max(1, width), false});
}

void PagedLinePrinter::DrawBox(int x1, int y1, int x2, int y2, int width) {
    pages_.back().strokes.push_back({x1, y1, x2, y2, std::max(1, width), true});
}

void PagedLinePrinter::NewPage() {
    pages_.emplace_back();
    currentX_ = 0;
    currentY_ = 0;
    lineHeight_ = 0;
}

std::vector<PagedLinePrinter::Page> PagedLinePrinter::Pages() const {
    std::vector<Page> pages = pages_;
    while (!pages.empty() && pages.back().Empty()) pages.pop_back();
    return pages;
}

void PagedLinePrinter::EndDoc() {
    // Copied and trimmed before the reset, so a document without content prints nothing, and a
    // failed print leaves no pages behind for the next document.
    const std::vector<Page> pages = Pages();
    pages_.assign(1, Page{});
    currentX_ = currentY_ = lineHeight_ = 0;
    if (pages.empty()) return;
    std::string error;
    const bool printed = PrintPages(
        target_, static_cast<int>(pages.size()),
        [&](QPainter& painter, const QRectF& area, int number) {
            const double pixelsPerTwip = painter.device()->logicalDpiX() / static_cast<double>(kTwipsPerInch);
            auto at = [&](int x, int y) {
                return QPointF(area.left() + x * pixelsPerTwip, area.top() + y * pixelsPerTwip);
            };
            const Page& page = pages[static_cast<std::size_t>(number)];
            // Carries the position from piece to piece: a kFollows piece starts where the text
            // before it ended, measured in the font and resolution of the device being painted.
            double x = area.left();
            for (const Piece& piece : page.pieces) {
                const QFont font = FontOf(piece.fontName, piece.fontSize);
                painter.setFont(font);
                const QFontMetricsF metrics(font, painter.device());
                const QString text = QString::fromStdString(piece.text);
                if (piece.xTwips != kFollows) x = at(piece.xTwips, 0).x();
                painter.drawText(QPointF(x, at(0, piece.yTwips).y() + metrics.ascent()), text);
                x += metrics.horizontalAdvance(text);
            }
            painter.setBrush(Qt::NoBrush);
            for (const Stroke& stroke : page.strokes) {
                painter.setPen(QPen(Qt::black, stroke.width * pixelsPerTwip));
                if (stroke.box)
                    painter.drawRect(QRectF(at(stroke.x1, stroke.y1), at(stroke.x2, stroke.y2)).normalized());
                else
                    painter.drawLine(at(stroke.x1, stroke.y1), at(stroke.x2, stroke.y2));
            }
        },
        &error);
    if (!printed) throw vb::VbError(kPrinterError, "Printer error: " + error);
}

void InstallPagedLinePrinter() {
    SetLinePrinterFactory([] { return std::make_unique<PagedLinePrinter>(CurrentPrinter()); });
}

}  // namespace twr::forms
