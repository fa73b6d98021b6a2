// The I/O function display's live board (DidoFunc_frm): the signal-state read that colours the
// pins, their further labels and the active control mode, and the monitor-value read. Qt-free:
// the window is reached through the View, the amplifier through CurrentComm, so tests run the
// routines against the simulated amplifier without a window.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/device_tables.h"
#include "io/function_display.h"

namespace twr::io {

// What the board routines see of the window: label arrays addressed by name and index.
class FunctionDisplayView {
public:
    virtual ~FunctionDisplayView() = default;
    virtual bool HasLabel(const std::string& array, int index) const = 0;
    virtual std::string LabelCaption(const std::string& array, int index) const = 0;
    virtual void SetLabelCaption(const std::string& array, int index, const std::string& caption) = 0;
    virtual void SetLabelColour(const std::string& array, int index, std::int32_t colour) = 0;
    // Lets the window system deliver pending events (a click on the close button sets closing).
    virtual void Yield() {}
    // The hourglass pointer during the first tick.
    virtual void SetBusyPointer(bool busy) { (void)busy; }
};

// The board fields the routines read.
struct FunctionDisplayBoard {
    int amplifierType = 0;
    int subKind = 0;
    int ptMode = 0;
    bool closing = false;  // the window is closing: a loop stops at its next check
    // Pairs (pin label array, partner label array) of the further labels.
    std::array<std::array<std::string, 2>, 5> lblArrName{{{"Label18", "Label26"},
                                                          {"Label22", "Label29"},
                                                          {"Label19", "Label27"},
                                                          {"Label21", "Label28"},
                                                          {"Label12", "Label13"}}};
    // Monitor slots 1..N at 0..N-1 (-1 not in use) and the values of the last read.
    std::vector<std::int32_t> moniCode;
    std::vector<std::string> moniValue;
    // The window's raw commands: (0) the control-mode query polled each tick, (1) the speed-scale
    // query; characters 1-2 the command, 4-5 the data number.
    std::array<std::string, 2> cmdText;
    std::string motorConst;   // the motor's MotCnst.dat line, empty when none
    bool vtInitDone = false;  // "0265" shown in this opening
    int actState = 0;         // 2 once the first tick has ended
    int diCount = 0, doCount = 0;
    // The function names: the device-function rows, the no-function code, the tallies of the
    // pin maps' kinds (0..3), the window's screen texts (text n at n).
    std::vector<DeviceRow> diDevList, doDevList;
    std::string noFuncCode;
    std::vector<std::int16_t> diKindCnt = std::vector<std::int16_t>(4), doKindCnt = std::vector<std::int16_t>(4);
    std::vector<std::string> formText;
};

// The name columns 1 to 3 of a pin-label array: "Label8" gives "Label9", "Label10", "Label11".
std::string NameColumn(const std::string& pinArray, int column);

// Reads the states of the signals of a kind (1 inputs, 2 outputs; count signals, at most the
// board's rows) and colours the board: pin designations written into empty pin labels, pin labels
// by state (online only), the further labels of pins of kinds 1 and 2 and their partners, the
// active mode's header and column. Offline it writes the designations and colours the further
// labels OFF only. False when the result checker rejected a call, or after "0039" for a run-time
// error; true when Closing stopped the loop.
bool DiDoReadTs(FunctionDisplayBoard& board, FunctionDisplayView& view, int kind, int count,
                const std::string& pinArray, int mode);

// The designation pass: the pin designations of a kind written into the empty pin labels, no
// states read. The first activation runs it before SetFuncName, whose renaming rule looks for
// the designations. False when the checker rejected a call, or after "0039".
bool WritePinDesignations(FunctionDisplayView& view, int kind, int count, const std::string& pinArray);

// Reads the monitor values of every slot in use (1..N) into moniValue; no read when none is in
// use. Shows slot 2 in Label23(2) and slot 7 in Label4(2). False when the checker rejected a
// result, or after "0039".
bool RdMoniDt(FunctionDisplayBoard& board, FunctionDisplayView& view);

// Shows the analog inputs (type 20: the slot-3 and slot-4 voltages and the speed and torque they
// command, by group 2 numbers 12 and 13, the motor's rated speed and the speed-scale query) and
// slots 5 and 6. A refused speed-scale query that the checker lets pass leaves the scale "0"
// ("----", "0265" once per opening). False when the checker rejected a result, or after "0039".
bool GetVtDt(FunctionDisplayBoard& board, FunctionDisplayView& view, int mode);

// Reads the device-assignment parameters (inputs from DiParamGroup(0) and DiParamNo, outputs
// from DoParamGroup(0) and DoParamNo, fixed values of DioParamTable in their place) and writes the
// function names into the name columns; type 20 renames pins "17", "18" and "23" by group 0
// numbers 3 and 4 (their designations are the captions of the pin labels, so the designations
// are written first); type 25 joins two values a pin (SetFuncNameKD) and names its two further
// input rows (Label27) by group 3 number 2. In host-start mode 1 the outputs are read by one
// multi-transfer read. False when a read failed (the names so far stay), or after "0039".
bool SetFuncName(FunctionDisplayBoard& board, FunctionDisplayView& view);

// Type 25's codes of the input pins (SetFuncName calls it with the input values it read, two
// per pin): each pin's two values joined (or its two fixed values) and cut by the code table, the
// last two pins without codes; and the fixed texts of output row 6 (texts 34 and 38), which the
// state read then keeps.
std::vector<DisplayInputCodes> SetFuncNameKD(const FunctionDisplayBoard& board, FunctionDisplayView& view,
                                             const std::vector<std::string>& valueTexts);

// One tick of the window's timer: the control-mode query, the state reads of inputs and outputs,
// the monitor values and analog inputs, with a yield before each step that ends the tick (without
// failure) once the window is closing or another window lost the link. A failed tick sets
// app::CommLost. True when the window is to close.
bool FunctionDisplayTick(FunctionDisplayBoard& board, FunctionDisplayView& view);

}  // namespace twr::io
