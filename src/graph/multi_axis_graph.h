// The multi-axis graph window as the graph folder sees it without Qt: the window's state record,
// its station list, the signal tables it gives each axis row and the trigger axis, the checks
// and the copy of the rows' channel settings, and the trigger's command text. The window
// (graphMltAx_frm in graph/gui) owns the state and installs it while it is loaded. GUI thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comm/station_selection.h"
#include "platform/forms/twips.h"

namespace twr::graph {

// The stations of the multi-axis system, four parallel lists: station number text, amplifier
// type text (model), amplifier kind (21, 22, 24) and unit type (0..3).
struct MultiAxisStationList {
    std::vector<std::string> StnNo;
    std::vector<std::string> StnType;
    std::vector<std::int16_t> StnKind;
    std::vector<std::int16_t> StnUnit;
    std::size_t size() const { return StnNo.size(); }
    // The first index whose station number reads as `station`, or -1.
    int IndexOf(std::int16_t station) const;
};

// The list of host-start mode `mode`: the host project's stations (1), the motion board's axes
// (2), else one empty element.
MultiAxisStationList MultiAxisStations(std::int16_t mode);

inline constexpr std::size_t kMltTextCount = 101;    // MltTxt entries 0..100
inline constexpr std::size_t kMltMsgTextCount = 15;  // MltMsgTxt entries 1..14
inline constexpr std::size_t kMltCommandCount = 31;  // MltCmdTbl entries 0..30
inline constexpr std::size_t kMltSampleCounters = 11;

// The multi-axis graph window's own variables.
struct MultiAxisGraphState {
    bool ActFlg = false;     // the first activation has run
    bool SmplStop = false;   // a failure occurred: the measurement closes the links at its end
    bool QuitFlg = false;    // the window is closing
    bool CsvRdFlg = false;   // the rows shown were read from a file
    bool SmplBusy = false;   // a measurement runs
    bool StopReq = false;    // a stop was asked
    bool LoadFlg = false;    // true while loaded
    bool UnloadFlg = false;  // true after unload
    bool DataValid = false;  // a completed measurement's data are kept
    std::array<std::int32_t, kMltSampleCounters> SmplCnt{};
    std::vector<bool> StnStarted;  // per station of MltStnList: sampling was started on it
    MultiAxisStationList MltStnList;
    std::array<std::string, kMltTextCount> MltTxt;
    std::array<std::string, kMltMsgTextCount> MltMsgTxt;
    std::vector<std::string> MltCmdTbl = std::vector<std::string>(kMltCommandCount);
    // The seven communication references: the current one and the objects of K1..K6.
    comm::StationObjectSet stations;
};

// The loaded multi-axis graph window's state, or nullptr.
MultiAxisGraphState* LoadedMultiAxisGraph();
void SetMultiAxisGraph(MultiAxisGraphState* state);

// The first analog signal number: entry 1 of MltCmdTbl from its 4th character, hexadecimal.
std::int16_t FirstAnalogSignalNumber(const MultiAxisGraphState& s);
// Every kind's analog tables from its files, and the first present kind's (K1, K2, K3, K4, K6,
// K5; K1 when none) copied into MltAnaInf and MltAnaDef. -1, or 0 after "0039".
std::int16_t LoadMltAnaTbl(const MultiAxisGraphState& s);
// The graph's current digital tables and every kind's emptied; K1's map files and those of the
// present kinds read; the first present kind's (K1 .. K6) made current. -1, or 0 after "0039"
// with the error's number.
std::int16_t LoadMltDigTbl();
// The kind (1..6) of the last station of the list numbered `station` by its type text, tested
// against KindTypeText in the order K1, K2, K3, K4, K6, K5 (K1 when none matches); 0 when the
// station is not listed.
int StationKindOf(const MultiAxisStationList& list, std::int16_t station);
// Fills row `ind`'s columns of the row tables (chkflg 1) or the trigger tables (others) with the
// tables of station `chkAx`'s kind. -1; 0 with AxTblSet and TrigTablesChosen cleared when the
// station is not listed or after "0039".
std::int16_t GetAnaDig_MyAx(const MultiAxisStationList& list, std::int16_t ind, std::int16_t chkAx,
                            std::int16_t chkflg);

// The check-and-complete pass of the row display over the used rows: analog captions and names
// from the row's analog column (a code without a named entry becomes no channel), digital codes
// whose entry has no code text on the axis dropped, names from the row's digital columns, kind
// and unit from the station list. `noChannel` is the no-channel text. A code outside its table
// raises VbError 9.
void CompleteAxisRows(const MultiAxisStationList& list, const std::string& noChannel);

// The copy of the first used row's channel settings to the later used rows, with each row's names
// from its own tables. -1 done; 0 after "0343" (no used row), "0356" (a station not listed) or a
// run-time error.
std::int16_t CopyFirstRowSettings(const MultiAxisGraphState& s, const std::string& noChannel);

// What the trigger area shows.
struct MultiAxisTriggerView {
    forms::VbColor color = 0;
    std::string axisLabel;  // LblTrgJK
    int picture = -1;       // edge picture slot (0 rising, 2 falling), -1 none
    std::string source;     // lblTrig(0)
    std::string level;      // lblTrig(1)
};
inline constexpr forms::VbColor kMltYellow = forms::RGB(255, 255, 0);
inline constexpr forms::VbColor kMltGrey = forms::RGB(192, 192, 192);

// The trigger display of TriggerSetting; with rebuild also the command text, the level value text
// and the trigger station's kind and unit texts from the trigger tables and the station list. A
// run-time error (a code outside a table, a level factor of 0) gives false after "0039" with
// SmplStop set, and the view as far as it was built.
bool BuildMultiAxisTrigger(MultiAxisGraphState& s, bool rebuild, MultiAxisTriggerView& view);

// The link pre-check of the dialogs and the measurement: in multi-axis mode 1 at least one listed
// station answers; otherwise the servo state can be read on the window's current reference.
bool CheckMultiAxisLink(MultiAxisGraphState& s);

// The time-division box's text after its check: 1 for 0, empty or no number, 9999999 at most.
std::string CheckedTimeDivision(const std::string& text);

// Puts the loaded-window pointer back (the folder's reset).
void ResetMultiAxisGraph();

}  // namespace twr::graph
