/*
 * Holds the pin board's rows and converts between a pin's function codes and the value text of its
 * assignment parameter. InputCodesOf, OutputCodeOf and UnitCodeOf cut codes out of a value text,
 * and InputParamValue, OutputParamValue and UnitParamValue build padded texts from codes. The row
 * functions locate a pin in app::DevSetTable by adding up parameter counts, so their results
 * follow app::DeviceParamNumbers at the time of the call. ChkSetData reads the finished rows and
 * tells whether the assignment is complete.
 */
#include "io/device_setting.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/value_text.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::io {

// The header's references, such as DiDevDt, are other names for the members of this one object, so
// both spellings reach the same rows.
DeviceSettingState deviceSetting;

namespace {

using text::Trim;

// Two characters of a text from position `start` (from 1); fewer where the text ends.
std::string DeviceSettingTwo(const std::string& text, std::size_t start) {
    // substr throws for a start past the end, so such a start gives an empty text here: "0005"
    // from 3 gives "05", from 5 nothing.
    if (start < 1 || start > text.size()) return std::string();
    return text.substr(start - 1, 2);
}

// Entry i of app::DeviceParamNumbers as a number; 0 for an empty or missing entry.
std::int64_t EntryNumber(std::size_t i) {
    if (i >= app::DeviceParamNumbers.size()) return 0;
    return static_cast<std::int64_t>(vb::Val(app::DeviceParamNumbers[i]));
}

// The row fields are padded with blanks, so a test for an empty string alone would take a blank
// name for a filled one.
bool Filled(const std::string& field) { return !Trim(field).empty(); }

}  // namespace

std::string FitField(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, std::min(text.size(), width));
    out.resize(width, ' ');
    return out;
}

std::int32_t BoardUnitType() { return app::SpecialFlag != 0 ? 0 : app::ExtUnitType; }

// An empty code adds no characters in InputParamValue: type 20 starts as "00000000", other types
// as "0000" and four blanks.
InputCodes PresetInputCodes(std::int16_t amplifierType) {
    if (amplifierType == 20) return {"00", "00", "00"};
    return {"", "", "00"};
}

InputCodes InputCodesOf(std::int16_t amplifierType, const std::string& valueText) {
    if (amplifierType == 20)
        return {DeviceSettingTwo(valueText, 3), DeviceSettingTwo(valueText, 5), DeviceSettingTwo(valueText, 7)};
    return {"", "", DeviceSettingTwo(valueText, 3)};
}

std::string OutputCodeOf(const std::string& valueText) { return DeviceSettingTwo(valueText, 3); }

std::string OutputLookupCode(std::int16_t amplifierType, const std::string& code) {
    // Text order works because digits sort before upper-case letters: "1A" lies between "13" and
    // "1F" and becomes "13", while "20" stays as it is.
    if (amplifierType == 20 && code >= "13" && code <= "1F") return "13";
    return code;
}

std::string UnitCodeOf(std::int16_t amplifierType, const std::string& valueText, const std::string& position) {
    if (amplifierType != 23) return std::string();
    const double start = vb::Val(Trim(position));
    // A position before the first character is no position: VB's Mid refuses it.
    if (start < 1) vb::RaiseVbError(vb::VbErrInvalidCall);
    return DeviceSettingTwo(valueText, static_cast<std::size_t>(start));
}

std::string InputParamValue(const InputCodes& codes) {
    return FitField("00" + codes.c1 + codes.c2 + codes.c3, kInputValueWidth);
}

std::string OutputParamValue(const std::string& code) { return FitField("00" + code, kOutputValueWidth); }

std::string UnitParamValue(const std::string& code, const std::string& position) {
    // Code "05" gives "0500" at position "1" and "0005" at position "3"; the other half stays "00"
    // until UnitPairValue joins the two pins.
    return FitField(Trim(position) == "1" ? code + "00" : "00" + code, kOutputValueWidth);
}

std::int64_t DeviceParamCount(int a, int b) {
    const std::int64_t last = EntryNumber(static_cast<std::size_t>(b));
    // A missing or empty last entry means the model has no such parameters; without this test the
    // subtraction would still run on the first entry.
    if (last == 0) return 0;
    return std::max<std::int64_t>(0, last - EntryNumber(static_cast<std::size_t>(a)) + 1);
}

// With 2 selection parameters, input pin 0 is in row 3, after the header and rows 1 and 2; with 10
// inputs, output pin 0 is in row 13.
std::int64_t InputSettingRow(std::int64_t p) { return DeviceParamCount(5, 6) + 1 + p; }
std::int64_t OutputSettingRow(std::int64_t p) { return DeviceParamCount(5, 6) + 1 + DeviceParamCount(1, 2) + p; }
std::int64_t UnitInputSettingBase() {
    return DeviceParamCount(1, 2) + DeviceParamCount(5, 6) + DeviceParamCount(3, 4) + 1;
}
std::int64_t UnitOutputSettingBase() { return UnitInputSettingBase() + DeviceParamCount(7, 8); }

PinValue PinValueFromSettings(std::size_t row) {
    if (row >= app::DevSetTable.size()) vb::RaiseVbError(vb::VbErrSubscript);
    app::ParamRecord& r = app::DevSetTable[row];
    // Works on the row itself through the reference, so the table is changed by this read.
    app::ToLocaleDecimal(r.Range);
    PinValue v;
    v.value = r.Value;
    const std::size_t dash = r.Range.find('-');
    // Without a "-", dash is npos and the whole range becomes the lower text; "0-FFFFh" gives "0"
    // and "FFFF".
    v.lower = Trim(r.Range.substr(0, dash));
    v.upper = dash == std::string::npos ? std::string() : Trim(r.Range.substr(dash + 1));
    if (!v.upper.empty() && v.upper.back() == 'h') v.upper.pop_back();
    return v;
}

bool ShowsPinNames(const PinValue& v, bool activatedBefore, bool fromSettings) {
    return v.lower == v.upper || activatedBefore || fromSettings;
}

bool ChkSetData(std::int16_t amplifierType, std::int16_t subKind, std::int32_t unitType) {
    const bool threeColumns = amplifierType == 20 && (subKind == 0 || subKind == 2);
    // Rows the board never made are no assignment.
    if (DiDevDt.empty() || DoDevDt.empty()) return false;
    for (const DioDevRec& r : DiDevDt) {
        if (!Filled(r.FncNm1)) return false;
        if (threeColumns && (!Filled(r.FncNm2) || !Filled(r.FncNm3))) return false;
    }
    // The last output row of each side is not looked at: the model decides whether it may stay free.
    for (std::size_t i = 0; i + 1 < DoDevDt.size(); ++i) {
        const DioDevRec& r = DoDevDt[i];
        if (!Filled(r.FncNm1) || !Filled(r.FncNm2) || !Filled(r.FncNm3)) return false;
    }
    if (unitType != 0) {
        for (const DioDevRec& r : DiDevDt_UNT) {
            if (!Filled(r.FncNm1)) return false;
        }
        for (std::size_t i = 0; i + 1 < DoDevDt_UNT.size(); ++i) {
            if (!Filled(DoDevDt_UNT[i].FncNm1)) return false;
        }
    }
    return true;
}

}  // namespace twr::io
