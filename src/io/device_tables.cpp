#include "io/device_tables.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_definition.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::io {

DeviceTables deviceTables;

namespace {

using text::RecordField;
using text::Trim;

constexpr std::int64_t kMostRecords = 32767;  // rows are indexed by 16-bit numbers

// Every whole record of a device-function file of the data folder; the file is closed on every
// path. An empty name (no index record named one) is a missing file.
std::vector<std::string> ReadDeviceFile(const std::string& name) {
    if (name.empty()) vb::RaiseVbError(vb::VbErrFileNotFound);
    const int f = vb::FreeFile();
    vb::Open(app::DataFolder + name, vb::OpenMode::Random, f, kDeviceFunctionRecordLength, vb::OpenAccess::Read);
    std::vector<std::string> records;
    try {
        const std::int64_t count = vb::RecordCount(f);
        if (count > kMostRecords) vb::RaiseVbError(vb::VbErrOverflow);
        for (std::int64_t r = 1; r <= count; ++r) records.push_back(vb::ReadRecordBytes(f, r));
    } catch (...) {
        vb::Close(f);
        throw;
    }
    vb::Close(f);
    return records;
}

// A field cut at its first blank or carriage return, the rest blank (its width kept).
void CutAtBlank(std::string& record, std::size_t position, std::size_t width) {
    if (record.size() < position - 1 + width) record.resize(position - 1 + width, ' ');
    bool cut = false;
    for (std::size_t i = position - 1; i < position - 1 + width; ++i) {
        if (record[i] == ' ' || record[i] == '\r') cut = true;
        if (cut) record[i] = ' ';
    }
}

// The four symbols of a list split at its first three commas; error 5 when a comma is missing.
std::array<std::string, 4> SplitSymbols(const std::string& list) {
    const std::size_t c1 = list.find(',');
    const std::size_t c2 = c1 == std::string::npos ? c1 : list.find(',', c1 + 1);
    const std::size_t c3 = c2 == std::string::npos ? c2 : list.find(',', c2 + 1);
    if (c3 == std::string::npos) vb::RaiseVbError(vb::VbErrInvalidCall);
    return {list.substr(0, c1), list.substr(c1 + 1, c2 - c1 - 1), list.substr(c2 + 1, c3 - c2 - 1),
            list.substr(c3 + 1)};
}

std::vector<DeviceRow> DeviceRows(const std::vector<std::string>& records, const std::string& defaultText,
                                  std::string* noFunctionCode) {
    std::vector<DeviceRow> rows;
    rows.reserve(records.size());
    for (const std::string& r : records) {
        DeviceRow row;
        row.code = DeviceFunctionCode(r);
        const std::array<std::string, 4> symbols = SplitSymbols(DeviceSymbolList(r));
        for (std::size_t k = 0; k < 4; ++k) {
            row.symbols[k] = symbols[k].substr(0, 8);
            if (Trim(row.symbols[k]).empty()) row.symbols[k] = defaultText;
        }
        if (noFunctionCode && RecordField(r, 61, 3).rfind("FF", 0) == 0) *noFunctionCode = row.code;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string Fit8(std::string text) {
    text.resize(8, ' ');
    return text;
}

// The display text of a symbol list: its distinct symbols joined by commas.
std::string DisplayText(const std::string& list) {
    if (list.find(',') == std::string::npos) return Fit8(list);
    const auto [a, b, c, d] = SplitSymbols(list);
    std::string text;
    if (a == b && !a.empty()) {
        text = a;
    } else if (!(a.empty() && b.empty())) {
        text = a + "," + b;
    }
    if (!c.empty() && c != a && c != b) text += "," + c;
    if (!d.empty() && d != a && d != b && d != c) text += "," + d;
    if (!text.empty() && text.front() == ',') {
        text.erase(0, 1);
    } else if (!text.empty() && text.back() == ',') {
        text.pop_back();
    }
    return Fit8(text);
}

// The leading hexadecimal digits of a text as a number, blanks before them skipped ("&H" reading:
// no digits read 0).
std::uint64_t LeadingHex(const std::string& text) {
    std::size_t i = text.find_first_not_of(' ');
    std::uint64_t value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        value = value * 16 + static_cast<std::uint64_t>(ch <= '9' ? ch - '0' : ch - 'A' + 10);
        if (value > 0xFFFFFFFFull) break;
    }
    return value;
}

// A whole value text as a hexadecimal number; error 13 when it is not one.
std::uint32_t HexValue(const std::string& text) {
    if (text.empty() || text.size() > 8 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isxdigit(ch) != 0; }))
        vb::RaiseVbError(vb::VbErrTypeMismatch);
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

std::string WithoutTrailingH(std::string text) {
    text = Trim(text);
    if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) text.pop_back();
    return text;
}

const std::string& DeviceTablesEntry(const std::vector<std::string>& list, std::size_t i) {
    if (i >= list.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return list[i];
}

}  // namespace

std::string DeviceSymbolList(const std::string& r) { return Trim(RecordField(r, 1, 23)); }
std::string DeviceFunctionName(const std::string& r) { return Trim(RecordField(r, 24, 37)); }
std::string DeviceFunctionCode(const std::string& r) { return Trim(RecordField(r, 61, 3)); }
std::int32_t DeviceSelectionParameter(const std::string& r) { return app::LeadingNumber(RecordField(r, 64, 3)); }
std::int32_t DeviceSelectionBit(const std::string& r) { return app::LeadingNumber(RecordField(r, 67, 3)); }
std::string DeviceDisplayClass(const std::string& r) { return RecordField(r, 71, 1); }

