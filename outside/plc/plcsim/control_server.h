// The control of a running PLC simulator for a person and scripts (`plcsim ctl`) and for tests in
// another process: a Unix-domain socket "plcsim-<name>" in the user's window-message folder,
// served to peers of the user's id only. One request line, one answer (first word "ok" or
// "error"), then the connection closes. The commands are those of Simulator::Control:
//   list                                  the PLCs: name, port, CPU type, run state, clock
//   run|stop|pause PLC
//   input PLC Xn 0|1                      an input of the input image
//   get PLC DEVICE [COUNT]  | set PLC DEVICE VALUE
//   load PLC FILE                         a program in instruction-list text
//   load-code PLC FILE                    a program in the PLC's program layout (model/program.h)
//                                         (both also the stored program "MAIN" of drive 0)
//   power PLC                             power off and on: the stored parameters take effect
//   error PLC CODE [STEP]                 an error of the CPU (its error log and breakdown history)
//   powerfail PLC UNIT                    a momentary power failure of power unit UNIT (0 to 7)
//   key PLC run|stop|pause                the CPU's key switch
//   unit PLC SLOT remove|restore|fault|ok a unit of the construction removed, put back, faulty, sound
//   loop PLC [STATION off|on | STATION errors N]   the loop network's stations, one taken off or put
//                                         back, line failures added to its error counter
//   ether PLC                             the Ethernet unit's address and error
//   controller PLC ADDRESS [COUNT]        the general controller's registers
//   clock PLC stepped|real  | step PLC MS | scans PLC N   (N scans, then the clock stays stopped)
//   drop PLC                              ends every connection of the PLC
//   delay PLC COMMAND MS [COUNT] | refuse PLC COMMAND [COUNT]   (COUNT -1 or left out: every request)
//   fail PLC COMMAND RESULT [COUNT]       the command answers RESULT (protocol.h) to its next requests
//   initial PLC yes|no|type               whether the PLC takes the initial exchange
//   withdraw|restore PLC COMMAND          the command answers "not supported" / answers again
//   lose PLC N                            every N-th request is lost (not answered, its connection
//                                         closed); 0: none
//   baud PLC RATE | direct PLC yes|no     the serial port's baud rate; the PC's cable straight to
//                                         the PLC's Ethernet port or not
//   counts PLC | last-open PLC (its host text too, the password masked) | save PLC
//   field PLC                             the field-network stations with their drive state
//   field PLC hang on|off                 procedures stay where they are (a station that never answers)
//   field PLC STATION freeze on|off       the station's inputs stop following / follow again
//   field PLC STATION state|trip CODE|get N|mode N|analog K PERMILLE
//                                         a station's inverter: drive state, a trip, a parameter
//                                         (EEPROM value), the operation mode, an analog input
#pragma once
#include <functional>
#include <string>

#include "platform/winmsg/line_control.h"

namespace twr::plc {

// Listens on "plcsim-<name>" (Start); `execute` answers one command line.
class ControlServer : public winmsg::LineControlServer {
public:
    explicit ControlServer(std::function<std::string(const std::string&)> execute)
        : LineControlServer("plcsim", std::move(execute)) {}
};

// Sends one command to the control "plcsim-<name>"; the answer, or "error ..." when it cannot.
inline std::string ControlRequest(const std::string& name, const std::string& line) {
    return winmsg::LineControlRequest("plcsim", name, line, "PLC simulator");
}

}  // namespace twr::plc
