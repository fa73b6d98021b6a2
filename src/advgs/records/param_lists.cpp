#include "advgs/records/param_lists.h"

#include <algorithm>

#include "advgs/records/search_values.h"
#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "params/param_file.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

constexpr int kAnalogRecordLength = 71;

std::string WithoutMarks(const std::string& abbrev) {
    if (abbrev.rfind("**", 0) == 0) return abbrev.substr(2);
    if (abbrev.rfind('*', 0) == 0) return abbrev.substr(1);
    return abbrev;
}

void CloseIfOpen(int file) {
    if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
}

// The lines of the motor index list; raises the run-time error of reading it.
std::vector<std::string> MotorIndexLines() {
    std::vector<std::string> lines;
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(MotorIndexPath(), vb::OpenMode::Input, file);
        while (!vb::Eof(file)) lines.push_back(vb::LineInput(file));
        vb::Close(file);
    } catch (...) {
        CloseIfOpen(file);
        throw;
    }
    return lines;
}

std::string ModelOfLine(const std::string& line) { return text::Trim(text::Left(line, 30)); }
std::string SeriesOfLine(const std::string& line) { return text::Trim(text::Right(line, 15)); }

}  // namespace

bool LoadInitialValues(HeaData& record) {
    for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows}) {
        for (HeaParamRow& row : *table) {
            if (!params::LookupInitialValue(row)) return false;
        }
    }
    return params::LookupInitialValue(record.Target.InPosition);
}

bool ReadParamValueFromFile(HeaParamRow& row, bool load) {
    try {
        if (load && !params::PrmFileLoad(3, 0)) return false;
        std::string found;
        bool any = false;
        const int groups = std::min<int>(app::ParamGroupCount, app::kParamTableGroups - 1);
        for (int g = 1; g <= groups; ++g) {
            for (int e = 1; e < app::kParamTableEntries; ++e) {
                const app::ParamRecord& r = app::ParamTable[static_cast<std::size_t>(e)][static_cast<std::size_t>(g)];
                if (WithoutMarks(text::Trim(r.Abbrev)) != row.Abbrev) continue;
                found = text::Trim(r.Value);
                any = true;
                break;
            }
        }
        row.Value = any ? text::ToLocaleDecimalText(found) : std::string();
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool ReadHeaParamsFromFile(const std::string& path, HeaData& record) {
    try {
        app::SelectedFilePath = path;
        bool first = true;
        for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows}) {
            for (HeaParamRow& row : *table) {
                if (!ReadParamValueFromFile(row, first)) return false;
                first = false;
            }
        }
        if (!ReadParamValueFromFile(record.Target.InPosition, first)) return false;

        std::string value;
        auto look = [&](const HeaParamRow& row) {
            for (const SearchParam& p : record.SearchParams) {
                if (row.Abbrev == p.Row.Abbrev) value = row.Value;
            }
        };
        for (auto* table : {&record.GainRows, &record.VibSupRows, &record.SystemRows}) {
            for (const HeaParamRow& row : *table) look(row);
        }
        look(record.Target.InPosition);
        if (value.empty() || record.SearchParams.empty()) return true;
        record.SearchParams[0].Row.Value = value;
        PrepareSearchParam(record.SearchParams[0]);
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

std::string AnalogInfoTablePath() {
    return app::SpecialWorkFolder + (app::AmplifierSubKind == 2 ? "ANAINF2OffGsLin.Dat" : "ANAINF2OffGs.Dat");
}

bool CountAnalogChannels(std::int16_t& count) {
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(AnalogInfoTablePath(), vb::OpenMode::Random, file, kAnalogRecordLength, vb::OpenAccess::Read);
        count = static_cast<std::int16_t>(vb::RecordCount(file));
        vb::Close(file);
        return true;
    } catch (const vb::VbError& e) {
        CloseIfOpen(file);
        ShowFailure(e.description);
        return false;
    }
}

bool ReadAnalogInfoTable(std::vector<AnalogChannelInfo>& list) {
    std::int16_t count = 0;
    if (!CountAnalogChannels(count)) {
        ShowRunTimeError(vb::VbErrFileNotFound);
        return false;
    }
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(AnalogInfoTablePath(), vb::OpenMode::Random, file, kAnalogRecordLength, vb::OpenAccess::Read);
        std::vector<AnalogChannelInfo> read;
        for (std::int64_t k = 1; k <= count; ++k) {
            const std::string bytes = vb::ReadRecordBytes(file, k);
            AnalogChannelInfo info;
            info.ChannelCode = static_cast<std::int16_t>(vb::Val("&H" + text::Trim(text::RecordField(bytes, 1, 3))));
            info.ChannelText = text::Trim(text::RecordField(bytes, 4, 34));
            info.ChannelName = text::Trim(text::RecordField(bytes, 38, 20));
            info.UnitPerDiv = text::Trim(text::RecordField(bytes, 58, 6)) + "/Div";
            info.ScaleText = vb::CStr(vb::Val(text::Trim(text::RecordField(bytes, 64, 6))));
            read.push_back(std::move(info));
        }
        vb::Close(file);
        list = std::move(read);
        return true;
    } catch (const vb::VbError& e) {
        CloseIfOpen(file);
        ShowFailure(e.description);
        return false;
    }
}

bool FindAnalogInfo(AnalogChannelInfo& info, std::int16_t code) {
    std::vector<AnalogChannelInfo> list;
    if (!ReadAnalogInfoTable(list)) {
        ShowRunTimeError(vb::VbErrFileNotFound);
        return false;
    }
    for (const AnalogChannelInfo& entry : list) {
        if (entry.ChannelCode == code) info = entry;
    }
    return true;
}

std::string MotorIndexPath() { return app::DataFolder + "MotIndexForADGS.dat"; }

bool ListMotorSeries(std::vector<std::string>& list) {
    try {
        for (const std::string& line : MotorIndexLines()) {
            const std::string series = SeriesOfLine(line);
            if (series.empty() || std::find(list.begin(), list.end(), series) != list.end()) continue;
            list.push_back(series);
        }
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

bool ListMotorModels(const std::string& series, std::vector<std::string>& list, bool all) {
    try {
        bool added = false;
        for (const std::string& line : MotorIndexLines()) {
            if (!all && SeriesOfLine(line) != series) continue;
            list.push_back(ModelOfLine(line));
            added = true;
        }
        if (!added) list.push_back(std::string());
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

}  // namespace twr::advgs
