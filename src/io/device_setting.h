// The pin board of the input/output device setting: one row per assignable pin of the amplifier
// and of the extension unit, holding the pin's designation, the names of the functions its
// assignment parameter selects and that parameter's identity and value, which the saving,
// writing, check and print operations read; and the decisions the board's window takes from the
// device tables, the parameter definitions and the device-setting table. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::io {

// One pin's row; every field is left-aligned and blank-padded to its width.
struct DioDevRec {
    std::string PinNm = std::string(8, ' ');   // the pin designation, cut to 8
    std::string FncNm1 = std::string(8, ' ');  // function name of column 1
    std::string FncNm2 = std::string(8, ' ');  // column 2 (not filled in unit rows)
    std::string FncNm3 = std::string(8, ' ');  // column 3 (not filled in unit rows)
    std::string PrmGrp = std::string(1, ' ');  // the assignment parameter's group
    std::string PrmNo = std::string(2, ' ');   // its number
    std::string PrmVal;                        // its value: 8 hexadecimal digits in input rows, 4 in output rows
};
constexpr std::size_t kPinNameWidth = 8;
constexpr std::size_t kFunctionNameWidth = 8;
constexpr std::size_t kInputValueWidth = 8;
constexpr std::size_t kOutputValueWidth = 4;
// A text left-aligned in a field of `width` characters: cut or blank-padded.
std::string FitField(const std::string& text, std::size_t width);

// The rows of the four pin groups and the flags the device windows share.
struct DeviceSettingState {
    std::vector<DioDevRec> DiDevDt;      // amplifier inputs
    std::vector<DioDevRec> DoDevDt;      // amplifier outputs
    std::vector<DioDevRec> DiDevDt_UNT;  // extension-unit inputs
    std::vector<DioDevRec> DoDevDt_UNT;  // extension-unit outputs
    // Set while the board reads each assignment parameter from the amplifier; clear while it
    // takes the definitions' initial values.
    bool DevAmpRead = false;
    // Close requests of the device list and setting windows since the last close question.
    std::int16_t DevQueryCnt = 0;
    // The extension unit the setting window shows (0: none), set when it loads.
    std::int32_t UntType = 0;
};
extern DeviceSettingState deviceSetting;
inline std::vector<DioDevRec>& DiDevDt = deviceSetting.DiDevDt;
inline std::vector<DioDevRec>& DoDevDt = deviceSetting.DoDevDt;
inline std::vector<DioDevRec>& DiDevDt_UNT = deviceSetting.DiDevDt_UNT;
inline std::vector<DioDevRec>& DoDevDt_UNT = deviceSetting.DoDevDt_UNT;
inline bool& DevAmpRead = deviceSetting.DevAmpRead;
inline std::int16_t& DevQueryCnt = deviceSetting.DevQueryCnt;

// The back colours of the pin and function labels (colour values with red in the low byte). A
// function label whose colour is exactly kPinFixed refuses drops and clicks.
constexpr std::int32_t kPinNormal = 0xFFFFFF;    // nothing changed since the last read or write
constexpr std::int32_t kPinAssigned = 0x80FF80;  // a function was dropped on the pin
constexpr std::int32_t kPinFreed = 0xFFFF80;     // the pin was freed
constexpr std::int32_t kPinFixed = 0xC0C0C0;     // the pin's function cannot be changed
constexpr std::int32_t kDragPreview = 0xC0FFC0;  // a dragged function is over the label

// The extension unit the board shows: the configured one, none while a special data set is in use.
std::int32_t BoardUnitType();

// The two-digit codes of an amplifier input pin: c1 goes with function column 3, c2 with column
// 2, c3 with column 1.
struct InputCodes {
    std::string c1, c2, c3;
};
// The codes before anything is read: type 20 "00" in every column; other types only column 1.
InputCodes PresetInputCodes(std::int16_t amplifierType);
// The codes in a value text: type 20 characters 3-4, 5-6 and 7-8 (columns 3, 2, 1); other types
// characters 3-4 in column 1.
InputCodes InputCodesOf(std::int16_t amplifierType, const std::string& valueText);
// An output pin's code: characters 3-4 of the value text.
std::string OutputCodeOf(const std::string& valueText);
// The code an output pin's names are looked up by: on type 20 the codes "13" to "1F" (compared as
// texts) all name the functions of "13".
std::string OutputLookupCode(std::int16_t amplifierType, const std::string& code);
// A unit pin's code: on type 23 the two characters of the value text from its code position (a
// whole number from 1); other types none.
std::string UnitCodeOf(std::int16_t amplifierType, const std::string& valueText, const std::string& position);

// The parameter values of the rows: an amplifier input "00" and its codes from column 3 down; an
// amplifier output "00" and its code; a unit pin its code as the high byte of four digits when
// its position text is "1", else as the low byte.
std::string InputParamValue(const InputCodes& codes);
std::string OutputParamValue(const std::string& code);
std::string UnitParamValue(const std::string& code, const std::string& position);

// The number of parameters from entry a to entry b of app::DeviceParamNumbers (both read as
// numbers): N(1, 2) the amplifier's input parameters, N(3, 4) its outputs, N(5, 6) the
// automatic-selection parameters, N(7, 8) the unit's inputs.
std::int64_t DeviceParamCount(int a, int b);
// The app::DevSetTable row of amplifier input pin p, of amplifier output pin p, and the first
// row of the unit's inputs and of its outputs (the header is row 0, the automatic-selection
// parameters follow it, then the amplifier's inputs and outputs and the unit's).
std::int64_t InputSettingRow(std::int64_t p);
std::int64_t OutputSettingRow(std::int64_t p);
std::int64_t UnitInputSettingBase();
std::int64_t UnitOutputSettingBase();

// A pin's value text and its lower and upper limit texts.
struct PinValue {
    std::string value;
    std::string lower;
    std::string upper;
};
// The limits of a device-setting row's range: every "." to the locale's decimal symbol (the row
// keeps the converted range), the trimmed texts before and after the first "-", one trailing "h"
// of the upper one removed. The value field as stored.
PinValue PinValueFromSettings(std::size_t row);
// Whether a pin's names are shown: its assignment is fixed (equal limit texts), the window was
// activated before, or the shown settings come from the device-setting table.
bool ShowsPinNames(const PinValue& v, bool activatedBefore, bool fromSettings);

// Whether every shown pin row has its function names: the amplifier's input rows all three
// columns on type 20 with sub-kind 0 or 2 (else column 1), its output rows but the last all
// three, with a unit its input rows and its output rows but the last column 1.
bool ChkSetData(std::int16_t amplifierType, std::int16_t subKind, std::int32_t unitType);

}  // namespace twr::io
