/*
 * Wraps an analyzer run in reads and writes of amplifier parameters, so that what was switched off
 * or changed can be put back. CheckFiltersBeforeAnalysis fills the caller's list before anything
 * is written, and RestoreFilterParameters later needs that same list. RestoreAnalyzerParams works
 * from the shared AnalyzerParamBackup instead; LeaveAnalyzerTestMode and the test-run hook both go
 * through it. A VbError raised inside these calls is reported and becomes a false result.
 */
#include "analyzer/param_guard.h"

#include <vector>

#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "testrun/hooks.h"
#include "testrun/test_mode.h"
#include "tuning/analyzer_result.h"
#include "tuning/filter_transfer.h"

namespace twr::analyzer {

// AnalyzerParamBackup is a reference into this object, so a reset has to assign to it in place;
// the reference then shows the emptied strings.
ParamGuardState paramGuardState;

namespace {

constexpr int kChangedRow = 3;
// 48 for the exclamation icon plus 4 for the Yes and No buttons.
constexpr std::int16_t kStyleYesNoExclamation = 52;
constexpr int kSavedRow = 13;

// Writes one saved value into its row's parameter: -1 written, else the failing result.
LONG WriteRow(int row, const std::string& value) {
    const app::ParamListTable& table = app::AnalyzerParamTable;
    return comm::WriteParameter(app::ParamListCell(table, row, 4), {app::ParamListCell(table, row, 1)}, {value}, 1);
}

void ParamGuardClearAxisAlarmShown() {
    const auto axis = static_cast<std::size_t>(app::AxisIndex);
    // A negative AxisIndex becomes a huge unsigned number in the cast, so this one comparison
    // rejects both ends of the range.
    if (axis < comm::AxisAlarmShown.size()) comm::AxisAlarmShown[axis] = 0;
}

}  // namespace

bool CheckFiltersBeforeAnalysis(std::vector<params::HeaParamRow>& filterList) {
    if (!app::IsOnline) return true;
    try {
        std::int32_t filterOff = 0, notch2Off = 0;
        if (!tuning::ReadNotchParams(filterOff, notch2Off, filterList)) return false;
        if (filterOff == 1 && notch2Off == 1) return true;
        // Any answer but Yes lets the run go ahead with the filters still on.
        if (app::ShowMessage("0381", "", kStyleYesNoExclamation, 2) != app::kButtonYes) return true;
        if (tuning::WriteNotchParams()) {
            app::ShowMessage("0384", "", app::kStyleExclamation, 0);
            return true;
        }
        app::ShowMessage("0383", "", app::kStyleExclamation, 0);
        return false;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool RestoreFilterParameters(const std::vector<params::HeaParamRow>& filterList) {
    try {
        // A list that was never filled, as after an offline check, is stopped here before a single
        // row is written.
        if (filterList.size() != tuning::FILTER_COUNT) vb::RaiseVbError(vb::VbErrSubscript);
        return tuning::WriteRowsVerified(filterList);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool RestoreAnalyzerParams() {
    const AnalyzerParamBackupValues& backup = AnalyzerParamBackup;
    if (backup.row3.empty() || backup.row13.empty()) return true;
    try {
        LONG r = WriteRow(kChangedRow, backup.row3);
        // Row 13 is tried only after row 3 succeeded. Success is -1, so a 0 also counts as a
        // failure, but it is not passed to CheckComResult.
        if (r == -1) r = WriteRow(kSavedRow, backup.row13);
        if (r == -1) return true;
        if (r != 0) comm::CheckComResult(r);
        ParamGuardClearAxisAlarmShown();
        return false;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool LeaveAnalyzerTestMode() {
    bool result = true;
    try {
        IDispTsSvCommunication* comm = comm::CurrentComm.Get();
        LONG mode = 0;
        if (const LONG r = comm::device::TestRun_GetCurrentMode(comm, mode); comm::device::IsFailure(r)) {
            comm::CheckComResult(r);
            result = false;
        } else if (mode == testrun::TestRunMode::Analyzer) {
            // The mode is left first; the parameters are written back only when both the switch
            // and the read-back went through. r carries the result of whichever call came last, so
            // one check below covers both.
            LONG r = comm::device::TestRun_SelectRunMode(comm, testrun::TestRunMode::Normal);
            if (!comm::device::IsFailure(r)) {
                LONG readBack = 0;
                r = comm::device::TestRun_GetCurrentMode(comm, readBack);
                if (!comm::device::IsFailure(r)) app::CurrentTestMode = readBack;
            }
            if (comm::device::IsFailure(r)) {
                comm::CheckComResult(r);
                result = false;
            } else if (!RestoreAnalyzerParams()) {
                result = false;
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        // The error may have struck before the restore was reached, so it is tried here; result is
        // false whatever it returns.
        RestoreAnalyzerParams();
        result = false;
    }
    tuning::AnalyzerMeasured = false;
    tuning::AnalyzerRunActive = false;
    return result;
}

void WireTestRunHook() {
    testrun::Hooks().restoreAnalyzerParams = [] { RestoreAnalyzerParams(); };
}

void ResetParamGuard() { paramGuardState = {}; }

}  // namespace twr::analyzer
