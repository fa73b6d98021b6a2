/*
 * Loads, saves and prints the point table held in PointTableRows and PointCount. PtbFileLoad picks
 * one of three readers (CSV, fixed-width text, old 48-byte records) by extension, header and size,
 * while PtbFileSave writes CSV or text by extension alone. The path travels in
 * app::SelectedFilePath, which must be set before either is called. The readers write straight
 * into the shared table, so PtbFileLoad takes a TableSnapshot first and restores it when a read
 * fails. WirePointFiles connects all this to the project file and to the point window's file
 * operations.
 */
#include "testrun/point_files.h"

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "app/window_files.h"
#include "platform/forms/line_printer.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/hooks.h"
#include "testrun/hooks.h"
#include "testrun/point_table.h"
#include "testrun/point_transfer.h"

namespace twr::testrun {

namespace {

constexpr int kRecordBytes = 48;

// Callers must handle null: PtbPrint then does nothing, ReadCsv refuses the file and WriteCsv
// falls back to the first STM entry.
PointTableView* LoadedView() {
    return app::CallHook(Hooks().pointTableView, "testrun::Hooks().pointTableView",
                         static_cast<PointTableView*>(nullptr));
}

// Only the path is put in lower case, so tail must be given in lower case.
bool EndsWith(const std::string& path, const std::string& tail) {
    return text::LCase(text::Right(path, static_cast<long long>(tail.size()))) == tail;
}

// start counts from 1. A start beyond the line gives an empty text, which is how a 58-character
// line yields an empty column 8 (start 59).
std::string Cut(const std::string& line, int start, int width) {
    return start > text::Len(line) ? std::string() : text::Mid(line, start, width);
}

// A field at its full width: padded with blanks or cut.
std::string Full(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string Unquoted(const std::string& item) { return text::Replace(item, "\"", ""); }

// app::ToLocaleDecimal changes its argument in place, so the conversion is done on a copy.
std::string LocaleForm(std::string text) {
    app::ToLocaleDecimal(text);
    return text;
}

// What a read may change, put back when it fails.
struct TableSnapshot {
    // The initializers copy the tables at construction, so the object has to be created before
    // anything writes to them.
    std::array<PointTableRow, kPointTableRows> rows = PointTableRows;
    std::int16_t count = PointCount;
    std::string fileName = PointTableFileName;
    void Restore() const {
        PointTableRows = rows;
        PointCount = count;
        PointTableFileName = fileName;
    }
};

// A CSV check that failed: "9612" is shown once the file is closed.
struct CsvRefused {};

// A point line holds every field up to column 7 (58 characters), column 8 whole or not at all;
// a shorter line is cut, a line with a zero byte a copy's unwritten tail.
constexpr int kPointLineFields = 58;
// The widths add up as 4 + 12 + 6 x 7 = 58, and column 8 adds another 7.
constexpr int kPointLineWithColumn8 = 65;

// PointCount must be set before the call, since it decides how many lines are read; lines after
// that are ignored. Rows are filled as they are read, so an error halfway leaves a mixed table for
// the caller to restore.
void ReadPointText(int file, bool header) {
    if (header) vb::LineInput(file);
    for (int r = 1; r <= PointCount; ++r) {
        const std::string line = vb::LineInput(file);
        const int length = text::Len(line);
        if (length < kPointLineFields || (length > kPointLineFields && length < kPointLineWithColumn8) ||
            line.find('\0') != std::string::npos)
            vb::RaiseVbError(vb::VbErrInvalidFileFormat);
        PointTableRow& row = PointTableRows[static_cast<std::size_t>(r)];
        row.PointNumber = Cut(line, 1, 4);
        // WriteText stores the position with "." whatever the locale, so it is converted here to
        // the separator in use.
        SetPointField(row, 1, LocaleForm(Cut(line, 5, 12)));
        // Column 2 starts at character 17 and column 8 at 17 + 7 x 6 = 59.
        for (int j = 2; j <= 8; ++j) SetPointField(row, j, Cut(line, 17 + 7 * (j - 2), 7));
    }
}

// An old table is whole 48-byte records, at least one, of text: an empty file, one cut inside a
// record or one with zero bytes (a copy's unwritten tail) is none, and is not offered as one.
void RequireOldRecords(const std::string& path, std::int64_t size) {
    // 96 bytes pass as two records; 100 bytes leave a rest of 4 and are refused.
    if (size == 0 || size % kRecordBytes != 0) vb::RaiseVbError(vb::VbErrInvalidFileFormat);
    const int file = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Binary, file, 0, vb::OpenAccess::Read);
    // The whole file is held in memory. PtbFileLoad comes here only with a size up to
    // kOldPointFileLargestBytes.
    std::string bytes(static_cast<std::size_t>(size), ' ');
    try {
        vb::Get(file, 1, bytes);
    } catch (...) {
        // The file number is known only in this function, so it must be closed here before the
        // error goes on.
        vb::Close(file);
        throw;
    }
    vb::Close(file);
    if (bytes.find('\0') != std::string::npos) vb::RaiseVbError(vb::VbErrInvalidFileFormat);
}

// The old record form: false when the template reload failed.
bool ReadOldRecords(const std::string& path) {
    const int file = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Binary, file, 0, vb::OpenAccess::Read);
    try {
        // Records beyond kMaxPointCount are dropped, which keeps the row index below within the
        // table.
        const auto count = static_cast<int>(std::min<std::int64_t>(vb::Lof(file) / kRecordBytes, kMaxPointCount));
        std::vector<std::string> records;
        for (int n = 1; n <= count; ++n) {
            std::string record(kRecordBytes, ' ');
            // vb::Get counts bytes from 1, so record 2 starts at byte 49.
            vb::Get(file, static_cast<std::int64_t>(n - 1) * kRecordBytes + 1, record);
            records.push_back(record);
        }
        vb::Close(file);
        // The file holds "." as separator: the code counts the decimals whatever the locale.
        const int code = records.empty() ? 0 : StmCodeOf(text::Trim(records[0].substr(4, 12)));
        // The template reload has to come before the rows are filled, or it would work on the
        // table after the file's values are in it. PtbFileLoad restores the old table on false.
        if (OpPntDt(static_cast<std::int16_t>(code), 0) == 0) return false;
        for (int n = 1; n <= count; ++n) {
            const std::string& rec = records[static_cast<std::size_t>(n - 1)];
            PointTableRow& row = PointTableRows[static_cast<std::size_t>(n)];
            SetPointField(row, 1, text::Trim(LocaleForm(rec.substr(4, 12))));
            // Offsets count from 0 here: the position takes 4 to 15, columns 2 to 5 start at 16,
            // 23, 30 and 37, and column 6 takes the two characters at 44. The first four and last
            // two characters of a record are not used.
            for (int j = 2; j <= 5; ++j) SetPointField(row, j, text::Trim(rec.substr(16 + 7 * (j - 2), 7)));
            SetPointField(row, 6, text::Trim(rec.substr(44, 2)));
            // The old record has no field for column 7, so it gets a fixed "0".
            SetPointField(row, 7, "0");
        }
        return true;
    } catch (...) {
        // The error may come before or after the regular close above, hence the test.
        if (vb::IsFileOpen(file)) vb::Close(file);
        throw;
    }
}

// The shortest text of a limit, with the locale's separator.
std::string LimitText(double value) {
    std::ostringstream out;
    // The default stream form drops trailing zeros, so a limit of 999.900 gives "999.9".
    // CheckedPosition takes the number of decimals from this text.
    out.precision(15);
    out << value;
    return LocaleForm(out.str());
}

// Checks one position-like item against the limits of the STM entry; the text it is stored as.
std::string CheckedPosition(std::string t, const std::pair<double, double>& limits, int code, int entry,
                            const std::string& delimiter) {
    const std::string sep = text::LocaleDecimalSymbol();
    // A file written on a locale of the other separator: its positions take this one's first, so
    // that they read as numbers here.
    if (delimiter == ";" && sep == ".") t = text::Replace(t, ",", ".");
    // The opposite case: a "," delimiter means the file was written with "." decimals, which
    // become this locale's separator.
    if (delimiter == "," && sep == ",") t = text::Replace(t, ".", sep);
    double value = 0;
    if (!vb::TryParseNumber(t, value)) throw CsvRefused{};
    if (code != 0) {
        // A negative value is measured against the lower limit's text, whose minus sign counts as
        // one more place before the separator.
        const std::string reference = LimitText(value < 0 ? limits.first : limits.second);
        const int p = text::InStr(reference, sep);
        if (p == 0) vb::RaiseVbError(vb::VbErrInvalidCall);  // a limit without decimals gives no pattern
        if (text::Len(t) - p + 1 > code) throw CsvRefused{};
        const int decimals = text::Len(reference) - p;
        // A limit of 999.999 has its separator at 4 and three decimals, which gives "##0.000";
        // 12.5 is then stored as "12.500". std::max covers a separator at the very start.
        const std::string pattern = std::string(static_cast<std::size_t>(std::max(p - 2, 0)), '#') + "0." +
                                    std::string(static_cast<std::size_t>(decimals), '0');
        t = vb::Format(value, pattern);
    }
    // STM entry 3 takes whole numbers only, and the text decides: "12.0" is refused as well.
    if (entry == 3 && t.find(sep) != std::string::npos) throw CsvRefused{};
    // The value as the locale reads it: "999,7" is 999.7 on a "," locale.
    if (!vb::TryParseNumber(t, value) || value < limits.first || value > limits.second) throw CsvRefused{};
    return t;
}

std::string CheckedColumn(const std::string& item, int column) {
    const std::string raw = Unquoted(item);
    // Digits only, so a sign, a blank or a separator refuses the item. The length is capped
    // because the parameter is 16 bits wide.
    if (raw.empty() || app::HasNonDigit(raw, static_cast<std::int16_t>(std::min(text::Len(raw), 32767))) != 0)
        throw CsvRefused{};
    if (static_cast<std::size_t>(column - 1) >= ColumnRanges.size()) throw CsvRefused{};
    // Columns count from 1 and ColumnRanges from 0, so column 2 uses entry 1.
    const ColumnRange& range = ColumnRanges[static_cast<std::size_t>(column - 1)];
    const double value = vb::Val(text::Trim(raw));
    if (value < vb::Val(text::Trim(range.min)) || value > vb::Val(text::Trim(range.max))) throw CsvRefused{};
    return raw;
}

// The CSV form into PointTableRows; CsvRefused for a failed check, false when the template reload
// failed.
bool ReadCsv(int file, PointTableView* view) {
    const std::string code = text::Left(vb::LineInput(file), 1);
    const bool type25 = app::AmplifierType == 25;
    // The first character tells both the amplifier group and the delimiter: 2 and 3 belong to type
    // 25, 0 and 1 to the other types; the even codes mean "," and the odd ones ";". A file of the
    // other group is refused.
    if (type25 ? (code != "2" && code != "3") : (code != "0" && code != "1")) throw CsvRefused{};
    const std::string delimiter = code == "2" || code == "0" ? "," : ";";
    const std::vector<std::string> stm = text::Split(vb::LineInput(file), delimiter);
    // The view is needed to turn the STM label into its code. PtbFileLoad passes none in mode 0,
    // so a CSV file is refused there.
    if (stm.size() < 3 || !view) throw CsvRefused{};
    const std::string name = text::Trim(Unquoted(stm[1]));
    // The first label equal to the file's name wins. Its index also selects the position and
    // column 8 limits further down, so those tables must keep the order of StmLabels.
    int entry = -1;
    for (std::size_t i = 0; i < StmLabels.size() && entry < 0; ++i)
        if (StmLabels[i] == name) entry = static_cast<int>(i);
    if (entry < 0) throw CsvRefused{};
    const int k = view->StmCodeAt(entry);
    if (OpPntDt(static_cast<std::int16_t>(k), 0) == 0) return false;
    // Both sizes are read after OpPntDt, so that they describe the reloaded table and not the one
    // before it.
    const int cols = PointGridCols();
    const int rows = PointCount + 1;
    // Only the number of headings is checked, not their wording, so a file written with other
    // captions can still be read.
    if (static_cast<int>(text::Split(vb::LineInput(file), delimiter).size()) != cols) throw CsvRefused{};
    auto limitsOf = [&](const std::vector<std::pair<double, double>>& table) {
        if (static_cast<std::size_t>(entry) >= table.size()) throw CsvRefused{};
        return table[static_cast<std::size_t>(entry)];
    };
    int r = 1;
    for (; r < rows && !vb::Eof(file); ++r) {
        std::vector<std::string> items = text::Split(vb::LineInput(file), delimiter);
        if (static_cast<int>(items.size()) != cols) throw CsvRefused{};
        // Item 0, the row number, is not looked at: points are taken in the order of the lines.
        for (int c = 1; c < cols; ++c) {
            // A reference, so that the checked and reformatted text replaces the item and is what
            // the row receives.
            std::string& item = items[static_cast<std::size_t>(c)];
            if (c == 1 || c == 8)
                item = CheckedPosition(text::Trim(Unquoted(item)), limitsOf(c == 1 ? PositionRanges : Column8Ranges), k,
                                       entry, delimiter);
            else
                item = CheckedColumn(item, c);
        }
        PointTableRow& row = PointTableRows[static_cast<std::size_t>(r)];
        SetPointField(row, 1, LocaleForm(Unquoted(items[1])));
        for (int c = 2; c < cols; ++c) SetPointField(row, c, Unquoted(items[static_cast<std::size_t>(c)]));
    }
    // Exactly one data line per point.
    if (r != rows || !vb::Eof(file)) throw CsvRefused{};
    return true;
}

void FillWindow(PointTableView& view) {
    // The grid's STM code comes from the first point's position, so the rows must be filled before
    // this call.
    FillPointGrid(view, static_cast<std::int16_t>(StmCodeOf(text::Trim(PointTableRows[1].Position))));
    // The name changes only here during a load, so one in mode 0 leaves the window's file name as
    // it was.
    PointTableFileName = app::SelectedFilePath;
    view.ShowFileName(PointTableFileName);
    view.ShowTopLeftCell();
}

void WriteText(int file) {
    if (app::AmplifierType != 23) {
        // With a two-digit type and a one-digit sub kind this is 4 + 2 + 10 + 1 + 48 = 65
        // characters, the length of a full point line. Reading uses only the leading "PNT".
        vb::PrintLine(file, "PNT " + std::to_string(app::AmplifierType) + std::string(10, ' ') +
                                std::to_string(app::AmplifierSubKind) + std::string(48, ' '));
    }
    for (int r = 1; r <= PointCount; ++r) {
        const PointTableRow& row = PointTableRows[static_cast<std::size_t>(r)];
        std::string line = Full(row.PointNumber, 4) + Full(text::Replace(row.Position, ",", "."), 12);
        for (int j = 2; j <= 7; ++j) line += Full(PointField(row, j), 7);
        // The line ends up at 58 or 65 characters; ReadPointText refuses lengths between these.
        if (!text::Trim(PointField(row, 8)).empty()) line += Full(PointField(row, 8), 7);
        vb::PrintLine(file, line);
    }
}

void WriteCsv(int file) {
    // A locale with "," decimals gets ";" as delimiter, or its positions would be split in two.
    const bool comma = text::LocaleDecimalSymbol() == ".";
    const std::string d = comma ? "," : ";";
    const bool type25 = app::AmplifierType == 25;
    const std::string code = type25 ? (comma ? "2" : "3") : (comma ? "0" : "1");
    // A missing caption becomes an empty item, so the number of items in a line stays the same.
    auto caption = [](std::size_t i) { return i < PointFileCaptions.size() ? PointFileCaptions[i] : std::string(); };
    PointTableView* view = LoadedView();
    const int entry = view ? view->StmIndex() : 0;
    const std::string stm = entry >= 0 && static_cast<std::size_t>(entry) < StmLabels.size()
                                ? StmLabels[static_cast<std::size_t>(entry)]
                                : "";
    vb::PrintLine(file, code + d + caption(0));
    // The STM label has to be the second of at least three items; ReadCsv looks for it there.
    vb::PrintLine(file, caption(1) + d + stm + d + caption(2));
    const int cols = PointGridCols();
    std::string headings;
    for (int c = 0; c < cols; ++c)
        headings += (c == 0 ? "" : d) + (static_cast<std::size_t>(c) < PointColumnHeaders.size()
                                             ? PointColumnHeaders[static_cast<std::size_t>(c)]
                                             : "");
    vb::PrintLine(file, headings);
    for (int r = 1; r <= PointCount; ++r) {
        const PointTableRow& row = PointTableRows[static_cast<std::size_t>(r)];
        // Blanks are trimmed but empty fields keep their delimiter, so that each line has the cols
        // items ReadCsv asks for.
        std::string line = std::to_string(r);
        for (int j = 1; j < cols; ++j) line += d + text::Trim(PointField(row, j));
        vb::PrintLine(file, line);
    }
}

constexpr int kPointsPerPage = 60;
constexpr std::array<int, 9> kPrintColumns = {100, 600, 2000, 3500, 5000, 6500, 8000, 9500, 10500};

// The STM choice is disabled while the grid prints, and enabled again however the print ends.
class StmChoiceLocked {
public:
    explicit StmChoiceLocked(PointTableView* view) : view_(view) {
        if (view_) view_->EnableStmChoice(false);
    }
    ~StmChoiceLocked() {
        if (view_) view_->EnableStmChoice(true);
    }
    StmChoiceLocked(const StmChoiceLocked&) = delete;
    StmChoiceLocked& operator=(const StmChoiceLocked&) = delete;

private:
    PointTableView* view_;
};

}  // namespace

