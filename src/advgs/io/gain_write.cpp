#include "advgs/io/gain_write.h"

#include <exception>
#include <stdexcept>

#include "advgs/engine/gain_grid.h"
#include "advgs/io/amp_params.h"
#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "params/control_mode.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/filter_transfer.h"

namespace twr::advgs {

namespace {

constexpr std::int16_t kLastWriteStep = 10;
// The control-mode use that allows writing the chosen gains.
constexpr std::int16_t kWriteGainsUse = 3;

HeaParamRow WriteCopy(const HeaParamRow& row) {
    HeaParamRow copy;
    copy.Abbrev = row.Abbrev;
    copy.GroupNo = row.GroupNo;
    copy.ParamNo = row.ParamNo;
    copy.Value = row.Value;
    return copy;
}

std::vector<HeaParamRow> WriteList(const HeaData& record) {
    std::vector<HeaParamRow> list;
    for (const auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows}) {
        for (const HeaParamRow& row : *table) list.push_back(WriteCopy(row));
    }
    list.push_back(WriteCopy(record.Target.InPosition));
    HeaParamRow atu;  // stays empty without an ATU row, which stops the write
    for (const HeaParamRow& row : record.SystemRows) {
        if (row.Abbrev == "ATU") atu = WriteCopy(row);
    }
    list.push_back(atu);
    return list;
}

}  // namespace

bool SetGainsOfResult(HeaData& record, std::int32_t index) {
    if (index == -1) return true;
    try {
        GainGridDigits digits;
        if (!GainSetOfIndex(record, index, digits)) return false;
        const std::size_t count = static_cast<std::size_t>(record.SearchParamCount);
        std::vector<std::string> names(count), texts(count);
        for (std::size_t i = 0; i < count; ++i) {
            const SearchParam& p = record.SearchParams.at(i);
            const auto order = p.SearchOrder.at(static_cast<std::size_t>(digits.at(i) - 1));
            texts[i] = p.Candidates.at(static_cast<std::size_t>(order - 1));
            names[i] = p.Row.Abbrev;
        }
        const std::string oneDecimal = text::ToLocaleDecimalText("0.0");
        for (std::size_t j = 0; j < count; ++j) {
            std::string value = texts[j];
            const std::string& name = names[j];
            if (name == "VIC" || name == "GD2" || name == "VRF1" || name == "VRF2")
                value = FormatLikeValue(value, oneDecimal);
            // A searched parameter no table holds (VFF) has no row to take its value.
            for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows}) {
                for (HeaParamRow& row : *table) {
                    if (row.Abbrev == name) row.Value = value;
                }
            }
            if (name == "INP") record.Target.InPosition.Value = value;
        }
        return true;
    } catch (const std::out_of_range&) {
        ShowRunTimeError(vb::VbErrSubscript);
        return false;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool WriteResultToAmp(const HeaData& record) {
    try {
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            return false;
        }
        std::int16_t use = kWriteGainsUse;
        if (params::CheckControlMode(use).empty()) return false;
        const std::vector<HeaParamRow> rows = WriteList(record);
        for (std::int16_t step = 0; step <= kLastWriteStep; ++step) {
            std::int16_t group = 0, count = 0;
            std::vector<std::string> numbers, values;
            if (!CollectGroupParams(group, numbers, values, count, step, rows)) return false;
            if (count >= 1 && !tuning::WriteParamsVerified(group, count, numbers, values)) return false;
        }
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool CollectGroupParams(std::int16_t& group, std::vector<std::string>& numbers, std::vector<std::string>& values,
                        std::int16_t& count, std::int16_t step, const std::vector<HeaParamRow>& rows) {
    AtuRowFlag(group, rows, step);
    std::int16_t n = 0;
    for (const HeaParamRow& row : rows) {
        if (vb::CInt(row.GroupNo) == group) ++n;
    }
    std::vector<std::string> nos, vals;
    for (const HeaParamRow& row : rows) {
        if (row.Value.empty() || row.GroupNo.empty() || row.Abbrev.empty() || row.ParamNo.empty()) return false;
        if (vb::CInt(row.GroupNo) == group) {
            nos.push_back(row.ParamNo);
            vals.push_back(row.Value);
        }
    }
    numbers = std::move(nos);
    values = std::move(vals);
    count = n;
    return true;
}

}  // namespace twr::advgs
