/*
 * Defines the variables the tuning windows and the writer share, and the reset that puts them back
 * to their start values. The plain variables have their start value written twice, at the
 * definition and in the reset, so a new or changed one needs both places. The two records take
 * theirs from the member defaults of their types.
 */
#include "tuning/tuning_state.h"

#include "app/startup.h"

namespace twr::tuning {

TuningModeCodeSet TuningModeCodes;
std::int16_t ControlModeDigit = 0;
std::int16_t TuningWindowMode = 0;
std::int16_t TuningModeDigitPos = 0;
std::string GainSearchWindowName;
bool GainRunCloseRequest = false;
bool GainRunWindowOpen = false;
std::string RobustWindowName;
std::int16_t ContinuousWrite = 0;
std::int16_t ResponseLevel = 0;
bool PendingChangeNotice = false;
bool TuningWriteDone = false;
// 35 + 34 = 69 entries: symbols at 0 to 33, room for the empty end entry at 34, abbreviations at
// 35 to 68.
std::array<std::string, kMismatchAbbrevOffset + kMismatchCapacity> MismatchList;
bool VibrationTuningRunning = false;
bool FilterTuningRunning = false;
bool AnalyzerActive = false;
float InertiaReadInterval = 1.0F;
RobustSavedStateRecord RobustSavedState;
bool RobustParamWindowOpen = false;
bool RobustParamRefresh = false;

// Assigning {} brings back the member defaults, not zeros: Mode becomes 1 and WlText "100".
void ResetRobustSavedState() { RobustSavedState = {}; }

void ResetTuningState() {
    TuningModeCodes = {};
    ControlModeDigit = 0;
    TuningWindowMode = 0;
    TuningModeDigitPos = 0;
    GainSearchWindowName.clear();
    GainRunCloseRequest = false;
    GainRunWindowOpen = false;
    RobustWindowName.clear();
    ContinuousWrite = 0;
    ResponseLevel = 0;
    PendingChangeNotice = false;
    TuningWriteDone = false;
    MismatchList = {};
    VibrationTuningRunning = false;
    FilterTuningRunning = false;
    ResetRobustSavedState();
    RobustParamWindowOpen = false;
    RobustParamRefresh = false;
    AnalyzerActive = false;
    InertiaReadInterval = 1.0F;
}

}  // namespace twr::tuning
