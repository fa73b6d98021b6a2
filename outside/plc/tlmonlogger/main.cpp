// The monitoring logger of the PLC middleware: it holds the named mutex by which the middleware
// sees that a logger runs, shows its window " - TlMonLogger" and, between its messages, does the
// cyclic device reading of the monitoring objects (monitor_logger.h). It ends on WM_CLOSE, or when
// its window left the user's window directory, closing every session it opened.
//   plcmonlog
#include <cstdio>

#include "outside/plc/abi/plc_helper_programs.h"
#include "outside/plc/helper_program.h"
#include "outside/plc/tlmonlogger/monitor_logger.h"
#include "platform/named/named.h"

namespace {
// How often the slots are looked at: the shortest cycle a monitoring object gets.
constexpr DWORD kWorkIntervalMs = 5;
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "plcmonlog: unknown argument \"%s\" (it takes none)\n", argv[1]);
        return 2;
    }
    twr::named::NamedMutex presence;
    bool existed = false;
    if (!presence.Create(twr::plc::kMonitoringLoggerPresenceMutex, true, &existed) || existed) {
        std::fprintf(stderr, "plcmonlog: %s\n", existed ? "another logger runs" : twr::named::LastNamedError().c_str());
        return 1;
    }
    twr::process::HelperWindows windows;
    if (!windows.Create({twr::plc::kMonitoringLoggerTitle})) {
        std::fprintf(stderr, "plcmonlog: its window cannot be created\n");
        return 1;
    }
    twr::plc::LeaveStandardStreams();
    twr::plc::MonitorLogger logger;
    std::int64_t nextListedCheck = twr::named::Clock::Now() + twr::plc::kListedCheckMs;
    windows.SetWork(
        [&] {
            logger.Work();
            if (twr::named::Clock::Now() < nextListedCheck) return true;
            nextListedCheck = twr::named::Clock::Now() + twr::plc::kListedCheckMs;
            return twr::plc::WindowsListed(windows);
        },
        kWorkIntervalMs);
    // The sessions closed and the presence gone before the window goes, so whoever waits for the
    // window (the middleware's stop, before it starts a new logger) finds this one ended.
    windows.SetFinish([&] {
        logger.FreeClosedSlots();
        logger.CloseAll();
        presence.Release();
        presence.Close();
    });
    windows.Run();
    return 0;
}
