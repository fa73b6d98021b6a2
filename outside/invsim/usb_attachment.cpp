/*
 * Carries requests from a simulated USB device to one inverter and its answers back. OnReceived
 * joins packets into frames and OnFrame sorts them by type: type 0 goes to the serial attachment,
 * where Run polls for the answer, while type 1 is answered by AnswerUsbOnly, at once or through
 * Run when a delay is set. Send cuts both kinds into packets. The mutex here guards the buffers
 * and fault settings, and is released before each call to the device or the line, which has a lock
 * of its own.
 */
#include "outside/invsim/usb_attachment.h"

#include <chrono>
#include <cstdio>

#include "outside/invsim/link_responder.h"

namespace twr::invsim {
namespace {

constexpr char SOH = 0x01;
// With the 3 bytes of packet header this fills the 64 bytes of the pipe.
constexpr std::size_t kPacketData = 61;

// The mask keeps the result at four digits: 26 gives "001A".
std::string Hex4(std::size_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(n & 0xFFFFu));
    return text;
}

}  // namespace

UsbAttachment::UsbAttachment(SerialAttachment& line, int station, std::uint16_t vendorId, std::uint16_t productId)
    : line_(line), station_(station), device_(vendorId, productId) {
    device_.onReceived = [this](const std::string& bytes) { OnReceived(bytes); };
}

UsbAttachment::~UsbAttachment() { Stop(); }

bool UsbAttachment::Start(std::string* error) {
    if (!device_.Start(error)) return false;
    // A repeated Start must not assign over a running thread, which would end the program.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    return true;
}

void UsbAttachment::Stop() {
    stop_ = true;
    // The thread is joined first because Run may still be sending through the device.
    if (thread_.joinable()) thread_.join();
    device_.Stop();
}

bool UsbAttachment::Plug() {
    {
        // A replugged device starts empty, so half a packet or an answer left from before cannot
        // mix with the new exchange.
        std::lock_guard lock(mutex_);
        packets_.clear();
        frame_.clear();
        waiting_ = false;
        delayed_.clear();
    }
    return device_.Plug();
}

bool UsbAttachment::Unplug() { return device_.Unplug(); }

std::string UsbAttachment::Control(const std::string& line) {
    char word[32] = "";
    unsigned long n = 0;
    char onOff[8] = "";
    std::lock_guard lock(mutex_);
    // A size above 61 fails this test, matches none of the later patterns and ends in the error
    // answer.
    if (std::sscanf(line.c_str(), "split %lu", &n) == 1 && n <= kPacketData) {
        split_ = n == 0 ? kPacketData : n;
    } else if (std::sscanf(line.c_str(), "extra %lu", &n) == 1) {
        extra_ = n;
    } else if (std::sscanf(line.c_str(), "announce %lu", &n) == 1) {
        announce_ = n;
    } else if (std::sscanf(line.c_str(), "silent %7s", onOff) == 1 &&
               (std::string(onOff) == "on" || std::string(onOff) == "off")) {
        silent_ = std::string(onOff) == "on";
    } else if (std::sscanf(line.c_str(), "delay-next %lu", &n) == 1) {
        delayNextMs_ = static_cast<long>(n);
    } else if (std::sscanf(line.c_str(), "%31s", word) == 1 && std::string(word) == "unplug-next") {
        unplugNext_ = true;
    } else {
        return "error unknown USB fault (split N | extra N | announce N | silent on|off | unplug-next | delay-next MS)";
    }
    return "ok";
}

void UsbAttachment::OnReceived(const std::string& bytes) {
    std::string complete;
    bool unplug = false;
    {
        std::lock_guard lock(mutex_);
        packets_ += bytes;
        // Bytes are kept until a packet is whole: a count of 5 needs 8 bytes, so with 7 the loop
        // stops and waits for the next call.
        while (packets_.size() >= 3) {
            const std::size_t count = static_cast<unsigned char>(packets_[2]);
            if (count > kPacketData) {  // not a packet of the link: dropped
                packets_.clear();
                frame_.clear();
                break;
            }
            if (packets_.size() < 3 + count) break;
            const bool last = static_cast<unsigned char>(packets_[1]) == 0xFF;
            frame_.append(packets_, 3, count);
            packets_.erase(0, 3 + count);
            if (last) {
                complete.swap(frame_);
                frame_.clear();
                break;
            }
        }
        // Nothing is complete yet, or the frame held no data; neither is counted.
        if (complete.empty()) return;
        ++frames_;
        if (unplugNext_) {
            unplugNext_ = false;
            // The fault is only noted here and carried out once the lock is released. The request
            // still counts in frames_.
            unplug = true;
        }
    }
    if (unplug) {
        device_.Unplug();
        return;
    }
    OnFrame(complete);
}

