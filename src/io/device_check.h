// What the device check window and its print layout show of the input/output assignment: which
// device functions the pins (or the codes the model fixes) use, the automatic-selection words
// built from DeviceOnFlags and their comparison with the amplifier's values; and the device list
// window's hand-over of the device settings to the host tool's station. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::io {

// The check window's colours (red in the low byte).
constexpr std::int32_t kCheckUsed = 0x80FF80;        // a name whose function something uses
constexpr std::int32_t kCheckGrey = 0xC0C0C0;        // unused name, unselectable cell, not-offered text
constexpr std::int32_t kCheckSelectable = 0xC0FFFF;  // a cell whose function can be selected automatically
constexpr std::int32_t kCheckBlack = 0x000000;       // the text of a used or shown name
// Row controls per side: elements 1 to 42 of a device table are shown (element 0 never).
constexpr int kCheckRows = 42;

// Per element of InputDeviceTable and of OutputDeviceTable: whether an assignable pin's value or
// a fixed code of the model carries the element's code. The amplifier's pins (DiDevDt, DoDevDt,
// pin row p with DioParamTable element p) and, with unitType not 0, the unit's (DiDevDt_UNT,
// DoDevDt_UNT with UnitDioParamTable). An input pin's code starts at the code position of its list
// element (and, on type 20 sub-kinds 0 and 2, also 2 and 4 characters later); an output pin's at
// its output position. The fixed codes come from every list element but the last: type 20
// sub-kinds 0 and 2 three input codes, every other model one; one output code.
struct DeviceUse {
    std::vector<bool> inputs;
    std::vector<bool> outputs;
};
DeviceUse FunctionsInUse(std::int16_t amplifierType, std::int16_t subKind, std::int32_t unitType);

// Whether an input record has an automatic-selection bit (its parameter ordinal is 1 to 4).
bool HasSelectionBit(const std::string& record);

// The automatic-selection words W1 to W4: word g the bits of the input functions of parameter
// g + 1 whose DeviceOnFlags entry is 1, as four upper-case hexadecimal digits ("0000" when none).
std::array<std::string, 4> SelectionWords();

// The write of the automatic selection: group DeviceParamGroups entry 5; type 20 the numbers of
// DeviceParamNumbers entries 5 and 6 with W1 and W2, type 23 the first number + 0 to 3 with W1
// to W4; count the size of the range. False (nothing to write) for every other type.
struct SelectionWrite {
    std::string group;
    std::vector<std::string> numbers;
    std::vector<std::string> values;
    std::int32_t count = 0;
};
bool SelectionWriteOf(std::int16_t amplifierType, SelectionWrite& write);

// The symbol a differing function is listed by: its symbol list up to the first comma; the first
// symbol that is not empty when that one is; the whole trimmed list when it has no comma.
std::string SelectionSymbol(const std::string& record);

// Compares the words of parameters 1 to loopcnt (hexadecimal texts, one trailing "h" allowed) with
// DeviceOnFlags: each input function of parameter g is right when its bit in word g - 1 is set
// exactly while its flag is 1; bits no function uses are not looked at. Each wrong function
// appends its symbol and CR LF to nowrtmsg. True when nowrtmsg is empty at the end. Run-time
// error 13 for a word that is no hexadecimal number.
bool DspComp(std::int16_t loopcnt, const std::vector<std::string>& compdt, std::string& nowrtmsg);

// The device list window's hand-over in host-start mode 1: the value fields of app::DevSetTable
// into the current station's values of the multi-axis parameter table (bare, without the
// trailing "h"): row 1 + i to automatic-selection parameter i (group entry 5, number entry 5 + i),
// then the amplifier's input assignment parameters (group entry 1, numbers DiParamNo), then its
// outputs (group entry 3, numbers DoParamNo); an empty group copies nothing for its side. Run-time
// error 9 for a row or a parameter the tables do not have.
void CopyDeviceSettingsToStation();

}  // namespace twr::io
