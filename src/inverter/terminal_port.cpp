#include "inverter/terminal_port.h"

#include <algorithm>
#include <cstdio>

#include "inverter/link_frame.h"
#include "outside/terminal/terminal_frame.h"
#include "platform/state/state_resets.h"

namespace twr::inverter {

namespace {

using terminal::DLE;
using terminal::ETX;
using terminal::STX;

constexpr const char* kTerminalPortSectionName = "TesselInv";
constexpr const char* kSequenceLockName = "TSINV_MTX_DPX_APS";
constexpr std::size_t kRequestHeader = 42, kAnswerHeader = 44;
constexpr std::size_t kExchangeCapacity = 2048;
constexpr std::int32_t kLongestPayload = 1916;
constexpr std::int32_t kHandshakeIntervalMs = 1000, kReopenPauseMs = 200;
constexpr std::size_t kRawCapacity = 256;

// The sequence counter in the shared section, attached at the first number taken.
std::uint8_t* counter = nullptr;

std::uint8_t* Counter() {
    if (counter == nullptr)
        counter = static_cast<std::uint8_t*>(named::SharedDataSection::Attach(kTerminalPortSectionName, 1));
    return counter;
}

std::uint16_t Word(std::string_view f, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(f[at]) | (static_cast<std::uint8_t>(f[at + 1]) << 8));
}

// The error of an answer that begins with NAK: its code when it has the refusal's length, else 258.
std::int32_t RefusalError(const std::string& answer, std::size_t refusalLength, bool extended) {
    if (answer.size() != refusalLength) return kTerminalBadAnswer;
    const int code = RefusalCode(answer, extended);
    return code < 0 ? kTerminalBadAnswer : code;
}

bool TerminalPortAcquired(named::WaitResult r) {
    return r == named::WaitResult::Acquired || r == named::WaitResult::Abandoned;
}

void WaitUntil(std::int64_t at) {
    const std::int64_t left = at - named::Clock::Now();
    if (left > 0) named::Clock::SleepFor(left);
}

}  // namespace

// Sections ------------------------------------------------------------------------------------

std::uint8_t TakeSequenceNumber(named::NamedMutex& sequenceLock) {
    const bool locked = TerminalPortAcquired(sequenceLock.Wait(named::kInfinite));
    std::uint8_t* shared = Counter();
    std::uint8_t value = 0;
    if (shared != nullptr) {
        value = *shared;
        *shared = static_cast<std::uint8_t>(value + 1);
    }
    if (locked) sequenceLock.Release();
    return value;
}

void ResetTerminalPorts() {
    if (counter != nullptr) named::SharedDataSection::Detach(kTerminalPortSectionName);
    counter = nullptr;
}

// Frames --------------------------------------------------------------------------------------

std::uint8_t SpeedByte(std::int32_t baudRate, std::int32_t timeoutMs, bool usb) {
    const int timeCode = timeoutMs > 5000 ? 10 : timeoutMs / 500;
    const int baudCode = usb ? 0 : terminal::BaudCode(baudRate);
    return static_cast<std::uint8_t>((timeCode << 4) | baudCode);
}

// The port ------------------------------------------------------------------------------------

TerminalPort::TerminalPort(const std::string& lockName) {
    portLock_.Create(lockName, false);
    sequenceLock_.Create(kSequenceLockName, false);
}

TerminalPort::~TerminalPort() = default;

std::int32_t TerminalPort::Connect(std::int32_t series, std::int32_t waitTime, std::int32_t crLfMode,
                                   std::int32_t timeoutMs) {
    if (FAILED(CoCreateInstance(terminal::CLSID_TerminalLinkObject, nullptr, CLSCTX_INPROC_SERVER,
                                terminal::ITerminalLinkControl::kIid, control_.OutVoid())))
        return kTerminalNoObject;
    if (FAILED(control_->QueryInterface(terminal::ITerminalLinkIo::kIid, io_.OutVoid()))) {
        control_.Reset();
        return kTerminalNoObject;
    }
    const std::int32_t timeout = std::clamp<std::int32_t>(timeoutMs, 10, 3600000);
    if (!TerminalPortAcquired(portLock_.Wait(static_cast<DWORD>(timeout)))) {
        io_.Reset();
        control_.Reset();
        return kTerminalLockTimeout;
    }
    pending_.clear();
    const std::int32_t error = Handshake(series, timeout);
    portLock_.Release();
    if (error != 0) {
        io_.Reset();
        control_.Reset();
        return error;
    }
    waitTime_ = waitTime;
    crLfMode_ = crLfMode;
    timeoutMs_ = timeout;
    return 0;
}

