// The live displays of the extension I/O unit's signals: the extension-unit display
// (DidoOption_frm: a row per signal with its fixed or assigned function name, five monitor values)
// and the option-card display (didodsp_frm: a bordered cell per signal). Qt-free: the windows are
// reached through FunctionDisplayView, the amplifier through CurrentComm with the unit's type code
// (app::ExtUnitType), so tests run the routines against the simulated amplifier without a window.
// The pin designation, the function-code lookup and the monitor slots are the I/O function
// display's (function_display.h, device_tables.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/device_tables.h"
#include "io/function_display.h"
#include "io/function_display_board.h"

namespace twr::io {

// The extension-unit display's rows of each kind; a unit reporting more signals shows the first.
inline constexpr int kUnitDisplayRows = 30;
// The option-card display's cells of each kind (columns of 15, 15, 15 and 5).
inline constexpr int kOptionCardCells = 50;
inline constexpr int kOptionCardColumnCells = 15;

// The two name sets of the unit's leading fixed signals, read from devifixd0100.dat
// (devofixd0100.dat): 22-byte records, set 1 at 1-10, set 2 at 11-20, trimmed. A file that cannot
// be opened raises its run-time error.
inline constexpr int kFixedNameRecordLength = 22;
struct FixedNames {
    std::vector<std::string> set1, set2;  // record r at r - 1
    int Count() const { return static_cast<int>(set1.size()); }
};
FixedNames ReadFixedNames(const std::string& path);

// Which fixed-name set the unit's selection parameter (group 9, number 10) picks by the last
// character of its value: 1 or 2 a set, 0 "----" in the fixed rows (the characters "0" and "3"),
// -1 the rows left as they are (any other character, or an empty value).
int FixedNameSet(const std::string& selectionValue);

// The unit's monitor slots: the monitor item units (MonitorItemFile) and the unit's slot rows
// (UnitIoDisplayFile), both in SpecialWorkFolder. Slot k at k - 1 up to the highest slot that got
// an item; -1 a slot without one. Raises the run-time errors of BuildMonitorSlots and of the files.
MonitorSlots ReadUnitMonitorSlots();
// The percentage of the slot-3 voltage: its leading number (read with ".") / 10 x 100 in the
// locale's format, "0" when negative.
std::string UnitVoltagePercentText(const std::string& volts);

// The extension-unit display's fields the routines read and keep.
struct UnitDisplayBoard {
    bool closing = false;  // the window is closing: a loop stops at its next check
    int actState = 0;      // 2 once the first tick has ended
    int diCount = 0, doCount = 0;
    std::vector<std::int16_t> diKindCnt = std::vector<std::int16_t>(4), doKindCnt = std::vector<std::int16_t>(4);
    std::vector<DeviceRow> diDevList, doDevList;
    std::string noFuncCode;
    FixedNames diFixed, doFixed;
    // Pairs (further label array, partner array) a fixed pin of kind 1 or 2 also lights.
    std::array<std::array<std::string, 2>, 4> lblArrName{
        {{"Label22", "Label29"}, {"Label21", "Label28"}, {"Label12", "Label13"}, {"Label8", "Label9"}}};
    std::vector<std::int32_t> moniCode;  // slot k at k - 1
    std::vector<std::string> moniValue;
};

// Reads the unit's signals of a kind (1 inputs "Label8", 2 outputs "Label12"; at most the rows):
// designations written into empty name labels (also offline), online the states as the name
// labels' colours, the further labels of fixed pins of kinds 1 and 2 with their partners, and
// after the loop the function-name column ("Label9", "Label13"). False when the checker rejected
// a result, or after "0039" for a run-time error (a further label array no pair names among
// them); true when closing stopped the loop.
bool DiDoReadTs(UnitDisplayBoard& board, FunctionDisplayView& view, int kind, int count, const std::string& nameArray);

// The function names: the fixed rows by the selection parameter, the assignable inputs and
// outputs by the unit's assignment parameters (UnitDiParamGroup(0), UnitDoParamGroup(0)) with the
// fixed code texts of UnitDioParamTable in their place. No input read with an empty input group;
// the output read is made whatever its group. False when a read failed, or after "0039".
bool SetFuncName(UnitDisplayBoard& board, FunctionDisplayView& view);

// The offline placeholders: every function name of a signal and every value "----".
void DspDmyDioFunc(const UnitDisplayBoard& board, FunctionDisplayView& view);

// Reads the value of every slot in use into moniValue (no read when none is). False when the
// checker rejected a result, or after "0039".
bool RdMoniDt(UnitDisplayBoard& board);
// Shows the five values: slots 1 and 2 in Label25(0..1), slot 3 and its percentage in
// Label25(2..3), slots 4 and 5 in Label24(0..1). False after "0039".
bool GetVtDt(const UnitDisplayBoard& board, FunctionDisplayView& view);

// One tick of the extension-unit display: the two state reads and the monitor values, with a
// yield before each step that ends the tick once the window is closing or another window lost the
// link. A failed tick sets app::CommLost. True when the window is to close.
bool UnitDisplayTick(UnitDisplayBoard& board, FunctionDisplayView& view);

// The option-card display's fields.
struct OptionCardBoard {
    bool closing = false;
    int diCount = 0, doCount = 0;
};

// The cell of signal i: column i / 15, row i % 15, in twips; inputs from x 120, outputs from
// x 5880, rows from y 1080, 360 apart; 1400 x 255.
struct CellPlace {
    int left = 0, top = 0;
};
CellPlace OptionCardCell(int kind, int index);
inline constexpr int kOptionCardCellWidth = 1400;
inline constexpr int kOptionCardCellHeight = 255;

// The option-card display's cells. The view's SetLabelCaption writes " " and the name; the window
// draws the border of a cell that carries a signal (OptionCardView).
class OptionCardView : public FunctionDisplayView {
public:
    virtual void SetCellBorder(const std::string& array, int index, bool border) = 0;
};
// The names of a kind's signals (1 "Label4", 2 "Label5"; at most the cells): " " and the name,
// and the cell's border. False when the checker rejected a result, or after "0039".
bool DiDoNameSet(OptionCardBoard& board, OptionCardView& view, int kind, int count, const std::string& cellArray);
// The states of a kind's signals as the cells' colours. False when the checker rejected a
// result, or after "0039"; true when closing stopped the loop.
bool DiDoReadTs(OptionCardBoard& board, OptionCardView& view, int kind, int count, const std::string& cellArray);
// One tick of the option-card display: inputs, then outputs, with a yield before each. A failed
// tick sets app::CommLost. True when the window is to close.
bool OptionCardTick(OptionCardBoard& board, OptionCardView& view);

}  // namespace twr::io
