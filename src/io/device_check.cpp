#include "io/device_check.h"

#include <cstdio>

#include "app/model_tables.h"
#include "io/device_setting.h"
#include "io/device_tables.h"
#include "io/dido_check_list.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::io {

namespace {

using text::Trim;

// The number of a DeviceParamNumbers entry; 0 when the model has no such entry.
std::int64_t DeviceCheckNumber(std::size_t entry) {
    return entry < app::DeviceParamNumbers.size() ? static_cast<std::int64_t>(vb::Val(app::DeviceParamNumbers[entry]))
                                                  : 0;
}

const std::string& Entry(const std::vector<std::string>& list, std::size_t i) {
    if (i >= list.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return list[i];
}

// Two characters of a text from character `start` (from 1); empty past its end.
std::string Two(const std::string& text, std::int64_t start) {
    if (start < 1) return std::string();
    return text::Mid(text, static_cast<long>(start), 2);
}

std::int64_t Position(const std::string& positionText) { return static_cast<std::int64_t>(vb::Val(positionText)); }

// Marks in `used` every element whose trimmed code is one of `codes`.
void MarkCodes(const std::vector<std::string>& table, const std::vector<std::string>& codes, std::vector<bool>& used) {
    for (std::size_t e = 0; e < table.size(); ++e) {
        const std::string c = DeviceFunctionCode(table[e]);
        for (const std::string& code : codes)
            if (code == c) used[e] = true;
    }
}

void MarkPass(const std::vector<DioDevRec>& inputs, const std::vector<DioDevRec>& outputs,
              const std::vector<std::string>& list, bool threeCodes, DeviceUse& use) {
    std::vector<std::string> pinCodes;
    for (std::size_t p = 0; p < inputs.size() && p < list.size(); ++p) {
        const std::int64_t s = Position(app::DiCodePosition(list[p]));
        pinCodes.push_back(Two(inputs[p].PrmVal, s));
        if (threeCodes) {
            pinCodes.push_back(Two(inputs[p].PrmVal, s + 2));
            pinCodes.push_back(Two(inputs[p].PrmVal, s + 4));
        }
    }
    MarkCodes(InputDeviceTable, pinCodes, use.inputs);
    pinCodes.clear();
    for (std::size_t p = 0; p < outputs.size() && p < list.size(); ++p)
        pinCodes.push_back(Two(outputs[p].PrmVal, Position(app::DoCodePosition(list[p]))));
    MarkCodes(OutputDeviceTable, pinCodes, use.outputs);
    // The codes the model fixes: every element of the list but the last.
    std::vector<std::string> fixedInputs, fixedOutputs;
    for (std::size_t e = 0; e + 1 < list.size(); ++e) {
        const std::string t = app::DiFixedCode(list[e]);
        if (!t.empty()) {
            fixedInputs.push_back(text::Mid(t, 3, 2));
            if (threeCodes) {
                fixedInputs.push_back(text::Mid(t, 5, 2));
                fixedInputs.push_back(text::Mid(t, 7, 2));
            }
        }
        const std::string u = app::DoFixedCode(list[e]);
        if (!u.empty()) fixedOutputs.push_back(text::Mid(u, 3, 2));
    }
    MarkCodes(InputDeviceTable, fixedInputs, use.inputs);
    MarkCodes(OutputDeviceTable, fixedOutputs, use.outputs);
}

std::string Hex4(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(value & 0xFFFFu));
    return buffer;
}

}  // namespace

DeviceUse FunctionsInUse(std::int16_t amplifierType, std::int16_t subKind, std::int32_t unitType) {
    DeviceUse use;
    use.inputs.assign(InputDeviceTable.size(), false);
    use.outputs.assign(OutputDeviceTable.size(), false);
    const bool threeCodes = amplifierType == 20 && (subKind == 0 || subKind == 2);
    MarkPass(DiDevDt, DoDevDt, app::DioParamTable, threeCodes, use);
    if (unitType != 0) MarkPass(DiDevDt_UNT, DoDevDt_UNT, app::UnitDioParamTable, threeCodes, use);
    return use;
}

bool HasSelectionBit(const std::string& record) {
    const std::int32_t g = DeviceSelectionParameter(record);
    return g >= 1 && g <= 4;
}

