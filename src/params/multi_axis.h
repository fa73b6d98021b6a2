// The multi-axis parameter window's model: which parameter groups each axis's block setting opens,
// which block's groups the tabs show, what the grid shows for a tab, and the parameter definitions
// of every amplifier kind a multi-axis system can hold. Qt-free; the window (params/gui/paramlt_frm.h)
// lays these out. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model_tables.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/wintypes.h"

struct IDispTsSvCommunication;

namespace twr::params {

// ---- state kept for the whole run ----

// Row r (0-11) belongs to tab r + 1, column a (0-32) to axis position a of HostStationList: 1 when
// the axis's block setting opens the group.
constexpr int kAxisGroupRows = 12;
constexpr int kAxisColumns = 33;
extern std::array<std::array<std::int16_t, kAxisColumns>, kAxisGroupRows> AxisGroupEnabled;
// Set when the grid's values changed since the station files were last saved.
extern bool MltParamChanged;
// Set from the window's first activation to its unload.
extern bool MltParamActive;
// Set once the window saved its grid sizes; cleared by the start-up.
extern bool MltGridSizesSaved;
// The enabled parameter blocks: record 0 of ParamBlockTable, then each offered record 1-17 up to 13
// entries in all.
constexpr int kMltBlockEntries = 13;
extern std::vector<app::ParamBlockRecord> MltBlockTable;
void BuildMltBlockTable();

// ---- group access ----

// The load form trims each station's block setting, falls back to record 0's first group when no
// block matches and clears the columns after the listed axes up to 31; the initial-values form
// takes the setting as stored and leaves an unmatched axis's column as it is. A group count or
// list entry that is not a number, a list entry outside 0-11, a list of more than eleven entries or
// a station outside 1-33 raises VbError (13 or 9) before anything of that axis is written.
enum class GroupAccessForm { Load, InitialValues };
void ComputeAxisGroupEnabled(GroupAccessForm form);

// ---- the tabs ----

// The tab (1-8) that shows group position g of ParamGroupTable: 7 for " PO", 8 for " PS", 0 for
// the host-only groups and for a position no tab shows, else g + 1.
int TabOfGroup(int g);

// What the tabs show: the block record whose groups they carry and, per tab 1-8, the group
// position shown there (-1 none).
struct ShownBlock {
    int record = 0;
    int groupCount = 0;
    std::string blockSetting;  // the record's block code
    std::array<int, 9> tabGroup{-1, -1, -1, -1, -1, -1, -1, -1, -1};
};
// The block of the axes with the most groups; record 0 when an axis's setting matches no block and
// the best so far is record 0 or 1.
ShownBlock ChooseShownBlock();

// ---- the definitions ----

// One table of definitions: group slot 0-11 by parameter slot 0-64 (slot 0 of both unused). A
// cleared entry has every field blank.
using MltDefTable = std::array<std::array<ParamDefFileRecord, kStationParams>, kAxisGroupRows>;
void ClearDefTable(MltDefTable& table);
// Kind slots of KindParamDefs: 0-3 type 21 sub-kinds 0-3, 4 type 22, 5 type 24; -1 none.
int KindSlotOf(int amplifierType, int subKind);

struct MultiAxisDefinitions {
    MultiAxisDefinitions();
    std::array<std::unique_ptr<MltDefTable>, 6> KindParamDefs;
    std::vector<std::unique_ptr<MltDefTable>> SpecialParamDefs;  // one per SpecialSetList entry
    std::unique_ptr<MltDefTable> MltParamDefs;                   // the rows the grid shows
    std::int16_t ShownAmplifierType = 0;
    std::int16_t ShownSubKind = 0;
};

// Reads the definitions of the multi-axis kinds (types 21, 22, 24 of DataFolder's "paramet.idx")
// and of each special set in use, then copies the current station's kind into MltParamDefs and
// runs the load form of the group access. -1; 0 after message "0012" (file errors, a missing
// folder, a special set without an index record) or "0039" (an index type that is not a number, a
// group of more than 64 records, the group access's faults). A missing definition file is empty.
std::int16_t ReadMultiAxisDefinitions(MultiAxisDefinitions& defs);

// Records the kind and puts the definitions of the station's kind (its special set when it uses
// one) into MltParamDefs, which is cleared first: a kind without a table shows no definitions.
void CopyKindDefinitions(MultiAxisDefinitions& defs, std::int16_t amplifierType, std::int16_t subKind,
                         const std::string& stationKey);

// The number of rows the tab's description columns take: the parameter count of its group (of the
// group three places on when position tab - 1 is a host-only group).
int KindRowCount(int tab);

// ---- the grid of one tab ----

struct MltGridRow {
    int row = 0;
    std::array<std::string, 5> fields;                    // symbol, code, name, unit, range
    std::vector<std::pair<int, std::string>> axisValues;  // axis position, value text
    // The axis positions whose value lies outside the row's range (as read from an amplifier).
    std::vector<int> outOfRange;
};
struct MltGridFill {
    int rows = 65;             // the grid's row count
    bool paintHeader = false;  // mark the current column's header
    std::vector<MltGridRow> filled;
};
// What tab `tab` shows under shownBlockSetting: the rows of its group from MltParamDefs with the
// value of every axis whose block opens it (PA19 alone under "000A").
MltGridFill BuildMltGrid(int tab, const ShownBlock& shown, const MltDefTable& defs,
                         const std::array<std::string, kAxisColumns>& axisBlockSettings);

// ---- reading one axis ----

// Reads axis `axis` (station index `station`) through `object`, already addressed to it: its block
// setting, then every parameter of the groups of that block, each checked against the range of
// MltParamDefs ("----" outside it). Only when every group was read do the station's values of
// MultiAxisParamTable and the axis's column of AxisGroupEnabled take the new contents; a value
// outside its range is kept as read (the grid marks it). -1; the
// result code when the communication stopped (after the result checker's message); 0 after a
// run-time error reported with "0039". A block check that fails stops with 0 too.
std::int32_t ReadAxisParameters(int axis, int station, IDispTsSvCommunication* object, const MltDefTable& defs);

// Compares every parameter of the groups open for the axis (AxisGroupEnabled) with the station's
// values of MultiAxisParamTable; a stored value beginning "---" is passed over. differences
// receives an entry per differing parameter: its group letters, its number in two digits and a
// blank ("PA05 "). -1; the result code when the communication stopped; 0 after a run-time error
// reported with "0039".
std::int32_t VerifyAxisParameters(int axis, int station, IDispTsSvCommunication* object, const MltDefTable& defs,
                                  std::string& differences);

// The initial values of every group of `defs` (each group up to its first blank symbol, closed
// groups included) as station `station`'s values of MultiAxisParamTable: decimal points
// localised (in `defs` too), a hexadecimal value without its "h" mark, 10 characters each. The
// station keeps its block setting (DefaultBlockSetting when it had none); ParamsEdited is set and
// the group access is recomputed in its initial-values form. Group slots beyond the table's nine
// tab groups are not copied. -1.
std::int32_t PrmInitRead(int station, MltDefTable& defs);

// ---- copying one axis's values to another ----

enum class AxisCopyVerdict {
    SameAxis,   // source and target are one axis: nothing copied
    OtherKind,  // the kinds (HostStationModels) differ, or, with SpecialSetActive, the special sets
    Copied,     // the groups open on both axes were copied (possibly none)
};
struct AxisCopyOutcome {
    AxisCopyVerdict verdict = AxisCopyVerdict::SameAxis;
    int groupsCopied = 0;
    bool blockChanged = false;  // the target's block setting (PA19) took another text
};
// Copies the values of axis `source` to axis `target` (positions in HostStationList) within
// MultiAxisParamTable, at the stations their entries name: every tab group 0-7 that
// AxisGroupEnabled opens on both axes, all 64 values of it; in group 0 only the block setting
// (PA19) when the target's setting begins with "1" or either axis's is "000A" (blanks ignored).
// A copy sets MltParamChanged and ParamsEdited (so that closing the window saves it); when it
// gave the target another block setting, the target's column of AxisGroupEnabled is computed
// again as at load. Raises VbError (9, 13) for a station entry or block record that is not one;
// the groups copied before stay copied.
AxisCopyOutcome CopyAxisValues(int source, int target);

void ResetMultiAxis();

}  // namespace twr::params
