// A client process of the middleware's helper programs: runs its steps in order, one line a step
// ("start-server 0", "stop-logger 0x10000043").
//   plc_helper_client STEP...
// Steps: start-server, stop-server, start-logger, stop-logger; "mark FILE" writes the lines so far
// to FILE (whole, by a rename); "hold FILE" waits (at most 30 s) until FILE exists; "cycle-server
// N" starts and stops the shared-memory server N times and after every start checks that exactly
// one server window is there ("cycle-server 0", or the first fault); "run-simulator TYPE" and
// "stop-simulator TYPE" run the simulator manager's run and stop sequences.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/named/named.h"
#include "platform/winmsg/winmsg.h"
#include "plc_middleware/helper_processes.h"
#include "plc_middleware/module_state.h"
#include "plc_middleware/simulator_manager.h"

namespace {

std::string Code(std::int32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, code == 0 ? "0" : "0x%08x", static_cast<unsigned>(code));
    return text;
}

int ServerWindows() {
    int n = 0;
    for (twr::winmsg::HWND w : twr::winmsg::ListWindows())
        if (twr::winmsg::GetWindowText(w) == twr::plc::kSharedMemoryServerTitle) ++n;
    return n;
}

std::string CycleServer(int times) {
    using namespace twr::plcmw;
    for (int i = 0; i < times; ++i) {
        if (const std::int32_t r = StartSharedMemoryServer(); r != 0) return "start " + Code(r);
        if (const int n = ServerWindows(); n != 1) return std::to_string(n) + " servers while counted";
        if (const std::int32_t r = StopSharedMemoryServer(); r != 0) return "stop " + Code(r);
    }
    return "0";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace twr::plcmw;
    ModuleStart();
    std::string lines;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        std::string line;
        if (step == "start-server") {
            line = step + " " + Code(StartSharedMemoryServer());
        } else if (step == "stop-server") {
            line = step + " " + Code(StopSharedMemoryServer());
        } else if (step == "start-logger") {
            line = step + " " + Code(StartMonitoringLogger());
        } else if (step == "stop-logger") {
            line = step + " " + Code(StopMonitoringLogger());
        } else if (step == "cycle-server" && *value) {
            line = step + " " + CycleServer(std::atoi(argv[++i]));
        } else if ((step == "run-simulator" || step == "stop-simulator") && *value) {
            const auto type = static_cast<std::int32_t>(std::strtol(argv[++i], nullptr, 0));
            line =
                step + " " +
                Code(step == "run-simulator" ? Simulators().RunSequence(type, 0) : Simulators().StopSequence(type, 0));
        } else if (step == "mark" && *value) {
            const std::string file = argv[++i];
            std::ofstream(file + ".part") << lines;
            std::filesystem::rename(file + ".part", file);
            continue;
        } else if (step == "hold" && *value) {
            const std::string file = argv[++i];
            for (int waited = 0; waited < 30000 && !std::filesystem::exists(file); waited += 10) usleep(10000);
            continue;
        } else {
            std::fprintf(stderr, "plc_helper_client: unknown step \"%s\"\n", argv[i]);
            status = 2;
            break;
        }
        if (!line.ends_with(" 0")) status = 1;
        lines += line + "\n";
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    ModuleExit();
    return status;
}
