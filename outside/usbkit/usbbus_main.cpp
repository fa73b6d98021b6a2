// usbbus: the simulated USB bus, serving the socket "usbbus" in the user's window-message folder
// until interrupted.
//   usbbus [--version NUMBER TEXT]     (default 920 "9.20")
#include <csignal>
#include <cstdio>
#include <string>

#include "outside/usbkit/bus_server.h"

namespace {
volatile int stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
    std::uint32_t version = 920;
    std::string text = "9.20";
    if (argc == 4 && std::string(argv[1]) == "--version") {
        if (!twr::usbkit::ToUint(argv[2], version)) {
            std::fprintf(stderr, "usbbus: the version is a number\n");
            return 2;
        }
        text = argv[3];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: usbbus [--version NUMBER TEXT]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    twr::usbkit::BusServer bus(version, text);
    std::string error;
    if (!bus.Listen(&error)) {
        std::fprintf(stderr, "usbbus: %s\n", error.c_str());
        return 1;
    }
    std::printf("usbbus: serving %s\n", twr::usbkit::BusSocketPath().c_str());
    std::fflush(stdout);
    bus.Serve(stopRequested);
    return 0;
}
