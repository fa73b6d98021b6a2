// The point-table window's transfers with the amplifier: read all, write the current cell, write
// all with read-back, compare, and the check before each; the grid fill of the template load;
// insert, delete and the STM choice's rescaling. They work on the window through a
// PointTableView, which PointDt_frm implements and tests record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::testrun {

class PointTableView {
public:
    virtual ~PointTableView() = default;

    // ---- the grid: row 0 the headers, column 0 the point numbers ----
    virtual int Rows() const { return 0; }
    virtual int Cols() const { return 0; }
    virtual void SetRows(int /*rows*/) {}
    virtual std::string Cell(int /*row*/, int /*col*/) const { return {}; }
    virtual void SetCell(int /*row*/, int /*col*/, const std::string& /*text*/) {}
    virtual int CursorRow() const { return 0; }
    virtual int CursorCol() const { return 0; }
    virtual void SetCursor(int /*row*/, int /*col*/) {}
    virtual void FocusGrid() {}

    // ---- the STM choice ----
    // The list index of the selected entry, and the STM code of an entry.
    virtual int StmIndex() const { return 0; }
    virtual int StmCodeAt(int /*index*/) const { return 0; }
    // Selects the first entry with that code; none with it leaves the choice as it is.
    virtual void STMSet(int /*code*/) {}
    virtual void EnableStmChoice(bool /*on*/) {}

    // ---- the window ----
    // The four transfer buttons.
    virtual void EnableTransferButtons(bool /*on*/) {}
    virtual void ShowFileName(const std::string& /*name*/) {}
    // The captions of Label1(0) (the window's title text) and Label1(1) (the file path).
    virtual std::string TitleCaption() const { return {}; }
    virtual std::string FileNameCaption() const { return {}; }
    // Brings grid cell (1, 1) into view.
    virtual void ShowTopLeftCell() {}
    // Ends a cell edit in progress, committing it (a refused entry sets PointEditInvalid).
    virtual void EndCellEdit() {}
    // A transfer runs (insert, delete, the STM choice and a second transfer do nothing then).
    virtual bool Busy() const { return false; }
    virtual void SetBusy(bool /*busy*/) {}
    // The window is being closed: the cell loops end at the next cell.
    virtual bool Closing() const { return false; }
    virtual void LetEventsRun() {}
    virtual void SetBusyPointer(bool /*busy*/) {}
    // The window's activation procedure again (after a read all).
    virtual void RunActivation() {}
};

// The number of grid columns of the amplifier type (8, 9 on type 25).
int PointGridCols();

// A transfer button (0 read all, 1 write cell, 2 compare, 3 write all).
void Command1_Click(PointTableView& view, int index);
bool TransferCheck(PointTableView& view, int index);
LONG Allposread(PointTableView& view);
LONG Poswrite(PointTableView& view);
LONG Allposwrite(PointTableView& view);
LONG poscmp(PointTableView& view);
// Sends one cell; 0 on success, else the code that stopped it (1 after a run-time error).
LONG Servowrite(PointTableView& view, int row, int col);
// The list of differing points of write all and compare.
std::string DifferenceList(const std::vector<int>& points);

// The grid takes PointTableRows (rows PointCount + 1), FirstPositionText cell (1, 1), the STM
// choice the code.
void FillPointGrid(PointTableView& view, std::int16_t scale);
// The STM choice changed: every position (and column 8 on type 25) keeps its digits and takes the
// decimals of the new entry, in the grid and in PointTableRows.
void RescalePositions(PointTableView& view);
// Copies the data cells of a grid row into PointTableRows.
void StoreRow(PointTableView& view, int row);
// Insert and delete a point at the cursor row; the number of points does not change.
bool posins(PointTableView& view);
bool posdel(PointTableView& view);
// Whether an entry lies in the range of the column for the current STM choice.
bool InputChk(PointTableView& view, int col, const std::string& text);
// The edit pattern of a reference text ("##0.000" for 123.456, "0" without separator) applied
// to the entry.
std::string FormatEntry(const std::string& reference, const std::string& entry);
// Validation of a cell entry: the text the cell takes, and false (after "0014") when refused.
bool ValidateCellEntry(PointTableView& view, int row, int col, std::string& text);

}  // namespace twr::testrun
