// The saving and writing side of the pin board: the device-setting table built from the board's
// rows (what the project saves as its device file), the write of every pin group to the
// amplifier with read-back verification, the input-function enable parameters of type 23, and
// the compare of the board with the amplifier. The routines read the rows of
// io/device_setting.h and change neither them nor the labels. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace twr::io {

// The row counts of the board's pin groups that a write and a compare walk: the assignable
// amplifier input and output rows and the unit's input and output rows.
struct BoardRowCounts {
    LONG DiNum = 0;
    LONG DoNum = 0;
    LONG DiRow_UNT = 0;
    LONG DoRow_UNT = 0;
};

// Rebuilds app::DevSetTable from nothing: the header (type, sub-kind, unit number), one record
// per automatic-selection parameter (its mask from DeviceOnFlags), one per amplifier pin and,
// with a unit shown, one per unit pin pair; each record with its definition's texts and "h"
// after the value where the definition's initial value ends in "h". In host-start mode 1 every
// stored value also goes into the station's parameter values and ParamsEdited is set. A complete
// assignment sets the main window's menu state 3. A definition that cannot be had ends the build
// with "0039"; the rows made so far stay.
void DevDtSv();

// Writes every pin group to the amplifier and verifies it: "0285" for an incomplete assignment,
// the question "0175", the servo state on types 20 and 23 ("0201" when on), the control-mode
// check, the groups in order, on type 23 the question "9751" before the enable parameters, then
// "0177" with the pins that read back otherwise or "0178". False when a check or a write failed
// (the groups written before stay written, no end message); true otherwise, also after a
// Cancel or an incomplete assignment.
bool AllDevWrite(const BoardRowCounts& counts);

// Writes one pin group (wmode 1 amplifier inputs, 2 outputs, 3 unit inputs, 4 unit outputs) of
// pinNum rows and appends to ngMsg a line per pin whose parameter read back otherwise. False when
// the write failed (reported by then).
bool DevDtWrt(std::int16_t wmode, LONG pinNum, std::string& ngMsg);

// Writes the input-function enable parameters of the connected type: bit b of a parameter is set
// when the function of its bit b is held by an amplifier input pin (of the first pinNum rows).
// "0061" when they read back otherwise. False when the write failed.
bool SetExPrOnOff(LONG pinNum);

// Compares the board's pins with the amplifier's parameters: "0010" with the designations of the
// pins that differ, "0174" when none does. False when the control-mode check or a read failed.
bool AllDevComp(const BoardRowCounts& counts);

// The value of a unit pin pair's shared parameter from its two rows' values and code positions:
// each pin's two-digit code cut from its value at its position, the code of the greater position
// text second.
std::string UnitPairValue(const std::string& firstValue, const std::string& firstPosition,
                          const std::string& secondValue, const std::string& secondPosition);

}  // namespace twr::io