void TerminalPort::Disconnect() {
    if (control_) ClosePort();
    io_.Reset();
    control_.Reset();
    pending_.clear();
}

std::int32_t TerminalPort::ClosePort() {
    LONG value = 0;
    const HRESULT hr = control_->Close(&value);
    return hr == S_OK ? 0 : value;
}

std::int32_t TerminalPort::Send(std::string_view frame) {
    const std::string line = terminal::Stuff(frame);
    LONG error = 0;
    const HRESULT hr = io_->Send(static_cast<LONG>(line.size()), reinterpret_cast<const BYTE*>(line.data()), &error);
    return hr == S_OK ? 0 : error;
}

std::int32_t TerminalPort::SetReceiveTimeout(std::int32_t ms) {
    LONG value = 0;
    const HRESULT hr = io_->SetReceiveTimeout(ms, &value);
    return hr == S_OK ? 0 : value;
}

std::int32_t TerminalPort::ReceiveFrame(std::size_t capacity, std::string& frame) {
    enum class State { Hunting, SawDle, InFrame, Escape, AfterEtx };
    // Collected into a buffer of twice the capacity; what came behind the last frame goes first.
    const std::size_t size = 2 * capacity;
    std::string buffer;
    buffer.swap(pending_);
    State state = State::Hunting;
    std::size_t start = 0;  // where the frame being collected starts in the buffer
    std::size_t at = 0;     // the next byte to look at
    int afterEtx = 0;
    std::size_t end = 0;  // set when the frame is finished
    bool finished = false;
    while (!finished) {
        if (at == buffer.size()) {
            // Bytes already discarded make room.
            buffer.erase(0, start);
            at -= start;
            start = 0;
            if (buffer.size() >= size) return kTerminalTooLong;
            BYTE chunk[4096];
            const std::size_t room = std::min(size - buffer.size(), sizeof chunk);
            LONG count = 0, error = 0;
            if (io_->Receive(static_cast<LONG>(room), &count, chunk, &error) != S_OK) return error;
            buffer.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(std::max<LONG>(count, 0)));
            continue;
        }
        const auto b = static_cast<std::uint8_t>(buffer[at]);
        switch (state) {
        case State::Hunting:
            // What is collected while hunting is nothing or the 00h of a speed answer.
            if (b == 0x00) {
                start = at;
            } else if (b == DLE) {
                state = State::SawDle;
            } else {
                start = at + 1;
            }
            break;
        case State::SawDle:
            if (b == STX) {
                state = State::InFrame;
                break;
            }
            // Not a frame's start: what was collected goes, and the byte is looked at afresh.
            start = at;
            state = State::Hunting;
            continue;
        case State::InFrame:
            if (b == DLE) state = State::Escape;
            break;
        case State::Escape:
            if (b == ETX) {
                if (static_cast<std::uint8_t>(buffer[start]) == 0x00) {
                    end = at + 1;
                    finished = true;
                } else {
                    afterEtx = 0;
                    state = State::AfterEtx;
                }
            } else if (b == DLE) {
                state = State::InFrame;
            } else {
                return kTerminalBadAnswer;  // a framing error: what was collected goes
            }
            break;
        case State::AfterEtx:
            if (++afterEtx == 2) {
                end = at + 1;
                finished = true;
            }
            break;
        }
        ++at;
    }
    pending_ = buffer.substr(end);
    frame = terminal::Unstuff(std::string_view(buffer).substr(start, end - start));
    if (frame.size() > capacity) return kTerminalTooLong;
    return 0;
}

bool TerminalPort::SpeedAnswerFits(const std::string& a, bool anyStatus) {
    if (a.size() != 11) return false;
    const auto u = [&](std::size_t k) { return static_cast<std::uint8_t>(a[k]); };
    return u(3) == 0xFF && u(4) == 0xFF && u(5) == 0xFC && u(7) == 0x01 && u(8) == 0xD0 &&
           (anyStatus || (u(6) & 0x0F) == 0x0F);
}

