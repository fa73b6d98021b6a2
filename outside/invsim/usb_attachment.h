// An inverter's USB side on the simulated USB bus, with its description's vendor and product id
// and one bulk-in and one bulk-out pipe of 64 bytes. The USB link's packets (kind, sequence with
// FFh on the last, count, up to 61 data bytes) are put together into frames (a 4-byte header:
// type, 0, the payload length little-endian), and the answers go back as packets:
// - type 0: a computer-link frame without terminator, answered by the inverter's own USB
//   responder of its serial attachment (the same model that answers its serial line);
// - type 1 (SOH, station, command, STX, 4 hex digits of the data length, data, ETX, sum): the
//   station probe "0000" is answered with the inverter's station as 2 hexadecimal digits and
//   the description's identity text in 40 characters; the poll "0100" with the inverter's next
//   high-speed monitor sample packet (binary data, InverterModel::TakeSamplePacket; no data when
//   it holds none); any other command with the error answer (command "FFFF", the description's
//   2-digit code).
// Faults (Control): "split N" (answers in packets of at most N data bytes; 0 back to 61), "extra N"
// (the next answer carries N more bytes than its frame), "announce N" (the next type 1 answer
// announces N more data bytes than it carries), "silent on|off", "unplug-next" (the device is
// unplugged when the next request has arrived, before it is answered), "delay-next MS" (the next
// type 1 answer is sent MS milliseconds after its request arrived).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "outside/invsim/serial_attachment.h"
#include "outside/usbkit/stream_device.h"

namespace twr::invsim {

class UsbAttachment {
public:
    // The inverter at `station` of the line; its description gives the ids.
    UsbAttachment(SerialAttachment& line, int station, std::uint16_t vendorId, std::uint16_t productId);
    ~UsbAttachment();
    UsbAttachment(const UsbAttachment&) = delete;
    UsbAttachment& operator=(const UsbAttachment&) = delete;

    // Connects to the bus and plugs the device in; false (with the reason) when it cannot.
    bool Start(std::string* error);
    void Stop();
    bool Plug();
    bool Unplug();
    // The device's unique id while it is plugged in, else 0.
    std::uint32_t UniqueId() { return device_.UniqueId(); }
    // A fault command (above); the answer starts with "ok" or "error".
    std::string Control(const std::string& line);
    // Frames taken whole so far.
    int Frames() const { return frames_; }

private:
    void OnReceived(const std::string& bytes);
    void OnFrame(const std::string& frame);
    std::string AnswerUsbOnly(const std::string& payload);
    void Send(char type, std::string payload);
    void Run();  // answers the computer-link frames when they are due

    SerialAttachment& line_;
    int station_;
    usbkit::StreamDevice device_;
    std::mutex mutex_;
    std::string packets_;  // bytes of packets not yet taken
    std::string frame_;    // the frame being put together
    std::size_t split_ = 61;
    std::size_t extra_ = 0;
    std::size_t announce_ = 0;
    bool silent_ = false;
    bool unplugNext_ = false;
    long delayNextMs_ = 0;
    std::string delayed_;  // a type 1 answer held back until its time
    std::chrono::steady_clock::time_point delayedDue_;
    bool waiting_ = false;  // a computer-link frame awaits its answer
    std::atomic<int> frames_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace twr::invsim
