/*
 * Joins the terminal to the inverters by two callbacks, one handing frames in and one collecting
 * answers. Both hold a reference, so the inverters must outlive the terminal.
 */
#include "outside/invsim/terminal_attachment.h"

namespace twr::invsim {

TerminalAttachment::TerminalAttachment(SerialAttachment& inverters) {
    terminal_.toInverter = [&inverters](const std::string& frame) { inverters.Relay(frame); };
    terminal_.fromInverter = [&inverters] { return inverters.TakeRelayAnswers(); };
}

bool TerminalAttachment::Start(long rate, bool usb, std::string* error) {
    if (!terminal_.StartSerial(rate, error)) return false;
    return !usb || terminal_.StartUsb(error);
}

}  // namespace twr::invsim
