#include "inverter/serial_link.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "inverter/link_frame.h"
#include "outside/sioport/sio_port.h"
#include "platform/named/named.h"
#include "platform/state/state_resets.h"

namespace twr::inverter {
namespace {

constexpr std::int32_t kBadArgument = 1001, kNotOpened = 1002, kUnknownHandle = 1003;
constexpr std::int32_t kNoExchange = 257, kBadAnswer = 258;

constexpr int kPorts = 63;
constexpr int kSlots = 256;
constexpr std::size_t kMappingSize = 129024;
constexpr std::size_t kOwnerTable = 64512 / sizeof(std::uint32_t);  // in 32-bit slots
constexpr const char* kMappingName = "SharedMomoryForSerialLink";
constexpr const char* kSectionName = "SerialLink";

// What SioOpen and SioSetState are given besides the line settings; they select nothing there.
constexpr std::int32_t kFlowControl = 9, kOutQueue = 30000, kInQueue = 2048;
constexpr std::size_t kCommandAnswerSize = 256;

struct Port {
    std::int32_t handle = 0;
    named::NamedSemaphore semaphore;
    std::int32_t openCount = 0;
    std::int32_t waitTime = 0;
    std::int32_t crLfMode = 0;
    std::int32_t timeoutMs = 0;
};

struct Link {
    std::array<Port, kPorts> ports;
    named::NamedFileMapping mapping;
    std::uint32_t* counters = nullptr;  // the shared data section: processes holding each port
};

Link& SerialLinkState() {
    static Link link;
    return link;
}

bool SharedStateReady() {
    Link& l = SerialLinkState();
    if (!l.mapping.IsOpen()) l.mapping.Create(kMappingName, kMappingSize);
    if (l.counters == nullptr)
        l.counters = static_cast<std::uint32_t*>(named::SharedDataSection::Attach(kSectionName, kPorts * 4));
    return l.mapping.IsOpen() && l.counters != nullptr;
}

std::uint32_t* HandleSlot(int port, int slot) {
    return static_cast<std::uint32_t*>(SerialLinkState().mapping.View()) + (port - 1) * kSlots + slot;
}
std::uint32_t* OwnerSlot(int port, int slot) { return HandleSlot(port, slot) + kOwnerTable; }

std::uint32_t ThisProcess() { return static_cast<std::uint32_t>(::getpid()); }

// Whether a holder recorded in the owner table still holds the port. This process holds it while
// its own count is above 0; another process while it lives. The id is used for nothing else.
bool HolderAlive(std::uint32_t owner, const Port& own) {
    if (owner == ThisProcess()) return own.openCount > 0;
    if (owner == 0 || owner > static_cast<std::uint32_t>(INT32_MAX)) return false;
    return ::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM;
}

// Takes holders that died with the port open off its slots; the counter then counts the live ones.
void DropDeadHolders(int port, const Port& own) {
    bool dropped = false;
    std::uint32_t live = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (*HandleSlot(port, i) == 0) continue;
        if (HolderAlive(*OwnerSlot(port, i), own)) {
            ++live;
        } else {
            *HandleSlot(port, i) = 0;
            *OwnerSlot(port, i) = 0;
            dropped = true;
        }
    }
    if (dropped) SerialLinkState().counters[port - 1] = live;
}

bool Take(named::NamedSemaphore& semaphore, std::uint32_t timeoutMs) {
    const named::WaitResult r = semaphore.Wait(timeoutMs);
    return r == named::WaitResult::Acquired || r == named::WaitResult::Abandoned;
}

std::int32_t Fail(std::int32_t* error, std::int32_t code) {
    if (error != nullptr) *error = code;
    return 0;
}

std::int32_t Succeed(std::int32_t* error) {
    if (error != nullptr) *error = 0;
    return 1;
}

// The port of a handle of this process; 0 when it is none.
int HandleToPort(std::int32_t handle) {
    if (handle == 0) return 0;
    const auto& ports = SerialLinkState().ports;
    for (int k = 0; k < kPorts; ++k)
        if (ports[static_cast<std::size_t>(k)].handle == handle) return k + 1;
    return 0;
}

Port& PortOf(int port) { return SerialLinkState().ports[static_cast<std::size_t>(port - 1)]; }

bool Accepted(std::int32_t port, std::int32_t baudRate, std::int32_t dataBits, std::int32_t parity,
              std::int32_t stopBits, std::int32_t waitTime, std::int32_t crLfMode) {
    static constexpr std::int32_t kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
    return port >= 1 && port <= kPorts &&
           std::find(std::begin(kRates), std::end(kRates), baudRate) != std::end(kRates) &&
           (dataBits == 7 || dataBits == 8) && parity >= 0 && parity <= 2 && (stopBits == 0 || stopBits == 2) &&
           waitTime >= -1 && waitTime <= 15 && crLfMode >= 0 && crLfMode <= 2;
}

// Receives exactly `count` more bytes behind `answer`: 0, or the error.
std::int32_t ReceiveMore(const Port& p, std::string& answer, std::size_t count) {
    if (count == 0) return 0;
    const std::size_t at = answer.size();
    answer.resize(at + count);
    std::int32_t got = 0;
    if (SioReceive(p.handle, answer.data() + at, static_cast<std::int32_t>(count), &got, p.timeoutMs) != 1) {
        answer.resize(at);
        return kNoExchange;
    }
    answer.resize(at + static_cast<std::size_t>(got));
    return static_cast<std::size_t>(got) == count ? 0 : kBadAnswer;
}

// Sends the request and takes an answer of `expected` bytes, or a refusal of `refusal` bytes (both
// with the terminator): 0, or the error (the refusal's code for a refusal).
std::int32_t ExchangeFrame(const Port& p, const std::string& request, std::size_t expected, std::size_t refusal,
                           bool extended, std::string& answer) {
    answer.clear();
    if (SioSend(p.handle, request.data(), static_cast<std::int32_t>(request.size()), p.timeoutMs) != 1)
        return kNoExchange;
    if (const std::int32_t e = ReceiveMore(p, answer, 1); e != 0) return e;
    if (answer[0] == kNak) {
        if (const std::int32_t e = ReceiveMore(p, answer, refusal - 1); e != 0) return e;
        const int code = RefusalCode(answer, extended);
        return code < 0 ? kBadAnswer : code;
    }
    return ReceiveMore(p, answer, expected - 1);
}

// Whether the data answer's sum check (over the station and `dataLength` data characters) holds.
bool SumHolds(const std::string& answer, std::size_t dataLength) {
    if (answer.size() < dataLength + 6) return false;
    return LinkChecksum(std::string_view(answer).substr(1, dataLength + 2)) == answer.substr(dataLength + 4, 2);
}

std::string_view Chars(const char* text, std::int32_t length) {
    return text != nullptr && length > 0 ? std::string_view(text, static_cast<std::size_t>(length))
                                         : std::string_view();
}

// A read's request and exchange; `analogMonitor` reads the 4 more characters that analog-monitor
// answer may carry. Answers the data length the sum check covers through `dataLength`.
std::int32_t ReadExchange(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                          const char* data, std::int32_t dataLength, std::int32_t answerLength, bool analogMonitor,
                          std::string& answer, std::size_t& sumLength) {
    const int port = HandleToPort(handle);
    if (port == 0) return kUnknownHandle;
    Port& p = PortOf(port);
    const bool ext = extended != 0;
    const std::size_t m = static_cast<std::size_t>(std::max(answerLength, 0));
    const std::size_t term = LinkTerminator(p.crLfMode).size();
    const std::string request =
        BuildLinkFrame(ext, std::string_view(station, 2), std::string_view(command, ext ? 4 : 2), p.waitTime,
                       Chars(data, dataLength), p.crLfMode);
    if (!Take(p.semaphore, static_cast<std::uint32_t>(p.timeoutMs))) return kNoExchange;
    std::int32_t e = ExchangeFrame(p, request, m + 6 + term, (ext ? 5 : 4) + term, ext, answer);
    sumLength = m;
    if (e == 0 && analogMonitor && answer.size() > 11 && answer[11] != kEtx) {
        // The data went on past the 8 characters asked for: up to 4 more follow.
        const std::size_t at = answer.size();
        answer.resize(at + 4);
        std::int32_t got = 0;
        if (SioReceive(p.handle, answer.data() + at, 4, &got, p.timeoutMs) != 1) {
            e = kNoExchange;
        } else {
            answer.resize(at + static_cast<std::size_t>(got));
            sumLength = m + static_cast<std::size_t>(got);
        }
    }
    p.semaphore.Release();
    if (e != 0) return e;
    return SumHolds(answer, sumLength) ? 0 : kBadAnswer;
}

std::int32_t SerialLinkRead(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                            const char* data, std::int32_t dataLength, char* out, std::int32_t answerLength,
                            bool analogMonitor, std::int32_t* error) {
    std::string answer;
    std::size_t sumLength = 0;
    const std::int32_t e = ReadExchange(handle, extended, station, command, data, dataLength, answerLength,
                                        analogMonitor, answer, sumLength);
    if (e != 0) return Fail(error, e);
    if (answerLength > 0 && out != nullptr) std::memcpy(out, answer.data() + 3, static_cast<std::size_t>(answerLength));
    return Succeed(error);
}

// Every port of this process closed and the cross-process state let go, as before the library is
// loaded (the holders' records and counts stay to the other processes, as when a process ends).
void ResetSerialLink() {
    Link& l = SerialLinkState();
    for (Port& p : l.ports) {
        if (p.handle != 0) SioClose(p.handle);
        p.semaphore.Close();
        p.handle = p.openCount = p.waitTime = p.crLfMode = p.timeoutMs = 0;
    }
    DetachSerialLinkState();
}

}  // namespace

