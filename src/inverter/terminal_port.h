// The operator-terminal ports of connect types 2 and 3: a serial or USB port that an operator
// terminal's driver also uses, driven through the outside link object TerminalLinkObject
// (outside/terminal/terminal_link.h). A connection sets the terminal's speed with a handshake;
// each computer-link request then goes out wrapped in a DPX frame with 10h doubled and a
// sequence number shared by every process, and the exchange picks its own answer out of the
// traffic on the port. A named mutex per port ("TSINV_MTX_DPX_SIO03", "TSINV_MTX_DPX_USB") keeps
// the exchanges of several processes apart; it is held only during the handshake and each
// exchange.
//
// Results are 0 or an error: 257 the port lock not obtained in time, 258 a wrong answer (speed
// answer, frame, length, sum check, refusal of the wrong length, framing), 38 an answer larger
// than the caller's capacity or the receive buffer, an inverter's refusal code (11 as 26),
// 8003000Eh no link object, or the link object's own code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "outside/terminal/terminal_link.h"
#include "platform/com/com_ptr.h"
#include "platform/named/named.h"

namespace twr::inverter {

inline constexpr std::int32_t kTerminalLockTimeout = 257;
inline constexpr std::int32_t kTerminalBadAnswer = 258;
inline constexpr std::int32_t kTerminalTooLong = 38;
inline constexpr std::int32_t kTerminalNoObject = static_cast<std::int32_t>(0x8003000Eu);

// The frame sequence number shared by every process that uses the terminal ports: one byte at the
// start of the library's shared data section "TesselInv", guarded by "TSINV_MTX_DPX_APS".
// Taking a number waits for the lock without a time-out, answers the current value and advances it
// (255 wraps to 0).
std::uint8_t TakeSequenceNumber(named::NamedMutex& sequenceLock);
// The shared section let go, as before the library is loaded.
void ResetTerminalPorts();

// The speed byte of the handshake: the baud code in the low nibble (0 on USB), the time-out / 500
// in the high one (10 above 5000 ms).
std::uint8_t SpeedByte(std::int32_t baudRate, std::int32_t timeoutMs, bool usb);
// The frames themselves (the speed frame, the request, the doubling of 10h both ways) are those
// of outside/terminal/terminal_frame.h, which both ends of the port share.

class TerminalPort {
public:
    virtual ~TerminalPort();
    TerminalPort(const TerminalPort&) = delete;
    TerminalPort& operator=(const TerminalPort&) = delete;

    // Creates the link object, takes the port lock, runs the kind's handshake and keeps the
    // settings for the requests: the wait digit (-1 none), the CR/LF mode and the time-out of
    // every port-lock wait (limited to 10 - 3,600,000 ms).
    std::int32_t Connect(std::int32_t series, std::int32_t waitTime, std::int32_t crLfMode, std::int32_t timeoutMs);
    // Closes the port and lets go of the link object; reports nothing.
    void Disconnect();

    // One request (a computer-link frame as payload) and its answer's payload, at most `capacity`
    // bytes, under the port lock.
    std::int32_t Exchange(std::string_view payload, std::size_t capacity, std::string& answer);
    // The terminal forms of the dispatchers: a write (acknowledged by ACK), a read of `m` data
    // characters, an analog-monitor read (m characters, or m + 4 when the inverter sends them),
    // and a raw command (lead type 0 ENQ, 1 ACK, 2 NAK, 3 STX, other none; the sum check unless
    // `noSum`; the terminator), whose answer payload is handed back unchecked.
    std::int32_t Write(bool extended, std::string_view station, std::string_view command, std::string_view data);
    std::int32_t Read(bool extended, std::string_view station, std::string_view command, std::string_view data,
                      std::size_t m, std::string& out);
    std::int32_t ReadAnalogMonitor(bool extended, std::string_view station, std::string_view command,
                                   std::string_view data, std::size_t m, std::string& out);
    std::int32_t RawCommand(int leadType, bool noSum, std::string_view bytes, std::string& answer);

    // What the connection stored.
    std::int32_t WaitTime() const { return waitTime_; }
    std::int32_t CrLfMode() const { return crLfMode_; }
    std::int32_t TimeoutMs() const { return timeoutMs_; }

protected:
    explicit TerminalPort(const std::string& lockName);
    virtual std::int32_t Handshake(std::int32_t series, std::int32_t timeoutMs) = 0;

    // The link object's calls (0 or its code).
    std::int32_t ClosePort();
    std::int32_t Send(std::string_view frame);  // stuffed here
    // One frame by the receive state machine, doubling removed, at most `capacity` bytes.
    std::int32_t ReceiveFrame(std::size_t capacity, std::string& frame);
    std::int32_t SetReceiveTimeout(std::int32_t ms);
    // The speed answer's check: 11 bytes, FFh FFh FCh, 01h D0h; the status low nibble Fh unless
    // `anyStatus`.
    static bool SpeedAnswerFits(const std::string& answer, bool anyStatus);

    com::ComPtr<terminal::ITerminalLinkControl> control_;
    com::ComPtr<terminal::ITerminalLinkIo> io_;

private:
    std::int32_t ReadAnswer(bool extended, std::string_view station, std::string_view command, std::string_view data,
                            std::size_t m, bool analog, std::string& out);

    std::int32_t waitTime_ = 0;
    std::int32_t crLfMode_ = 1;
    std::int32_t timeoutMs_ = 5000;
    named::NamedMutex portLock_;
    named::NamedMutex sequenceLock_;
    std::string pending_;  // bytes received behind the last frame, for the next one
};

// COM port 1-63 at 9600, 19200, 38400, 57600 or 115200 baud; falls back to 9600 for the handshake
// when the terminal does not answer at the rate.
class TerminalSerialPort final : public TerminalPort {
public:
    TerminalSerialPort(std::int32_t port, std::int32_t baudRate);

private:
    std::int32_t Handshake(std::int32_t series, std::int32_t timeoutMs) override;
    std::int32_t port_;
    std::int32_t baudRate_;
};

// The terminal's USB device; one port lock for every terminal USB link of the machine.
class TerminalUsbPort final : public TerminalPort {
public:
    TerminalUsbPort();

private:
    std::int32_t Handshake(std::int32_t series, std::int32_t timeoutMs) override;
};

}  // namespace twr::inverter
