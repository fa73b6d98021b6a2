// The transfers between the parameter table and the amplifier that the parameter window's command
// buttons run: read all, write the selected parameter, write all, verify, and the initial values.
// They work on ParamTable and its neighbours (param_tables.h) and reach the amplifier through
// CurrentComm, or through the host tool's multi-station route in host-start mode 1.
//
// What they need of the window (its grid, tabs, editors and buttons) they ask through
// ParamTransferView, which the window implements; every member has a do-nothing default, so a
// caller without a window (a test, a script) overrides only what it uses. GUI thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct IDispTsSvCommunication;

namespace twr::params {

// The result of a transfer: -1 success, the failing server code, 0 or 1 for the failures each
// transfer names, or no value at all when it stopped before its final step (a refused entry, a
// Cancel). Only -1 counts as success.
using TransferResult = std::optional<LONG>;
inline bool TransferSucceeded(const TransferResult& r) { return r.has_value() && *r == -1; }

class ParamTransferView {
public:
    virtual ~ParamTransferView() = default;

    // ---- window state the transfers read ----
    // The selected tab, counted from 1: 1 the basic-settings page, 2 .. ParamGroupCount + 1 the
    // group pages, ParamGroupCount + 2 the block page.
    virtual int SelectedTab() const { return 0; }
    // The parameter number of group 1 whose basic-settings editor has the focus, and the new value
    // texts of that editor (item 1 is the second parameter of the pairs 8/9 and 11/12).
    virtual std::int16_t FocusParamNo() const { return 0; }
    virtual std::string PendingText(int /*item*/) const { return {}; }
    // The parameter number whose editor's validation gave the pending texts (0 none).
    virtual std::int16_t PendingParamNo() const { return FocusParamNo(); }
    // The list grid's current row (parameter p is row p) and the value text (column 3) of a row.
    virtual int GridRow() const { return 0; }
    virtual std::string GridValueText(int /*row*/) const { return {}; }
    // The first block option button that is set (0 .. 11), -1 when none is.
    virtual int SelectedBlockOption() const { return -1; }
    // The window is closing: a read-all does not start.
    virtual bool Closing() const { return false; }

    // ---- what the transfers show ----
    virtual void SetGridCell(int /*row*/, int /*col*/) {}
    virtual void SetGridRows(int /*rows*/) {}
    virtual void SetBusyCursor(bool /*busy*/) {}
    virtual void SetReadBusy(bool /*busy*/) {}
    // The model label: the table's model text (hidden when blank).
    virtual void ShowModelLabel(const std::string& /*modelText*/) {}
    // After a read-all: the list editor hidden and the selected page shown again.
    virtual void HideListEditor() {}
    virtual void Redisplay() {}
    // Read, write and verify buttons on (-1) or off (0).
    virtual void BotanSet(std::int16_t /*flag*/) {}
    // Write-all lets the window handle its pending events once per parameter.
    virtual void ProcessEvents() {}

    // ---- the command handler's frame around a transfer ----
    virtual void BtnEnable(std::int16_t /*flag*/) {}
    virtual void CommandDsp(std::int16_t /*flag*/) {}
    virtual void EnableInitialValuesButton() {}
    // Removes the parameter file's name from the caption.
    virtual void CutFileNameFromCaption() {}
    // Runs the window's activation as after a command (ActivatedByCommand set, ActivationHandled cleared).
    virtual void ActivateAfterCommand() {}
    virtual void DspPara() {}
    virtual void SetParamTabCaptions() {}
    // On the basic-settings tab: FocusEditorNo 0 and InputErrorLock cleared, then BaseFirstSet.
    virtual void RestartBasicPage() {}
    virtual void PA19Chk() {}
};

// ---- services the transfers share ----

// "1" when the amplifier's servo is on, "0" when off, "" when it could not be asked (the failure
// goes to CheckComResult when report is not 0).
std::string GetServoOnState(std::int16_t report);
// The same on the object `comm` (a multi-axis window's own current reference).
std::string GetServoOnState(std::int16_t report, IDispTsSvCommunication* comm);

// The group indexes (hexadecimal texts, trimmed) of the parameter block whose code equals the
// PA19 word; the groups of block row 0 when no block has that code (the first list of MTPrBlkChk).
std::vector<std::string> BlockGroupIndexes(const std::string& blockWord);

// ---- the transfers ----

// Reads every parameter of the amplifier into ParamTable (values, ranges, "----" marks), with
// GroupEnabled, CurrentBlockValue and the table's origin. Any failure leaves all of them as they
// were. -1, the failing code, or 0.
LONG Allpararead(ParamTransferView& view);

// Writes the parameter the user is working on (two on the basic-settings page for the pairs),
// reads it back and compares.
TransferResult parawrite(ParamTransferView& view);

// Writes every valid parameter of the enabled groups, reads each back and shows the summary.
TransferResult Allparawrite(ParamTransferView& view);

// Writes one table entry on the direct route: 1 when a call failed and the checker ended the
// operation, 0 otherwise (written, left out, or a run-time error already reported).
std::int16_t Servowrite(std::int16_t groupNumber, std::int16_t parameterNumber);

// Compares the table with the amplifier: "0010" with the differing parameters or "0020".
LONG paracmp(ParamTransferView& view);

// ---- the command handler of the window's buttons 0 to 4 ----

// Runs the command of button `index`: 0 write all (after "0064"), 1 write the selected
// parameter, 2 verify, 3 read all, 4 initial values (after "0040"), framed by the window's
// button states. Other indexes do nothing.
void RunParamCommand(int index, ParamTransferView& view);

// The OK command's commit in host mode: the values of ParamTable into the station's words of the
// image shared with the host tool, and into MultiAxisParamTable. A value that is blank or marked
// missing or out of range ("---", "----") keeps the word the station has in the image; under the
// restricted block (or without PA01) only PA19 is taken. Tells the host tool when it is attached.
// -1; 0 when the image could not be read, converted or written (the edits stay pending).
std::int16_t CommitHostValues(std::int16_t station);

}  // namespace twr::params
