// A simulated operator terminal between a program and an inverter. The program reaches it on the
// master side of a pseudo-terminal pair (the program opens the slave end as its serial port) or
// as a device on the simulated USB bus (the terminal's own vendor and product id, one bulk-in and
// one bulk-out pipe of 64 bytes).
//
// - The speed handshake: a speed frame is answered with the speed answer, whose status byte
//   carries the speed byte's time-out code in its high nibble and Fh (ready) in its low one. On
//   the serial side the terminal hears only at the line speed it expects (the speed the program
//   set, read back from the kept slave end): the frame's baud code becomes the speed it expects
//   next; a code that names no rate is not answered.
// - Requests (terminal_frame.h) are taken apart and their payload, a computer-link frame, is
//   handed to the inverter behind the terminal; its answer goes back as an answer frame carrying
//   the request's sequence number, on the side the request came from. One request is relayed at a
//   time; a request the inverter leaves unanswered for 2 s is given up. A request with a bad sum
//   check, length field or escape gets no answer.
//
// Control(): the scenarios for tests and by hand (outside/terminal/README.md lists them).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "outside/terminal/terminal_frame.h"
#include "outside/terminal/terminal_link.h"
#include "outside/usbkit/stream_device.h"

namespace twr::terminal {

class SimulatedTerminal {
public:
    SimulatedTerminal() = default;
    ~SimulatedTerminal();
    SimulatedTerminal(const SimulatedTerminal&) = delete;
    SimulatedTerminal& operator=(const SimulatedTerminal&) = delete;

    // The inverter behind the terminal, set before the start: a computer-link frame to hand on,
    // and the answer bytes due from it now (called on the terminal's thread only).
    std::function<void(const std::string& linkFrame)> toInverter;
    std::function<std::string()> fromInverter;

    // The serial side on a new pseudo-terminal pair, hearing first at `rate`. False (with the
    // reason) when no pair can be opened.
    bool StartSerial(long rate, std::string* error = nullptr);
    // The USB side: connects to the simulated bus and plugs the device in.
    bool StartUsb(std::string* error = nullptr);
    void Stop();

    // The program's end of the serial side, e.g. /dev/pts/7.
    const std::string& DevicePath() const { return path_; }
    // The device's unique id while it is on the bus, else 0.
    std::uint32_t UsbUniqueId() { return usb_.UniqueId(); }
    bool Plug() { return usb_.Plug(); }
    bool Unplug() { return usb_.Unplug(); }

    // The line speed the serial side expects now.
    long ExpectedRate() const { return expectedRate_; }

    // One scenario command without the leading "terminal"; the answer starts "ok" or "error".
    std::string Control(const std::string& line);

private:
    enum class Side { Serial, Usb };
    struct Exchange {
        Side side;
        std::uint16_t sequence;
        std::string payload;
    };
    void Run();
    void Heard(Side side, std::string_view bytes);
    void OnFrame(Side side, const std::string& frame);
    void Answer(Side side, std::uint16_t sequence, std::string payload);
    void Put(Side side, const std::string& bytes);
    long LineRate() const;

    // Serial side.
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::atomic<long> expectedRate_{19200};
    FrameCollector serialFrames_;
    // USB side.
    usbkit::StreamDevice usb_{kTerminalVendorId, kTerminalProductId};
    bool usbStarted_ = false;
    std::string usbHeard_;  // from bulk out, not yet taken apart
    FrameCollector usbFrames_;

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;  // the USB buffers and the scenarios

    // The relay (terminal's thread only).
    std::deque<Exchange> queued_;
    std::optional<Exchange> running_;
    std::chrono::steady_clock::time_point runningSince_;
    std::optional<Side> lastSide_;
    std::uint16_t lastSequence_ = 0;
    std::chrono::steady_clock::time_point lastFlood_;

    // Scenarios (under mutex_).
    struct Scenarios {
        bool silent = false;
        int statusNibble = 0xF;
        int trailing = 0;  // bytes after the next speed answer, in the same write
        int foreign = 0;   // frames of other sequence numbers before the next answer
        bool shortAnswer = false;
        bool length23 = false;
        bool flood = false;  // frames of another sequence number every 20 ms, and no answers
    } scenarios_;
    // Counts for "state".
    std::atomic<int> speedFrames_{0}, requests_{0}, answers_{0}, rejected_{0};
};

}  // namespace twr::terminal
