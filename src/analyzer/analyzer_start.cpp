/*
 * Takes the analyzer from the start button to the open run dialog, and holds the entry, name and
 * parameter reads that go with it. StartAnalyzer resets the display range and runs StartSteps,
 * which stops at the first check or device call that fails. The order matters: entries are checked
 * before the amplifier is asked anything, its mode and inputs before anything is written, and test
 * mode is entered last. A start that stops short, by return or by VbError, comes back to
 * StartAnalyzer, which restores the changed parameter while online.
 */
#include "analyzer/analyzer_start.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "analyzer/analyzer_state.h"
#include "analyzer/param_guard.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/file_dialogs.h"
#include "testrun/test_mode.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {

namespace {

constexpr std::int16_t kStyleOkCancelWarning = 49;

IDispTsSvCommunication* AnalyzerStartComm() { return comm::CurrentComm.Get(); }

// Column 1 goes to the read and write calls as the parameter number, column 4 as their first
// argument.
const std::string& Cell(int row, int column) { return app::ParamListCell(app::AnalyzerParamTable, row, column); }

void AnalyzerStartClearAxisAlarmShown() {
    // A negative AxisIndex becomes a huge unsigned value here, so the one size test below covers
    // both ends.
    const auto axis = static_cast<std::size_t>(app::AxisIndex);
    if (axis < comm::AxisAlarmShown.size()) comm::AxisAlarmShown[axis] = 0;
}

// Reports a failing result code (nothing for -1 or a positive warning).
bool AnalyzerStartFailed(LONG r) {
    if (!comm::device::IsFailure(r)) return false;
    comm::CheckComResult(r);
    return true;
}

// A read of one row: true when it succeeded and the parameter was found.
bool ReadRow(int row, std::string& value) {
    // Still 0 after the call means that the parameter was not found, even when the result code is
    // good.
    LONG valueType = 0;
    const LONG r = comm::ReadParameter(Cell(row, 4), Cell(row, 1), valueType, value);
    if ((r == -1 || r > 0) && valueType != 0) return true;
    // Results 0 and -1 are not handed to CheckComResult, so those two end in a plain false.
    if (r != 0 && r != -1) comm::CheckComResult(r);
    return false;
}

// The comparison is exact, so the caller trims first and the four-character upper-case form
// matters. Type 11 takes "0010" while type 10 does not; "000D" passes for types 21, 22 and 24, and
// for sub-kinds 2 and 3 of the types that reach the last branch.
bool Allowed(const std::string& value) {
    std::vector<std::string> allowed;
    const std::int16_t type = app::AmplifierType;
    if (type == 11 || type == 13) {
        allowed = {"000E", "000F", "0010", "00AB", "0ABC", "ABCD"};
    } else if (type == 10 || type == 12 || type == 14 || type == 15) {
        allowed = {"000E", "000F", "00AB", "0ABC", "ABCD"};
    } else {
        allowed = {"000B", "000C", "000E", "000F", "00AB", "0ABC", "ABCD"};
        if (type == 21 || type == 22 || type == 24 || app::AmplifierSubKind == 2 || app::AmplifierSubKind == 3)
            allowed.emplace_back("000D");
    }
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Steps 4 to 19 of the start: true when the run dialog was opened.
bool StartSteps(AnalyzerStartView& view, AnalyzerSetupFields& fields) {
    // Both entries are checked before any prompt or device call. Datawrite checks them again just
    // before it sends them.
    if (InputChk(view, "Text1", 0, 1, fields.torqueMax) != 0) return false;
    if (InputChk(view, "Text1", 1, 1, fields.strokeMax) != 0) return false;
    view.ShowMarkerPanel();
    if (view.VerticalAxisChosen()) {
        view.Beep();
        if (app::ShowMessage("0068", "", kStyleOkCancelWarning, 0) != app::kButtonOk) return false;
    }
    AnalyzerStartClearAxisAlarmShown();
    if (!fields.nameRead && !GetAmpName(view, fields)) {
        AnalyzerStartClearAxisAlarmShown();
        return false;
    }
    // For 0 ChkAnalyzerMode has already shown its message; 2 means the setting could not be read
    // at all.
    const std::int16_t mode = ChkAnalyzerMode();
    if (mode == 0) return false;
    if (mode == 2) {
        AnalyzerStartClearAxisAlarmShown();
        return false;
    }
    if (app::AmplifierType == 7 || app::AmplifierType == 14) {
        LONG inputs = 0;
        if (AnalyzerStartFailed(comm::device::TestRun_GetDIO(AnalyzerStartComm(), 1, inputs))) {
            AnalyzerStartClearAxisAlarmShown();
            return false;
        }
        // Both bits must be set: an input word of 6 passes, 2 or 4 alone is refused.
        if ((inputs & 2) == 0 || (inputs & 4) == 0) {
            app::ShowMessage("0195", "", app::kStyleExclamation, 0);
            return false;
        }
    }
    // Emptied before the reads, so that a start ending between here and the write below leaves no
    // older values for the restore to write back.
    AnalyzerParamBackup = {};
    std::string row13, row3;
    if (!ReadRow(13, row13) || !ReadRow(3, row3)) {
        AnalyzerStartClearAxisAlarmShown();
        return false;
    }
    const std::string trimmed = text::Trim(row3);
    // Only a '1' in the last place but one needs a change. Row 3 holding "0011" is written as
    // "0001": the last character and those in front stay as they were. With any other character
    // there, nothing is written and the backup stays empty.
    if (trimmed.size() >= 2 && trimmed[trimmed.size() - 2] == '1') {
        const std::string changed = row3.substr(0, row3.size() - 2) + "0" + row3.substr(row3.size() - 1);
        const LONG r = comm::WriteParameter(Cell(3, 4), {Cell(3, 1)}, {changed}, 1);
        // Stricter than the reads: only -1 counts, so a positive warning ends the start too. The
        // backup is filled after this test and thus exists only for an accepted write.
        if (r != -1) {
            if (r != 0) comm::CheckComResult(r);
            AnalyzerStartClearAxisAlarmShown();
            return false;
        }
        // Each value kept under its own row, so that the restore writes it back where it came from.
        AnalyzerParamBackup.row3 = row3;
        AnalyzerParamBackup.row13 = row13;
    }
    RandomExcitation = false;
    const LONG direction = view.VerticalAxisChosen() ? 1 : 0;
    AnalyzerAxisMode = static_cast<std::int16_t>(direction);
    RandomExcitation = view.RandomChosen();
    // Torque and stroke limit go out before the direction and the signals; Datawrite has already
    // told the user about a refusal.
    if (Datawrite(view, fields) == 1) return false;
    if (AnalyzerStartFailed(comm::device::MachineAnalyzer_SetAxisDirection(AnalyzerStartComm(), direction))) {
        AnalyzerStartClearAxisAlarmShown();
        return false;
    }
    if (app::AmplifierType == 14 && app::AmplifierSubKind == 2) app::ShowMessage("9606", "", app::kStyleExclamation, 0);
    const std::int32_t ch1 = view.Ch1Code(), ch2 = view.Ch2Code();
    // ModelToggleAllowed and SyncSignalOptions share this code, so it follows the channel chosen
    // for this run.
    tuning::MeasuredSignalCode = static_cast<std::int16_t>(ch2);
    if (AnalyzerStartFailed(comm::device::MachineAnalyzer_SelectData(AnalyzerStartComm(), ch1, ch2))) return false;
    std::int16_t entered = 0, servoOnAtEntry = 0;
    std::int32_t maxSpeed = 0, maxTimeConstant = 0;
    std::vector<std::string> hostCommands(2);
    // Entries 3 and 4 are used only when the list reaches that far; otherwise two empty strings
    // are passed.
    if (fields.commandEntries.size() >= 5) hostCommands = {fields.commandEntries[3], fields.commandEntries[4]};
    // Here 0 means success, unlike the device calls, where -1 does.
    if (testrun::EnterTestMode("macana_frm", Cell(2, 4), Cell(2, 1), entered, maxSpeed, maxTimeConstant,
                               testrun::TestRunMode::Analyzer, servoOnAtEntry, hostCommands) == 0) {
        view.OpenRunDialog();
        return true;
    }
    AnalyzerStartClearAxisAlarmShown();
    return false;
}

}  // namespace

bool EntryRefused(const std::string& name, int index, const std::string& text, std::int32_t min, std::int32_t max) {
    // Comes before the name tests, so "Text2" with an index of 0 or more would be checked without
    // the tenfold scaling.
    if (index >= 0) return app::IsOutOfRange(text, min, max) != 0;
    if (name == "Text2") {
        // With limits 1 and 32768 the box accepts 0.1 to 3276.8: "1.5" is tested as 15, while
        // "1.25" becomes 12.5 and is refused as not whole. Text that is not numeric skips CDbl,
        // which would raise an error, and is judged as it stands.
        if (vb::IsNumeric(text)) return app::IsOutOfRange(vb::CStr(vb::CDbl(text) * 10), min, max) != 0;
        return app::IsOutOfRange(text, min, max) != 0;
    }
    if (name == "Text3" || name == "Text4") return app::IsOutOfRangeReal(text, min, max) != 0;
    return app::IsOutOfRange(text, min, max) != 0;
}

std::int16_t InputChk(AnalyzerStartView& view, const std::string& name, int index, std::int32_t min, std::int32_t max) {
    if (!EntryRefused(name, index, view.EntryText(name, index), min, max)) return 0;
    app::ShowMessage("0014", "", app::kStyleExclamation, 0);
    view.SelectRefusedEntry(name, index);
    return 1;
}

std::int16_t ChkAnalyzerMode() {
    std::string value;
    if (!ReadRow(1, value)) return 2;
    if (Allowed(text::Trim(value))) return 1;
    // The message names the first value of the list Allowed uses for the type, so a change to
    // those lists has to be carried over here.
    const bool oldSeries = app::AmplifierType >= 10 && app::AmplifierType <= 15;
    app::ShowMessage("0171", oldSeries ? "000E" : "000B", app::kStyleExclamation, 0);
    return 0;
}

bool GetAmpName(AnalyzerStartView& view, AnalyzerSetupFields& fields) {
    if (fields.nameRead) return true;
    try {
        std::string name;
        if (AnalyzerStartFailed(comm::device::System_GetAmplifierName(AnalyzerStartComm(), name))) return false;
        tuning::AnalyzerAmpName = name;
        view.ShowAmplifierName(name);
        // Set only after a successful read, so a failed one is tried again at the next start.
        fields.nameRead = true;
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

std::int16_t Datawrite(AnalyzerStartView& view, const AnalyzerSetupFields& fields) {
    if (InputChk(view, "Text1", 0, 1, fields.torqueMax) != 0) return 1;
    if (InputChk(view, "Text1", 1, 1, fields.strokeMax) != 0) return 1;
    if (InputChk(view, "Text2", -1, 1, 32768) != 0) return 1;
    // The checks above make the conversion possible. An entry of 3276.8 gives 32768, the same
    // tenfold value that EntryRefused tested.
    ExtSignalScale = vb::CDbl(view.EntryText("Text2", -1)) * 10;
    const std::string torque = view.EntryText("Text1", 0);
    // A refused setting ends the start: the direction, the signals and the test mode would go
    // out on top of a set-up the amplifier did not take.
    if (AnalyzerStartFailed(comm::device::MachineAnalyzer_SetTorque(AnalyzerStartComm(), vb::CInt(torque)))) return 1;
    // Recorded only once the amplifier has taken the torque, so a refused setting leaves the
    // former value.
    ExcitationTorque = vb::Val(torque);
    if (AnalyzerStartFailed(
            comm::device::MachineAnalyzer_SetStrokeLimit(AnalyzerStartComm(), vb::CInt(view.EntryText("Text1", 1)))))
        return 1;
    return 0;
}

void StartAnalyzer(AnalyzerStartView& view, AnalyzerSetupFields& fields) {
    // Leaves before any shared value is touched, so a run in progress keeps its display range and
    // point count.
    if (view.FocusOpenRunWindow()) return;
    if (tuning::OverlayMode == 1) view.SwitchOverlayOff();
    tuning::BodeFreqMax = 4500;
    tuning::BodeFreqMin = 0.1;
    tuning::AnalyzerPointCount = tuning::kAnalyzerPoints;
    // Declared outside the try so that a VbError leaves it false and takes the same way out as a
    // refused step.
    bool opened = false;
    try {
        opened = StartSteps(view, fields);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    if (opened) return;
    // The filter switch changed for the run gets its value back; nothing when it was not changed.
    if (app::IsOnline) RestoreAnalyzerParams();
    // The flag is read anew, so a connection that ends during the restore still brings up the
    // offline message.
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        view.ShowOffline();
    }
}

bool CheckDroppedFile(const std::vector<std::string>& paths, bool busy) {
    if (paths.empty()) return false;
    app::SelectedFilePath = paths.front();
    // With the error_code a failed lookup does not throw. A failed lookup or a missing path passes
    // this test and is left to CheckFilePath, where -1 means accepted.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(app::SelectedFilePath, ec);
    // A pipe or a device would block the reader for ever: it is never opened.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status)) {
        app::ShowMessage("0131", "", app::kStyleExclamation, 0);
        return false;
    }
    return project::CheckFilePath("hgf", busy ? -1 : 0) == -1;
}

bool KsnPr(std::int16_t callFlag) {
    // Rows 10, 11, 12, 4, 6, 5, 7, 8, 13, 9 into texts 8, 9, 10, 1 to 7.
    static constexpr std::array<int, 10> kRows{10, 11, 12, 4, 6, 5, 7, 8, 13, 9};
    // Paired with kRows by position: row 10 goes to text 8, row 13 to text 6 and row 9 to text 7.
    // A change to one array needs the same change in the other, and the literal 10 below has to
    // follow.
    static constexpr std::array<int, 10> kTexts{8, 9, 10, 1, 2, 3, 4, 5, 6, 7};
    try {
        std::vector<std::string> numbers;
        for (int row : kRows) numbers.push_back(Cell(row, 1));
        std::vector<LONG> valueTypes(10, 0);
        std::vector<std::string> values(10);
        std::int16_t notFound = 0;
        std::string warning;
        const LONG r = comm::ReadParameterList(Cell(10, 4), numbers, valueTypes, notFound, values, warning, 10);
        // A nonzero callFlag lets positive results through unless notFound is 1; with 0 the result
        // must be -1 and the warning text empty.
        const bool good = callFlag != 0 ? ((r == -1 || r > 0) && notFound != 1) : (r == -1 && warning.empty());
        if (!good) {
            if (r != 0 && r != -1) comm::CheckComResult(r);
            return false;
        }
        // Reached only after a good read, so a failed one leaves the former texts whole. A value
        // missing from a short reply becomes an empty text.
        for (std::size_t i = 0; i < kRows.size(); ++i)
            tuning::AnalyzerParamText[static_cast<std::size_t>(kTexts[i])] =
                text::Trim(i < values.size() ? values[i] : std::string());
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

}  // namespace twr::analyzer