std::int32_t TerminalPort::Exchange(std::string_view payload, std::size_t capacity, std::string& answer) {
    if (!io_) return static_cast<std::int32_t>(terminal::kNotOpen);  // not connected
    const std::uint8_t sequence = TakeSequenceNumber(sequenceLock_);
    const std::string request = terminal::RequestFrame(sequence, payload);
    if (!TerminalPortAcquired(portLock_.Wait(static_cast<DWORD>(timeoutMs_)))) return kTerminalLockTimeout;
    const auto fail = [&](std::int32_t error) {
        portLock_.Release();
        return error;
    };
    if (const std::int32_t e = Send(request); e != 0) return fail(e);
    const std::int64_t sentAt = named::Clock::Now();
    std::string frame;
    for (;;) {
        if (const std::int32_t e = ReceiveFrame(kExchangeCapacity, frame); e != 0) return fail(e);
        if (frame.size() < kAnswerHeader + 4) return fail(kTerminalBadAnswer);
        const std::int32_t length = static_cast<std::int32_t>(Word(frame, 18)) - 24;
        if (length < 0 || length > kLongestPayload) return fail(kTerminalBadAnswer);
        if (LinkChecksum(std::string_view(frame).substr(2, frame.size() - 6)) != frame.substr(frame.size() - 2))
            return fail(kTerminalBadAnswer);
        // The payload must lie inside the frame.
        if (kAnswerHeader + static_cast<std::size_t>(length) + 4 > frame.size()) return fail(kTerminalBadAnswer);
        if (Word(frame, 36) == sequence) {
            portLock_.Release();
            if (static_cast<std::size_t>(length) > capacity) return kTerminalTooLong;
            answer = frame.substr(kAnswerHeader, static_cast<std::size_t>(length));
            return 0;
        }
        // Another exchange's answer; a port busy with others' traffic ends the wait in time.
        if (named::Clock::Now() - sentAt >= timeoutMs_) return fail(kTerminalLockTimeout);
    }
}

std::int32_t TerminalPort::Write(bool extended, std::string_view station, std::string_view command,
                                 std::string_view data) {
    const std::string frame = BuildLinkFrame(extended, station, command, waitTime_, data, crLfMode_);
    const std::size_t t = LinkTerminator(crLfMode_).size();
    const std::size_t expected = 3 + t, refusal = (extended ? 5 : 4) + t;
    std::string answer;
    if (const std::int32_t e = Exchange(frame, std::max(expected, refusal), answer); e != 0) return e;
    if (!answer.empty() && answer[0] == kNak) return RefusalError(answer, refusal, extended);
    // Acknowledged only by an ACK.
    if (answer.size() != expected || answer[0] != kAck) return kTerminalBadAnswer;
    return 0;
}

std::int32_t TerminalPort::ReadAnswer(bool extended, std::string_view station, std::string_view command,
                                      std::string_view data, std::size_t m, bool analog, std::string& out) {
    const std::string frame = BuildLinkFrame(extended, station, command, waitTime_, data, crLfMode_);
    const std::size_t t = LinkTerminator(crLfMode_).size();
    const std::size_t shortLength = m + 6 + t, longLength = analog ? m + 10 + t : shortLength;
    const std::size_t refusal = (extended ? 5 : 4) + t;
    std::string answer;
    if (const std::int32_t e = Exchange(frame, std::max(longLength, refusal), answer); e != 0) return e;
    if (!answer.empty() && answer[0] == kNak) return RefusalError(answer, refusal, extended);
    std::size_t sumEnd;  // the last byte the sum covers
    if (answer.size() == shortLength) {
        sumEnd = m + 2;
    } else if (analog && answer.size() == longLength) {
        sumEnd = m + 6;
    } else {
        return kTerminalBadAnswer;
    }
    if (LinkChecksum(std::string_view(answer).substr(1, sumEnd)) != answer.substr(sumEnd + 2, 2))
        return kTerminalBadAnswer;
    out = answer.substr(3, m);
    return 0;
}

