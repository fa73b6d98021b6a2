// The line printer on a real printer or a PDF file: the printed texts are kept with their
// positions and fonts until the end of the document, then laid out into pages (a line that does
// not fit on a page goes to the next one, since Qt's printer does not paginate text) and printed
// with PrintPages.
#pragma once
#include <string>
#include <vector>

#include "platform/forms/line_printer.h"
#include "platform/forms/ui.h"

namespace twr::forms {

class PagedLinePrinter final : public LinePrinter {
public:
    // One text of a line: where it starts and in which font.
    // A piece printed without a new position follows the piece before it.
    static constexpr int kFollows = -1;
    struct Piece {
        int xTwips = 0;  // or kFollows
        std::string text;
        std::string fontName;
        double fontSize = 8;
    };
    using Line = std::vector<Piece>;

    explicit PagedLinePrinter(PrinterSettings target);

    void SetFontName(const std::string& name) override { fontName_ = name; }
    void SetFontSize(double points) override { fontSize_ = points; }
    void SetCurrentX(int twips) override { currentX_ = twips; }
    void Print(const std::string& text, bool endLine) override;
    void NewPage() override;
    void EndDoc() override;

    // The lines so far (an unfinished last line included) cut into pages of `linesPerPage`
    // lines (at least one per page); a new page also starts where NewPage asked for one.
    std::vector<std::vector<Line>> LayOut(int linesPerPage) const;

private:
    PrinterSettings target_;
    std::string fontName_;
    double fontSize_ = 8;
    int currentX_ = 0;
    std::vector<Line> lines_{Line{}};
    bool lineOpen_ = false;
    std::vector<std::size_t> pageStarts_;  // indexes of lines that begin a page
};

// Installs the paged printer on CurrentPrinter() as the program's line printer.
void InstallPagedLinePrinter();

}  // namespace twr::forms
