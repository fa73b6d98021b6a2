// The own PLC simulator of the simulator product: one simulated PLC of the PLC simulator's model
// for the CPU type that the simulator manager published in the block "__QSM_CPUSTATUS__".
//   qsmsim /T<letter><CPU name> /C0x<CPU code>
// The record's CPU code must be the one given; its field 11 is the loopback port of the PLC (0:
// any free one; a client finds it through the window "plcsim:<CPU name>", a person through the
// control "qsm": `plcsim ctl --name qsm list`). The program shows its
// main, device-memory and I/O-settings windows (both forms of each title) and a window titled with
// its own path, and ends with its PLC on WM_CLOSE.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outside/plc/abi/plc_simulator_programs.h"
#include "outside/plc/helper_program.h"
#include "outside/plc/plcsim/control_server.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/named/named.h"
#include "platform/process/process.h"

int main(int argc, char** argv) {
    using namespace twr::plc;
    std::string target;
    long code = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("/T", 0) == 0 && a.size() >= 3)
            target = a.substr(3);
        else if (a.rfind("/C0x", 0) == 0)
            code = std::strtol(a.c_str() + 4, nullptr, 16);
        else {
            std::fprintf(stderr, "qsmsim: unknown argument \"%s\" (usage: qsmsim /T<kind><CPU> /C0x<code>)\n",
                         a.c_str());
            return 2;
        }
    }
    twr::named::NamedFileMapping block;
    if (!block.Open(kQsmCpuStatusBlock) || block.Size() < sizeof(QsmCpuInfo)) {
        std::fprintf(stderr, "qsmsim: no CPU status block\n");
        return 1;
    }
    QsmCpuInfo status;
    std::memcpy(&status, block.View(), sizeof status);
    if (code != -1 && static_cast<std::uint32_t>(code) != static_cast<std::uint32_t>(status.cpuCode)) {
        std::fprintf(stderr, "qsmsim: CPU code 0x%lx differs from the status block's 0x%x\n", code,
                     static_cast<unsigned>(status.cpuCode));
        return 1;
    }
    PlcConfig config;
    config.name = std::string(status.cpuName, strnlen(status.cpuName, sizeof status.cpuName));
    if (!target.empty() && target != config.name) {
        std::fprintf(stderr, "qsmsim: CPU name \"%s\" differs from the status block's\n", target.c_str());
        return 1;
    }
    config.cpuType = static_cast<std::uint32_t>(status.cpuType);
    config.port = status.port;
    Simulator simulator;
    std::string error;
    if (!simulator.Add(config, error) || !simulator.CreateWindows(error)) {
        std::fprintf(stderr, "qsmsim: %s\n", error.c_str());
        return 1;
    }
    twr::process::HelperWindows windows;
    if (!windows.Create({kQsmMainTitle, kQsmMainTitleJapanese, kQsmDeviceMemoryTitle, kQsmDeviceMemoryTitleJapanese,
                         kQsmIoSettingsTitle, kQsmIoSettingsTitleJapanese, argv[0]})) {
        std::fprintf(stderr, "qsmsim: its windows cannot be created\n");
        return 1;
    }
    ControlServer control([&simulator](const std::string& line) { return simulator.Control(line); });
    if (!control.Start("qsm", &error)) {
        std::fprintf(stderr, "qsmsim: control: %s\n", error.c_str());
        return 1;
    }
    simulator.StartClock();
    LeaveStandardStreams();
    windows.SetWork([&windows] { return WindowsListed(windows); }, kListedCheckMs);
    windows.Run();
    control.Stop();
    simulator.DestroyWindows();
    simulator.Stop();
    return 0;
}
