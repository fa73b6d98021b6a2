// The monitoring logger of the PLC middleware, first cut: it holds the named mutex by which the
// middleware sees that a logger runs, shows its window " - TlMonLogger", serves its messages and
// ends on WM_CLOSE. The cyclic reading of the monitoring objects comes with the monitoring
// channel.
//   plcmonlog
#include <cstdio>

#include "outside/plc/abi/plc_helper_programs.h"
#include "outside/plc/helper_program.h"
#include "platform/named/named.h"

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
    windows.SetWork([&windows] { return twr::plc::WindowsListed(windows); }, twr::plc::kListedCheckMs);
    windows.Run();
    // Not there any more before its window goes, so whoever waits for the window sees both gone.
    presence.Release();
    presence.Close();
    windows.Destroy();
    return 0;
}
