/*
 * Saves and loads the simulator's operation pattern as 60 numbers and a closing flag in the file
 * at app::SelectedFilePath. Saving goes through a file replacement helper; loading fills a work
 * table and copies it into the shared pattern once the last field has been read. Run-time errors
 * on either path are reported and turned into false.
 */
#include "project/pattern_file.h"

#include <string>

#include "app/shared_param_file.h"
#include "app/startup.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::project {

PatternState patternState;

// Assigns in place, so SimPattern and SimPatternChecked, which are references into this object,
// stay valid.
void ResetPatternState() { patternState = {}; }

namespace {

// A pattern file holds 66 short numbers and a flag; anything far longer is not one.
constexpr std::int64_t kLargestPatternFile = 64 * 1024;

// The number's text with the file's ".", which reads back to the same value.
std::string PatternFileFileNumberText(double value) { return vb::ExactNumberText(value); }

// A value of the file as the pattern window would have taken it at entry.
double PatternValue(const std::string& field, int column) {
    const double v = vb::StrictNumber(field);
    const PatternColumnRange& range = kPatternColumnRanges[static_cast<std::size_t>(column)];
    // Zero passes in every column, as an empty box does: in column 2 (0.001 to 999.999) 0 is taken
    // and 0.0005 raises the error.
    if (v != 0 && !(v >= range.low && v <= range.high)) vb::RaiseVbError(vb::VbErrInvalidFileFormat);
    return v;
}

}  // namespace

bool PtnFileSave() {
    try {
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Output, 0, [](int file) {
            for (int row = 0; row < kPatternMoves; ++row) {
                const auto& r = SimPattern[static_cast<std::size_t>(row)];
                vb::WriteLine(file, {PatternFileFileNumberText(r[0]), PatternFileFileNumberText(r[1]),
                                     PatternFileFileNumberText(r[2]), PatternFileFileNumberText(r[3]),
                                     PatternFileFileNumberText(r[4]), PatternFileFileNumberText(r[5])});
            }
            vb::WriteLine(file, {std::string(SimPatternChecked ? "1" : "0")});
        });
        return true;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return false;
    }
}

bool PtnFileLoad() {
    int file = 0;
    try {
        vb::CheckChosenFile(app::SelectedFilePath, kLargestPatternFile);
        file = vb::FreeFile();
        vb::Open(app::SelectedFilePath, vb::OpenMode::Input, file);
        // Starts as a copy because the file has no row 10: that row keeps its present value when
        // the table is copied back.
        PatternTable work = SimPattern;
        for (int row = 0; row < kPatternMoves; ++row) {
            std::array<std::string, kPatternColumns> fields;
            for (auto& field : fields) field = vb::InputItem(file);
            for (int column = 0; column < kPatternColumns; ++column) {
                work[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                    PatternValue(fields[static_cast<std::size_t>(column)], column);
            }
        }
        const std::int16_t flag = vb::StrictInteger(vb::InputItem(file));
        vb::Close(file);
        SimPattern = work;
        SimPatternChecked = flag != 0;
        return true;
    } catch (const vb::VbError& e) {
        // The number is 0 until FreeFile has run, and a failed Open leaves it set without an open
        // file, hence both tests.
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ReportFileError(e);
        return false;
    }
}

}  // namespace twr::project
