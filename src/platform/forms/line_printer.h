// The program's printer as the windows' print routines use it: text printed line by line at
// positions in twips from the top left corner of the printable area, in a chosen font, lines and
// box outlines, pages, sent as one document at the end. No Qt here: the print routines of the Qt-free folders print
// through it. The program installs the paged printer of the forms layer (paged_line_printer.h) on the current printer;
// tests install a recording one.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace twr::forms {

class LinePrinter {
public:
    virtual ~LinePrinter() = default;
    virtual void SetFontName(const std::string& name) = 0;
    virtual void SetFontSize(double points) = 0;
    // The position where the next text starts, in twips from the left edge.
    virtual void SetCurrentX(int twips) = 0;
    // The height where the next line starts, in twips from the top of the page's printable
    // area. Setting it ends no line: the next text goes there.
    virtual int CurrentY() const = 0;
    virtual void SetCurrentY(int twips) = 0;
    // The width of the page's printable area, in twips.
    virtual int PrintableWidth() const = 0;
    // Prints the text at the current position; with endLine the next text starts on a new line
    // (x 0, below the tallest text of this line), without it right after this text. A line that
    // would reach past the bottom of the page starts a new page.
    virtual void Print(const std::string& text, bool endLine) = 0;
    // A straight line from (x1, y1) to (x2, y2) on the current page, `width` twips thick.
    virtual void DrawLine(int x1, int y1, int x2, int y2, int width) = 0;
    // The outline of the rectangle with the corners (x1, y1) and (x2, y2), `width` twips thick.
    virtual void DrawBox(int x1, int y1, int x2, int y2, int width) = 0;
    // Ends the line in progress, if any, and starts a new page: the next text goes to its top.
    virtual void NewPage() = 0;
    // Sends the document. A printer that fails raises the run-time's printer error (VbError 482).
    virtual void EndDoc() = 0;
};

// A new document on the program's printer, made by the installed factory (std::logic_error
// when none is installed, so no print is lost silently).
std::unique_ptr<LinePrinter> MakeLinePrinter();
// Installs the factory (an empty one removes it) and returns the previous one.
using LinePrinterFactory = std::function<std::unique_ptr<LinePrinter>()>;
LinePrinterFactory SetLinePrinterFactory(LinePrinterFactory factory);

}  // namespace twr::forms
