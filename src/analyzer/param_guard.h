// The guard over what a machine-analyzer run changes on the amplifier: the filters that would
// distort the measured response are offered to be switched off and are written back after the
// run, the two analyzer parameters the start button changes (rows 3 and 13 of
// AnalyzerParamTable) are written back, and the analyzer's test mode is left. GUI thread only.
#pragma once
#include <string>
#include <vector>

#include "params/param_list_file.h"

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

// Before a run, online only (offline true, nothing read): reads the five filter parameters into
// `filterList` (the run keeps it for RestoreFilterParameters); when a filter is on, asks "0381"
// and on Yes switches them off ("0384"; "0383" and false when that failed). False when the read
// failed.
bool CheckFiltersBeforeAnalysis(std::vector<params::HeaParamRow>& filterList);

// After a run: the five values read before it written back with read-back, each parameter in its
// own group, so that the amplifier ends with its filters as they were. False when a write or a
// read-back failed, or the list was never filled ("0039").
bool RestoreFilterParameters(const std::vector<params::HeaParamRow>& filterList);

// Writes row 3's saved value, then row 13's, each into its own parameter. True when both were
// written or nothing is saved. The first failure ends it: reported (CheckComResult, or "0039" for
// a run-time error), the current axis's alarm report cleared, false. The backup stays as it is.
bool RestoreAnalyzerParams();

// The analyzer window's End: when the amplifier is in the analyzer's test mode 6, back to normal
// operation (CurrentTestMode read back) and RestoreAnalyzerParams; any other mode is left as it
// is. AnalyzerMeasured and AnalyzerRunActive are cleared on every path. False after a failure.
bool LeaveAnalyzerTestMode();

// Fills the test-operation hook that writes the analyzer's parameters back when the person
// cancels the analyzer's test start (Wire() calls it; windowless tests call it themselves).
void WireTestRunHook();

void ResetParamGuard();

}  // namespace twr::analyzer
