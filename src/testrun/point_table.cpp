#include "testrun/point_table.h"

#include <cmath>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/value_text.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::testrun {

std::vector<PointTableRow> PointTableRows;
std::int16_t PointCount = 0;
std::string PointTableFileName;
std::array<ProgramRecord, kProgramCount> ProgramTable;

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

}  // namespace

std::int16_t OpPntDt(std::int16_t scale, std::int16_t fillMode) {
    if (fillMode != 0) return 0;
    int file = 0;
    try {
        const app::PointTableIndexRecord& entry = app::PointTableIndexEntry;
        file = vb::FreeFile();
        vb::Open(app::DataFolder + entry.templateFile, vb::OpenMode::Input, file, 0, vb::OpenAccess::Read);
        std::vector<PointTableRow> rows(static_cast<std::size_t>(std::max<std::int16_t>(entry.rowCount, 0)) + 1);
        for (std::size_t i = 1; i < rows.size(); ++i) {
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

void ClearProgramTable(std::array<ProgramRecord, kProgramCount>& programs) {
    for (ProgramRecord& p : programs) {
        p.Flag = 0;
        p.Text.clear();
        p.Words.fill(std::string());
    }
}

void ResetPointTableState() {
    PointTableRows.clear();
    PointCount = 0;
    PointTableFileName.clear();
    ClearProgramTable(ProgramTable);
}

}  // namespace twr::testrun