void AttachSerialLinkState() { SharedStateReady(); }

void DetachSerialLinkState() {
    Link& l = SerialLinkState();
    l.mapping.Close();
    if (l.counters != nullptr) named::SharedDataSection::Detach(kSectionName);
    l.counters = nullptr;
}

}  // namespace twr::inverter

TWR_STATE_RESET(twr_inverter_reset_anchor, ::twr::state::kRankInverter, "inverter serial link",
                ::twr::inverter::ResetSerialLink)

using namespace twr::inverter;

extern "C" {

std::int32_t InvOpen(std::int32_t port, std::int32_t baudRate, std::int32_t dataBits, std::int32_t parity,
                     std::int32_t stopBits, std::int32_t waitTime, std::int32_t crLfMode, std::int32_t timeoutMs,
                     std::int32_t* handle, std::int32_t* error) {
    if (!SharedStateReady()) return Fail(error, kNotOpened);
    if (!Accepted(port, baudRate, dataBits, parity, stopBits, waitTime, crLfMode) || handle == nullptr)
        return Fail(error, kBadArgument);
    Port& p = PortOf(port);
    const bool firstHere = p.openCount == 0;
    if (firstHere) {
        char name[48];
        std::snprintf(name, sizeof name, "Semaphore%dForSerialLink", port);
        if (!p.semaphore.Create(name, 1, 1)) return Fail(error, kNotOpened);
    }
    const auto giveUp = [&] {
        p.semaphore.Release();
        if (firstHere) p.semaphore.Close();
        return Fail(error, kNotOpened);
    };
    if (!Take(p.semaphore, twr::named::kInfinite)) {
        if (firstHere) p.semaphore.Close();
        return Fail(error, kNotOpened);
    }
    DropDeadHolders(port, p);
    std::uint32_t& holders = SerialLinkState().counters[port - 1];
    if (!firstHere) {
        // This process holds it: the new settings apply to every user of the device.
        if (SioSetState(p.handle, baudRate, dataBits, parity, stopBits, kFlowControl) != 1 ||
            SioSetTimeouts(p.handle, timeoutMs) != 1)
            return giveUp();
    } else {
        if (holders == 0)
            for (int i = 0; i < kSlots; ++i) *HandleSlot(port, i) = *OwnerSlot(port, i) = 0;
        std::int32_t h = 0;
        if (SioOpen(port, baudRate, dataBits, parity, stopBits, kFlowControl, timeoutMs, kOutQueue, kInQueue, &h) != 1)
            return giveUp();
        if (holders != 0) {
            // Joining a port another process holds: this process's own handle of the device, set
            // as asked (for every user).
            if (SioSetState(h, baudRate, dataBits, parity, stopBits, kFlowControl) != 1 ||
                SioSetTimeouts(h, timeoutMs) != 1) {
                SioClose(h);
                return giveUp();
            }
        }
        p.handle = h;
        for (int i = 0; i < kSlots; ++i) {
            if (*HandleSlot(port, i) != 0) continue;
            *HandleSlot(port, i) = static_cast<std::uint32_t>(h);
            *OwnerSlot(port, i) = ThisProcess();
            break;
        }
        ++holders;
    }
    p.waitTime = waitTime;
    p.crLfMode = crLfMode;
    p.timeoutMs = timeoutMs;
    ++p.openCount;
    p.semaphore.Release();
    *handle = p.handle;
    return Succeed(error);
}

std::int32_t InvClose(std::int32_t handle, std::int32_t* error) {
    const int port = HandleToPort(handle);
    if (port == 0) return Fail(error, kUnknownHandle);
    Port& p = PortOf(port);
    const bool held = Take(p.semaphore, twr::named::kInfinite);
    if (p.openCount == 1) {
        if (SerialLinkState().mapping.IsOpen()) {
            for (int i = 0; i < kSlots; ++i) {
                if (*OwnerSlot(port, i) != ThisProcess()) continue;
                *HandleSlot(port, i) = *OwnerSlot(port, i) = 0;
                break;
            }
        }
        SioClose(p.handle);
        p.handle = 0;
        if (SerialLinkState().counters != nullptr && SerialLinkState().counters[port - 1] > 0)
            --SerialLinkState().counters[port - 1];
    }
    --p.openCount;
    if (held) p.semaphore.Release();
    if (p.openCount == 0) p.semaphore.Close();
    return Succeed(error);
}

std::int32_t InvRead(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                     const char* data, std::int32_t dataLength, char* answer, std::int32_t answerLength,
                     std::int32_t* error) {
    return SerialLinkRead(handle, extended, station, command, data, dataLength, answer, answerLength, false, error);
}

std::int32_t InvRead_AnalogMonitor(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                                   const char* data, std::int32_t dataLength, char* answer, std::int32_t answerLength,
                                   std::int32_t* error) {
    return SerialLinkRead(handle, extended, station, command, data, dataLength, answer, answerLength, true, error);
}

std::int32_t InvWrite(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                      const char* data, std::int32_t dataLength, std::int32_t* error) {
    const int port = HandleToPort(handle);
    if (port == 0) return Fail(error, kUnknownHandle);
    Port& p = PortOf(port);
    const bool ext = extended != 0;
    const std::size_t term = LinkTerminator(p.crLfMode).size();
    const std::string request =
        BuildLinkFrame(ext, std::string_view(station, 2), std::string_view(command, ext ? 4 : 2), p.waitTime,
                       Chars(data, dataLength), p.crLfMode);
    if (!Take(p.semaphore, static_cast<std::uint32_t>(p.timeoutMs))) return Fail(error, kNoExchange);
    std::string answer;
    const std::int32_t e = ExchangeFrame(p, request, 3 + term, (ext ? 5 : 4) + term, ext, answer);
    p.semaphore.Release();
    if (e != 0) return Fail(error, e);
    // Only an acknowledgement acknowledges.
    if (answer[0] != kAck) return Fail(error, kBadAnswer);
    return Succeed(error);
}

std::int32_t InvCommandData(std::int32_t handle, std::int32_t leadType, std::int32_t noSum, const char* bytes,
                            std::int32_t count, char* answer, std::int32_t* answerLength, std::int32_t* error) {
    const int port = HandleToPort(handle);
    if (port == 0) return Fail(error, kUnknownHandle);
    Port& p = PortOf(port);
    static constexpr char kLeads[] = {kEnq, kAck, kNak, kStx};
    std::string frame;
    if (leadType >= 0 && leadType <= 3) frame += kLeads[leadType];
    const std::string_view body = Chars(bytes, count);
    frame += body;
    if (noSum == 0) frame += LinkChecksum(body);
    frame += LinkTerminator(p.crLfMode);
    if (!Take(p.semaphore, static_cast<std::uint32_t>(p.timeoutMs))) return Fail(error, kNoExchange);
    char in[kCommandAnswerSize];
    std::int32_t got = 0;
    const bool ok = SioSend(p.handle, frame.data(), static_cast<std::int32_t>(frame.size()), p.timeoutMs) == 1 &&
                    SioReceive(p.handle, in, sizeof in, &got, p.timeoutMs) == 1;
    p.semaphore.Release();
    if (!ok) return Fail(error, kNoExchange);
    if (answer != nullptr) std::memcpy(answer, in, static_cast<std::size_t>(got));
    if (answerLength != nullptr) *answerLength = got;
    return Succeed(error);
}

std::int32_t InvSendReceive(std::int32_t handle, const char* send, std::int32_t sendLength, char* receive,
                            std::int32_t receiveLength, std::int32_t* received, std::int32_t* error) {
    const int port = HandleToPort(handle);
    if (port == 0) return Fail(error, kUnknownHandle);
    Port& p = PortOf(port);
    if (!Take(p.semaphore, static_cast<std::uint32_t>(p.timeoutMs))) return Fail(error, kNoExchange);
    bool ok = sendLength <= 0 || SioSend(p.handle, send, sendLength, p.timeoutMs) == 1;
    std::int32_t got = 0;
    if (ok && receiveLength > 0) ok = SioReceive(p.handle, receive, receiveLength, &got, p.timeoutMs) == 1;
    p.semaphore.Release();
    if (received != nullptr) *received = got;
    if (!ok) return Fail(error, kNoExchange);
    return Succeed(error);
}

}  // extern "C"
