#include "tuning/tuning_controller.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_definition.h"
#include "params/param_transfer.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/test_checks.h"
#include "tuning/switching_texts.h"
#include "tuning/tuning_state.h"
#include "tuning/tuning_writer.h"
#include "tuning/window_host.h"

namespace twr::tuning {

namespace {

const std::string& TuningControllerCell(int item, int column) {
    return app::ParamListCell(app::TuningParamTable, item, column);
}
// The older types' three-column table has no group column: the item cannot be addressed there.
const std::string& Group(int item) {
    const std::string& group = TuningControllerCell(item, 4);
    if (group.empty()) vb::RaiseVbError(vb::VbErrSubscript);
    return group;
}
const std::string& TuningControllerNumber(int item) { return TuningControllerCell(item, 1); }

bool Succeeded(LONG code, LONG valueType) { return (code == -1 || code > 0) && valueType != 0; }

void ReportFailure(LONG code) { ReportItemReadFailure(code); }

// Reads the item into its TuningValue; a failure is reported.
bool ReadIntoValue(int item) {
    std::string value;
    LONG code = 0;
    if (!ReadTuningItem(item, value, code)) {
        ReportFailure(code);
        return false;
    }
    app::TuningValue[static_cast<std::size_t>(item)] = value;
    return true;
}

// Reads the item into its TuningValue; a failed read takes the definition's initial value
// without a report.
void ReadOrInitialValue(int item) {
    std::string value;
    LONG code = 0;
    if (ReadTuningItem(item, value, code)) {
        app::TuningValue[static_cast<std::size_t>(item)] = value;
        return;
    }
    std::string minimum, maximum, initial;
    std::int16_t base = 0;
    params::ReadParameterDefinition(Group(item), TuningControllerNumber(item), minimum, maximum, initial, base);
    app::TuningValue[static_cast<std::size_t>(item)] = initial;
}

bool ReadAll(std::initializer_list<int> items) {
    for (int item : items) {
        if (!ReadIntoValue(item)) return false;
    }
    return true;
}

// The types whose tuning set holds the control-mode selection.
bool HasControlModeItem(std::int16_t type) {
    return type == 10 || type == 12 || type == 15 || type == 20 || type == 25;
}

// The decimal value of the last character (Val of one character: 0 for a letter).
std::int16_t LastDigitValue(const std::string& value) {
    if (value.empty()) return 0;
    return static_cast<std::int16_t>(vb::Val(value.substr(value.size() - 1)));
}

// Clears the busy pointer on every way out of the read.
struct BusyPointer {
    BusyPointer() { app::ShellSetBusyPointer(true); }
    ~BusyPointer() { app::ShellSetBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

void ReportItemReadFailure(LONG code) {
    if (code < -1) comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0);
}

bool ReadTuningItem(int item, std::string& value, LONG& code) {
    LONG valueType = 0;
    std::string text;
    code = comm::ReadParameter(Group(item), TuningControllerNumber(item), valueType, text);
    if (!Succeeded(code, valueType)) return false;
    value = text;
    return true;
}

bool ReadTuningParams(std::int16_t kind) {
    PendingChangeNotice = false;
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        return true;
    }
    try {
        BusyPointer busy;
        if (kind == 1 || kind == 2) {
            if (!ReadIntoValue(8) || !ReadIntoValue(3)) return false;
            if (kind == 2 && !ReadIntoValue(4)) return false;
            if (!ReadAll({6, 7})) return false;
        } else if (kind == 3) {
            // The response level of the older types is a digit of the tuning mode held so far.
            const std::string heldMode = app::TuningValue[2];
            if (!ReadIntoValue(8)) return false;
            if (app::AmplifierType >= 20) {
                ReadOrInitialValue(25);
                ResponseLevel = static_cast<std::int16_t>(vb::Val(app::TuningValue[25]));
            } else {
                ResponseLevel = static_cast<std::int16_t>(vb::Val("&H" + text::Mid(heldMode, 4, 1)));
            }
        }
        ReadOrInitialValue(2);
        ReadOrInitialValue(40);
        if (HasControlModeItem(app::AmplifierType)) {
            std::string mode;
            LONG code = 0;
            if (!ReadTuningItem(24, mode, code)) {
                ReportFailure(code);
                return false;
            }
            ControlModeDigit = LastDigitValue(mode);
        } else {
            ControlModeDigit = -1;
        }
        return ReadFilterParams(ControlModeDigit) && ReadFilterSetParams();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool ReadFilterParams(std::int16_t digit) {
    try {
        if (app::AmplifierType == 20 || app::AmplifierType == 25) {
            if ((digit == 0 || digit == 1 || digit == 5) && !ReadAll({19, 20})) return false;
            if ((digit == 1 || digit == 2 || digit == 3 || digit == 6 || digit == 7) && !ReadAll({21, 22, 23}))
                return false;
        }
        return ReadAll({9, 26, 10, 27, 11, 31, 28, 29, 12, 13, 14, 15, 16, 17, 18});
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool ReadFilterSetParams() {
    try {
        return ReadAll({32, 33, 34, 35, 36, 37, 38, 39, 30});
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool CompareTuningItem(std::int16_t& count, std::int16_t item, const std::string& pcText) {
    try {
        std::string value;
        LONG code = 0;
        if (!ReadTuningItem(item, value, code)) {
            ReportFailure(code);
            return false;
        }
        if (value != pcText && count >= 0 && count < kMismatchCapacity) {
            MismatchList[static_cast<std::size_t>(count)] = TuningControllerCell(item, 5);
            MismatchList[static_cast<std::size_t>(count + kMismatchAbbrevOffset)] = TuningControllerCell(item, 6);
            ++count;
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool VerifyTuningParams(std::int16_t variableGain, std::int16_t kind) {
    if (app::ShowMessage("0098", "", 257, 0) != 1) return true;
    std::vector<int> items;
    const auto add = [&](std::initializer_list<int> more) { items.insert(items.end(), more); };
    if (kind == 1) add({8, 3, 6, 7});
    if (kind == 2) add({8, 3, 4, 6, 7});
    if (kind == 3) {
        add({2, 8});
        if (app::AmplifierType >= 20) add({25});
    }
    if (variableGain == 1) add({12, 13, 14, 15, 16, 17, 18, 36, 37, 38, 39});
    add({9, 10, 11, 40, 26, 27, 28, 29, 31, 32, 33, 34, 35});
    if (HasControlModeItem(app::AmplifierType)) {
        switch (ControlModeDigit) {
        case 0:
        case 5: add({19, 20}); break;
        case 1: add({19, 20, 21, 22, 23}); break;
        case 2:
        case 3: add({21, 22, 23}); break;
        case 6:
        case 7: add({23}); break;
        default: break;
        }
    }
    std::int16_t count = 0;
    for (int item : items) {
        if (!CompareTuningItem(count, static_cast<std::int16_t>(item),
                               app::TuningValue[static_cast<std::size_t>(item)]))
            return false;
    }
    MismatchList[static_cast<std::size_t>(count)].clear();
    if (count > 0)
        app::CallHook(Hooks().showSubWindow, "tuning::Hooks().showSubWindow", std::string("TunCmpErr_frm"));
    else
        app::ShowMessage("0099", "", app::kStyleInformation, 0);
    return true;
}

bool ToggleContinuousWrite(TuningWindowHost& window, std::int16_t& stpFlg) {
    if (ContinuousWrite == 0) {
        if (!SharedTuningWriter().AmpWrt(stpFlg) || stpFlg == 0) return false;
        ContinuousWrite = 1;
        window.SetContinuousWritePicture(app::DataFolder + "ON.bmp");
        window.SetWriteButtonEnabled(false);
        window.SetContinuousWriteButtonColor(0xC0FFFF);
        return true;
    }
    ContinuousWrite = 0;
    window.SetContinuousWritePicture(app::DataFolder + "OFF.bmp");
    window.SetWriteButtonEnabled(true);
    window.SetContinuousWriteButtonColor(static_cast<std::int32_t>(0x80000000U));
    return true;
}

void SetTuningMonitorTimer(TuningWindowHost& window) {
    const bool running = VibrationTuningRunning || FilterTuningRunning;
    if (running && !app::IsOnline) return;  // offline the timer keeps its setting
    window.SetMonitorTimer(running, running ? 100 : 0);
}

char TuningStateDigit(const std::string& mode) {
    const std::string m = text::Trim(mode);
    return m.empty() ? '\0' : m.back();
}

bool ReadVibrationState() { return ReadIntoValue(30); }

bool ReadFilterState() { return ReadIntoValue(29); }

bool ReadVibrationValues() {
    try {
        const std::vector<std::string> numbers = {TuningControllerNumber(32), TuningControllerNumber(33),
                                                  TuningControllerNumber(34), TuningControllerNumber(35)};
        std::vector<LONG> valueTypes;
        std::vector<std::string> values;
        std::int16_t typeZero = 0;
        std::string warning;
        const LONG code = comm::ReadParameterList(Group(32), numbers, valueTypes, typeZero, values, warning, 4);
        if (!(code == -1 || code > 0) || typeZero == 1 || values.size() < 4) {
            ReportFailure(code);
            return false;
        }
        for (int k = 0; k < 4; ++k)
            app::TuningValue[static_cast<std::size_t>(32 + k)] = values[static_cast<std::size_t>(k)];
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool ReportTuningEnd(bool manualChosen, bool offChosen, std::int16_t kind) {
    const bool vibration = kind == 1;
    const char digit = TuningStateDigit(app::TuningValue[vibration ? 30 : 29]);
    if (digit == '2' && !manualChosen) {
        app::ShowMessage("0280", "", app::kStyleInformation, 0);
        return true;
    }
    if (digit == '0' && !offChosen) {
        std::int16_t alarm = 0;
        const std::string output = testrun::WaitForInputState(app::InputWaitTime, alarm);
        if (output.empty()) return false;
        app::ShowMessage(output == "1" ? (vibration ? "0282" : "0281") : "9725", "", app::kStyleInformation, 0);
    }
    return true;
}

namespace {

// The windows whose monitor step runs now: a tick that falls due while the step of the same
// window still waits (for the output state or in its message box) is skipped.
std::vector<const TuningWindowHost*>& WindowsPolling() {
    static std::vector<const TuningWindowHost*> windows;
    return windows;
}

struct PollingWindow {
    explicit PollingWindow(const TuningWindowHost& w) : window(&w) { WindowsPolling().push_back(window); }
    ~PollingWindow() { std::erase(WindowsPolling(), window); }
    PollingWindow(const PollingWindow&) = delete;
    PollingWindow& operator=(const PollingWindow&) = delete;
    const TuningWindowHost* window;
};

bool TuningControllerEnded(char digit) { return digit == '0' || digit == '2'; }

}  // namespace

bool PollTuningEnd(TuningWindowHost& window) {
    const auto& busy = WindowsPolling();
    if (std::find(busy.begin(), busy.end(), &window) != busy.end()) return true;
    PollingWindow polling(window);
    if (VibrationTuningRunning) {
        if (!ReadVibrationState()) return false;
        if (TuningControllerEnded(TuningStateDigit(app::TuningValue[30]))) {
            VibrationTuningRunning = false;
            SetTuningMonitorTimer(window);
            if (!ReportTuningEnd(false, false, 1) || !ReadVibrationValues()) return false;
        }
    }
    if (!FilterTuningRunning) return true;
    if (!ReadFilterState()) return false;
    if (!TuningControllerEnded(TuningStateDigit(app::TuningValue[29]))) return true;
    FilterTuningRunning = false;
    SetTuningMonitorTimer(window);
    return ReportTuningEnd(false, false, 2) && ReadNotchValues();
}

bool ReadNotchValues() {
    try {
        return ReadAll({9, 26});
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool ReadFilterValues() { return ReadAll({29, 9, 26, 10, 27, 11, 31, 28}); }

std::int16_t SetFltTun(int mode) {
    std::string read;
    LONG code = 0;
    if (!ReadTuningItem(29, read, code)) {
        ReportFailure(code);
        return 0;
    }
    read = text::Trim(read);
    app::TuningValue[29] = read;
    const std::string next = WithFilterTuningMode(read, mode, app::AmplifierType);
    std::vector<std::int16_t> changed;
    std::vector<std::string> names, readBack;
    std::int16_t notVerified = -1;
    const LONG result = comm::WriteParameterChecked(changed, names, readBack, Group(29), {TuningControllerNumber(29)},
                                                    {next}, 1, 0, notVerified);
    // A failed write or read-back was reported by the checked write itself.
    if (!(result == -1 || result > 0)) return 0;
    if (!names.empty() && !names[0].empty()) {
        // The amplifier kept another digit: an adaptive tuning it did not start says so.
        app::ShowMessage(mode == 1 ? "0361" : "9607", "", app::kStyleExclamation, 0);
        return 1;
    }
    app::TuningValue[29] = next;
    return -1;
}

bool WriteInertiaRatioText(const std::string& text, std::string& shown, bool& refused) {
    refused = !app::RangeText(8, text);
    if (refused) return false;
    std::string value = text;
    if (ContinuousWrite == 1) {
        const std::string group = Group(8), number = TuningControllerNumber(8);
        const LONG code = comm::WriteParameter(group, {number}, {text}, 1);
        if (!(code == -1 || code > 0)) {
            ReportFailure(code);
            return false;
        }
        value = vb::Format(text, "0.0");
        VerifyWrittenParam(group, number, value);
    }
    app::TuningValue[8] = value;
    shown = vb::Format(value, "0.0");
    return true;
}

std::string CountDecimals(const std::string& value) {
    const std::string separator = text::LocaleDecimalSymbol();
    const std::size_t at = value.find(separator);
    if (separator.empty() || at == std::string::npos) return "0";
    int characters = 0;
    for (std::size_t i = at + separator.size(); i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) ++characters;
    }
    return std::to_string(characters);
}

bool CheckTuningStart(std::int16_t kind) {
    std::string state = params::GetServoOnState(1);
    if (state.empty()) return false;
    if (state == "0") {
        LONG word = 0;
        const LONG ret = comm::device::TestRun_GetDIO(comm::CurrentComm.Get(), 1, word);
        if (ret != -1 && ret != 0) {
            comm::CheckComResult(ret);
            return false;
        }
        const int bit = app::TestSignalBits[1];
        if (bit >= 0 && bit < 32 && ((static_cast<std::uint32_t>(word) >> bit) & 1U) != 0) state = "1";
    }
    if (state == "0") {
        app::ShowMessage("0292", "", app::kStyleExclamation, 0);
        return false;
    }
    std::int16_t digit = 0;
    if (app::AmplifierType == 20 || app::AmplifierType == 25) {
        try {
            std::string mode;
            LONG code = 0;
            if (!ReadTuningItem(24, mode, code)) {
                ReportFailure(code);
                return false;
            }
            digit = LastDigitValue(mode);
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);
            return false;
        }
    }
    if (kind != 0) {
        if (digit != 0) {
            app::ShowMessage("9724", "", app::kStyleExclamation, 0);
            return false;
        }
        return app::ShowMessage("9719", "", app::kStyleOkCancelExclamation, 0) != 2;
    }
    if (digit < 0 || digit > 2) {
        app::ShowMessage("9723", "", app::kStyleExclamation, 0);
        return false;
    }
    return app::ShowMessage("9715", "", app::kStyleOkCancelExclamation, 0) != 2;
}

std::int16_t NoteManualTuningMode(std::int16_t modeDigit) {
    if (modeDigit == 2) app::ShowMessage("0329", "", app::kStyleInformation, 0);
    return 0;
}

std::int16_t VerifyWrittenParam(const std::string& group, const std::string& number, const std::string& expected) {
    try {
        LONG valueType = 0;
        std::string value;
        const LONG code = comm::ReadParameter(group, number, valueType, value);
        if (!Succeeded(code, valueType)) {
            ReportFailure(code);
            return 0;
        }
        if (text::Trim(value) == text::Trim(expected)) return -1;
        app::ShowMessage("9607", "", app::kStyleExclamation, 0);
        return 1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

}  // namespace twr::tuning
