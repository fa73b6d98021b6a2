// The records of one advanced gain search: HeaData with its parameter rows, searched parameters,
// targets and result indices, and the result table of a search. Every record is a value: an
// assignment copies all texts and arrays, nothing is shared between two instances. Flags are bool
// here; they become -1/0 only where they are written to a file. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "params/param_list_file.h"

namespace twr::advgs {

using params::HeaParamRow;

// A registered machine-analyzer file (one evaluation position).
struct HeaPositionEntry {
    std::string EntryText;
    std::string FilePath;
};

// A registered graph file (one command pattern).
struct HeaCommandEntry {
    std::string EntryText1;
    std::string EntryText2;
    std::string EntryText3;
    std::string FilePath;
};

// The amplifier and motor the search was set up for.
struct HeaAmpIdent {
    std::int16_t AmplifierType = 0;
    std::int16_t AmplifierSubKind = 0;
    bool BufferFlag = false;
    std::int16_t ExtUnitNumber = 0;
    std::string MotorName;
    double InertiaRatio = 0.0;       // load-inertia ratio estimated from the first machine file
    double EncoderResolution = 0.0;  // encoder pulses per revolution
};

// One margin: the frequency it was found at (empty in a target), its value and range texts.
struct HeaMarginItem {
    std::string Frequency;
    std::string Value;
    std::string Range;
};

struct HeaMarginSet {
    std::string LevelText;  // a tuning level both margins can be derived from; not stored
    HeaMarginItem GainMargin;
    HeaMarginItem PhaseMargin;
};

// A channel of the simulated or measured graph files.
struct HeaSignal {
    std::string SignalName;
    std::vector<std::string> SignalTexts;  // working list; never stored
    std::string SignalText2;
    std::int16_t SignalCode = 0;
    std::int16_t SignalFlag = 0;
};

// Working values kept with the record (the trigger of a simulated graph file); never stored.
struct HeaGraphState {
    std::string Title;
    std::int16_t TrigUp = 0;
    std::int16_t TrigSrc = 0;
    std::int16_t TrigLev = 0;
    std::int16_t TrigPos = 0;
    double TrigLevVal = 0.0;
    std::int16_t GraphTrigPos = 0;
};

// Tuning targets, or the evaluation of the chosen result.
struct HeaEvalRecord {
    std::string SettlingTime;
    std::string SettlingRange;
    std::string Overshoot;
    std::string OvershootRange;
    HeaParamRow InPosition;  // the row of INP: its Value is the in-position range [pulse]
    double PulseScale = 0.0;
    std::string PulseScaleRange;
};

// One searched parameter with its search range, candidate values and visiting order.
struct SearchParam {
    HeaParamRow Row;  // Row.Range is the allowed range of the parameter
    double UpperEnd = 0.0;
    double LowerEnd = 0.0;
    std::int16_t PointCount = 0;
    std::int32_t ClassMode1 = 0;
    std::int32_t ClassMode2 = 0;
    std::int32_t OrderKind = 0;
    std::vector<std::int16_t> SearchOrder;  // candidate numbers (1..n) in visiting order
    std::vector<std::string> Candidates;    // ascending candidate values
};

struct HeaData {
    std::int16_t PositionCount = 0;
    std::vector<HeaPositionEntry> Positions;
    std::int16_t CommandCount = 0;
    std::vector<HeaCommandEntry> Commands;
    HeaAmpIdent AmpIdent;
    bool AutoRun = false;
    HeaMarginSet Margins;
    std::vector<HeaMarginSet> MarginResults;
    std::vector<HeaMarginSet> MarginResults2;
    std::int32_t Notch1Mode = 0;
    std::int32_t Notch2Mode = 0;
    std::int32_t VibSupMode = 0;
    std::int32_t InertiaMode = 0;
    std::int32_t LowPassMode = 0;
    bool SearchOption71 = false;
    double Friction = 0.0;
    bool UseFriction = false;
    std::vector<HeaParamRow> GainRows;
    std::vector<HeaParamRow> FilterRows;
    std::vector<HeaParamRow> VibSupRows;
    std::vector<HeaParamRow> SystemRows;
    std::vector<HeaSignal> OffGsAnalogChannels;
    std::vector<HeaSignal> OnGsSignals;
    HeaGraphState GraphState;
    std::vector<HeaParamRow> FinalRows;
    std::array<double, 3> TorqueVibration{};
    HeaEvalRecord Target;
    HeaEvalRecord Outcome;
    std::int32_t SelectedResult = 0;
    std::int32_t RecommendedResult = 0;
    std::int32_t UserResult = 0;
    std::int16_t SearchParamCount = 0;
    bool JudgeRun = false;
    std::vector<SearchParam> SearchParams;
    bool PG1Search = false;
    bool BothDirections = false;
    bool SaveGraphs = false;
    bool Option54 = false;
};

// One evaluation value per rotation-direction choice; -1.0 means not measured.
struct GsValueTriple {
    double Dir1 = -1.0;
    double Dir2 = -1.0;
    double Combined = -1.0;
};

// The result of one gain combination. A new result is a cleared one.
struct GsResult {
    GsValueTriple SettlingTime;
    GsValueTriple InPosBreak;
    GsValueTriple Overshoot;
    std::int16_t RunJudgement = -1;
    std::string GraphFileName = "-1";  // "-1": no graph file
    GsValueTriple SimCheck1;
    GsValueTriple SimCheck2;
};

// Results of a search by position 0..P and command 0..C; the cells of position P and of command
// C stand for all positions and all commands. Each cell holds one result per gain combination.
class GsResultTable {
public:
    // P positions, C commands and N results per cell, every result cleared.
    void Resize(int positions, int commands, int results);
    int Positions() const { return positions_; }
    int Commands() const { return commands_; }
    // The cell of position 0..P and command 0..C; out of that range raises run-time error 9.
    std::vector<GsResult>& Cell(int position, int command);
    const std::vector<GsResult>& Cell(int position, int command) const;

private:
    int positions_ = 0;
    int commands_ = 0;
    std::vector<std::vector<GsResult>> cells_;
};

// The record handed to and from the dialogs, the conditions page's record for the detail
// settings, and the on-line results handed back by the run window.
extern HeaData HeaEditData;
extern HeaData HeaConditionsCopy;
extern GsResultTable OnGsHandoverTable;

// Copies the row of `abbrev` (exact comparison) into `row`: the four tables in order, then
// Target.InPosition; the last match wins, FinalRows is not searched. Without a match `row` is
// unchanged. True.
bool GetHeaParam(HeaParamRow& row, const HeaData& record, const std::string& abbrev);
// Overwrites every row of `abbrev` in the same places with `row`. True.
bool SetHeaParam(const HeaParamRow& row, HeaData& record, const std::string& abbrev);
// The result index to apply: UserResult when 0 or more, else RecommendedResult when 0 or more,
// else 1 (the pages that adopt gains refuse a record with neither). True.
bool GetChosenResultIndex(std::int32_t& index, const HeaData& record);

void ResetRecordsState();

}  // namespace twr::advgs
