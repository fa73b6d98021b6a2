// invsim: simulated inverters for the inverter stack.
//   invsim --install DESCRIPTION
//       writes the inverter configuration key from the description.
//   invsim serve --description D --station S [--state FILE] [--description D2 --station S2 ...]
//                [--port N] [--name NAME] [--stepped] [--usb] [--terminal N [--terminal-speed RATE]]
//       answers the computer link on a pseudo-terminal until interrupted; prints the device of the
//       program's end and, with --port, points serial port N at it. Each --station and --state
//       belongs to the --description before it. --usb plugs the (first) inverter into the
//       simulated USB bus with its description's vendor and product id. --terminal puts a
//       simulated operator terminal in front of the inverters, on a pseudo-terminal of its own
//       that serial port N is pointed at (hearing first at RATE, default 19200) and, with --usb,
//       on the simulated USB bus; "ctl terminal ..." sets its scenarios.
//   invsim ctl [--name NAME] [--station S] COMMAND [ARGUMENTS...]
//       one control command (outside/invsim/control.h lists them).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "outside/invsim/configuration.h"
#include "outside/invsim/control.h"
#include "outside/invsim/serial_attachment.h"
#include "outside/invsim/terminal_attachment.h"
#include "outside/invsim/usb_attachment.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"

namespace {

using namespace twr::invsim;

volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

int Usage() {
    std::fprintf(stderr,
                 "usage: invsim --install DESCRIPTION\n"
                 "       invsim serve --description D --station S [--state FILE] [...] [--port N] [--name NAME] "
                 "[--stepped] [--usb]\n"
                 "                    [--terminal N [--terminal-speed RATE]]\n"
                 "       invsim ctl [--name NAME] [--station S] COMMAND [ARGUMENTS...]\n");
    return 2;
}

bool ToInt(const std::string& text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') return false;
    value = static_cast<int>(v);
    return true;
}

int Serve(const std::vector<std::string>& args) {
    struct Setup {
        std::string description;
        int station = 0;
        std::string state;
    };
    std::vector<Setup> setups;
    int port = 0;
    std::string name = "invsim";
    bool stepped = false;
    bool usb = false;
    int terminalPort = 0;
    int terminalSpeed = 19200;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        const bool hasValue = k + 1 < args.size();
        if (a == "--description" && hasValue) {
            setups.push_back({args[++k], 0, ""});
        } else if (a == "--station" && hasValue && !setups.empty()) {
            if (!ToInt(args[++k], setups.back().station) || setups.back().station < 0 || setups.back().station > 31)
                return Usage();
        } else if (a == "--state" && hasValue && !setups.empty()) {
            setups.back().state = args[++k];
        } else if (a == "--port" && hasValue) {
            if (!ToInt(args[++k], port) || port < 1 || port > 63) return Usage();
        } else if (a == "--name" && hasValue) {
            name = args[++k];
        } else if (a == "--stepped") {
            stepped = true;
        } else if (a == "--usb") {
            usb = true;
        } else if (a == "--terminal" && hasValue) {
            if (!ToInt(args[++k], terminalPort) || terminalPort < 1 || terminalPort > 63) return Usage();
        } else if (a == "--terminal-speed" && hasValue) {
            if (!ToInt(args[++k], terminalSpeed)) return Usage();
        } else {
            return Usage();
        }
    }
    if (setups.empty()) return Usage();
    SerialAttachment line;
    std::unique_ptr<UsbAttachment> device;
    try {
        for (const Setup& s : setups) line.Add(LoadInverterDescription(s.description), s.station, s.state);
        if (usb) {
            const InverterDescription first = LoadInverterDescription(setups.front().description);
            device =
                std::make_unique<UsbAttachment>(line, setups.front().station, first.usbVendorId, first.usbProductId);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "invsim: %s\n", e.what());
        return 1;
    }
    if (stepped) line.Control("clock stepped");
    if (!line.Start()) {
        std::fprintf(stderr, "invsim: no pseudo-terminal could be opened\n");
        return 1;
    }
    if (port > 0 && twr::reg::SetString(twr::reg::Hive::LocalMachine, twr::install::InstallationKey,
                                        "SerialPortDevice" + std::to_string(port), line.DevicePath()) != 0) {
        std::fprintf(stderr, "invsim: cannot write the port map of port %d\n", port);
        return 1;
    }
    std::string error;
    if (device && !device->Start(&error)) {
        std::fprintf(stderr, "invsim: not on the USB bus: %s\n", error.c_str());
        return 1;
    }
    TerminalAttachment terminal(line);
    if (terminalPort > 0) {
        if (terminalPort == port) {
            std::fprintf(stderr, "invsim: the terminal needs a serial port of its own\n");
            return 1;
        }
        if (!terminal.Start(terminalSpeed, usb, &error)) {
            std::fprintf(stderr, "invsim: no operator terminal: %s\n", error.c_str());
            return 1;
        }
        if (twr::reg::SetString(twr::reg::Hive::LocalMachine, twr::install::InstallationKey,
                                "SerialPortDevice" + std::to_string(terminalPort), terminal.DevicePath()) != 0) {
            std::fprintf(stderr, "invsim: cannot write the port map of port %d\n", terminalPort);
            return 1;
        }
    }
    ControlServer control([&](const std::string& command) -> std::string {
        if (command == "plug" || command == "unplug") {
            if (!device) return "error not on the USB bus (serve --usb)";
            const bool done = command == "plug" ? device->Plug() : device->Unplug();
            return done ? "ok " + std::to_string(device->UniqueId()) : "error the simulated USB bus did not take it";
        }
        if (command.rfind("usb ", 0) == 0 && device) {
            // The device's own faults first, then those of the inverter's USB responder.
            const std::string answer = device->Control(command.substr(4));
            if (answer.rfind("ok", 0) == 0) return answer;
        }
        if (command.rfind("terminal", 0) == 0 && (command.size() == 8 || command[8] == ' ')) {
            if (terminalPort == 0) return "error no operator terminal (serve --terminal N)";
            return terminal.Control(command.substr(8));
        }
        return line.Control(command);
    });
    if (!control.Start(name, &error)) {
        std::fprintf(stderr, "invsim: no control: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", line.DevicePath().c_str());
    for (int station : line.Stations()) std::printf("invsim: an inverter answers at station %d\n", station);
    if (port > 0) std::printf("invsim: serial port %d is mapped to %s\n", port, line.DevicePath().c_str());
    if (device) std::printf("invsim: plugged into the simulated USB bus with unique id %u\n", device->UniqueId());
    if (terminalPort > 0) {
        std::printf("invsim: an operator terminal on serial port %d (%s), hearing at %d baud\n", terminalPort,
                    terminal.DevicePath().c_str(), terminalSpeed);
        if (usb)
            std::printf("invsim: the operator terminal is on the simulated USB bus with unique id %u\n",
                        terminal.Terminal().UsbUniqueId());
    }
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested) ::pause();
    control.Stop();
    terminal.Stop();
    if (device) device->Unplug();
    line.Stop();
    return 0;
}

int Ctl(const std::vector<std::string>& args) {
    std::string name = "invsim";
    std::string command;
    std::size_t k = 0;
    for (; k < args.size(); ++k) {
        if (args[k] == "--name" && k + 1 < args.size()) {
            name = args[++k];
        } else if (args[k] == "--station" && k + 1 < args.size()) {
            command = "@" + args[++k] + " ";
        } else {
            break;
        }
    }
    if (k == args.size()) return Usage();
    for (std::size_t first = k; k < args.size(); ++k) command += (k > first ? " " : "") + args[k];
    const std::string answer = ControlRequest(name, command);
    const bool ok = answer.rfind("ok", 0) == 0;
    std::fprintf(ok ? stdout : stderr, "%s\n", answer.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::string verb = args[0];
    args.erase(args.begin());
    if (verb == "--install") {
        if (args.size() != 1) return Usage();
        try {
            const LONG result = WriteInverterConfiguration(LoadInverterDescription(args[0]));
            if (result != 0) {
                std::fprintf(stderr, "invsim: the inverter configuration could not be written (error %ld)\n",
                             static_cast<long>(result));
                return 1;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "invsim: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (verb == "serve") return Serve(args);
    if (verb == "ctl") return Ctl(args);
    return Usage();
}
