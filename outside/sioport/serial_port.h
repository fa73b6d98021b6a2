// A serial port over termios, in place of the serial control the older amplifier link used: open
// with rate, data bits, parity and stop bits; the count of waiting input characters and its
// clearing; the clearing of unsent output; one character read; a text write. Input is taken from
// the device into a bounded buffer of the port's own; input arriving while it is full is dropped
// and reported once per overflow as event 1008 (receive buffer overflow) to `onEvent`.
//
// The device of port n is the registry value "SerialPortDevice<n>" under the installation key
// (default "/dev/ttyS<n-1>"), so that tests and a person can point it at a pseudo-terminal.
// Not thread-safe: one thread uses a port.
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace twr::sioport {

enum class Parity { None, Even, Odd };

struct PortSettings {
    int baudRate = 9600;  // 300 to 115200
    int dataBits = 8;     // 5 to 8
    Parity parity = Parity::Even;
    int stopBits = 1;  // 1 or 2
};

// The communication event of an input buffer overflow.
constexpr int kEventRxOverflow = 1008;
// Characters the port's input buffer holds.
constexpr std::size_t kInputBufferSize = 1024;

// Puts the open device `fd` into raw mode with these settings (no flow control, CLOCAL, reads that
// never block). False when a setting is not one the port knows or the device refuses it.
bool SetLine(int fd, const PortSettings& settings);

// The device of port `port` (1-based): the setting, else "/dev/ttyS<port-1>".
std::string PortDevice(int port);

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device and sets the framing (raw characters, no flow control). False when the
    // device cannot be opened or does not take the settings; an open port is closed first.
    bool Open(const std::string& device, const PortSettings& settings);
    bool OpenPort(int port, const PortSettings& settings) { return Open(PortDevice(port), settings); }
    void Close();
    bool PortOpen() const { return fd_ >= 0; }
    const std::string& Device() const { return device_; }

    // Characters waiting (what arrived is taken into the buffer first).
    std::size_t InBufferCount();
    // Drops the waiting input, in the buffer and in the device.
    void ClearInput();
    // Drops output not yet sent.
    void ClearOutput();
    // One waiting character; false when none waits.
    bool Input(char& c);
    // Writes the whole text; false when the port is closed or the device refuses it.
    bool Output(std::string_view text);
    // Waits until at least `count` characters wait or `timeout` has passed (poll, no spinning).
    // Returns whether they wait.
    bool WaitForInput(std::size_t count, std::chrono::milliseconds timeout);

    // Communication events (kEventRxOverflow), called from within the calls above.
    std::function<void(int event)> onEvent;

private:
    // Takes the device's waiting input into the buffer; reports an overflow after taking.
    void Take();

    int fd_ = -1;
    std::string device_;
    std::deque<char> in_;
};

}  // namespace twr::sioport