std::array<std::string, 4> SelectionWords() {
    std::array<std::uint32_t, 4> bits{};
    for (std::size_t e = 0; e < InputDeviceTable.size(); ++e) {
        if (!HasSelectionBit(InputDeviceTable[e])) continue;
        if (e >= DeviceOnFlags.size() || DeviceOnFlags[e] != 1) continue;
        const std::int32_t b = DeviceSelectionBit(InputDeviceTable[e]);
        // A bit outside the 16-bit word would spill into the next parameter's: it is left out.
        if (b < 0 || b > 15) continue;
        bits[static_cast<std::size_t>(DeviceSelectionParameter(InputDeviceTable[e]) - 1)] |= 1u << b;
    }
    std::array<std::string, 4> words;
    for (std::size_t g = 0; g < 4; ++g) words[g] = Hex4(bits[g]);
    return words;
}

bool SelectionWriteOf(std::int16_t amplifierType, SelectionWrite& write) {
    write = SelectionWrite{};
    if (amplifierType != 20 && amplifierType != 23) return false;
    write.group = Trim(Entry(app::DeviceParamGroups, 5));
    write.count = static_cast<std::int32_t>(DeviceParamCount(5, 6));
    const std::array<std::string, 4> words = SelectionWords();
    if (amplifierType == 20) {
        write.numbers = {Trim(Entry(app::DeviceParamNumbers, 5)), Trim(Entry(app::DeviceParamNumbers, 6))};
        write.values = {words[0], words[1]};
    } else {
        const std::int64_t first = DeviceCheckNumber(5);
        for (std::size_t i = 0; i < 4; ++i) {
            write.numbers.push_back(std::to_string(first + static_cast<std::int64_t>(i)));
            write.values.push_back(words[i]);
        }
    }
    return true;
}

std::string SelectionSymbol(const std::string& record) {
    const std::string list = DeviceSymbolList(record);
    if (list.find(',') == std::string::npos) return list;
    for (const std::string& symbol : text::Split(list, ","))
        if (!Trim(symbol).empty()) return Trim(symbol);
    return list;
}

bool DspComp(std::int16_t loopcnt, const std::vector<std::string>& compdt, std::string& nowrtmsg) {
    for (std::size_t e = 0; e < InputDeviceTable.size(); ++e) {
        const std::string& record = InputDeviceTable[e];
        if (!HasSelectionBit(record)) continue;
        const std::int32_t g = DeviceSelectionParameter(record);
        if (g > loopcnt) continue;
        const std::uint32_t v = SelectionMaskOf(Entry(compdt, static_cast<std::size_t>(g - 1)));
        const std::int32_t b = DeviceSelectionBit(record);
        const std::uint32_t m = b >= 0 && b < 32 ? 1u << b : 0u;
        const bool on = e < DeviceOnFlags.size() && DeviceOnFlags[e] == 1;
        if (on ? (v & m) != m : (v & m) != 0) nowrtmsg += SelectionSymbol(record) + "\r\n";
    }
    return nowrtmsg.empty();
}

void CopyDeviceSettingsToStation() {
    auto value = [](std::size_t row) {
        if (row >= app::DevSetTable.size()) vb::RaiseVbError(vb::VbErrSubscript);
        std::string v = Trim(app::DevSetTable[row].Value);
        if (!v.empty() && (v.back() == 'h' || v.back() == 'H')) v.pop_back();
        return v;
    };
    const std::int64_t c1 = DeviceParamCount(5, 6);
    const std::string selectionGroup = Trim(Entry(app::DeviceParamGroups, 5));
    std::size_t row = 1;
    for (std::int64_t i = 0; i < c1; ++i, ++row)
        StationParameterCell(selectionGroup, std::to_string(DeviceCheckNumber(5) + i)) = value(row);
    const std::int64_t c2 = DeviceParamCount(1, 2);
    const std::string inputGroup = Trim(Entry(app::DeviceParamGroups, 1));
    if (!inputGroup.empty())
        for (std::int64_t i = 0; i < c2; ++i)
            StationParameterCell(inputGroup, Trim(Entry(app::DiParamNo, static_cast<std::size_t>(i)))) =
                value(row + static_cast<std::size_t>(i));
    row += static_cast<std::size_t>(c2);
    const std::int64_t c3 = DeviceParamCount(3, 4);
    const std::string outputGroup = Trim(Entry(app::DeviceParamGroups, 3));
    if (!outputGroup.empty())
        for (std::int64_t i = 0; i < c3; ++i)
            StationParameterCell(outputGroup, Trim(Entry(app::DoParamNo, static_cast<std::size_t>(i)))) =
                value(row + static_cast<std::size_t>(i));
}

}  // namespace twr::io