void UsbAttachment::OnFrame(const std::string& frame) {
    if (frame.size() < 4 || frame[1] != 0) return;
    // The low byte comes first: 1Ah 01h is 011Ah, or 282, so the frame must be 286 bytes long.
    // Going through unsigned char keeps bytes from 80h up from turning negative.
    const std::size_t length =
        static_cast<unsigned char>(frame[2]) | static_cast<std::size_t>(static_cast<unsigned char>(frame[3])) << 8;
    if (frame.size() != 4 + length) return;  // not a whole frame: not answered
    const std::string payload = frame.substr(4);
    {
        std::lock_guard lock(mutex_);
        if (silent_) return;
    }
    if (frame[0] == 0) {
        {
            std::lock_guard lock(mutex_);
            // Tells Run to ask the line for an answer until one comes.
            waiting_ = true;
        }
        line_.UsbFeed(station_, payload);
    } else if (frame[0] == 1) {
        const std::string answer = AnswerUsbOnly(payload);
        if (answer.empty()) return;
        {
            std::lock_guard lock(mutex_);
            if (delayNextMs_ > 0) {
                // Only one answer can be held back; a second delayed one takes its place.
                delayed_ = answer;
                delayedDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayNextMs_);
                delayNextMs_ = 0;
                return;
            }
        }
        Send(1, answer);
    }
}

// Returns an empty string for a request that is not well formed, and OnFrame then sends nothing.
std::string UsbAttachment::AnswerUsbOnly(const std::string& p) {
    // SOH, station 2, command k, STX, length 4, data, ETX, sum 2.
    if (p.size() < 1 + 2 + 1 + 4 + 1 + 2 || p[0] != SOH || p[p.size() - 3] != ETX) return {};
    // The search starts behind SOH and the two station digits. Four length digits must fit between
    // STX and ETX: the shortest "0000" request is 15 bytes, with STX at 7 and ETX at 12.
    const std::size_t stx = p.find(STX, 3);
    if (stx == std::string::npos || stx + 5 > p.size() - 3) return {};
    // The sum runs from the station through ETX, leaving out SOH and the sum itself.
    if (LinkSum(std::string_view(p).substr(1, p.size() - 3)) != p.substr(p.size() - 2)) return {};
    const std::string station = p.substr(1, 2), command = p.substr(3, stx - 3);
    std::string data, answerCommand = command;
    int ownStation = station_;
    std::string identity;
    int unknownCode = 1;
    std::string samples;
    // The model is touched only inside With, under the line's lock, and what is needed is copied
    // out. If no inverter has the station, the values set above stand. A sample packet is taken
    // for the poll alone, so other commands do not use one up.
    line_.With(station_, [&](InverterModel& m, LinkResponder&) {
        ownStation = m.Station();
        identity = m.Description().usbIdentity;
        unknownCode = m.Description().usbUnknownCommandCode;
        if (command == "0100") samples = m.TakeSamplePacket();
    });
    if (command == "0000") {
        char text[8];
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(ownStation & 0xFF));
        // Padded with blanks or cut to exactly 40 characters, which makes the data 42 with the
        // station digits.
        identity.resize(40, ' ');
        data = text + identity;
    } else if (command == "0100") {
        data = samples;
    } else {
        char text[8];
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(unknownCode & 0xFF));
        answerCommand = "FFFF";
        data = text;
    }
    std::size_t announced = data.size();
    {
        std::lock_guard lock(mutex_);
        // Only the announced length grows; the data stay as they are, and the sum is taken over
        // the changed digits.
        announced += announce_;
        announce_ = 0;
    }
    std::string body = station + answerCommand.substr(0, 4);
    body.resize(6, '0');
    body += STX;
    body += Hex4(announced);
    body += data;
    body += ETX;
    std::string answer(1, SOH);
    answer += body;
    answer += LinkSum(body);
    return answer;
}

void UsbAttachment::Send(char type, std::string payload) {
    std::size_t split;
    {
        std::lock_guard lock(mutex_);
        // The extra bytes go in before the header is built, so the frame length counts them, while
        // the length inside a type 1 payload does not.
        payload.append(extra_, 'X');
        extra_ = 0;
        split = split_;
    }
    std::string frame;
    frame += type;
    frame += '\0';
    frame += static_cast<char>(payload.size() & 0xFF);
    frame += static_cast<char>((payload.size() >> 8) & 0xFF);
    frame += payload;
    std::size_t at = 0, index = 0;
    do {
        // A payload of 100 bytes makes a frame of 104, sent as packets of 61 and 43 with sequence
        // 0 and FFh. Control never stores a split of 0, so each round moves forward.
        const std::size_t n = std::min(split, frame.size() - at);
        const bool last = at + n == frame.size();
        std::string packet;
        packet += '\x02';
        packet += last ? '\xFF' : static_cast<char>(index & 0xFF);
        packet += static_cast<char>(n);
        packet.append(frame, at, n);
        device_.PutPacket(packet);
        at += n;
        ++index;
    } while (at < frame.size());
}

void UsbAttachment::Run() {
    while (!stop_) {
        bool waiting;
        std::string due;
        {
            std::lock_guard lock(mutex_);
            waiting = waiting_;
            // Swapping empties delayed_, so the answer is sent once.
            if (!delayed_.empty() && std::chrono::steady_clock::now() >= delayedDue_) due.swap(delayed_);
        }
        if (!due.empty()) Send(1, due);
        if (waiting) {
            const std::string answer = line_.TakeUsbAnswers(station_);
            if (!answer.empty()) {
                {
                    std::lock_guard lock(mutex_);
                    // Cleared before sending, so a request that arrives during the send can set it
                    // again.
                    waiting_ = false;
                }
                Send(0, answer);
                continue;
            }
        }
        // The pause keeps the thread from spinning and adds about half a millisecond to an
        // answer's time.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

}  // namespace twr::invsim
