#include "testrun/point_table.h"

#include <cmath>

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/value_text.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/hooks.h"
#include "testrun/point_transfer.h"

namespace twr::testrun {

std::array<PointTableRow, kPointTableRows> PointTableRows;
std::int16_t PointCount = 0;
std::string PointTableFileName;
bool PointFileLoading = false;
std::string FirstPositionText;
std::vector<std::string> StmLabels;
std::vector<std::pair<double, double>> PositionRanges;
std::vector<std::pair<double, double>> Column8Ranges;
std::vector<ColumnRange> ColumnRanges;
std::vector<std::string> PointColumnHeaders;
std::vector<std::string> PointFileCaptions;
std::int16_t PrintPointCount = 0;
bool PrintConfirmed = false;
bool PointEditInvalid = false;

namespace {

// The position's digits without the decimal separator, as a plain whole number, then with the
// scale's decimals inserted.
std::string ScalePosition(std::string position, std::int16_t scale) {
    app::ToLocaleDecimal(position);
    std::string digits = text::Replace(text::Trim(position), text::LocaleDecimalSymbol(), "");
    const double value = vb::Val(digits);
    std::string result = std::to_string(static_cast<long long>(std::llround(value)));
    if (scale != 0) {
        std::string filled = result;
        result = app::InsertDecimalPoint(filled, scale);
    }
    return result;
}

std::string Fit(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

}  // namespace

void SetPointField(PointTableRow& row, int j, const std::string& text) {
    if (j == 1)
        row.Position = Fit(text, 12);
    else if (j >= 2 && j <= 8)
        row.Columns[static_cast<std::size_t>(j - 2)] = Fit(text, 7);
}

std::string PointField(const PointTableRow& row, int j) {
    if (j == 1) return row.Position;
    if (j >= 2 && j <= 8) return row.Columns[static_cast<std::size_t>(j - 2)];
    return {};
}

LONG BlockType(int column) {
    const bool type25 = app::AmplifierType == 25;
    switch (column) {
    case 1: return 1;
    case 2: return 8;
    case 3: return 16;
    case 4: return 32;
    case 5: return 128;
    case 6: return 256;
    case 7: return type25 ? 8192 : 2;
    case 8: return type25 ? 16384 : 0;
    default: return 0;
    }
}

LONG PointReadMask() { return app::AmplifierType == 25 ? 25017 : 443; }

int StmCodeOf(const std::string& text) {
    std::size_t place = text.find(text::LocaleDecimalSymbol());
    if (place == std::string::npos) place = text.find('.');
    if (place == std::string::npos) return 0;
    return static_cast<int>(text.size() - (place + 1) + 1);
}

StmParameterName StmParameter() {
    return {app::PointTableIndexEntry.paramGroup, app::PointTableIndexEntry.paramNumber};
}

std::int16_t OpPntDt(std::int16_t scale, std::int16_t fillMode) {
    if (fillMode != 0) {
        PointTableView* view = app::CallHook(Hooks().pointTableView, "testrun::Hooks().pointTableView",
                                             static_cast<PointTableView*>(nullptr));
        if (!view) return 0;
        try {
            FillPointGrid(*view, scale);
            return -1;
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);
            return 0;
        }
    }
    int file = 0;
    try {
        const app::PointTableIndexRecord& entry = app::PointTableIndexEntry;
        file = vb::FreeFile();
        vb::Open(app::DataFolder + entry.templateFile, vb::OpenMode::Input, file, 0, vb::OpenAccess::Read);
        if (entry.rowCount > kMaxPointCount) throw vb::VbError(vb::VbErrSubscript);
        std::array<PointTableRow, kPointTableRows> rows{};
        for (std::size_t i = 1; i <= static_cast<std::size_t>(std::max<std::int16_t>(entry.rowCount, 0)); ++i) {
            const std::string line = vb::LineInput(file);
            PointTableRow& row = rows[i];
            row.PointNumber = text::Mid(line, 1, 4);
            row.Position = ScalePosition(text::Mid(line, 5, 12), scale);
            for (int c = 0; c < 7; ++c) row.Columns[c] = text::Mid(line, 17 + 7 * c, 7);
        }
        vb::Close(file);
        PointTableRows = std::move(rows);
        PointCount = entry.rowCount;
        PointTableFileName.clear();
        return -1;
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ReportRunTimeError(e);
        return 0;
    }
}

void ResetPointTableState() {
    PointTableRows = {};
    PointCount = 0;
    PointTableFileName.clear();
    PointFileLoading = false;
    FirstPositionText.clear();
    StmLabels.clear();
    PositionRanges.clear();
    Column8Ranges.clear();
    ColumnRanges.clear();
    PointColumnHeaders.clear();
    PointFileCaptions.clear();
    PrintPointCount = 0;
    PrintConfirmed = false;
    PointEditInvalid = false;
}

}  // namespace twr::testrun
