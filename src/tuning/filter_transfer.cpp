/*
 * Moves parameters in three steps: the definition file supplies group and number for an
 * abbreviation, the link reads the current word, and changed words are written and read back. The
 * notch functions build rows for this path and turn run-time errors into a message and false.
 * WriteRowsVerified sorts rows into groups and hands each group to WriteParamsVerified, which does
 * the writing and checking.
 */
#include "tuning/filter_transfer.h"

#include <cstdlib>

#include "app/message_service.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "tuning/tuning_controller.h"

namespace twr::tuning {

namespace {

// A good status alone is not enough: value type 0 means that no value came with it.
bool ReadSucceeded(LONG code, LONG valueType) { return (code == -1 || code > 0) && valueType != 0; }

params::HeaParamRow FilterTransferRow(const char* abbrev) {
    params::HeaParamRow row;
    row.Abbrev = abbrev;
    return row;
}

void Report(LONG code) {
    if (code != 0) comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0);
}

// Finds the rows' definitions; false when one is not in the definition file.
bool LookUp(std::vector<params::HeaParamRow*> rows) {
    // The rows are filled in place through the pointers. This has to come before ReadValues, which
    // addresses each parameter by the row's GroupNo and ParamNo.
    for (params::HeaParamRow* row : rows) {
        if (!params::ReadParamListFile(*row) || row->ParamNo.empty()) return false;
    }
    return true;
}

// Reads the rows' values from the amplifier in order; the first failure is reported.
bool ReadValues(std::vector<params::HeaParamRow*> rows) {
    for (params::HeaParamRow* row : rows) {
        LONG valueType = 0;
        std::string value;
        const LONG code = comm::ReadParameter(row->GroupNo, row->ParamNo, valueType, value);
        if (!ReadSucceeded(code, valueType)) {
            Report(code);
            return false;
        }
        // Stored only after a successful read; rows before a failed one keep their new values.
        row->Value = value;
    }
    return true;
}

// The number of the last `n` characters of a parameter word read as hexadecimal digits.
long LastHexDigits(const std::string& word, std::size_t n) {
    const std::string value = text::Trim(word);
    // A word shorter than the digits asked for raises an error that ReadNotchParams catches, so it
    // is not taken for 0.
    if (value.size() < n) vb::RaiseVbError(vb::VbErrTypeMismatch);
    const std::string digits = value.substr(value.size() - n);
    char* end = nullptr;
    const long number = std::strtol(digits.c_str(), &end, 16);
    // strtol stops at the first character that is no digit and accepts a leading sign or blank, so
    // both are tested: "G0" and "+1" raise the error. The last two digits of "0010" give 16.
    if (*end != '\0' || digits.find_first_of("+- ") != std::string::npos) vb::RaiseVbError(vb::VbErrTypeMismatch);
    return number;
}

// The word with its last digit 0 (the switch it holds off), every other character as read.
std::string LastDigitOff(const std::string& word) {
    // "0A13" becomes "0A10"; an empty word stays empty.
    const std::string value = text::Trim(word);
    return value.empty() ? value : value.substr(0, value.size() - 1) + "0";
}

}  // namespace

bool ReadNotchParams(std::int32_t& filterOff, std::int32_t& notch2Off, std::vector<params::HeaParamRow>& list) {
    try {
        // The list has its five rows from the start, but they stay blank if a lookup, a read or a
        // digit check fails.
        list.assign(FILTER_COUNT, params::HeaParamRow{});
        params::HeaParamRow filt = FilterTransferRow("FILT"), nhq2 = FilterTransferRow("NHQ2"),
                            nh2 = FilterTransferRow("NH2"), nh1 = FilterTransferRow("NH1"),
                            nhq1 = FilterTransferRow("NHQ1");
        // The order of the reads differs from the order of the list, so the rows are placed by
        // their FILTER_ index at the end.
        const std::vector<params::HeaParamRow*> order = {&filt, &nhq2, &nh2, &nh1, &nhq1};
        if (!LookUp(order) || !ReadValues(order)) return false;
        // The words are hexadecimal: a digit A-F is a setting like any other.
        filterOff = LastHexDigits(filt.Value, 2) == 0 ? 1 : 0;
        // Only the last digit counts here: "0120" gives 1 and "0121" gives 0.
        notch2Off = LastHexDigits(nhq2.Value, 1) == 0 ? 1 : 0;
        list[FILTER_FILT] = filt;
        list[FILTER_NHQ1] = nhq1;
        list[FILTER_NH1] = nh1;
        list[FILTER_NHQ2] = nhq2;
        list[FILTER_NH2] = nh2;
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool WriteNotchParams() {
    try {
        params::HeaParamRow filt = FilterTransferRow("FILT"), nhq2 = FilterTransferRow("NHQ2");
        // Both words are read afresh, so the digits that are kept come from the amplifier and not
        // from an earlier list.
        if (!LookUp({&filt, &nhq2}) || !ReadValues({&filt, &nhq2})) return false;
        filt.Value = LastDigitOff(filt.Value);
        nhq2.Value = LastDigitOff(nhq2.Value);
        // The rows are copied into the list here, so the changed values must already be in them.
        return WriteRowsVerified({filt, nhq2});
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool WriteParamsVerified(std::int16_t group, std::int16_t count, const std::vector<std::string>& numbers,
                         const std::vector<std::string>& values) {
    const std::string groupText = std::to_string(group);
    const LONG code = comm::WriteParameter(groupText, numbers, values, count);
    // -1 and positive results count as written; after any other result nothing is read back.
    if (code != -1 && code <= 0) {
        Report(code);
        return false;
    }
    for (int i = 0; i < count && i < static_cast<int>(numbers.size()) && i < static_cast<int>(values.size()); ++i) {
        // -1 means that the parameter read back equal. A false here does not undo the write: the
        // whole batch has already been sent.
        if (VerifyWrittenParam(groupText, numbers[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)]) !=
            -1)
            return false;
    }
    return true;
}

bool WriteRowsVerified(const std::vector<params::HeaParamRow>& rows) {
    // A parameter is written in its own group: one write per group, the groups in list order.
    std::vector<std::string> groups;
    for (const params::HeaParamRow& row : rows) {
        bool seen = false;
        // Groups are compared as text, and a group is listed once, at its first appearance. Rows
        // in groups "2", "1", "2" give one write with rows 0 and 2, then one with row 1.
        for (const std::string& g : groups) seen = seen || g == row.GroupNo;
        if (!seen) groups.push_back(row.GroupNo);
    }
    for (const std::string& group : groups) {
        std::vector<std::string> numbers, values;
        for (const params::HeaParamRow& row : rows) {
            if (row.GroupNo != group) continue;
            numbers.push_back(row.ParamNo);
            values.push_back(row.Value);
        }
        const auto g = static_cast<std::int16_t>(std::atoi(group.c_str()));
        // The first group that fails ends the loop; groups written before it keep their new values
        // and later ones are not sent.
        if (!WriteParamsVerified(g, static_cast<std::int16_t>(numbers.size()), numbers, values)) return false;
    }
    return true;
}

}  // namespace twr::tuning
