// twr_telunit: the simulated telephone unit as a program. It prints the device of its end of the
// line, which the program's port setting ("SerialPortDevice<n>") is pointed at, serves its control
// "telunit-<name>" and answers until it is interrupted.
//   twr_telunit [1|2] [--plc NAME] [--name NAME] [--state FILE]
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "outside/plc/telunit/telephone_unit.h"
#include "platform/winmsg/line_control.h"

int main(int argc, char** argv) {
    int type = 2;
    std::string plc, name = "tel1", state;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if ((a == "1" || a == "2") && k == 1) {
            type = a == "1" ? 1 : 2;
        } else if ((a == "--plc" || a == "--name" || a == "--state") && k + 1 < argc) {
            (a == "--plc" ? plc : a == "--name" ? name : state) = argv[++k];
        } else {
            std::fprintf(stderr, "usage: twr_telunit [1|2] [--plc NAME] [--name NAME] [--state FILE]\n");
            return 2;
        }
    }
    twr::plc::SimulatedTelephoneUnit unit(type, plc, state);
    std::string error;
    if (!unit.Start(error)) {
        std::fprintf(stderr, "twr_telunit: %s\n", error.c_str());
        return 1;
    }
    twr::winmsg::LineControlServer control("telunit", [&](const std::string& line) { return unit.Control(line); });
    if (!control.Start(name, &error)) {
        std::fprintf(stderr, "twr_telunit: control: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", unit.DevicePath().c_str());
    std::fflush(stdout);
    for (;;) ::pause();
}
