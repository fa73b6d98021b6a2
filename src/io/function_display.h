// The decisions of the I/O function display (DidoFunc_frm): the pin designations, the function
// codes cut from the device-assignment values, the renaming of type 20's switched pins, the
// marking of the active control mode, the monitor slots, the analog inputs' commanded values and
// the board layout per amplifier type. Qt-free: the window shows what these answer.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/device_tables.h"

namespace twr::io {

// Colours of the board (0x00BBGGRR): a signal that is ON, the active mode's header and name; a
// signal that is OFF and every other label.
inline constexpr std::int32_t kPinOnColour = 0x80FFFF;
inline constexpr std::int32_t kPinOffColour = 0xFFFFFF;

// The board's rows: ten inputs (Label8) and seven outputs (Label12); a model reporting more
// signals shows the first ones only.
inline constexpr int kBoardInputRows = 10;
inline constexpr int kBoardOutputRows = 7;

// The pin designation of a signal name: the part after its first "-", or the whole name.
std::string PinDesignation(const std::string& signalName);

// The function codes of an input pin's text: column 3 (DiFnc1), column 2 (DiFnc2), column 1
// (DiFnc3) and the fourth code of type 25's point-table layout (DiFnc4); empty where the type
// has none.
struct DisplayInputCodes {
    std::string column3, column2, column1, fourth;
};
DisplayInputCodes CutInputCodes(int amplifierType, const std::string& pinText);
// The code of an output pin's text: its low two digits (characters 3-4 of four digits; the last
// two of type 20's eight-digit list reads).
std::string CutOutputCode(const std::string& pinText);

// Type 25: each input pin has two assignment values (value texts and DioParamTable rows 2j and
// 2j+1). Pin j's text joins both, or both trimmed input fixed values when row 2j has one; the last
// two pins get none. Sized to diCount.
std::vector<std::string> JoinTwoValuePins(const std::vector<std::string>& valueTexts,
                                          const std::vector<std::string>& dioParamTable, int diCount);

// Type 25's two further input rows take their functions from one parameter (group 3 number 2):
// row 0 the code of characters 3-4 of its value text, row 1 that of characters 1-2. The text of
// row `row` in a symbol column of the device rows (1 part 2, 2 part 3, 3 part 4): the trimmed
// symbol followed by "/-"; the screen text 41 + row for a code of value 0; "----" when no row
// has the code.
std::string FurtherRowName(const std::vector<DeviceRow>& rows, const std::string& valueText, int row, int column,
                           const std::vector<std::string>& formText);

// The pin text of pin i: the trimmed input (or output) fixed value of DioParamTable row i when it
// is not blank, else value text i (empty beyond the values read).
std::string InputPinText(const std::vector<std::string>& valueTexts, const std::vector<std::string>& dioParamTable,
                         int i);
std::string OutputPinText(const std::vector<std::string>& valueTexts, const std::vector<std::string>& dioParamTable,
                          int i);

// Type 20 renames the name columns of three pins when two parameters switch them: the lowest
// digit (character 4) of group 0 number 3 at "1", "3", "4" or "5" gives input pin "17" text 55 and
// pin "18" text 56; that of group 0 number 4 at "1" gives output pin "23" text 57. The screen text
// number for a pin (signal kind 1 inputs, 2 outputs) and its designation; 0 when none.
int RenamedPinText(const std::string& inputSwitch, const std::string& outputSwitch, int kind,
                   const std::string& designation);

// A pin is masked (its state counts as OFF) in type 25's point-table layout in control modes 1
// and 2.
bool PinMasked(int amplifierType, int ptMode, int mode);

// The colours of the mode marking after a state read. Case A (type 20 sub-kinds 0 and 2, type 25
// outside the point-table layout): the header of mode 0, 1 or 2 and the pin's name column of that
// mode for an ON pin; output row 6 also lights column 1. Case B: column 1 of an ON pin; type 25 in
// the point-table layout lights both Label5 headers in mode 0. headerOn is indexed by column
// (Label5, Label6, Label7); setsHeaders says whether the headers are coloured at all.
struct ModeMarks {
    bool setsHeaders = false;  // Label5, Label6 and Label7 (both elements) take headerOn
    bool label5Only = false;   // only Label5 (both elements) takes headerOn[0]
    std::array<bool, 3> headerOn{};
    bool setsColumns23 = false;                 // case A: columns 2 and 3 are coloured too
    std::vector<std::array<bool, 3>> columnOn;  // per pin: name columns 1, 2, 3
};
ModeMarks MarkModes(int amplifierType, int subKind, int ptMode, int kind, int mode, const std::vector<bool>& onFlags);

// The monitor slots of the window: the monitor item table's units (one per record), the monitor
// slot file's rows (code and slot texts, trimmed) and the further items of DidoFuncMoni.dat (code
// and unit). Slot u (1..n, n the slot file's rows) takes the first row whose slot is u and whose
// code is not empty; the further items follow the last slot filled. Codes are 0-based vectors of
// slot 1..N (N = max(last filled, 7)); -1 a slot not in use, whose unit is "-1". Raises VbError 9
// when the item table has fewer records than the slot file or a further item falls beyond n, and
// VbError 13 for a code that is no hexadecimal number.
struct MonitorSlotRow {
    std::string code, slot;
};
struct MonitorItem {
    std::string code, unit;
};
struct MonitorSlots {
    std::vector<std::int32_t> codes;  // slot k at k - 1
    std::vector<std::string> units;
};
MonitorSlots BuildMonitorSlots(const std::vector<std::string>& itemUnits, const std::vector<MonitorSlotRow>& slotRows,
                               const std::vector<MonitorItem>& furtherItems);
// The highest code of the slots read (all but the last), -1 when none is in use.
std::int32_t TopMonitorCode(const std::vector<std::int32_t>& codes);

// The analog speed command's full scale: group 2 number 12 unless "0", then characters 99-104 of
// the motor's MotCnst.dat line (empty line: none); "0" when neither gives one (the raw query is
// then the caller's).
std::string SpeedScaleText(const std::string& parameter12, const std::string& motorConst);
// The commanded speed: scale x volts / 10 in the locale's general format, "----" for scale "0".
// The commanded torque: mode 2 scale8V x volts / 8, otherwise volts / 10 x 100 ("0" when negative).
// The texts are read in the locale's format; VbError 13 for a text that is no number.
std::string CommandedSpeedText(const std::string& scale, const std::string& volts);
std::string CommandedTorqueText(int mode, const std::string& torqueAt8V, const std::string& volts);

// The station number m of the layout: the number in the station key when the host started the
// program (host-start mode not 0), else the saved station.
int LayoutStation(int hostStartMode, const std::string& stationKey, int savedStation);

// Captions and layout per amplifier type. A range of one control array: indexes first..last, or
// the whole array when whole is set.
struct ControlRange {
    std::string name;
    int first = 0, last = 0;
    bool whole = false;
};
struct CaptionRange {
    std::string name;
    int first = 0, last = 0;
    int firstText = 0;      // the screen text of element first; each next element the next text
    bool sameText = false;  // every element the same text
};
struct ControlMove {
    std::string name;
    int first = 0, last = 0;
    int left = 0;  // twips
};
std::vector<CaptionRange> TypeCaptions(int amplifierType, int station);
struct BoardLayout {
    std::vector<ControlRange> hidden;
    std::vector<ControlMove> moved;
    bool moveLine2Short = false;  // type 20 sub-kind 1: Line2(4) runs from x 1800 to x 2640
    bool moveRow3Down = false;    // type 24: Label9(3) and Label8(3) to top 4320
};
BoardLayout TypeLayout(int amplifierType, int subKind, int station);

// The first rows of the main tables that no pin uses (hidden up to row 9 / the last output row):
// inputs from the tally of kinds 0 and 3; outputs the same plus one on type 20. The last output row
// hidden is 5 on type 25 (row 6 stays), else 6.
int FirstUnusedInputRow(const std::vector<std::int16_t>& diKindCnt);
int FirstUnusedOutputRow(int amplifierType, const std::vector<std::int16_t>& doKindCnt);
int LastHideableOutputRow(int amplifierType);

// The control-mode digit of the polled reply: its character 4 as a whole number (VbError 13 when
// it is no digit), 0 on types 21 and 24.
int ControlModeDigit(int amplifierType, const std::string& reply);

}  // namespace twr::io

namespace twr::io {

// The flags the two I/O display windows share about the diagnosis-values window: this window
// opened it (DidoFuncVcOpen) and the extension-unit display opened it (DidoOptionVcOpen). A window
// closing closes the diagnosis-values window only when the other one did not open it too.
struct FunctionDisplayFlags {
    bool DidoFuncVcOpen = false;
    bool DidoOptionVcOpen = false;
};
extern FunctionDisplayFlags functionDisplayFlags;
inline bool& DidoFuncVcOpen = functionDisplayFlags.DidoFuncVcOpen;
inline bool& DidoOptionVcOpen = functionDisplayFlags.DidoOptionVcOpen;

}  // namespace twr::io
