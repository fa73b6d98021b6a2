// The direct serial link of the older amplifier types (below 20): one command and its data out,
// the amplifier's answer back. GUI thread only.
#pragma once
#include <functional>
#include <string>

namespace twr::comm {

// The port the link talks through: command ("05" reads a parameter) and data (the parameter
// number in two hexadecimal digits) out, the answer's value text back ("" when nobody answered).
struct DirectSerialPort {
    std::function<std::string(const std::string& command, const std::string& data)> transfer;
};
DirectSerialPort& DirectSerialLink();

// The answer of the amplifier on the direct serial link; "" when it did not answer or no port is
// attached.
std::string DirectSerialRead(const std::string& command, const std::string& data);

void ResetDirectSerial();

}  // namespace twr::comm
