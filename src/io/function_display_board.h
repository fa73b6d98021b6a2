// The I/O function display's live board (DidoFunc_frm): the signal-state read that colours the
// pins, their further labels and the active control mode, and the monitor-value read. Qt-free:
// the window is reached through the View, the amplifier through CurrentComm, so tests run the
// routines against the simulated amplifier without a window.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::io {

// What the board routines see of the window: label arrays addressed by name and index.
class FunctionDisplayView {
public:
    virtual ~FunctionDisplayView() = default;
    virtual bool HasLabel(const std::string& array, int index) const = 0;
    virtual std::string LabelCaption(const std::string& array, int index) const = 0;
    virtual void SetLabelCaption(const std::string& array, int index, const std::string& caption) = 0;
    virtual void SetLabelColour(const std::string& array, int index, std::int32_t colour) = 0;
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

// Reads the monitor values of every slot in use (1..N) into moniValue; no read when none is in
// use. Shows slot 2 in Label23(2) and slot 7 in Label4(2). False when the checker rejected a
// result, or after "0039".
bool RdMoniDt(FunctionDisplayBoard& board, FunctionDisplayView& view);

}  // namespace twr::io