bool FillDeviceTables() {
    auto fill = [](const std::string& file, std::vector<std::string>& table, bool inputs) {
        const std::vector<std::string> records = ReadDeviceFile(file);
        table.assign(records.size(), std::string());
        if (inputs) {
            DeviceOnFlags.assign(records.size(), 0);
            DiDevIdx.assign(records.size(), 0);
        }
        std::size_t m = 0;
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (DeviceDisplayClass(records[r]) == "2") continue;
            std::string row = records[r];
            CutAtBlank(row, 64, 3);
            CutAtBlank(row, 67, 3);
            CutAtBlank(row, 70, 1);
            table[m] = std::move(row);
            if (inputs) DiDevIdx[m] = static_cast<std::int16_t>(r);
            ++m;
        }
        table.resize(m);
        if (inputs) DiDevIdx.resize(m);
    };
    try {
        fill(app::InputDeviceFile, InputDeviceTable, true);
        fill(app::OutputDeviceFile, OutputDeviceTable, false);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool LoadDeviceTable(std::vector<DeviceRow>& inputs, std::vector<DeviceRow>& outputs, const std::string& inputDefault,
                     const std::string& outputDefault, std::string& noFunctionCode) {
    try {
        inputs = DeviceRows(ReadDeviceFile(app::InputDeviceFile), inputDefault, nullptr);
        outputs = DeviceRows(ReadDeviceFile(app::OutputDeviceFile), outputDefault, &noFunctionCode);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool SplitDeviceTable(const std::vector<std::string>& table, std::vector<std::string>& symbolLists,
                      std::vector<std::string>& names, std::vector<std::string>& displayTexts,
                      std::string& noFunctionCode) {
    symbolLists.resize(table.size());
    names.resize(table.size());
    displayTexts.resize(table.size());
    try {
        for (std::size_t i = 0; i < table.size(); ++i) {
            symbolLists[i] = DeviceSymbolList(table[i]);
            names[i] = DeviceFunctionName(table[i]);
            displayTexts[i] = DisplayText(symbolLists[i]);
            if (RecordField(table[i], 61, 3).rfind("FF", 0) == 0) noFunctionCode = DeviceFunctionCode(table[i]);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

std::int16_t ReadDeviceParameters(std::int16_t mode) {
    try {
        const std::int32_t first = vb::CLng(vb::Val(DeviceTablesEntry(app::DeviceParamNumbers, 5)));
        const std::int32_t count = vb::CLng(vb::Val(DeviceTablesEntry(app::DeviceParamNumbers, 6))) - first + 1;
        const std::string group = Trim(DeviceTablesEntry(app::DeviceParamGroups, 5));
        std::size_t s = 1;
        int level = 0;
        if (DeviceOnFlags.size() < InputDeviceTable.size()) DeviceOnFlags.resize(InputDeviceTable.size(), 0);
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string number = std::to_string(first + i);
            // The rows carry the ordinal of their parameter (1 to 4), not its number.
            const bool examine =
                i == 0 || (s < InputDeviceTable.size() && DeviceSelectionParameter(InputDeviceTable[s]) == i + 1);
            std::string value;
            if (mode == kFromAmplifier) {
                LONG valueType = 0;
                const LONG result = comm::ReadParameter(group, number, valueType, value);
                if (!((result == -1 || result > 0) && valueType != 0)) {
                    if (result != 0) comm::CheckComResult(result);
                    return 0;
                }
            } else if (mode == kFromDeviceSettings) {
                // The device-setting table holds the parameter block from its row 1 on.
                const std::size_t row = static_cast<std::size_t>(i) + 1;
                if (row >= app::DevSetTable.size()) vb::RaiseVbError(vb::VbErrSubscript);
                value = app::DevSetTable[row].Value;
            } else {
                std::string minimum, maximum;
                std::int16_t base = 0;
                if (params::ReadParameterDefinition(group, number, minimum, maximum, value, base) != -1) return 0;
            }
            if (!examine) continue;
            const std::uint32_t bits = HexValue(WithoutTrailingH(value));
            for (std::size_t k = s; k < InputDeviceTable.size(); ++k) {
                const std::int32_t p = DeviceSelectionParameter(InputDeviceTable[k]);
                if (p < 1 || p > 4) continue;
                DeviceOnFlags[k] = 0;
                if (p == 2 && level == 0) {
                    level = 1, s = k;
                    break;
                }
                if (p == 3 && level <= 1) {
                    level = 2, s = k;
                    break;
                }
                if (p == 4 && level <= 2) {
                    level = 3, s = k;
                    break;
                }
                const std::int32_t b = DeviceSelectionBit(InputDeviceTable[k]);
                if (b >= 0 && b < 32 && (bits & (1u << b)) != 0) DeviceOnFlags[k] = 1;
            }
        }
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::uint32_t SelectionMaskOf(const std::string& valueText) { return HexValue(WithoutTrailingH(valueText)); }

int FindDeviceRow(const std::vector<DeviceRow>& rows, const std::string& code) {
    const std::uint64_t wanted = LeadingHex(code);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (LeadingHex(rows[i].code) == wanted) return static_cast<int>(i);
    }
    return -1;
}

std::string DeviceSymbol(const std::vector<DeviceRow>& rows, const std::string& code, int column) {
    const int row = FindDeviceRow(rows, code);
    if (row < 0 || column < 0 || column > 3) return "----";
    return rows[static_cast<std::size_t>(row)].symbols[static_cast<std::size_t>(column)];
}

}  // namespace twr::io
