// The line printer on a real printer or a PDF file. Texts, lines and boxes are kept with their
// positions in twips on their pages until the end of the document, then drawn with PrintPages.
// Line heights and the printable area come from the target printer when the document starts,
// so CurrentY follows the printed lines as they will stand on paper; a line that would reach
// past the bottom goes to a new page, since Qt's printer does not paginate text.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/line_printer.h"
#include "platform/forms/ui.h"

class QPrinter;

namespace twr::forms {

class PagedLinePrinter final : public LinePrinter {
public:
    // A piece printed without a new position follows the piece before it.
    static constexpr int kFollows = -1;
    // One text: where it starts (its top) and in which font.
    struct Piece {
        int xTwips = 0;  // or kFollows
        int yTwips = 0;
        std::string text;
        std::string fontName;
        double fontSize = 8;
    };
    // A line (box false) or the outline of a rectangle (box true) between two corners.
    struct Stroke {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int width = 1;
        bool box = false;
    };
    struct Page {
        std::vector<Piece> pieces;
        std::vector<Stroke> strokes;
        bool Empty() const { return pieces.empty() && strokes.empty(); }
    };

    explicit PagedLinePrinter(PrinterSettings target);
    ~PagedLinePrinter() override;

    void SetFontName(const std::string& name) override { fontName_ = name; }
    void SetFontSize(double points) override { fontSize_ = points; }
    void SetCurrentX(int twips) override { currentX_ = twips; }
    int CurrentY() const override { return currentY_; }
    void SetCurrentY(int twips) override { currentY_ = twips; }
    int PrintableWidth() const override { return pageWidth_; }
    void Print(const std::string& text, bool endLine) override;
    void DrawLine(int x1, int y1, int x2, int y2, int width) override;
    void DrawBox(int x1, int y1, int x2, int y2, int width) override;
    void NewPage() override;
    void EndDoc() override;

    // The height of the printable area and of a line in the current font, in twips.
    int PrintableHeight() const { return pageHeight_; }
    int TextHeight() const;
    // The pages so far; an empty page after the last one that holds something does not count.
    std::vector<Page> Pages() const;

private:
    PrinterSettings target_;
    std::unique_ptr<QPrinter> measure_;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    std::string fontName_;
    double fontSize_ = 8;
    int currentX_ = 0;
    int currentY_ = 0;
    int lineHeight_ = 0;  // the tallest text of the line in progress; 0 when none is open
    std::vector<Page> pages_{Page{}};
};

// Installs the paged printer on CurrentPrinter() as the program's line printer.
void InstallPagedLinePrinter();

}  // namespace twr::forms
