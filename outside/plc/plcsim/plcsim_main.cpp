// plcsim: simulated PLCs for the PLC middleware's communication library.
//   plcsim serve CONFIG [--name NAME]
//       starts the PLCs of the configuration (data/plc/sample.json), shows their windows
//       "plcsim:<plc>", serves the control "plcsim-<NAME>" (default "plcsim") and prints each PLC's
//       port; runs until interrupted, then saves the state files.
//   plcsim ctl [--name NAME] COMMAND [ARGUMENTS...]
//       one control command (outside/plc/plcsim/control_server.h lists them).
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "outside/plc/plcsim/control_server.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/winmsg/winmsg.h"

namespace {

using namespace twr::plc;

// A signal handler may portably write only an object of this type, so the handler sets it and
// Serve's loop, on the main thread, does the real shutdown. Volatile makes the loop read it anew
// on each pass.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

int Usage() {
    std::fprintf(stderr,
                 "usage: plcsim serve CONFIG [--name NAME]\n"
                 "       plcsim ctl [--name NAME] COMMAND [ARGUMENTS...]\n");
    return 2;
}

int Serve(const std::vector<std::string>& args) {
    std::string config, name = "plcsim";
    for (std::size_t k = 0; k < args.size(); ++k) {
        // The option and the path may come in either order. A second free word ends in the usage
        // text, because config is already filled by then.
        if (args[k] == "--name" && k + 1 < args.size())
            name = args[++k];
        else if (config.empty())
            config = args[k];
        else
            return Usage();
    }
    if (config.empty()) return Usage();
    Simulator simulator;
    try {
        // Add starts each PLC listening at once. When a later entry fails, returning destroys the
        // simulator, and its destructor stops the PLCs that already run.
        for (const auto& c : LoadSimulatorConfig(config)) {
            std::string error;
            if (!simulator.Add(c, error)) {
                std::fprintf(stderr, "plcsim: %s\n", error.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plcsim: %s\n", e.what());
        return 1;
    }
    std::string error;
    // A failure here is reported but does not end the program: the PLCs answer on their TCP ports
    // without any window.
    if (!simulator.CreateWindows(error)) std::fprintf(stderr, "plcsim: %s\n", error.c_str());
    // The callback holds a reference to the simulator, so the control server is declared after it
    // and therefore destroyed before it.
    ControlServer control([&](const std::string& line) { return simulator.Control(line); });
    if (!control.Start(name, &error)) {
        std::fprintf(stderr, "plcsim: control: %s\n", error.c_str());
        return 1;
    }
    simulator.StartClock();
    for (auto* plc : simulator.Plcs()) {
        std::printf("plcsim: PLC %s answers on 127.0.0.1:%d (window \"%s\")\n", plc->Name().c_str(), plc->Port(),
                    PlcWindowTitle(plc->Name()).c_str());
        for (const FieldStationConfig& st : plc->Config().fieldStations)
            if (st.inverterDescription.empty())
                std::printf("plcsim:   field-network station %u (start I/O %u): generic\n", st.station,
                            plc->Config().fieldStartIo);
            else
                std::printf("plcsim:   field-network station %u (start I/O %u, extension %d): inverter %s\n",
                            st.station, plc->Config().fieldStartIo, st.extension, st.inverterDescription.c_str());
    }
    // Stdout is fully buffered when it goes to a pipe or file; without the flush, a program
    // waiting for the port lines would get nothing while the loop runs.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested) twr::winmsg::WaitAndServe(100);
    // Commands stop first, so that none reaches a PLC while the windows and connections are taken
    // down. The state files are written by simulator.Stop.
    control.Stop();
    simulator.DestroyWindows();
    simulator.Stop();
    twr::winmsg::ResetWindowMessages();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::string verb = args[0];
    args.erase(args.begin());
    if (verb == "serve") return Serve(args);
    if (verb == "ctl") {
        std::string name = "plcsim";
        if (args.size() >= 2 && args[0] == "--name") {
            name = args[1];
            args.erase(args.begin(), args.begin() + 2);
        }
        if (args.empty()) return Usage();
        std::string line;
        // The words are joined by single spaces and split again at white space by
        // Simulator::Control, so quoting in the shell does not keep an argument with a space
        // together. "get", "A", "X0" become "get A X0".
        for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
        const std::string answer = ControlRequest(name, line);
        std::printf("%s\n", answer.c_str());
        // rfind with start position 0 tests the beginning of the answer alone, so "ok stop" gives
        // exit status 0 and "error ..." gives 1.
        return answer.rfind("ok", 0) == 0 ? 0 : 1;
    }
    return Usage();
}
