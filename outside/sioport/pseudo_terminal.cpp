#include "outside/sioport/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace twr::sioport {

bool OpenPseudoTerminal(PseudoTerminal& pair) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return false;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        ::close(master);
        return false;
    }
    termios t{};
    if (::tcgetattr(slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    pair.master = master;
    pair.slave = slave;
    pair.path = name;
    return true;
}

void ClosePseudoTerminal(PseudoTerminal& pair) {
    if (pair.master >= 0) ::close(pair.master);
    if (pair.slave >= 0) ::close(pair.slave);
    pair.master = pair.slave = -1;
}

}  // namespace twr::sioport
