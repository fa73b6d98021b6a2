#include "comm/direct_serial.h"

namespace twr::comm {

DirectSerialPort& DirectSerialLink() {
    static DirectSerialPort port;
    return port;
}

std::string DirectSerialRead(const std::string& command, const std::string& data) {
    const DirectSerialPort& port = DirectSerialLink();
    return port.transfer ? port.transfer(command, data) : std::string();
}

void ResetDirectSerial() { DirectSerialLink() = {}; }

}  // namespace twr::comm
