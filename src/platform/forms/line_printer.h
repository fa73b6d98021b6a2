// The program's printer as the windows' print routines use it: text printed line by line at
// positions in twips from the left edge of the printable area, in a chosen font, sent as one
// document at the end. No Qt here: the print routines of the Qt-free folders print through it.
// The program installs the paged printer of the forms layer (paged_line_printer.h) on the
// current printer; tests install a recording one.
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
    // Prints the text at the current position; with endLine the next text starts on a new line
    // at x 0, without it right after this text.
    virtual void Print(const std::string& text, bool endLine) = 0;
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
