// A pseudo-terminal pair for the simulated devices on the far end of a serial line: the master end
// (non-blocking) is the device's, the slave end's path is the program's serial port. The slave end
// is kept open in raw mode, so that the program's closing its port does not end the pair and the
// device can read back the line settings the program set.
#pragma once
#include <string>

namespace twr::sioport {

struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    std::string path;  // the slave end, e.g. /dev/pts/7
};

// Opens a pair; false (nothing left open) when none can be opened.
bool OpenPseudoTerminal(PseudoTerminal& pair);
// Closes both ends.
void ClosePseudoTerminal(PseudoTerminal& pair);

}  // namespace twr::sioport
