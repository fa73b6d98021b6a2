// twr_older_amp: the simulated older amplifier as a program. It prints the device of its end of
// the line, which the program's port setting ("SerialPortDevice<n>") is pointed at, and answers
// until it is interrupted.
//   twr_older_amp [description.json]
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "outside/sioport/older_amplifier.h"

int main(int argc, char** argv) {
    using namespace twr::sioport;
    OlderAmplifierDescription description;
    try {
        description = argc > 1 ? LoadOlderDescription(argv[1]) : DefaultOlderDescription();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "twr_older_amp: %s\n", e.what());
        return 1;
    }
    OlderAmplifier amplifier(description);
    if (!amplifier.Start()) {
        std::fprintf(stderr, "twr_older_amp: no pseudo-terminal could be opened\n");
        return 1;
    }
    std::printf("%s\n", amplifier.DevicePath().c_str());
    std::fflush(stdout);
    // Answers until interrupted (Ctrl-C or a signal ends the process).
    for (;;) ::pause();
}