std::int32_t TerminalPort::Read(bool extended, std::string_view station, std::string_view command,
                                std::string_view data, std::size_t m, std::string& out) {
    return ReadAnswer(extended, station, command, data, m, false, out);
}

std::int32_t TerminalPort::ReadAnalogMonitor(bool extended, std::string_view station, std::string_view command,
                                             std::string_view data, std::size_t m, std::string& out) {
    return ReadAnswer(extended, station, command, data, m, true, out);
}

std::int32_t TerminalPort::RawCommand(int leadType, bool noSum, std::string_view bytes, std::string& answer) {
    static constexpr char kLeads[] = {kEnq, kAck, kNak, kStx};
    std::string frame;
    if (leadType >= 0 && leadType <= 3) frame += kLeads[leadType];
    frame += bytes;
    if (!noSum) frame += LinkChecksum(std::string_view(frame).substr(leadType >= 0 && leadType <= 3 ? 1 : 0));
    frame += LinkTerminator(crLfMode_);
    return Exchange(frame, kRawCapacity, answer);
}

// The kinds ------------------------------------------------------------------------------------

namespace {
std::string SerialLockName(std::int32_t port) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%s%02ld", "TSINV_MTX_DPX", "SIO", static_cast<long>(port));
    return name;
}
}  // namespace

TerminalSerialPort::TerminalSerialPort(std::int32_t port, std::int32_t baudRate)
    : TerminalPort(SerialLockName(port)), port_(port), baudRate_(baudRate) {}

std::int32_t TerminalSerialPort::Handshake(std::int32_t series, std::int32_t timeoutMs) {
    const auto open = [&](std::int32_t rate) {
        LONG error = 0;
        return io_->OpenSerial(series, port_, rate, terminal::kOpenConstant, &error) == S_OK ? 0 : error;
    };
    if (const std::int32_t e = open(baudRate_); e != 0) return e;
    const std::string speed = terminal::SpeedFrame(SpeedByte(baudRate_, timeoutMs, false));
    bool fallback = false;
    std::int32_t error = kTerminalBadAnswer;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::int64_t t0 = named::Clock::Now();
        error = Send(speed);
        if (error == 0) {
            std::string answer;
            error = ReceiveFrame(11, answer);
            if (error == 0) {
                if (!SpeedAnswerFits(answer, false)) {
                    error = kTerminalBadAnswer;
                    break;
                }
                if (fallback) {
                    ClosePort();
                    if (const std::int32_t e = open(baudRate_); e != 0) return e;
                    named::Clock::SleepFor(kReopenPauseMs);
                }
                error = SetReceiveTimeout(timeoutMs);
                break;
            }
            if (!fallback) {
                ClosePort();
                if (const std::int32_t e = open(9600); e != 0) return e;
                named::Clock::SleepFor(kReopenPauseMs);
                fallback = true;
            }
        }
        WaitUntil(t0 + kHandshakeIntervalMs);
    }
    if (error != 0) ClosePort();
    return error;
}

TerminalUsbPort::TerminalUsbPort() : TerminalPort("TSINV_MTX_DPX_USB") {}

std::int32_t TerminalUsbPort::Handshake(std::int32_t series, std::int32_t timeoutMs) {
    LONG openError = 0;
    if (io_->OpenUsb(series, terminal::kOpenConstant, &openError) != S_OK) return openError;
    const std::string speed = terminal::SpeedFrame(SpeedByte(0, timeoutMs, true));
    std::int32_t error = kTerminalBadAnswer;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::int64_t t0 = named::Clock::Now();
        error = Send(speed);
        std::string answer;
        if (error == 0) error = ReceiveFrame(11, answer);
        if (error == 0) {
            error = SpeedAnswerFits(answer, true) ? SetReceiveTimeout(timeoutMs) : kTerminalBadAnswer;
            break;
        }
        WaitUntil(t0 + kHandshakeIntervalMs);
    }
    if (error != 0) ClosePort();
    return error;
}

}  // namespace twr::inverter

TWR_STATE_RESET(twr_inverter_terminal_reset_anchor, ::twr::state::kRankInverter, "inverter terminal ports",
                ::twr::inverter::ResetTerminalPorts)
