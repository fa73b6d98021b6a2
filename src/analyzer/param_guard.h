// The guard over what a machine-analyzer run changes on the amplifier: the two analyzer
// parameters the start button changes (rows 3 and 13 of AnalyzerParamTable) are written back,
// and the analyzer's test mode is left. GUI thread only.
#pragma once
#include <string>

namespace twr::analyzer {

// The values of rows 3 and 13 of AnalyzerParamTable (4 hexadecimal digits) as read before a run
// changed row 3, each kept under its own row so that the restore cannot swap them. Either empty:
// nothing was changed.
struct AnalyzerParamBackupValues {
    std::string row3;
    std::string row13;
};

// The values of this header in one record; the reset puts it back (paramGuardState = {}).
struct ParamGuardState {
    AnalyzerParamBackupValues AnalyzerParamBackup;
};
extern ParamGuardState paramGuardState;

inline AnalyzerParamBackupValues& AnalyzerParamBackup = paramGuardState.AnalyzerParamBackup;

// Writes row 3's saved value, then row 13's, each into its own parameter. True when both were
// written or nothing is saved. The first failure ends it: reported (CheckComResult, or "0039" for
// a run-time error), the current axis's alarm report cleared, false. The backup stays as it is.
bool RestoreAnalyzerParams();

// The analyzer window's End: when the amplifier is in the analyzer's test mode 6, back to normal
// operation (CurrentTestMode read back) and RestoreAnalyzerParams; any other mode is left as it
// is. AnalyzerMeasured and AnalyzerRunActive are cleared on every path. False after a failure.
bool LeaveAnalyzerTestMode();

void ResetParamGuard();

}  // namespace twr::analyzer
