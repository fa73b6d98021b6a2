// The analyzer window's set-up and flags that its start dialogs, the measurement run and the
// windows it opens read: what the set-up wrote to the amplifier, the raw commands of the model's
// block "49", the identification settings, and the hand-over flags. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analyzer/curve_sets.h"

namespace twr::analyzer {

// A raw command of the command table: command code and data number.
struct RawCommand {
    std::string code;
    std::string dataNumber;
};

// The analyzer's raw commands, from block "49" of the model's command table.
struct AnalyzerRawCommandSet {
    // [0] selects random excitation ("0001") or deselects it; [1] arms it (the guard word) or
    // stops it ("0000").
    std::array<RawCommand, 2> random;
    RawCommand sweepSetup;    // the sweep set-up of a stage (four hexadecimal digits)
    std::string readyStatus;  // the ready-status read, the whole entry ("cc dd")
};

// The values of this header in one record; the reset puts it back (analyzerState = {}).
struct AnalyzerWindowState {
    double ExcitationTorque = 0;        // 1..100 % of the rated torque, sent by the start
    std::int16_t AnalyzerAxisMode = 0;  // 0 horizontal, 1 vertical axis
    bool RandomExcitation = false;
    double ExtSignalScale = 32768;  // ten times the unit coefficient per volt
    AnalyzerRawCommandSet AnalyzerRawCommands;
    // The measurement window finished a good run; the analyzer window's activation hands it over.
    bool EndOfMeasurementFlg = false;
    bool ClosedLoopPending = false;
    bool ParamListFromAnalyzer = false;
    // The simulator window was opened from the analyzer window (it reads and clears this).
    bool SimFromAnalyzer = false;
    // Identification settings in the math library's matrix layout (rows, columns, values).
    std::vector<std::int32_t> AnalyzerArxN;
    std::vector<double> AnalyzerWth;
    std::vector<double> AnalyzerZeta;
    std::int32_t AnalyzerPhm = 0;
    // The measured curves and the identified model's curves of the current result.
    CurveSet MeasuredCurveSet;
    CurveSet ModelCurveSet;
    // The first file loaded into the analyzer window since it opened (its path caption shows it
    // again when the overlay display is switched off); empty until then.
    std::string AnalyzerBaseFilePath;
};
extern AnalyzerWindowState analyzerState;

inline double& ExcitationTorque = analyzerState.ExcitationTorque;
inline std::int16_t& AnalyzerAxisMode = analyzerState.AnalyzerAxisMode;
inline bool& RandomExcitation = analyzerState.RandomExcitation;
inline double& ExtSignalScale = analyzerState.ExtSignalScale;
inline AnalyzerRawCommandSet& AnalyzerRawCommands = analyzerState.AnalyzerRawCommands;
inline bool& EndOfMeasurementFlg = analyzerState.EndOfMeasurementFlg;
inline bool& ClosedLoopPending = analyzerState.ClosedLoopPending;
inline bool& ParamListFromAnalyzer = analyzerState.ParamListFromAnalyzer;
inline bool& SimFromAnalyzer = analyzerState.SimFromAnalyzer;
inline std::vector<std::int32_t>& AnalyzerArxN = analyzerState.AnalyzerArxN;
inline std::vector<double>& AnalyzerWth = analyzerState.AnalyzerWth;
inline std::vector<double>& AnalyzerZeta = analyzerState.AnalyzerZeta;
inline std::int32_t& AnalyzerPhm = analyzerState.AnalyzerPhm;
inline CurveSet& MeasuredCurveSet = analyzerState.MeasuredCurveSet;
inline CurveSet& ModelCurveSet = analyzerState.ModelCurveSet;
inline std::string& AnalyzerBaseFilePath = analyzerState.AnalyzerBaseFilePath;

// Number of entries of block "49".
inline constexpr std::size_t kAnalyzerCommandEntries = 6;

// Reads block "4901" of the model's command table into six entries and publishes them into
// AnalyzerRawCommands. A table without the key, or a block longer than six entries, raises
// VbError 9 (the window's load failure); file errors raise theirs.
void ReadAnalyzerCommands(std::vector<std::string>& entries);

// The identification settings as the window's reset gives them.
void SetIdentificationSettings();

void ResetAnalyzerState();

}  // namespace twr::analyzer
