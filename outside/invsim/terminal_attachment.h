// The simulated inverters behind a simulated operator terminal: the terminal (on a pseudo-terminal
// pair of its own and, when asked, on the simulated USB bus) hands each computer-link frame it is
// sent to the inverters of a line and sends their answers back. The inverters are those of the
// serial attachment, so a value written through the terminal is read on the line and by the
// control alike.
#pragma once
#include <string>

#include "outside/invsim/serial_attachment.h"
#include "outside/terminal/simulated_terminal.h"

namespace twr::invsim {

class TerminalAttachment {
public:
    explicit TerminalAttachment(SerialAttachment& inverters);
    ~TerminalAttachment() { Stop(); }
    TerminalAttachment(const TerminalAttachment&) = delete;
    TerminalAttachment& operator=(const TerminalAttachment&) = delete;

    // The serial side hearing first at `rate`, and the USB side when `usb`.
    bool Start(long rate, bool usb, std::string* error = nullptr);
    void Stop() { terminal_.Stop(); }

    terminal::SimulatedTerminal& Terminal() { return terminal_; }
    const std::string& DevicePath() const { return terminal_.DevicePath(); }
    // A scenario command (after the word "terminal" of the control).
    std::string Control(const std::string& line) { return terminal_.Control(line); }

private:
    terminal::SimulatedTerminal terminal_;
};

}  // namespace twr::invsim
