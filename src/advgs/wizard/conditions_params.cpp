#include "advgs/wizard/conditions_params.h"

#include <cctype>
#include <vector>

#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_list_file.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"

namespace twr::advgs::conditions {

namespace {

std::vector<HeaParamRow*> AllRows(HeaData& record) {
    std::vector<HeaParamRow*> rows;
    for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows})
        for (HeaParamRow& row : *table) rows.push_back(&row);
    rows.push_back(&record.Target.InPosition);
    return rows;
}

const HeaParamRow* FindRow(const HeaData& record, const std::string& abbrev) {
    const HeaParamRow* found = nullptr;
    for (const auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows})
        for (const HeaParamRow& row : *table)
            if (row.Abbrev == abbrev) found = &row;
    if (record.Target.InPosition.Abbrev == abbrev) found = &record.Target.InPosition;
    return found;
}

bool ReadOneRow(HeaParamRow& row) {
    const std::string kept = row.Value;
    LONG valueType = 0;
    std::string value;
    const LONG code = comm::ReadParameter(row.GroupNo, row.ParamNo, valueType, value);
    if ((code == -1 || code > 0) && valueType != 0) {
        row.Value = value;
        return true;
    }
    row.Value = kept;
    comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0);
    return false;
}

bool ReadHeaParamFromAmp(HeaData& record, const std::string& abbrev) {
    for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows})
        for (HeaParamRow& row : *table)
            if (row.Abbrev == abbrev && !ReadOneRow(row)) return false;
    if (record.Target.InPosition.Abbrev == abbrev && !ReadOneRow(record.Target.InPosition)) return false;
    return true;
}

std::string Trimmed(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

bool InRange(const std::string& value, const std::string& range) {
    std::string v = text::ToLocaleDecimalText(value);
    return CheckValueRange(range, v);
}

}  // namespace

bool FillRowDefinitions(HeaData& record) {
    for (HeaParamRow* row : AllRows(record)) {
        if (row->Abbrev.empty() || !row->GroupNo.empty()) continue;
        if (!params::ReadParamListFile(*row)) return false;
    }
    return true;
}

bool ReadTuningParamsFromAmp(HeaData& record) {
    try {
        const std::int16_t type = app::AmplifierType;
        std::vector<std::string> order = {"INP", "STY"};
        if (type != 23) order.push_back("FBP");
        for (const char* a : {"CMX", "CDV", "ATU", "TLP", "TLN", "FILT", "VRFT"}) order.push_back(a);
        if (type != 21 && type != 22 && type != 23 && type != 24) order.push_back("PST");
        for (const char* a : {"FFC", "FFCF", "GD2",  "PG1",  "PG2",  "VG2",  "VIC",  "NH1",  "NHQ1", "NH2",  "NHQ2",
                              "LPF", "VRF1", "VRF2", "VRF3", "VRF4", "VFBF", "BOP1", "TGW1", "TGW2", "TGW3", "COP3"})
            order.push_back(a);
        if (app::AmplifierSubKind == 2) {
            order.push_back("LIM");
            order.push_back("LID");
        }
        for (const std::string& abbrev : order)
            if (!ReadHeaParamFromAmp(record, abbrev)) return false;
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

std::int16_t CheckParamSetUsable(const HeaData& record) {
    try {
        const std::int16_t type = app::AmplifierType;
        const std::int16_t subKind = app::AmplifierSubKind;
        if (type == 20 && subKind == 0) {
            if (const HeaParamRow* sty = FindRow(record, "STY")) {
                if (sty->Value.empty() || sty->Value.back() != '0') return 2;
            }
        }
        const HeaParamRow* blk = FindRow(record, "BLK");
        if (!blk) return -1;
        const std::string hex = Trimmed(blk->Value);
        if (hex.empty() || !IsCleanValueText(hex)) throw vb::VbError(vb::VbErrTypeMismatch);
        const long b = std::stol(hex, nullptr, 16);
        if (b < (subKind == 2 ? 0x000D : 0x000B)) return 5;

        for (const auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows})
            for (const HeaParamRow& row : *table)
                if (row.Value.empty()) return 3;
        auto countsAsFilled = [&](const std::string& a) {
            if (type == 23 && subKind == 0 && (a == "FBP" || a == "PST")) return true;
            if ((type == 21 || type == 22 || type == 24) && a == "PST") return true;
            return subKind != 2 && (a == "LIM" || a == "LID");
        };
        for (const HeaParamRow& row : record.SystemRows)
            if (row.Value.empty() && !countsAsFilled(row.Abbrev)) return 3;
        if (record.Target.InPosition.Value.empty()) return 3;
        {
            std::string v = record.Target.InPosition.Value;
            if (!CheckValueRange(record.Target.InPosition.Range, v)) return 4;
        }
        for (const auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows})
            for (const HeaParamRow& row : *table)
                if (!InRange(row.Value, row.Range)) return 4;
        for (const HeaParamRow& row : record.SystemRows) {
            if (Trimmed(row.Value).empty() && Trimmed(row.Range).empty()) continue;
            if (!InRange(row.Value, row.Range)) return 4;
        }
        return -1;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return 0;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return 0;
    }
}

bool GetCommandUnitFlag(std::int32_t& flag, const HeaData& record) {
    const HeaParamRow* cop3 = FindRow(record, "COP3");
    if (!cop3 || cop3->Value.empty()) return false;
    const char last = cop3->Value.back();
    if (last == '0') {
        flag = 0;
    } else if (last == '1') {
        flag = 1;
    } else {
        return false;
    }
    if (app::AmplifierType == 23) {
        const HeaParamRow* sty = FindRow(record, "STY");
        if (!sty) return false;
        if (!sty->Value.empty() && sty->Value[0] == '1') flag = 0;
    }
    return true;
}

}  // namespace twr::advgs::conditions
