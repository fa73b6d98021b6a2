// The control of running simulated inverters, for a person and scripts (`invsim ctl`) and for
// tests in another process: a Unix-domain socket "invsim-<name>" in the user's window-message
// folder (so each test has its own), served to peers of the user's id only. One request line,
// one answer (first word "ok" or "error"), then the connection closes.
//
// Commands ("@S " first addresses the inverter at station S, else the first one; "relay " then
// gives the faults, counts and log of the responder that answers the operator terminal's relay):
//   state                      the drive: run command, set and output frequency, current, voltage,
//                              terminals, trip
//   get N [ram]                parameter N (EEPROM value, or the RAM value)
//   set N VALUE [ram]          writes parameter N with the checks of a write (6-digit value)
//   analog K [PERMILLE]        analog input K (0.1 % of full scale), read or set
//   frequency HZ | forward | reverse | stop | mode N (the operation mode, only while stopped)
//   monitor TYPE               a monitor value in its units
//   trip CODE | history | power-cycle | release LEVEL
//   sampling                   the high-speed monitor sampling: state, counts, mask, samples held
//   sampling-analog N          the samples from now on carry N analog channels (a firmware fault)
//   silent on|off | corrupt-sum | refuse CODE | raw HEXBYTES | delay MS | cut BYTES (the next
//                              answer stops after that many bytes)
//   drop | restore             the line: no answers until restored
//   counts | log | clear-log   requests per command; the request log
//   clock stepped|real | step MS
//   line                       the line settings the inverter heard last, and its own
//   plug | unplug              (invsim serve --usb) the inverter on the simulated USB bus
//   usb split N | extra N | announce N | silent on|off | unplug-next | delay-next MS
//                              (invsim serve --usb) faults of its USB side (usb_attachment.h);
//                              "usb" before another fault above sets it for the USB side's answers
//   terminal COMMAND ...       (invsim serve --terminal N) a scenario of the operator terminal in
//                              front of the inverters (outside/terminal/README.md lists them)
#pragma once
#include <functional>
#include <string>

#include "platform/winmsg/line_control.h"

namespace twr::invsim {

// Listens on "invsim-<name>" (Start); `execute` answers one command line.
class ControlServer : public winmsg::LineControlServer {
public:
    explicit ControlServer(std::function<std::string(const std::string&)> execute)
        : LineControlServer("invsim", std::move(execute)) {}
};

// Sends one command to the control "invsim-<name>"; the answer, or "error ..." when it cannot.
inline std::string ControlRequest(const std::string& name, const std::string& line) {
    return winmsg::LineControlRequest("invsim", name, line, "simulated inverter");
}

}  // namespace twr::invsim