// Prints the cells as the grid shows them, not PointTableRows. A title and the heading row are
// repeated on each page.
void PtbPrint() {
    PointTableView* view = LoadedView();
    if (!view) return;
    view->SetBusyPointer(true);
    // The destructor resets the pointer even when printing throws.
    struct Pointer {
        PointTableView* v;
        ~Pointer() { v->SetBusyPointer(false); }
    } pointer{view};
    std::unique_ptr<forms::LinePrinter> printer = forms::MakeLinePrinter();
    printer->SetFontName(app::UiFontName);
    printer->SetFontSize(app::LanguageCode == "US" ? 10 : 11);
    // At most nine columns are printed, one for each position in kPrintColumns.
    const int last = std::min(view->Cols() - 1, static_cast<int>(kPrintColumns.size()) - 1);
    auto printRow = [&](int r) {
        for (int c = 0; c <= last; ++c) {
            printer->SetCurrentX(kPrintColumns[static_cast<std::size_t>(c)]);
            printer->Print(view->Cell(r, c), c == last);
        }
    };
    for (int i = 1; i <= PrintPointCount; ++i) {
        // Row 61 gives 60 % 60 = 0 and opens page 2. Row 1 gives 0 too, but the first page needs
        // no NewPage.
        if ((i - 1) % kPointsPerPage == 0) {
            if (i > 1) printer->NewPage();
            printer->SetCurrentX(150);
            printer->Print(view->TitleCaption() + " " + view->FileNameCaption(), true);
            printer->Print("", true);
            printRow(0);
            printer->Print(std::string(app::LanguageCode == "JP" ? 110 : 180, '-'), true);
        }
        printRow(i);
    }
    printer->EndDoc();
}

