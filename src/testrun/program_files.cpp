#include "testrun/program_files.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "platform/forms/line_printer.h"
#include "platform/forms/ui.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/hooks.h"
#include "testrun/program_compiler.h"

namespace twr::testrun {

bool PositioningFileIsOld = false;

namespace {

using Texts = std::array<std::string, kProgramCount>;

// A program longer than its editor holds, or a line no editor line holds: the file is no
// program file ("9416"). Its editor would take no more than 125 lines, and a save of it would
// write a count no reader takes.
struct ProgramTooLong {};

// A line of the file: a zero byte is no text (a copy's unwritten tail, a file of another kind).
std::string FileLine(int file) {
    std::string line = vb::LineInput(file);
    if (line.find('\0') != std::string::npos) vb::RaiseVbError(vb::VbErrInvalidFileFormat);
    if (text::Len(line) > kProgramLineLength) throw ProgramTooLong{};
    return line;
}

// Adds a line to a program's text, with its line end.
void AddProgramLine(std::string& text, int& lines, const std::string& line) {
    if (++lines > kEditorLineLimit) throw ProgramTooLong{};
    text += line + "\r\n";
}

// The current form: the counts of line 2 (eight whole numbers, else a run-time error), then as
// many lines for each program; the end of the file ends the reading.
void ReadCurrentForm(int file, Texts& texts) {
    const std::vector<std::string> items = text::Split(FileLine(file), " ");
    if (items.size() < static_cast<std::size_t>(kProgramCount)) vb::RaiseVbError(vb::VbErrSubscript);
    std::array<int, kProgramCount> counts{};
    for (std::size_t p = 0; p < counts.size(); ++p) {
        const double count = vb::StrictNumber(items[p]);
        if (count > kEditorLineLimit) throw ProgramTooLong{};
        counts[p] = vb::CInt(count);
    }
    for (int p = 0; p < kProgramCount; ++p) {
        int lines = 0;
        for (int k = 0; k < counts[static_cast<std::size_t>(p)]; ++k) {
            if (vb::Eof(file)) return;
            AddProgramLine(texts[static_cast<std::size_t>(p)], lines, FileLine(file));
        }
    }
}

// The old form: every program ends with its line "STOP"; nothing after the eighth is read.
void ReadOldForm(int file, const std::string& first, Texts& texts) {
    std::size_t p = 0;
    int lines = 0;
    std::string line = first;
    for (;;) {
        AddProgramLine(texts[p], lines, line);
        if (line == "STOP") {
            lines = 0;
            if (++p == texts.size()) return;
        }
        if (vb::Eof(file)) return;
        line = FileLine(file);
    }
}

// The part of a path after its last separator (a path a Windows host wrote may use "\\").
std::string FileNamePart(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The printout: a sheet of up to six program columns, 60 program lines a page.
constexpr int kSheetColumns = 6;
constexpr int kPrintedLines = 60;
// A program of more lines than this cannot be printed.
constexpr std::size_t kPrintableLines = 121;

// A program's text cut into lines: every character but CR and LF belongs to the current line,
// an LF starts the next. The empty rest after the last line end is no line of its own.
std::vector<std::string> PrintLines(const std::string& text) {
    std::vector<std::string> lines{""};
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

struct ProgramSheets {
    forms::LinePrinter& printer;
    std::array<std::vector<std::string>, kProgramCount> lines;
    std::array<int, kSheetColumns + 1> edges{};
    int page = 1;

    bool Present(int p) const { return !lines[static_cast<std::size_t>(p)].front().empty(); }

    // One page of the sheet that starts at program `start`: lines part * 60 + 1 to + 60.
    // Gives the program after the last one with a column on it.
    int PrintPage(int start, int part, int& number) {
        printer.SetCurrentY(600);
        printer.SetFontSize(12);
        printer.SetCurrentX(450);
        printer.Print(PositioningFileIsOld ? "VX-KB-CL" : "VX-KD-A", true);
        printer.SetCurrentX(10000);
        printer.Print("Page. " + std::to_string(page), true);
        printer.SetCurrentX(450);
        printer.Print("File Name: " + ProgramSink().FileLabel(), true);
        printer.DrawLine(450, printer.CurrentY(), printer.PrintableWidth(), printer.CurrentY(), 5);
        printer.Print("", true);
        printer.SetFontSize(10);
        const int top = printer.CurrentY();
        printer.SetCurrentY(top + 40);

        int column = 0;
        int next = start;
        for (int p = start; p < kProgramCount && column < kSheetColumns; ++p) {
            next = p + 1;
            if (!Present(p)) continue;
            printer.SetCurrentX(edges[static_cast<std::size_t>(column++)] + 40);
            printer.Print("Program No." + std::to_string(p + 1), false);
        }
        printer.Print("", true);
        const int heads = printer.CurrentY();

        for (int k = 0; k < kPrintedLines; ++k) {
            printer.SetCurrentX(490);
            printer.Print(vb::Format(std::to_string(++number), "@@@"), true);
        }
        column = 0;
        for (int p = start; p < next; ++p) {
            if (!Present(p)) continue;
            const std::vector<std::string>& text = lines[static_cast<std::size_t>(p)];
            printer.SetCurrentY(heads);
            for (int k = 0; k < kPrintedLines; ++k) {
                const std::size_t line = static_cast<std::size_t>(part * kPrintedLines + k);
                printer.SetCurrentX(edges[static_cast<std::size_t>(column)] + 40);
                printer.Print(line < text.size() ? text[line] : "", true);
            }
            ++column;
        }

        const int bottom = printer.CurrentY() + 40;
        for (int i = 0; i < column; ++i)
            printer.DrawLine(edges[static_cast<std::size_t>(i)], top, edges[static_cast<std::size_t>(i)], bottom, 2);
        const int right = edges[static_cast<std::size_t>(column)];
        printer.DrawLine(450, heads, right, heads, 2);
        printer.DrawBox(450, top, right, bottom, 2);
        return next;
    }

    // The sheet from `start`; gives the first program of the next sheet, kProgramCount when
    // every present program is on this one.
    int PrintSheet(int start) {
        int number = 0;
        const int next = PrintPage(start, 0, number);
        bool longer = false;
        for (int p = start; p < next; ++p) longer = longer || lines[static_cast<std::size_t>(p)].size() > kPrintedLines;
        if (longer) {
            ++page;
            printer.NewPage();
            PrintPage(start, 1, number);
        }
        ++page;
        for (int p = next; p < kProgramCount; ++p) {
            if (Present(p)) return next;
        }
        return kProgramCount;
    }
};

}  // namespace

void PgfPrint() {
    app::ShellSetBusyPointer(true);
    struct Pointer {
        ~Pointer() { app::ShellSetBusyPointer(false); }
    } pointer;
    std::unique_ptr<forms::LinePrinter> printer = forms::MakeLinePrinter();
    bool ending = false;
    try {
        ProgramSheets sheets{*printer, {}, {}};
        for (int p = 0; p < kProgramCount; ++p) {
            auto& lines = sheets.lines[static_cast<std::size_t>(p)];
            lines = PrintLines(ProgramTable[static_cast<std::size_t>(p)].Text);
            // Checked before anything is printed, so no half printout goes out.
            if (lines.size() > kPrintableLines) vb::RaiseVbError(vb::VbErrSubscript);
        }
        const int width = printer->PrintableWidth();
        for (int i = 0; i <= kSheetColumns; ++i)
            sheets.edges[static_cast<std::size_t>(i)] =
                static_cast<int>(std::lround((width - 860.0 - 120.0) * i / kSheetColumns + 860.0));
        const int second = sheets.PrintSheet(0);
        if (second < kProgramCount) {
            printer->NewPage();
            sheets.PrintSheet(second);
        }
        ending = true;
        printer->EndDoc();
    } catch (const vb::VbError&) {
        forms::CurrentUi().MsgBox("Print Error!", 0, "");
        if (!ending) {
            try {
                printer->EndDoc();
            } catch (const vb::VbError&) {
                // The printer failed as well; the box has said that the printout failed.
            }
        }
    }
}

void PgfFileLoad(std::int16_t mode) {
    // The project's programs start from none whatever its file holds; a file the window opens
    // replaces the programs shown only once it was read.
    if (mode == 1) {
        WordOverflowMask = 0;
        ClearProgramTable(ProgramTable);
    }
    Texts texts;
    int file = 0;
    try {
        std::error_code ec;
        if (std::filesystem::is_regular_file(app::SelectedFilePath, ec) &&
            std::filesystem::file_size(app::SelectedFilePath, ec) >
                static_cast<std::uintmax_t>(kProgramFileLargestBytes) &&
            !ec)
            throw ProgramTooLong{};
        vb::CheckChosenFile(app::SelectedFilePath, kProgramFileLargestBytes);
        file = vb::FreeFile();
        vb::Open(app::SelectedFilePath, vb::OpenMode::Input, file);
        const std::string first = FileLine(file);
        const bool old = text::Left(first, 3) != "PRG";
        if (old)
            ReadOldForm(file, first, texts);
        else
            ReadCurrentForm(file, texts);
        vb::Close(file);
        file = 0;
        PositioningFileIsOld = old;
        WordOverflowMask = 0;
        ClearProgramTable(ProgramTable);
        LoadInstructionTable();

        ProgramCheckSink& sink = ProgramSink();
        for (int p = 0; p < kProgramCount; ++p) {
            std::string& text = texts[static_cast<std::size_t>(p)];
            if (text == "\r\n") continue;
            if (CompileProgram(p, text)) {
                ProgramTable[static_cast<std::size_t>(p)].Text = text::UCase(text);
                if (sink.EditorOpen(p)) {
                    sink.HideErrorList(p);
                    sink.SetEditorText(p, text::UCase(text));
                }
            } else {
                sink.SetEditorText(p, text::UCase(text));
                sink.ShowErrorList(p);
                sink.UpdateLineNumbers(p);
            }
        }
        if (mode == 0) sink.StepDsp();
    } catch (const ProgramTooLong&) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ShowMessage("9416", "", app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ReportRunTimeError(e);
    }
}

bool PgfFileSave() {
    PositioningFileIsOld = false;
    Texts texts;
    std::string counts;
    ProgramCheckSink& sink = ProgramSink();
    for (int p = 0; p < kProgramCount; ++p) {
        std::string& text = texts[static_cast<std::size_t>(p)];
        text = sink.EditorOpen(p) ? sink.EditorText(p) : ProgramTable[static_cast<std::size_t>(p)].Text;
        if (!text.empty() && text.back() != '\n') text += "\r\n";
        // Every line of the file ends with CR LF, so the count is the number of lines.
        if (!text.empty() && (text.size() < 2 || text[text.size() - 2] != '\r')) text.insert(text.size() - 1, "\r");
        int lines = 0;
        for (char c : text) lines += c == '\n';
        counts += (p == 0 ? "" : " ") + std::to_string(lines);
    }
    try {
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Output, 0, [&](int file) {
            vb::PrintLine(file,
                          "PRG," + std::to_string(app::AmplifierType) + "," + std::to_string(app::AmplifierSubKind));
            vb::PrintLine(file, counts);
            for (const std::string& text : texts) vb::PrintText(file, text);
        });
        ProgramsModified = false;
        return true;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return false;
    }
}

void WireProgramFiles() {
    app::WindowFileOperations operations;
    operations.open = []() -> std::int16_t {
        PgfFileLoad(0);
        ProgramSink().SetFileLabel(FileNamePart(app::SelectedFilePath));
        return 3;
    };
    operations.save = [] {
        PgfFileSave();
        ProgramSink().SetFileLabel(FileNamePart(app::SelectedFilePath));
    };
    operations.print = [] { PgfPrint(); };
    app::RegisterWindowFileOperations(kProgramWindowKind, std::move(operations));
    project::Hooks().saveProjectPrograms = [](const std::string& path) {
        app::SelectedFilePath = path;
        const bool written = PgfFileSave();
        app::SelectedFilePath.clear();
        return written;
    };
    project::Hooks().loadProjectPrograms = [](const std::string& path) {
        app::SelectedFilePath = path;
        PgfFileLoad(1);
        app::SelectedFilePath.clear();
    };
}

void ResetProgramFiles() { PositioningFileIsOld = false; }

}  // namespace twr::testrun
