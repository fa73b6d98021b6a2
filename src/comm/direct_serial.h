// The direct serial link of the older amplifier types (below 20): the program's own character
// frames on a serial port. A request frame goes out (SerialSendFrame), one reply frame is read
// back character by character with waits, error-reply handling and at most three repetitions
// (SerialReceiveFrame); DirectSerialRead turns a parameter reply into its display text.
// GUI thread only: the waits block the caller (they poll the port, they do not spin).
//
// The port opens on first use with the saved port (SerialPortIndex + 1), SerialBaudRate, 8 data
// bits, even parity (none with NoParityMode) and one stop bit; its device comes from the port
// setting of outside/sioport.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace twr::sioport {
class SerialPort;
}

namespace twr::comm {

struct DirectSerialLinkState {
    std::string LastFrame;        // the last request frame; every repetition sends it again
    bool RxOverflowSeen = false;  // set after the first receive-buffer overflow; never cleared
    int waitMs = 2000;            // one wait of the link (tests shorten it)
    std::shared_ptr<sioport::SerialPort> port;
    // In place of the port and the frames, for tests of the windows that read the older types:
    // command and data out, the value text back ("" when nobody answered).
    std::function<std::string(const std::string& command, const std::string& data)> transfer;
};
DirectSerialLinkState& DirectSerialLink();

inline std::string& LastFrame = DirectSerialLink().LastFrame;
inline bool& RxOverflowSeen = DirectSerialLink().RxOverflowSeen;

// The link's port, opened when it is not (false when it cannot be opened).
bool OpenDirectSerialPort();
// Whether the port is open.
bool DirectSerialPortOpen();

// The last two upper-case hexadecimal digits of the sum of the character codes (system code
// page) of `text`; one digit when the sum is below 16.
std::string FrameChecksum(const std::string& text);
// Builds the request frame (SOH, StationChar when StationFlag is 1, command, STX, data, ETX,
// checksum), keeps it in LastFrame, clears both buffers and sends it. Nothing when the port is
// not open.
void SerialSendFrame(const std::string& command, const std::string& data);
// Reads one reply of `count` characters (without the station character; `count` grows by 1 when
// StationFlag is 1): the frame with its station character removed, "Err" after three bad
// frames, or what arrived before the waits ran out.
std::string SerialReceiveFrame(std::int16_t& count);
// The repetition after a wait without reply: EOT, a wait, the last frame again.
void SerialResend();
// A communication event of the port: the first receive-buffer overflow sends EOT.
void OnDirectSerialEvent(int event);

// Reads a value of the older amplifier: its display text ("" when no complete, correct, normal
// reply came), `unitText` the display attribute and decimals, `rawValue` the six value digits.
std::string DirectSerialRead(const std::string& command, const std::string& data, std::string& unitText,
                             std::string& rawValue);
std::string DirectSerialRead(const std::string& command, const std::string& data);

// Closes the port and forgets the link's state.
void ResetDirectSerial();

}  // namespace twr::comm