// Mode 1 loads for the point window and refills it; mode 0 loads for a project and touches no
// window. True also covers the user declining an old file, with the table unchanged; false means
// the earlier table is back in place.
bool PtbFileLoad(std::int16_t mode) {
    PointFileLoading = true;
    const TableSnapshot before;
    const std::string path = app::SelectedFilePath;
    int file = 0;
    bool result = false;
    try {
        vb::CheckChosenFile(path, kPointFileLargestBytes);
        PointTableView* view = mode == 1 ? LoadedView() : nullptr;
        bool read = false;
        if (EndsWith(path, ".csv")) {
            file = vb::FreeFile();
            vb::Open(path, vb::OpenMode::Input, file);
            read = ReadCsv(file, view);
        } else {
            const std::int64_t size = vb::FileLen(path);
            file = vb::FreeFile();
            vb::Open(path, vb::OpenMode::Input, file);
            // A header line starts with "PNT" (a ".ptbn" always has one); only a headerless
            // ".ptb" small enough is an old record file.
            bool header = EndsWith(path, ".ptbn");
            if (!header && !vb::Eof(file)) {
                header = text::Left(vb::LineInput(file), 3) == "PNT";
                // The test has used up the first line, so the file is reopened to start again from
                // the top.
                vb::Close(file);
                vb::Open(path, vb::OpenMode::Input, file);
            }
            if (header || size > kOldPointFileLargestBytes) {
                // ReadPointText takes its number of lines from PointCount, so the model's row
                // count must be set first.
                PointCount = app::PointTableIndexEntry.rowCount;
                ReadPointText(file, header);
                read = true;
            } else {
                vb::Close(file);
                // Zero marks that no file is held here, so neither the common close nor the
                // handlers act on a number that RequireOldRecords or ReadOldRecords may use again.
                file = 0;
                RequireOldRecords(path, size);
                if (mode == 0) {
                    // A project load does not convert old records: the user is told, read and
                    // result stay false, and the load counts as failed.
                    app::ShowMessage("0223", "", app::kStyleExclamation, 0);
                } else if (app::ShowMessage("9611", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel) {
                    // Cancel is not a failure. As read stays false, the window is not refilled
                    // either.
                    result = true;
                } else {
                    read = ReadOldRecords(path);
                }
            }
        }
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        file = 0;
        if (read) {
            if (mode == 1 && view) FillWindow(*view);
            result = true;
        } else if (!result) {
            // Reached when a reader returned false because OpPntDt failed, or for old records in
            // mode 0.
            before.Restore();
        }
    } catch (const CsvRefused&) {
        // The file is closed and the table restored before the message, so neither waits for the
        // user to answer.
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        before.Restore();
        app::ShowMessage("9612", "", app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        before.Restore();
        app::ReportRunTimeError(e);
    }
    PointFileLoading = false;
    return result;
}

bool PtbFileSave() {
    // Only ".csv" selects the CSV form; any other name gets the text form. Old records are read
    // but not written.
    const bool csv = EndsWith(app::SelectedFilePath, ".csv");
    try {
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Output, 0, [&](int file) {
            if (csv)
                WriteCsv(file);
            else
                WriteText(file);
        });
        return true;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return false;
    }
}

void WirePointFiles() {
    // The project passes its path through the shared selection and empties it afterwards.
    // PtbFileSave and PtbFileLoad turn a VbError into a message and false, so the clearing still
    // runs after one.
    project::Hooks().saveProjectPoints = [](const std::string& path) {
        app::SelectedFilePath = path;
        const bool written = PtbFileSave();
        app::SelectedFilePath.clear();
        return written;
    };
    project::Hooks().loadProjectPoints = [](const std::string& path) {
        app::SelectedFilePath = path;
        const bool read = PtbFileLoad(0);
        app::SelectedFilePath.clear();
        return read;
    };
    app::WindowFileOperations operations;
    operations.open = []() -> std::int16_t {
        // The result can be dropped because PtbFileLoad has already shown its own message.
        PtbFileLoad(1);
        return 3;
    };
    // A cell edit in progress is committed first; a refused entry keeps the grid and no dialog
    // opens.
    operations.beforeSave = [] {
        PointTableView* view = LoadedView();
        // This must precede the test of PointEditInvalid, which has to reflect the entry just
        // committed.
        if (view) view->EndCellEdit();
        if (!PointEditInvalid) return true;
        if (view) view->FocusGrid();
        return false;
    };
    operations.save = [] {
        PointTableFileName = app::SelectedFilePath;
        if (PointTableView* view = LoadedView()) view->ShowFileName(PointTableFileName);
        PtbFileSave();
    };
    operations.print = [] {
        // It needs a name: an unnamed object would end at once and enable the STM choice before
        // printing starts.
        const StmChoiceLocked locked(LoadedView());
        PtbPrint();
    };
    app::RegisterWindowFileOperations(kPointWindowKind, std::move(operations));
}

}  // namespace twr::testrun
