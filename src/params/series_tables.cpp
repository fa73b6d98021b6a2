#include "params/series_tables.h"

#include <cmath>
#include <initializer_list>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "app/value_text.h"
#include "params/param_definition.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

constexpr int kSeriesRecordLength = 22;
constexpr int kOldDefRecordLength = 71;

void SeriesTablesCloseIfOpen(int file) {
    if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
}

// Minimum and maximum of a range text: a value and "/" in front are dropped, a leading "-"
// belongs to the minimum, the maximum loses a trailing "h".
void SplitLimits(const std::string& range, std::string& minimum, std::string& maximum) {
    if (range.find('-') == std::string::npos) vb::RaiseVbError(vb::VbErrInvalidCall);
    const app::RangeParts parts = app::SplitRangeText(range, '/');
    minimum = text::Trim(parts.min);
    maximum = text::Trim(parts.max);
    if (!maximum.empty() && (maximum.back() == 'h' || maximum.back() == 'H')) maximum.pop_back();
}

// The limits scaled to the unit: a unit with the locale decimal symbol ("0.01") gives the number
// of decimal places, the limits are divided by ten to that power and shown with as many places.
void ScaleToUnit(const std::string& unit, std::string& minimum, std::string& maximum) {
    const std::string symbol = text::LocaleDecimalSymbol();
    const std::size_t separator = unit.find(symbol);
    if (separator == std::string::npos) return;
    const std::size_t one = unit.find('1');
    const int places = one == std::string::npos ? -1 : static_cast<int>(one) - static_cast<int>(separator);
    if (places < 0) vb::RaiseVbError(vb::VbErrInvalidCall);
    const double divisor = std::pow(10.0, places);
    const std::string pattern = "0." + std::string(static_cast<std::size_t>(places), '0');
    minimum = vb::Format(vb::CDbl(minimum) / divisor, pattern);
    maximum = vb::Format(vb::CDbl(maximum) / divisor, pattern);
}

// Start column of the parameter number in the text lines of the older types.
int TextNumberColumn() {
    switch (app::AmplifierType) {
    case 10:
    case 12:
    case 15: return 8;
    case 11:
    case 13: return 15;
    case 14: return 22;
    default: vb::RaiseVbError(vb::VbErrInvalidCall);
    }
}

}  // namespace

std::int16_t LoadSeriesParamTable(app::ParamListTable& table, const std::string& fileName) {
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(app::DataFolder + fileName, vb::OpenMode::Random, file, kSeriesRecordLength, vb::OpenAccess::Read);
        const std::int64_t count = vb::RecordCount(file);
        table.assign(static_cast<std::size_t>(count) + 1, app::ParamListRow{});
        const bool firstPair = app::AmplifierType == 20 || app::AmplifierType == 23 || app::AmplifierType == 25;
        const bool secondPair = app::AmplifierType == 21 || app::AmplifierType == 22 || app::AmplifierType == 24;
        if (!firstPair && !secondPair) vb::RaiseVbError(vb::VbErrInvalidCall);
        for (std::int64_t r = 1; r <= count; ++r) {
            const std::string record = vb::ReadRecordBytes(file, r);
            app::ParamListRow& row = table[static_cast<std::size_t>(r)];
            row[4] = text::Trim(text::RecordField(record, firstPair ? 8 : 15, 2));
            row[1] = text::Trim(text::RecordField(record, firstPair ? 10 : 17, 4));
            std::string name, unit, range;
            if (LookupParameterDefinition(row[4], row[1], row[5], row[6], name, unit, range, row[7]) == 0) {
                vb::RaiseVbError(vb::VbErrInvalidCall);
            }
            SplitLimits(range, row[2], row[3]);
            ScaleToUnit(unit, row[2], row[3]);
        }
        vb::Close(file);
        return -1;
    } catch (const vb::VbError& e) {
        SeriesTablesCloseIfOpen(file);
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t LoadSeriesParamTableText(app::ParamListTable& table, const std::string& fileName) {
    int file = 0;
    try {
        const std::string path = app::DataFolder + fileName;
        file = vb::FreeFile();
        vb::Open(path, vb::OpenMode::Input, file);
        std::int64_t lines = 0;
        while (!vb::Eof(file)) {
            vb::LineInput(file);
            ++lines;
        }
        vb::Close(file);
        table.assign(static_cast<std::size_t>(lines) + 2, app::ParamListRow{});
        vb::Open(path, vb::OpenMode::Input, file);
        for (std::int64_t j = 1; j <= lines; ++j) {
            const std::string line = vb::LineInput(file);
            app::ParamListRow& row = table[static_cast<std::size_t>(j)];
            row[1] = text::Trim(text::Mid(line, TextNumberColumn(), 3));
            ReadSeriesParamDef(row[1], row[2], row[3]);
        }
        vb::Close(file);
        return -1;
    } catch (const vb::VbError& e) {
        SeriesTablesCloseIfOpen(file);
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t ReadSeriesParamDef(const std::string& number, std::string& minimum, std::string& maximum) {
    int file = 0;
    try {
        const std::int64_t record = static_cast<std::int64_t>(vb::CLng(vb::Val(number))) + 1;
        file = vb::FreeFile();
        vb::Open(app::SpecialWorkFolder + app::ParamDefFile, vb::OpenMode::Random, file, kOldDefRecordLength,
                 vb::OpenAccess::Read);
        if (record < 1 || record > vb::RecordCount(file)) {
            vb::Close(file);
            app::ShowMessage("0039", "0", app::kStyleExclamation, 0);
            return 0;
        }
        std::string range = text::Trim(text::RecordField(vb::ReadRecordBytes(file, record), 51, 13));
        vb::Close(file);
        app::ToLocaleDecimal(range);
        std::string low, high;
        SplitLimits(range, low, high);
        minimum = low;
        maximum = high;
        return -1;
    } catch (const vb::VbError& e) {
        SeriesTablesCloseIfOpen(file);
        app::ReportRunTimeError(e);
        return 0;
    }
}

void LoadSeriesParamTables() {
    const bool series = app::AmplifierType >= 20 && app::AmplifierType <= 25;
    if (!series && (app::AmplifierType < 10 || app::AmplifierType > 15)) {
        // Types without a list form have no tuning-related windows: their lists stay empty.
        for (app::ParamListTable* table :
             {&app::GainParamTable, &app::TuningParamTable, &app::AnalyzerParamTable, &app::SimParamTable}) {
            table->clear();
        }
        return;
    }
    const char* suffix = series ? "KC.dat" : "KA.dat";
    const auto load = [&](app::ParamListTable& table, const char* stem) {
        const std::string name = std::string(stem) + suffix;
        if (series)
            LoadSeriesParamTable(table, name);
        else
            LoadSeriesParamTableText(table, name);
    };
    load(app::GainParamTable, "prgain");
    load(app::TuningParamTable, "prtun");
    load(app::AnalyzerParamTable, "prmana");
    load(app::SimParamTable, "prmsim");
}

}  // namespace twr::params
