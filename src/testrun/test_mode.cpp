#include "testrun/test_mode.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/param_io.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "params/control_mode.h"
#include "params/param_services.h"
#include "params/param_transfer.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/hooks.h"

namespace twr::testrun {

std::int32_t PositionMode = 0;

namespace {

// An amplifier-alarm code: above this the checker reads the alarm.
constexpr LONG kTestModeAlarmCodeLimit = 0x70000000;

IDispTsSvCommunication* TestModeComm() { return comm::CurrentComm.Get(); }

// The server's result in the Part's terms: 0 success, a positive warning, a negative failure.
LONG TestModeCode(LONG ret) { return ret == -1 ? 0 : ret; }

// Hands a result that is not a success to the checker; true when the call succeeded.
bool Passed(LONG ret) {
    const LONG code = TestModeCode(ret);
    if (code == 0) return true;
    comm::CheckComResult(code);
    return false;
}

void TestModeWarn(const char* number, std::int16_t lines = 0) {
    app::ShowMessage(number, "", app::kStyleExclamation, lines);
}

// The word of bit field n of TestSignalBits.
LONG TestModeBit(int field) {
    const int bit = app::TestSignalBits[static_cast<std::size_t>(field)];
    return static_cast<LONG>(std::uint32_t{1} << (bit & 31));
}

// Whether the first character of a board answer reads as the number n.
bool FirstReads(const std::string& answer, int n) { return vb::Val(answer.substr(0, 1)) == static_cast<double>(n); }

// Reads the board's test state with the route's read entry; false after a reported failure.
bool ReadBoardState(const std::vector<std::string>& hostCommands, std::string& answer) {
    const std::string entry = hostCommands.empty() ? std::string() : hostCommands[0];
    answer.clear();
    return Passed(comm::device::Generic_CommandData(comm::BoardComm.Get(), EntryCommand(entry), EntryDataNumber(entry),
                                                    0, "", 4, answer));
}

// The steps of EnterTestMode up to the consent; -1 refuses.
std::int16_t Enter(const std::string& windowName, const std::string& checkGroup, const std::string& checkNumber,
                   std::int16_t& entered, std::int32_t& maxSpeed, std::int32_t& maxTimeConstant, std::int32_t mode,
                   std::int16_t& servoOnAtEntry, const std::vector<std::string>& hostCommands) {
    entered = 0;
    if (app::AxisIndex >= 0 && app::AxisIndex < static_cast<int>(comm::AxisAlarmShown.size()))
        comm::AxisAlarmShown[static_cast<std::size_t>(app::AxisIndex)] = 0;

    // The connected amplifier must be the selected model, in a control mode that allows a test.
    std::int16_t match = 0;
    std::string typeText;
    if (comm::CheckAmplifierModel(match, typeText) == 0) return -1;
    if (match != -1) {
        TestModeWarn("9738");
        return -1;
    }
    std::int16_t use = 4;
    if (params::CheckControlMode(use).empty()) return -1;

    const std::int16_t type = app::AmplifierType;
    if (windowName == "stepsend_frm") {
        LONG size = 0;
        if (!Passed(comm::device::PointTable_GetBlockSize(TestModeComm(), 4096, size))) return -1;
        if (size == 0) {
            TestModeWarn("9762");
            return -1;
        }
        if (type == 25) {
            LONG positionMode = 0;
            const LONG ret = comm::device::TestRun_GetPositionMode(TestModeComm(), positionMode);
            if (!Passed(ret)) return -1;
            PositionMode = positionMode;
            if (PositionMode != 6 && PositionMode != 7) {
                TestModeWarn("0393");
                return -1;
            }
        }
        if (type == 23 && !app::CallHook(Hooks().turretDriveCheck, "testrun::Hooks().turretDriveCheck", false))
            return -1;
    }

    if (type == 20) {
        LONG valueType = 0;
        std::string value;
        const LONG ret = comm::ReadParameter(checkGroup, checkNumber, valueType, value);
        if (ret == -1 && valueType != 0) {
            if (value.size() < 4 || value[3] != '0') {
                app::ShowMessage("0077", "", app::kStyleOk, 0);
                return -1;
            }
        } else {
            if (ret != 0) comm::CheckComResult(ret);
            return -1;
        }
    }

    LONG current = 0;
    bool ready = false;
    if (!Passed(comm::device::TestRun_GetCurrentMode2(TestModeComm(), current, ready))) return -1;
    app::CurrentTestMode = current;
    const std::string state = ready ? "0" : "1";
    if (type != 20 && type != 23 && type != 25 && app::HostStartMode != 2 && !app::CheckSignalOff(state)) return -1;
    if (current != 0 && current != mode) {
        app::ShowReasonMessage(current);
        return -1;
    }

    // Consent: the board's armed state in host-start mode 2, the person's otherwise.
    if (app::HostStartMode == 2) {
        std::string answer;
        if (!ReadBoardState(hostCommands, answer)) return -1;
        if (FirstReads(answer, 0)) {
            if (app::ShowMessage("0309", "", app::kStyleOkCancelExclamation, 2) == 2) return -1;
            if (!app::CallHook(Hooks().isFormOpenInHostMode, "testrun::Hooks().isFormOpenInHostMode", false,
                               windowName)) {
                TestModeWarn("0332");
                return -1;
            }
        }
    } else if (ConfirmTestStart() == 2) {
        if (windowName == "macana_frm")
            app::CallHook(Hooks().restoreAnalyzerParams, "testrun::Hooks().restoreAnalyzerParams");
        return -1;
    }

    app::ParamListStation = "-1";
    const std::string servo = params::GetServoOnState(1);
    if (servo.empty()) return -1;
    if (servo == "1") {
        bool allowed = false;
        if (!Passed(comm::device::TestRun_GetSONON(TestModeComm(), allowed))) return -1;
        if (!allowed) {
            TestModeWarn("0071");
            return -1;
        }
        TestModeWarn("0091");
        servoOnAtEntry = 1;
    } else {
        servoOnAtEntry = 0;
    }

    LONG speed = 0, timeConstant = 0;
    if (!Passed(comm::device::TestRun_GetMaxSpeed(TestModeComm(), speed))) return -1;
    maxSpeed = speed;
    if (!Passed(comm::device::TestRun_GetMaxTC(TestModeComm(), timeConstant))) return -1;
    maxTimeConstant = timeConstant;

    if (app::HostStartMode == 2) {
        // Arms the board with the guard word, then it must report the armed state.
        const std::string entry = hostCommands.size() > 1 ? hostCommands[1] : std::string();
        std::string reply;
        if (!Passed(comm::device::Generic_CommandData(comm::BoardComm.Get(), EntryCommand(entry),
                                                      EntryDataNumber(entry), 4, comm::CommandGuardWord(), 0, reply)))
            return -1;
        float wait = 0.1F;
        params::WaitSeconds(wait);
        std::string answer;
        if (!ReadBoardState(hostCommands, answer)) return -1;
        if (!FirstReads(answer, 1)) {
            TestModeWarn("0311", 3);
            return -1;
        }
    }

    if (!Passed(comm::device::TestRun_SelectRunMode(TestModeComm(), mode))) return -1;
    LONG readBack = 0;
    if (!Passed(comm::device::TestRun_GetCurrentMode(TestModeComm(), readBack))) return -1;
    if (readBack != mode) {
        // The amplifier did not take the mode: the window must not drive a mode it does not hold.
        app::CurrentTestMode = readBack;
        if (readBack >= 1 && readBack <= 7)
            app::ShowReasonMessage(readBack);
        else
            TestModeWarn("0269");
        return -1;
    }

    if ((type == 20 || type == 23 || type == 25) && (windowName == "jogope_frm" || windowName == "posope_frm")) {
        LONG word = 0;
        if (!Passed(comm::device::TestRun_GetDIO(TestModeComm(), 1, word))) return -1;
        const LONG both = TestModeBit(2) | TestModeBit(3);
        if ((word & both) != both) {
            // The mode is on and the window's poll starts only after the notice.
            TestModeKeepAlive keep;
            TestModeWarn("9763");
        }
    }

    app::CurrentTestMode = readBack;
    entered = 1;
    return 0;
}

}  // namespace

std::string EntryCommand(const std::string& entry) { return entry.substr(0, 2); }
std::string EntryDataNumber(const std::string& entry) { return entry.size() > 3 ? entry.substr(3, 2) : std::string(); }

std::int16_t EnterTestMode(const std::string& windowName, const std::string& checkGroup, const std::string& checkNumber,
                           std::int16_t& entered, std::int32_t& maxSpeed, std::int32_t& maxTimeConstant,
                           std::int32_t mode, std::int16_t& servoOnAtEntry,
                           const std::vector<std::string>& hostCommands) {
    try {
        return Enter(windowName, checkGroup, checkNumber, entered, maxSpeed, maxTimeConstant, mode, servoOnAtEntry,
                     hostCommands);
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return -1;
    }
}

namespace {
int keepAliveScopes = 0;
}

TestModeKeepAlive::TestModeKeepAlive() {
    if (keepAliveScopes++ == 0) app::CallHook(Hooks().keepTestModeAlive, "testrun::Hooks().keepTestModeAlive", true);
}

TestModeKeepAlive::~TestModeKeepAlive() {
    if (--keepAliveScopes == 0) app::CallHook(Hooks().keepTestModeAlive, "testrun::Hooks().keepTestModeAlive", false);
}

void KeepTestModeAliveTick() {
    if (comm::CurrentComm.Get() != nullptr) (void)comm::device::TestRun_Refresh(TestModeComm());
}

void LeaveTestMode() {
    try {
        auto failed = [](LONG ret) {
            const LONG code = TestModeCode(ret);
            if (code >= 0) return false;
            comm::CheckComResult(code);
            return true;
        };
        if (failed(comm::device::TestRun_SetPermission(TestModeComm(), 3, true))) return;
        if (failed(comm::device::TestRun_SelectRunMode(TestModeComm(), TestRunMode::Normal))) return;
        LONG mode = 0;
        const LONG ret = comm::device::TestRun_GetCurrentMode(TestModeComm(), mode);
        if (failed(ret)) return;
        app::CurrentTestMode = mode;
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

std::int16_t RefreshTestMode(std::int16_t testKind, std::string& statusText, const std::string& statusCommand,
                             std::int16_t& closeRequested) {
    closeRequested = 0;
    LONG last = 0;
    // A failing call: the alarm or the failure reported by kind, the window closes.
    auto failed = [&](LONG ret) {
        last = TestModeCode(ret);
        if (last == 0) return false;
        comm::CheckTestAlarm(last, testKind, "");
        closeRequested = last > kTestModeAlarmCodeLimit ? 1 : 0;
        return true;
    };
    try {
        LONG mode = 0;
        if (failed(comm::device::TestRun_GetCurrentMode(TestModeComm(), mode))) return -1;
        if (mode != 0) {
            if (failed(comm::device::TestRun_Refresh(TestModeComm()))) return -1;
            if (testKind != 3) {
                statusText.clear();
                if (failed(comm::device::Generic_CommandData(TestModeComm(), EntryCommand(statusCommand),
                                                             EntryDataNumber(statusCommand), 0, "", 4, statusText)))
                    return -1;
            }
            return 0;
        }
        // The amplifier has left the test mode by itself.
        if (testKind == 3)
            TestModeWarn("9739");
        else if (testKind == 1 && app::AmplifierType == 20)
            TestModeWarn("0054");
        else
            TestModeWarn("0269");
        closeRequested = 1;
        return -1;
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return -1;
    }
}

std::int16_t ConfirmTestStart() { return app::ShowMessage("0086", "", app::kStyleOkCancelExclamation, 0); }

bool SendTestCommandWord(const std::string& word, const std::string& commandCode, const std::string& dataNumber) {
    try {
        std::string reply;
        return Passed(comm::device::Generic_CommandData(TestModeComm(), commandCode, dataNumber, 4, word, 0, reply));
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return false;
    }
}

bool ApplyTestInputOption(std::int16_t released, const std::vector<std::string>& commands) {
    try {
        const std::string readEntry = commands.empty() ? std::string() : commands[0];
        const std::string writeEntry = commands.size() > 1 ? commands[1] : std::string();
        LONG input = 0;
        if (!Passed(comm::device::TestRun_GetDIO(TestModeComm(), 1, input))) return false;
        std::string status;
        if (!Passed(comm::device::Generic_CommandData(TestModeComm(), EntryCommand(readEntry),
                                                      EntryDataNumber(readEntry), 0, "", 8, status)))
            return false;
        const auto word = static_cast<std::uint32_t>(std::stoul(status.empty() ? "0" : status, nullptr, 16));
        const auto option = static_cast<std::uint32_t>(TestModeBit(9));
        std::uint32_t newWord = 0;
        bool inputChanged = false;
        LONG newInput = input;
        const char* message = nullptr;
        if (released == 1) {
            // The option cleared: a direction held by the input word is released with it.
            if ((input & TestModeBit(4)) != 0) {
                newInput = input & ~TestModeBit(4);
                inputChanged = true;
            } else if ((input & TestModeBit(5)) != 0) {
                newInput = input & ~TestModeBit(5);
                inputChanged = true;
            }
            newWord = word ^ option;
            message = "0276";
        } else {
            newWord = word | option;
            message = "0274";
        }
        if (inputChanged && !Passed(comm::device::TestRun_SetDI(TestModeComm(), newInput))) return false;
        char text[16];
        std::snprintf(text, sizeof text, "%08X", newWord);
        std::string reply;
        if (!Passed(comm::device::Generic_CommandData(TestModeComm(), EntryCommand(writeEntry),
                                                      EntryDataNumber(writeEntry), 8, text, 0, reply)))
            return false;
        TestModeWarn(message);
        return true;
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return false;
    } catch (const std::logic_error&) {
        // A status word that is not hexadecimal: the run-time error of a bad conversion.
        app::ReportRunTimeError(vb::VbError(13));
        return false;
    }
}

void ResetTestMode() {
    PositionMode = 0;
    keepAliveScopes = 0;
}

}  // namespace twr::testrun
