// The model's input and output device functions: the device tables built from the device-function
// files (app::InputDeviceFile, app::OutputDeviceFile), the compact rows the assignment and display
// windows look function codes up in, the texts of the device list, and the flags of the input
// functions the automatic-selection parameters switch on. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::io {

// A device-function record: 73 bytes with its line end. Symbol list at 1-23 (four symbols joined
// by commas), name at 24-60, hexadecimal code at 61-63, automatic-selection parameter ordinal at
// 64-66, bit at 67-69, display class at 71 ("2" left out of the tables, "1" not offered).
constexpr int kDeviceFunctionRecordLength = 73;
std::string DeviceSymbolList(const std::string& record);           // trimmed
std::string DeviceFunctionName(const std::string& record);         // trimmed
std::string DeviceFunctionCode(const std::string& record);         // trimmed
std::int32_t DeviceSelectionParameter(const std::string& record);  // numeric value, 0 when blank
std::int32_t DeviceSelectionBit(const std::string& record);
std::string DeviceDisplayClass(const std::string& record);

// The device tables: the records of the two files whose display class is not "2", in file
// order; one flag per input record (1 while its bit is set in its automatic-selection
// parameter); the file position (from 0) of each input row.
struct DeviceTables {
    std::vector<std::string> InputDeviceTable;
    std::vector<std::string> OutputDeviceTable;
    std::vector<std::int16_t> DeviceOnFlags;
    std::vector<std::int16_t> DiDevIdx;
};
extern DeviceTables deviceTables;
inline std::vector<std::string>& InputDeviceTable = deviceTables.InputDeviceTable;
inline std::vector<std::string>& OutputDeviceTable = deviceTables.OutputDeviceTable;
inline std::vector<std::int16_t>& DeviceOnFlags = deviceTables.DeviceOnFlags;
inline std::vector<std::int16_t>& DiDevIdx = deviceTables.DiDevIdx;

// Builds the device tables from the two files (the device list window's load). The selection
// ordinal, the bit and the unread column 70 are cut at their first blank or carriage return.
// False after message "0039"; the rows stored so far stay.
bool FillDeviceTables();

// A compact row: the function code (trimmed) and its four symbols, each at most 8 characters;
// an empty symbol is the default text of the row's direction.
struct DeviceRow {
    std::string code;
    std::array<std::string, 4> symbols;
};

// Reads both device-function files into the caller's rows (replaced). Every symbol list needs
// three commas. noFunctionCode becomes the trimmed code of the last output record whose code
// begins "FF". False after message "0039" (the rows so far stay).
bool LoadDeviceTable(std::vector<DeviceRow>& inputs, std::vector<DeviceRow>& outputs, const std::string& inputDefault,
                     const std::string& outputDefault, std::string& noFunctionCode);

// The device list's texts of a table: per row its trimmed symbol list, its trimmed name and a
// display text of exactly 8 characters (its distinct symbols joined by commas; a list without a
// comma is itself). The arrays are sized to the table. A list of one or two commas ends with
// message "0039" and false.
bool SplitDeviceTable(const std::vector<std::string>& table, std::vector<std::string>& symbolLists,
                      std::vector<std::string>& names, std::vector<std::string>& displayTexts,
                      std::string& noFunctionCode);

// Where ReadDeviceParameters takes the automatic-selection parameters from.
enum DeviceParameterSource : std::int16_t {
    kFromAmplifier = 1,       // read from the connected amplifier
    kFromDeviceSettings = 3,  // the values of app::DevSetTable
    kFromDefinitions = 4,     // the model's initial values
};
// Sets DeviceOnFlags from the automatic-selection parameters (DeviceParamNumbers entries 5 to 6,
// group DeviceParamGroups entry 5); the input rows are ordered by the parameter they belong to.
// -1 when every parameter was read; 0 after a failure (an amplifier read reported through the
// result checker, a definition that cannot be read without a message of its own, a value that
// is no hexadecimal number after message "0039").
std::int16_t ReadDeviceParameters(std::int16_t mode);
// An automatic-selection parameter's value text (one trailing "h" allowed) as its bit mask;
// run-time error 13 when it is no hexadecimal number of at most 8 digits.
std::uint32_t SelectionMaskOf(const std::string& valueText);

// The function code lookup every window shares: the index of the first row whose code equals
// code, both read as hexadecimal numbers from their leading hexadecimal digits (none reads 0, so
// an empty code is 0); -1 when no row has it.
int FindDeviceRow(const std::vector<DeviceRow>& rows, const std::string& code);
// Symbol column (0-3) of the row of code, or "----" when no row has the code.
std::string DeviceSymbol(const std::vector<DeviceRow>& rows, const std::string& code, int column);

}  // namespace twr::io
