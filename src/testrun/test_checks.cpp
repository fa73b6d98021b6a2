#include "testrun/test_checks.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "comm/route_opening.h"
#include "platform/text/vb_error.h"
#include "testrun/hooks.h"

namespace twr::testrun {

namespace {

constexpr LONG kTestChecksAlarmCodeLimit = 0x70000000;

IDispTsSvCommunication* TestChecksComm() { return comm::CurrentComm.Get(); }
LONG TestChecksCode(LONG ret) { return ret == -1 ? 0 : ret; }

LONG TestChecksBit(int field) {
    const int bit = app::TestSignalBits[static_cast<std::size_t>(field)];
    return static_cast<LONG>(std::uint32_t{1} << (bit & 31));
}

// Seconds since midnight, local time.
double TimeOfDayNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

TimeOfDayClock& DefaultClock() {
    static TimeOfDayClock clock;
    clock.now = TimeOfDayNow;
    clock.pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    return clock;
}

TimeOfDayClock timeOfDay = DefaultClock();

// The window that called WaitServoReady, by its kind.
const char* WindowOfKind(std::int16_t kind) {
    switch (kind) {
    case 0: return "posope_frm";
    case 1: return "prgope_frm";
    case 2: return "manadat_frm";
    case 3: return "jogope_frm";
    case 4: return "stepsend_frm";
    default: return "";
    }
}

// The message that the amplifier became ready: 9742 + kind up to kind 2, 9757 + kind above.
std::string ReadyMessage(std::int16_t kind) {
    switch (kind) {
    case 0: return "9742";
    case 1: return "9743";
    case 2: return "9744";
    case 3: return "9760";
    case 4: return "9761";
    default: return std::to_string(kind <= 2 ? 9742 + kind : 9757 + kind);
    }
}

// The test windows whose opening and closing switch the main-menu states in host-start mode 2.
constexpr const char* kMenuWindows[] = {"jogope_frm", "posope_frm", "TestDo_frm", "prgope_frm", "TestSel_frm"};

}  // namespace

TimeOfDayClock& TimeOfDaySource() { return timeOfDay; }

std::string ReadDioState(std::int16_t& alarmFlag) {
    alarmFlag = 0;
    LONG code = 0;
    try {
        LONG word = 0;
        code = TestChecksCode(comm::device::TestRun_GetDIO(TestChecksComm(), 2, word));
        alarmFlag = code > kTestChecksAlarmCodeLimit ? 1 : 0;
        if (code < 0) {
            comm::CheckComResult(code);
            return {};
        }
        return (word & TestChecksBit(7)) != 0 ? "1" : "0";
    } catch (const vb::VbError& error) {
        alarmFlag = code > kTestChecksAlarmCodeLimit ? 1 : 0;
        app::ReportRunTimeError(error);
        return {};
    }
}

std::string WaitForInputState(double seconds, std::int16_t& alarmFlag) {
    if (seconds == 0) {
        std::int16_t unused = 0;
        return ReadDioState(unused);
    }
    const double start = timeOfDay.now();
    const double deadline = start + seconds + 1;
    double correction = 0;
    std::string text;
    for (;;) {
        text = ReadDioState(alarmFlag);
        if (text.empty() || text == "1") return text;
        const double t = timeOfDay.now();
        // The clock passed midnight: the deadline lies that much earlier on it.
        if (t - start < 0) correction = 86400;
        if (!(t < deadline - correction)) return text;
        if (timeOfDay.pause) timeOfDay.pause();
    }
}

bool WaitServoReady(const std::string& commandCode, const std::string& dataNumber, std::int16_t testKind,
                    std::int16_t& outcome) {
    if (app::AmplifierSubKind != 2 && app::AmplifierSubKind != 3) return true;
    const std::string window = WindowOfKind(testKind);
    bool noticeShown = false;
    auto unloadNotice = [&] {
        if (noticeShown) app::CallHook(Hooks().unloadNotice, "testrun::Hooks().unloadNotice");
        noticeShown = false;
    };
    // A failed call: reported, outcome 1 for a warning code.
    auto failed = [&](LONG code) {
        comm::CheckComResult(code);
        if (code > 0) outcome = 1;
    };
    auto readStatus = [&](std::string& status) {
        status.clear();
        return TestChecksCode(
            comm::device::Generic_CommandData(TestChecksComm(), commandCode, dataNumber, 0, "", 4, status));
    };
    try {
        std::string status;
        if (const LONG code = readStatus(status); code != 0) {
            failed(code);
            return false;
        }
        if (status == "0002") return true;
        if (app::ShowMessage("9741", "", app::kStyleOkCancelExclamation, 0) == 2) {
            outcome = 2;
            return false;
        }
        if (const LONG code = TestChecksCode(comm::device::TestRun_SetDI(TestChecksComm(), TestChecksBit(1)));
            code != 0) {
            failed(code);
            return false;
        }
        app::CallHook(Hooks().showNotice, "testrun::Hooks().showNotice");
        noticeShown = true;
        LONG code = 0;
        for (;;) {
            app::CallHook(app::Hooks().processEvents, "app::Hooks().processEvents");
            // The calling window closed while the events ran: nothing more is done for it.
            if (!app::CallHook(Hooks().isFormLoaded, "testrun::Hooks().isFormLoaded", false, window) ||
                app::CallHook(Hooks().isFormUnloading, "testrun::Hooks().isFormUnloading", true, window)) {
                unloadNotice();
                outcome = 2;
                return false;
            }
            LONG mode = 0;
            code = TestChecksCode(comm::device::TestRun_GetCurrentMode(TestChecksComm(), mode));
            if (code != 0) break;
            if (mode == 0) {
                outcome = 3;
                unloadNotice();
                app::ShowMessage("0388", "", app::kStyleExclamation, 0);
                return false;
            }
            code = readStatus(status);
            if (code != 0) break;
            if (status == "0002") {
                unloadNotice();
                app::ShowMessage(ReadyMessage(testKind), "", app::kStyleExclamation, 0);
                outcome = 2;
                return false;
            }
            if (timeOfDay.pause) timeOfDay.pause();
        }
        failed(code);
        unloadNotice();
        app::ShowMessage("0388", "", app::kStyleExclamation, 0);
        return false;
    } catch (const vb::VbError& error) {
        unloadNotice();
        app::ReportRunTimeError(error);
        return false;
    }
}

void GetUnitLinkFlags(bool linkUp, bool linkUpWanted, bool online, bool onlineWanted, std::array<bool, 6>& flags) {
    flags.fill(false);
    if (app::HostStartMode == 0) {
        const std::int16_t device = app::ConnectDevice.device;
        flags[0] = (device == 1 && linkUp == linkUpWanted) || (device == 0 && online == onlineWanted);
    } else if (app::HostStartMode == 1 || app::HostStartMode == 2) {
        flags = comm::HostUnitLinkFlags();
    }
}

void SetTestWindowMenuState(std::int16_t closing, const std::string& windowName) {
    if (app::HostStartMode != 2) return;
    for (const char* other : kMenuWindows) {
        if (windowName != other && IsFormLoaded(other)) return;
    }
    std::int16_t previous = 0;
    if (closing == 0) {
        app::ShellSetMainMenuEnabled(6, 0, previous);
        app::ShellSetMainMenuEnabled(5, -1, previous);
    } else {
        app::ShellSetMainMenuEnabled(5, 0, previous);
        app::ShellSetMainMenuEnabled(6, -1, previous);
    }
}

bool IsFormLoaded(const std::string& windowName) {
    return app::CallHook(Hooks().isFormLoaded, "testrun::Hooks().isFormLoaded", false, windowName);
}

void ResetTestChecks() { timeOfDay = DefaultClock(); }

}  // namespace twr::testrun
