// The communication library "plccomm2.so": every entry of the communication library's table is
// exported under its name (the entries the model does not cover answer 0x01800001, exports.cpp);
// the entries here speak the simulated PLC's protocol (outside/plc/model/protocol.h) over a
// loopback TCP connection. Instances come from ObjectNew as 32-bit handles of a table.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/model/devices.h"
#include "outside/plc/model/layouts.h"
#include "outside/plc/model/program.h"
#include "outside/plc/model/protocol.h"
#include "outside/plc/plccomm/plccomm.h"
#include "outside/plc/plcsim/simulator.h"
#include "outside/sioport/serial_port.h"
#include "platform/winmsg/winmsg.h"

#define PLC_COMM_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY

namespace twr::plc::comm {

using namespace protocol;

namespace {

constexpr std::int32_t kDefaultTimeoutMs = 5000;
// How often a request whose connection ended without an answer is sent again over a new one.
constexpr int kMaxRetries = 3;

std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::int32_t FromPlc(std::uint32_t result) {
    switch (result) {
    case kOk: return 0;
    case kNotSupported: return PLC_COMM_NOT_SUPPORTED;
    case kCpuMismatch: return PLC_COMM_CPU_MISMATCH;
    case kPasswordMismatch: return PLC_COMM_PASSWORD_MISMATCH;
    case kDeviceInvalid: return PLC_COMM_DEVICE_INVALID;
    case kRangeExceeded: return PLC_COMM_RANGE_EXCEEDED;
    case kArgumentInvalid: return PLC_COMM_ARGUMENT;
    case kNotOpen: return PLC_COMM_NOT_OPEN;
    case kNoStation: return PLC_COMM_NO_STATION;
    case kProcedureBusy: return PLC_COMM_PROCEDURE_BUSY;
    case kProcedureFailed: return PLC_COMM_PROCEDURE_FAILED;
    case kNoFile: return PLC_COMM_NO_FILE;
    case kProgramMismatch: return PLC_COMM_PROGRAM_MISMATCH;
    case kNoSetValue: return PLC_COMM_NO_SET_VALUE;
    case kLayoutInvalid: return PLC_COMM_LAYOUT_INVALID;
    case kSystemFile: return PLC_COMM_SYSTEM_FILE;
    case kDriveFull: return PLC_COMM_DRIVE_FULL;
    case kJobState: return PLC_COMM_JOB_STATE;
    case kFolderState: return PLC_COMM_FOLDER_STATE;
    case kStatusInvalid: return PLC_COMM_STATUS_INVALID;
    case kNotRegistered: return PLC_COMM_NOT_REGISTERED;
    case kKeywordProtected: return PLC_COMM_KEYWORD_PROTECTED;
    case kKeywordMismatch: return PLC_COMM_KEYWORD_MISMATCH;
    case kRunState: return PLC_COMM_RUN_STATE;
    case kNotSfc: return PLC_COMM_NOT_SFC;
    case kUnitState: return PLC_COMM_UNIT_STATE;
    case kCardState: return PLC_COMM_CARD_STATE;
    case kTraceNotRegistered: return PLC_COMM_TRACE_NOT_REGISTERED;
    case kTraceNotFinished: return PLC_COMM_TRACE_NOT_FINISHED;
    case kTraceState: return PLC_COMM_TRACE_STATE;
    case kTraceInvalid: return PLC_COMM_TRACE_INVALID;
    case kLoggingState: return PLC_COMM_LOGGING_STATE;
    case kLoggingFileRegister: return PLC_COMM_LOGGING_FILE_REGISTER;
    case kNoSetting: return PLC_COMM_NO_SETTING;
    case kLoggingInvalid: return PLC_COMM_LOGGING_INVALID;
    case kClockInvalid: return PLC_COMM_CLOCK_INVALID;
    case kNoNetworkUnit: return PLC_COMM_NO_NETWORK_UNIT;
    case kStationOff: return PLC_COMM_STATION_OFF;
    case kNoEthernetUnit: return PLC_COMM_NO_ETHERNET_UNIT;
    case kNoPingAnswer: return PLC_COMM_NO_PING_ANSWER;
    case kNoBoard: return PLC_COMM_NO_BOARD;
    case kNoController: return PLC_COMM_NO_CONTROLLER;
    case kControllerRequest: return PLC_COMM_CONTROLLER_REQUEST;
    default: return PLC_COMM_PROTOCOL_ERROR;
    }
}

struct Instance {
    std::mutex lock;  // one exchange at a time
    bool open = false;
    std::string host = "127.0.0.1";
    int port = kDefaultPort;
    std::string password;            // the host text's password
    std::string registeredPassword;  // RemotePasswordRegist's (4 bytes), used when the host text gives none
    std::string hostText;            // the host address as the open record gave it, without the password
    std::uint32_t cpuType = 0xFFFF;
    std::uint32_t station = 0;
    std::uint32_t unitType = 0;  // the open record's: a PC interface board answers a session of its own
    std::int32_t timeoutMs = kDefaultTimeoutMs;
    std::int32_t baudRate = 0;  // the open record's, 0: the PLC's own
    int fd = -1;
    std::uint16_t sequence = 0;
    std::vector<std::uint8_t> rangeTable;  // the block handed out at offset 84 of the open record
    std::uint32_t rangeTableRef = 0;
    std::string checkText;  // the last DeviceCheck's normalised text
    const char* checkTextPointer = nullptr;
    // Session settings and counts the link entries read back.
    std::uint32_t retries = 0;  // requests sent over a connection made again after a lost link
    std::uint32_t waitingCount = 0;
    std::int32_t redundant[3] = {0, 0, 0};
    std::int32_t backup[2] = {0, 0};
    PlcTransientPath transientPath{};
    std::int32_t lastCommand = 0, lastResult = 0;  // the last request and its code
    // A session of the serial protocol type: the port of the open record, raw bytes both ways.
    std::unique_ptr<twr::sioport::SerialPort> serial;
    // A session over the telephone line: `fd` is the serial port's device, dialled to the unit,
    // which bridges the model's requests to its PLC; a line hung up is not dialled again.
    bool line = false;

    ~Instance() {
        Disconnect();
        PlcTwinRefDrop(rangeTableRef);
    }
    void Disconnect() {
        if (line && fd >= 0) {  // the telephone line is hung up: the unit ends its bridge
            const std::uint8_t hangUp[2] = {kLineMark, 'H'};
            (void)!::write(fd, hangUp, sizeof hangUp);
            ::tcdrain(fd);
        }
        if (fd >= 0) ::close(fd);
        fd = -1;
        serial.reset();
    }
    std::int32_t Dial();  // the connection alone, no open exchange
    std::int32_t Connect();
    // One request and its reply; the PLC's result in `result`, the library code as the return.
    std::int32_t Exchange(Command command, const Writer& request, std::vector<std::uint8_t>& reply,
                          std::uint32_t& result);
    // Exchange for a session: connects again (open exchange included) after a lost link, and sends
    // a request whose connection ended without an answer again, up to kMaxRetries times.
    std::int32_t Call(Command command, const Writer& request, std::vector<std::uint8_t>& reply);
};

bool SendAll(int fd, const std::uint8_t* data, std::size_t size, bool line = false) {
    while (size > 0) {
        const ssize_t n = line ? ::write(fd, data, size) : ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (line && n < 0 && errno == EAGAIN) {  // the line's output is full: wait until it drains
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly `size` bytes before `deadline`: 0, or the time-out or link-lost code. The socket's
// receive time-out is the session's, so a blocking read never waits past it.
std::int32_t RecvBefore(int fd, std::uint8_t* data, std::size_t size, std::uint64_t deadline, bool line = false) {
    while (line && size > 0) {  // a serial line: poll for what comes until the deadline
        const std::uint64_t now = NowMs();
        if (now >= deadline) return PLC_COMM_TIMEOUT;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(deadline - now)) <= 0) continue;
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return PLC_COMM_LINK_LOST;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return PLC_COMM_TIMEOUT;
        if (n <= 0) return PLC_COMM_LINK_LOST;
        data += n;
        size -= static_cast<std::size_t>(n);
        if (size > 0 && NowMs() >= deadline) return PLC_COMM_TIMEOUT;
    }
    return 0;
}

std::int32_t Instance::Dial() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return PLC_COMM_REFUSED;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        ::close(s);
        return PLC_COMM_NO_PLC;
    }
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int why = errno;
        ::close(s);
        return why == ECONNREFUSED ? PLC_COMM_REFUSED : PLC_COMM_NO_PLC;
    }
    const int yes = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    fd = s;
    return 0;
}

std::int32_t Instance::Connect() {
    if (line && fd < 0) return PLC_COMM_LINK_LOST;
    if (!line)
        if (const std::int32_t code = Dial()) return code;
    // The open exchange: the only request that carries the password.
    Writer open;
    open.U32(cpuType);
    open.U32(station);
    open.U32(0);
    open.Text(password.empty() ? registeredPassword : password);
    open.Text(hostText.substr(0, 255));  // what the PLC shows of the route it was reached by
    std::vector<std::uint8_t> reply;
    std::uint32_t result = 0;
    const std::int32_t code = Exchange(kOpen, open, reply, result);
    if (code != 0) return code;
    if (result != kOk) {
        Disconnect();
        return FromPlc(result);
    }
    if (reply.size() != 4) {
        Disconnect();
        return PLC_COMM_PROTOCOL_ERROR;
    }
    return 0;
}

std::int32_t Instance::Exchange(Command command, const Writer& request, std::vector<std::uint8_t>& reply,
                                std::uint32_t& result) {
    if (fd < 0) return PLC_COMM_LINK_LOST;
    const std::uint16_t seq = ++sequence;
    Writer frame;
    frame.U32(kRequestMagic);
    frame.U16(command);
    frame.U16(seq);
    frame.U32(static_cast<std::uint32_t>(request.bytes.size()));
    frame.bytes.insert(frame.bytes.end(), request.bytes.begin(), request.bytes.end());
    if (!SendAll(fd, frame.bytes.data(), frame.bytes.size(), line)) {
        Disconnect();
        return PLC_COMM_LINK_LOST;
    }
    const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(timeoutMs);
    std::uint8_t header[kReplyHeader];
    std::int32_t code = RecvBefore(fd, header, sizeof header, deadline, line);
    if (code != 0) {
        Disconnect();  // a late reply must not be taken for the next request's
        return code;
    }
    Reader h(header, sizeof header);
    std::uint32_t magic, cmd, sq, length;
    h.U32(magic), h.U16(cmd), h.U16(sq), h.U32(result), h.U32(length);
    if (magic != kReplyMagic || cmd != command || sq != seq || length > kMaxPayload) {
        Disconnect();
        return PLC_COMM_PROTOCOL_ERROR;
    }
    reply.assign(length, 0);
    if (length && (code = RecvBefore(fd, reply.data(), length, deadline, line)) != 0) {
        Disconnect();
        return code;
    }
    return 0;
}

std::int32_t Instance::Call(Command command, const Writer& request, std::vector<std::uint8_t>& reply) {
    if (!open) return PLC_COMM_NOT_OPEN;
    if (serial) return PLC_COMM_PROTOCOL_TYPE;  // a serial session carries raw bytes only
    lastCommand = command;
    for (int attempt = 0;; ++attempt) {
        std::int32_t code = 0;
        if (fd < 0 && line) return lastResult = PLC_COMM_LINK_LOST;  // the line was hung up
        if (fd < 0) {
            ++retries;  // the link was lost: the request goes over a connection made again
            code = Connect();
            if (code != 0) Disconnect();
        }
        std::uint32_t result = 0;
        if (code == 0) code = Exchange(command, request, reply, result);
        // A connection that ended without an answer: the request (or the open exchange before
        // it) was lost on the way and is sent again. A time-out is not: its time is spent.
        if (code == PLC_COMM_LINK_LOST && attempt < kMaxRetries) continue;
        return lastResult = code != 0 ? code : FromPlc(result);
    }
}

std::mutex instancesLock;
std::map<std::uint32_t, std::shared_ptr<Instance>> instances;
std::uint32_t lastHandle = 0;

std::shared_ptr<Instance> Find(PLC_H handle) {
    std::lock_guard<std::mutex> hold(instancesLock);
    const auto it = instances.find(handle);
    return it == instances.end() ? nullptr : it->second;
}

// The text behind a text object; null when either level is null.
const char* TextOf(PLC_T object) { return object ? *object : nullptr; }

std::int32_t ParseDeviceArg(const char* text, DeviceRef& ref) {
    if (!text) return PLC_COMM_ARGUMENT;
    const auto parsed = ParseDevice(text);
    if (!parsed) return PLC_COMM_DEVICE_INVALID;
    ref = *parsed;
    return 0;
}

// Where an open record names its PLC: host text [":" port] [";" four password bytes], or
// "plcsim:<name>" for the simulated PLC of that name.
std::int32_t Locate(const char* hostText, Instance& instance) {
    std::string host = hostText ? hostText : "";
    instance.password.clear();
    if (host.size() >= 5 && host[host.size() - 5] == ';') {
        instance.password = host.substr(host.size() - 4);
        host.erase(host.size() - 5);
    }
    instance.hostText = host;
    instance.port = kDefaultPort;
    if (host.empty() || host == "localhost") {
        instance.host = "127.0.0.1";
        return 0;
    }
    if (host.rfind("plcsim:", 0) == 0) {
        const winmsg::HWND window = winmsg::FindWindow(PlcWindowTitle(host.substr(7)));
        winmsg::LRESULT port = 0;
        if (window == 0 || !winmsg::SendMessageTimeout(window, kPortQuery, 0, 0, 2000, &port) || port <= 0 ||
            port > 65535)
            return PLC_COMM_NO_PLC;
        instance.host = "127.0.0.1";
        instance.port = static_cast<int>(port);
        return 0;
    }
    if (const auto colon = host.rfind(':'); colon != std::string::npos) {
        char* end = nullptr;
        const long port = std::strtol(host.c_str() + colon + 1, &end, 10);
        if (*end != '\0' || port <= 0 || port > 65535) return PLC_COMM_NO_PLC;
        instance.port = static_cast<int>(port);
        host.erase(colon);
    }
    instance.host = host == "localhost" ? "127.0.0.1" : host;
    in_addr probe{};
    return ::inet_pton(AF_INET, instance.host.c_str(), &probe) == 1 ? 0 : PLC_COMM_NO_PLC;
}

std::int32_t CheckRecord(PLC_P record) {
    if (!record) return PLC_COMM_ARGUMENT;
    const auto* r = static_cast<const PlcOpenRecord*>(record);
    if (r->length != sizeof(PlcOpenRecord)) return PLC_COMM_ARGUMENT;
    if (r->lProtocolType != kNetworkProtocolType && r->lProtocolType != kSerialProtocolType &&
        r->lProtocolType != kTelephoneProtocolType && r->lProtocolType != kTelephoneProtocolType2)
        return PLC_COMM_PROTOCOL_TYPE;
    return 0;
}

// The serial session of an open record of the serial protocol type: the port `lPortNumber` (the
// program's port map), the record's rate, 8 data bits, the parity by its Win32 code (0 none, 1 odd,
// 2 even) and stop bits 0 one, 2 two.
std::int32_t OpenSerial(Instance& in, const PlcOpenRecord& r) {
    twr::sioport::PortSettings settings;
    settings.baudRate = r.lBaudRate;
    settings.dataBits = r.lDataBits == 0 ? 8 : r.lDataBits;
    switch (r.lParity) {
    case 0: settings.parity = twr::sioport::Parity::None; break;
    case 1: settings.parity = twr::sioport::Parity::Odd; break;
    case 2: settings.parity = twr::sioport::Parity::Even; break;
    default: return PLC_COMM_ARGUMENT;
    }
    if (r.lStopBits != 0 && r.lStopBits != 2) return PLC_COMM_ARGUMENT;
    settings.stopBits = r.lStopBits == 2 ? 2 : 1;
    if (settings.dataBits != 8 || r.lPortNumber < 1) return PLC_COMM_ARGUMENT;
    auto port = std::make_unique<twr::sioport::SerialPort>();
    if (!port->OpenPort(r.lPortNumber, settings)) return PLC_COMM_PORT_UNAVAILABLE;
    port->ClearInput();
    in.serial = std::move(port);
    return 0;
}

// The telephone line: the record's serial port opened at its settings and the telephone unit
// dialled with the password (the host text); the unit answers {AAh, 'C'} when it bridged the line
// to its PLC, 'P' for another password (it hangs up), 'B' while its line is busy, 'N' when it
// reaches no PLC.
std::int32_t DialLine(Instance& in, const PlcOpenRecord& r, const std::string& password) {
    twr::sioport::PortSettings settings;
    settings.baudRate = r.lBaudRate;
    settings.dataBits = 8;
    settings.parity = r.lParity == 1   ? twr::sioport::Parity::Odd
                      : r.lParity == 2 ? twr::sioport::Parity::Even
                                       : twr::sioport::Parity::None;
    settings.stopBits = r.lStopBits == 2 ? 2 : 1;
    if (r.lParity < 0 || r.lParity > 2 || r.lPortNumber < 1) return PLC_COMM_ARGUMENT;
    const int fd = ::open(twr::sioport::PortDevice(r.lPortNumber).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return PLC_COMM_PORT_UNAVAILABLE;
    if (!twr::sioport::SetLine(fd, settings)) {
        ::close(fd);
        return PLC_COMM_PORT_UNAVAILABLE;
    }
    ::tcflush(fd, TCIOFLUSH);
    std::uint8_t dial[6] = {kLineMark, 'D', ' ', ' ', ' ', ' '};
    std::memcpy(dial + 2, password.data(), std::min<std::size_t>(password.size(), 4));
    std::uint8_t answer[2] = {};
    std::int32_t code = SendAll(fd, dial, sizeof dial, true) ? 0 : PLC_COMM_LINK_LOST;
    if (code == 0)
        code = RecvBefore(fd, answer, sizeof answer, NowMs() + static_cast<std::uint64_t>(in.timeoutMs), true);
    if (code == 0 && (answer[0] != kLineMark || answer[1] != 'C'))
        code = answer[0] != kLineMark ? PLC_COMM_PROTOCOL_ERROR
               : answer[1] == 'P'     ? PLC_COMM_PASSWORD_MISMATCH
               : answer[1] == 'B'     ? PLC_COMM_LINE_BUSY
               : answer[1] == 'N'     ? PLC_COMM_NO_PLC
                                      : PLC_COMM_PROTOCOL_ERROR;
    if (code != 0) {
        ::close(fd);
        return code;
    }
    in.fd = fd;
    in.line = true;
    return 0;
}

// Reads `words` words of one device block into `values`.
std::int32_t ReadBlock(Instance& in, const DeviceRef& ref, std::uint32_t words, std::uint16_t* values) {
    Writer request;
    request.U8(static_cast<std::uint32_t>(ref.code));
    request.U32(ref.number);
    request.U32(words);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in.Call(kRead, request, reply);
    if (code != 0) return code;
    if (reply.size() != static_cast<std::size_t>(words) * 2) return PLC_COMM_PROTOCOL_ERROR;
    std::memcpy(values, reply.data(), reply.size());
    return 0;
}

}  // namespace

}  // namespace twr::plc::comm

using namespace twr::plc;
using namespace twr::plc::comm;
using namespace twr::plc::protocol;

extern "C" int32_t ObjectNew(void) {
    std::lock_guard<std::mutex> hold(instancesLock);
    do {
        ++lastHandle;
    } while (lastHandle == 0 || instances.count(lastHandle));
    instances[lastHandle] = std::make_shared<Instance>();
    return static_cast<int32_t>(lastHandle);
}

extern "C" int32_t ObjectDelete(PLC_H handle) {
    std::shared_ptr<Instance> gone;
    {
        std::lock_guard<std::mutex> hold(instancesLock);
        const auto it = instances.find(handle);
        if (it == instances.end()) return PLC_COMM_ARGUMENT;
        gone = std::move(it->second);
        instances.erase(it);
    }
    std::lock_guard<std::mutex> hold(gone->lock);
    gone->Disconnect();
    return 0;
}

extern "C" int32_t Open(PLC_H handle, PLC_P record) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    if (const std::int32_t code = CheckRecord(record)) return code;
    auto* r = static_cast<PlcOpenRecord*>(record);
    std::lock_guard<std::mutex> hold(in->lock);
    in->Disconnect();
    in->open = false;
    if (r->lProtocolType == kNetworkProtocolType)
        if (const std::int32_t code = Locate(static_cast<const char*>(PlcTwinRefGet(r->hostAddress)), *in)) return code;
    in->cpuType = static_cast<std::uint32_t>(r->lCpuType);
    in->station = static_cast<std::uint32_t>(r->lStationNumber);
    in->unitType = static_cast<std::uint32_t>(r->lUnitType);
    in->timeoutMs = r->lTimeOut > 0 ? r->lTimeOut : kDefaultTimeoutMs;
    in->baudRate = r->lBaudRate;
    if (r->lProtocolType == kSerialProtocolType) {
        if (const std::int32_t code = OpenSerial(*in, *r)) return code;
        in->open = true;
        return 0;
    }
    in->line = false;
    if (r->lProtocolType == kTelephoneProtocolType || r->lProtocolType == kTelephoneProtocolType2) {
        // The host text of a telephone line is the password the unit checks.
        const char* text = static_cast<const char*>(PlcTwinRefGet(r->hostAddress));
        if (const std::int32_t code = DialLine(*in, *r, text ? text : "")) return code;
        in->password.clear();
        in->hostText.clear();
        if (const std::int32_t code = in->Connect()) {
            in->Disconnect();
            in->line = false;
            return code;
        }
    } else
        for (int attempt = 0;; ++attempt) {
            const std::int32_t code = in->Connect();
            if (code == 0) break;
            in->Disconnect();
            if (code != PLC_COMM_LINK_LOST || attempt >= kMaxRetries) return code;
            ++in->retries;  // the open exchange was lost: made again over a new connection
        }
    in->open = true;
    // The PLC's device range table, kept by the instance until Close.
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kRangeTable, Writer{}, reply);
    std::uint32_t n = 0;
    Reader table(reply.data(), reply.size());
    if (code == 0 && (!table.U16(n) || reply.size() != 2 + 4 * static_cast<std::size_t>(n))) {
        in->Disconnect();
        in->open = false;
        return PLC_COMM_PROTOCOL_ERROR;
    }
    if (code != 0 && code != PLC_COMM_NOT_SUPPORTED) {
        in->Disconnect();
        in->open = false;
        return code;
    }
    PlcTwinRefDrop(in->rangeTableRef);
    in->rangeTableRef = 0;
    in->rangeTable.clear();
    if (code == 0) {
        Writer block;
        block.U16(6 + 4 * n);
        block.U16(0x2000);
        block.U16(n);
        block.bytes.insert(block.bytes.end(), reply.begin() + 2, reply.end());
        in->rangeTable = std::move(block.bytes);
        in->rangeTableRef = PlcTwinRefPut(in->rangeTable.data());
    }
    r->deviceRangeTable = in->rangeTableRef;
    return 0;
}

extern "C" int32_t OpenInitial(PLC_H handle, PLC_P record, PLC_I mode) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    if (const std::int32_t code = CheckRecord(record)) return code;
    if (mode != 1 && mode != 3) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    Writer request;
    request.U32(static_cast<std::uint32_t>(mode));
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kInitial, request, reply);
    return code == 0 && !reply.empty() ? PLC_COMM_PROTOCOL_ERROR : code;
}

extern "C" int32_t Close(PLC_H handle) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    if (!in->open) return PLC_COMM_NOT_OPEN;
    if (in->serial) {
        in->Disconnect();
        in->open = false;
        return 0;
    }
    if (in->fd >= 0) {
        std::vector<std::uint8_t> reply;
        std::uint32_t result = 0;
        // A lost link closes as well; a PLC that refuses the close keeps the session open.
        if (in->Exchange(kClose, Writer{}, reply, result) == 0 && result != kOk) return FromPlc(result);
    }
    in->Disconnect();
    in->line = false;
    in->open = false;
    PlcTwinRefDrop(in->rangeTableRef);
    in->rangeTableRef = 0;
    in->rangeTable.clear();
    return 0;
}

extern "C" int32_t DllLoadUnload(PLC_H handle, PLC_P record) {
    if (!Find(handle)) return PLC_COMM_ARGUMENT;
    return CheckRecord(record);  // nothing to preload
}

extern "C" int32_t TracePatternGet(PLC_H handle, PLC_IP pattern) {
    const auto in = Find(handle);
    if (!in || !pattern) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kIdentify, Writer{}, reply);
    if (code != 0) return code;
    Reader r(reply.data(), reply.size());
    std::uint32_t type, station, tracePattern;
    std::string name;
    if (!r.U32(type) || !r.U32(station) || !r.U32(tracePattern) || !r.Text(name) || r.Left() != 0)
        return PLC_COMM_PROTOCOL_ERROR;
    *pattern = static_cast<std::int32_t>(tracePattern);
    return 0;
}

extern "C" int32_t DeviceCheck(PLC_H handle, PLC_P record) {
    const auto in = Find(handle);
    if (!in || !record) return PLC_COMM_ARGUMENT;
    auto* r = static_cast<PlcDeviceCheckRecord*>(record);
    const auto* nameField = static_cast<const char* const*>(PlcTwinRefGet(r->deviceText));
    const char* name = nameField ? *nameField : nullptr;
    if (!name || (r->mode != 0 && r->mode != 1) || (r->mode == 1 && r->count != -1) || std::strlen(name) > 255)
        return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    Writer request;
    request.U32(static_cast<std::uint32_t>(r->mode));
    request.U32(static_cast<std::uint32_t>(r->count));
    request.Text(name);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kCheck, request, reply);
    if (code != 0) return code;
    Reader out(reply.data(), reply.size());
    std::uint32_t device, width, number;
    std::string text;
    if (!out.U32(device) || !out.U32(width) || !out.U32(number) || !out.Text(text) || out.Left() != 0 ||
        text.size() > 31)
        return PLC_COMM_PROTOCOL_ERROR;
    in->checkText = text;
    in->checkTextPointer = in->checkText.c_str();
    if (auto* resultField = static_cast<const char**>(PlcTwinRefGet(r->resultText)))
        *resultField = in->checkTextPointer;
    r->value1 = static_cast<int32_t>(device);
    r->value2 = static_cast<int32_t>(width);
    r->value3 = static_cast<int32_t>(number);
    return 0;
}

extern "C" int32_t DeviceRead(PLC_H handle, PLC_T device, PLC_I count, PLC_IP, PLC_WP words) {
    const auto in = Find(handle);
    if (!in || !words || count <= 0) return PLC_COMM_ARGUMENT;
    DeviceRef ref;
    if (const std::int32_t code = ParseDeviceArg(TextOf(device), ref)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    return ReadBlock(*in, ref, static_cast<std::uint32_t>(count), words);
}

extern "C" int32_t DeviceWrite(PLC_H handle, PLC_T device, PLC_I count, PLC_IP, PLC_WP words) {
    const auto in = Find(handle);
    if (!in || !words || count <= 0 || count > static_cast<int32_t>(kMaxPayload / 2 - 16)) return PLC_COMM_ARGUMENT;
    DeviceRef ref;
    if (const std::int32_t code = ParseDeviceArg(TextOf(device), ref)) return code;
    Writer request;
    request.U8(static_cast<std::uint32_t>(ref.code));
    request.U32(ref.number);
    request.U32(static_cast<std::uint32_t>(count));
    for (int32_t k = 0; k < count; ++k) request.U16(words[k]);
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kWrite, request, reply);
    return code == 0 && !reply.empty() ? PLC_COMM_PROTOCOL_ERROR : code;
}

extern "C" int32_t DeviceRandomRead(PLC_H handle, PLC_TA devices, PLC_I count, PLC_I, PLC_IP conditionResult,
                                    PLC_IP stepResult, PLC_P values) {
    const auto in = Find(handle);
    if (!in || !devices || !values || count <= 0 || count > 0xFFFF) return PLC_COMM_ARGUMENT;
    Writer request;
    request.U16(static_cast<std::uint32_t>(count));
    std::size_t expected = 0;
    for (int32_t k = 0; k < count; ++k) {
        DeviceRef ref;
        if (const std::int32_t code = ParseDeviceArg(devices[k], ref)) return code;
        request.U8(static_cast<std::uint32_t>(ref.code));
        request.U32(ref.number);
        expected += WidthClass(ref.code) == 3 ? 4 : 2;
    }
    if (request.bytes.size() > kMaxPayload) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kRandomRead, request, reply);
    if (code != 0) return code;
    // The values, then the read condition's result and the monitored step.
    if (reply.size() != expected + 8) return PLC_COMM_PROTOCOL_ERROR;
    std::memcpy(values, reply.data(), expected);
    std::int32_t results[2];
    std::memcpy(results, reply.data() + expected, sizeof results);
    if (conditionResult) *conditionResult = results[0];
    if (stepResult) *stepResult = results[1];
    return 0;
}

extern "C" int32_t DeviceRandomWrite(PLC_H handle, PLC_TA devices, PLC_I count, PLC_P values) {
    const auto in = Find(handle);
    if (!in || !devices || !values || count <= 0 || count > 0xFFFF) return PLC_COMM_ARGUMENT;
    Writer request;
    request.U16(static_cast<std::uint32_t>(count));
    const auto* packed = static_cast<const std::uint8_t*>(values);
    for (int32_t k = 0; k < count; ++k) {
        DeviceRef ref;
        if (const std::int32_t code = ParseDeviceArg(devices[k], ref)) return code;
        std::uint32_t value = 0;
        const std::size_t width = WidthClass(ref.code) == 3 ? 4 : 2;
        std::memcpy(&value, packed, width);
        packed += width;
        request.U8(static_cast<std::uint32_t>(ref.code));
        request.U32(ref.number);
        request.U32(value);
    }
    if (request.bytes.size() > kMaxPayload) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kRandomWrite, request, reply);
    return code == 0 && !reply.empty() ? PLC_COMM_PROTOCOL_ERROR : code;
}

namespace {

// The blocks of a multi-block exchange, checked before anything moves.
std::int32_t BlocksRequest(PLC_I count, PLC_P entries, Writer& request, std::vector<std::uint16_t*>& arrays,
                           std::vector<std::uint32_t>& sizes) {
    if (!entries || count <= 0 || count > 0xFFFF) return PLC_COMM_ARGUMENT;
    const auto* blocks = static_cast<const PlcBlockEntry*>(entries);
    request.U16(static_cast<std::uint32_t>(count));
    std::uint64_t total = 0;
    for (int32_t k = 0; k < count; ++k) {
        const auto* nameField = static_cast<const char* const*>(PlcTwinRefGet(blocks[k].deviceText));
        auto* words = static_cast<std::uint16_t*>(PlcTwinRefGet(blocks[k].words));
        if (!nameField || !words || blocks[k].count <= 0) return PLC_COMM_ARGUMENT;
        DeviceRef ref;
        if (const std::int32_t code = ParseDeviceArg(*nameField, ref)) return code;
        total += static_cast<std::uint32_t>(blocks[k].count);
        if (total > kMaxPayload / 2 - 16) return PLC_COMM_ARGUMENT;
        request.U8(static_cast<std::uint32_t>(ref.code));
        request.U32(ref.number);
        request.U32(static_cast<std::uint32_t>(blocks[k].count));
        arrays.push_back(words);
        sizes.push_back(static_cast<std::uint32_t>(blocks[k].count));
    }
    return 0;
}

}  // namespace

extern "C" int32_t DeviceReadBlocks(PLC_H handle, PLC_I count, PLC_P entries) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    Writer request;
    std::vector<std::uint16_t*> arrays;
    std::vector<std::uint32_t> sizes;
    if (const std::int32_t code = BlocksRequest(count, entries, request, arrays, sizes)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kBlocksRead, request, reply);
    if (code != 0) return code;
    std::size_t expected = 0;
    for (auto s : sizes) expected += 2 * static_cast<std::size_t>(s);
    if (reply.size() != expected) return PLC_COMM_PROTOCOL_ERROR;
    const std::uint8_t* at = reply.data();
    for (std::size_t k = 0; k < arrays.size(); ++k) {
        std::memcpy(arrays[k], at, 2 * static_cast<std::size_t>(sizes[k]));
        at += 2 * static_cast<std::size_t>(sizes[k]);
    }
    return 0;
}

extern "C" int32_t DeviceWriteBlocks(PLC_H handle, PLC_I count, PLC_P entries) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    Writer request;
    std::vector<std::uint16_t*> arrays;
    std::vector<std::uint32_t> sizes;
    if (const std::int32_t code = BlocksRequest(count, entries, request, arrays, sizes)) return code;
    for (std::size_t k = 0; k < arrays.size(); ++k)
        for (std::uint32_t w = 0; w < sizes[k]; ++w) request.U16(arrays[k][w]);
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kBlocksWrite, request, reply);
    return code == 0 && !reply.empty() ? PLC_COMM_PROTOCOL_ERROR : code;
}

extern "C" int32_t DeviceSizeCheck(PLC_H handle, PLC_T device, PLC_IP size) {
    const auto in = Find(handle);
    if (!in || !size) return PLC_COMM_ARGUMENT;
    DeviceRef ref;
    if (const std::int32_t code = ParseDeviceArg(TextOf(device), ref)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    Writer request;
    request.U8(static_cast<std::uint32_t>(ref.code));
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kSize, request, reply);
    if (code != 0) return code;
    if (reply.size() != 4) return PLC_COMM_PROTOCOL_ERROR;
    std::memcpy(size, reply.data(), 4);
    return 0;
}

extern "C" int32_t DeviceAllClear(PLC_H handle, PLC_I, PLC_S fileName, PLC_I deviceType) {
    const auto in = Find(handle);
    if (!in || !fileName || std::strlen(fileName) > 255) return PLC_COMM_ARGUMENT;
    if (!FindDeviceKind(deviceType)) return PLC_COMM_DEVICE_INVALID;
    std::lock_guard<std::mutex> hold(in->lock);
    Writer request;
    request.U8(static_cast<std::uint32_t>(deviceType));
    request.Text(fileName);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kClear, request, reply);
    return code == 0 && !reply.empty() ? PLC_COMM_PROTOCOL_ERROR : code;
}

// ---- the link entries: parameter block 0x2000 (the range table), counts and session settings

namespace {

template <typename T>
T* PointerOf(PLC_X word) {
    return reinterpret_cast<T*>(word);
}

}  // namespace

// Another block of the parameters: the data of the item of that kind in the parameter file "PARAM"
// of the drive (type 0).
static std::int32_t ParameterItemBlock(Instance& in, PLC_X drive, PLC_X block, std::vector<std::uint8_t>& data) {
    if (block <= 0 || block > 0xFFFF) return PLC_COMM_NOT_SUPPORTED;
    Writer request;
    request.U8(0);
    request.U32(static_cast<std::uint32_t>(drive));
    request.Text("PARAM");
    request.U16(0);
    std::vector<std::uint8_t> reply;
    if (const std::int32_t code = in.Call(kParameterRead, request, reply)) return code;
    std::uint16_t type = 0;
    std::vector<ParameterItem> items;
    if (!DecodeParameters(reply.data(), reply.size(), type, items)) return PLC_COMM_PROTOCOL_ERROR;
    for (const ParameterItem& item : items)
        if (item.kind == block) {
            data = item.data;
            return data.empty() ? PLC_COMM_NO_FILE : 0;
        }
    return PLC_COMM_NO_FILE;
}

extern "C" int32_t ParameterBlockRead(PLC_H handle, PLC_X drive, PLC_X block, PLC_X size, PLC_X buffer) {
    const auto in = Find(handle);
    auto* bytes = PointerOf<std::int32_t>(size);
    if (!in || !bytes) return PLC_COMM_ARGUMENT;
    if (block != 0x2000) {
        std::lock_guard<std::mutex> hold(in->lock);
        std::vector<std::uint8_t> data;
        if (const std::int32_t code = ParameterItemBlock(*in, drive, block, data)) return code;
        const auto need = static_cast<std::int32_t>(data.size());
        if (buffer != 0) {
            if (*bytes < need) return PLC_COMM_ARGUMENT;
            std::memcpy(PointerOf<std::uint8_t>(buffer), data.data(), data.size());
        }
        *bytes = need;
        return 0;
    }
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    if (const std::int32_t code = in->Call(kRangeTable, Writer{}, reply); code != 0) return code;
    std::uint32_t n = 0;
    Reader table(reply.data(), reply.size());
    if (!table.U16(n) || reply.size() != 2 + 4 * static_cast<std::size_t>(n)) return PLC_COMM_PROTOCOL_ERROR;
    Writer out;  // size first: {u16 6 + 4N, u16 0x2000, u16 N, entries}
    out.U16(6 + 4 * n);
    out.U16(0x2000);
    out.U16(n);
    out.bytes.insert(out.bytes.end(), reply.begin() + 2, reply.end());
    const auto need = static_cast<std::int32_t>(out.bytes.size());
    if (buffer == 0) {
        *bytes = need;
        return 0;
    }
    if (*bytes < need) return PLC_COMM_ARGUMENT;
    std::memcpy(PointerOf<std::uint8_t>(buffer), out.bytes.data(), out.bytes.size());
    *bytes = need;
    return 0;
}

extern "C" int32_t RetryCountRead(PLC_H handle, PLC_X count) {
    const auto in = Find(handle);
    if (!in || !count) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    *PointerOf<std::uint32_t>(count) = in->retries;
    return 0;
}

extern "C" int32_t RetryCountWrite(PLC_H handle, PLC_X value) {
    const auto in = Find(handle);
    if (!in || value != 1) return PLC_COMM_ARGUMENT;  // 1 clears the count
    std::lock_guard<std::mutex> hold(in->lock);
    in->retries = 0;
    return 0;
}

extern "C" int32_t WaitingCountWrite(PLC_H handle, PLC_X count) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    in->waitingCount = static_cast<std::uint32_t>(count);
    return 0;
}

extern "C" int32_t PortStatusRead(PLC_H handle, PLC_X status) {
    const auto in = Find(handle);
    if (!in || !status) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    *PointerOf<std::uint32_t>(status) = in->open && in->fd >= 0 ? 1 : 0;  // the network link: connected or not
    return 0;
}

extern "C" int32_t CommunicationResultRead(PLC_H handle, PLC_X command, PLC_X result) {
    const auto in = Find(handle);
    if (!in || !command || !result) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    *PointerOf<std::int32_t>(command) = in->lastCommand;
    *PointerOf<std::int32_t>(result) = in->lastResult;
    return 0;
}

extern "C" int32_t RedundantAttributeSet(PLC_H handle, PLC_X first, PLC_X second) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    in->redundant[0] = static_cast<std::int32_t>(first);
    in->redundant[1] = static_cast<std::int32_t>(second);
    return 0;
}

extern "C" int32_t RedundantAttributeSet2(PLC_H handle, PLC_X first, PLC_X second, PLC_X third) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    in->redundant[0] = static_cast<std::int32_t>(first);
    in->redundant[1] = static_cast<std::int32_t>(second);
    in->redundant[2] = static_cast<std::int32_t>(third);
    return 0;
}

extern "C" int32_t SetBackupFlag(PLC_H handle, PLC_X first, PLC_X second) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    in->backup[0] = static_cast<std::int32_t>(first);
    in->backup[1] = static_cast<std::int32_t>(second);
    return 0;
}

extern "C" int32_t TransientPathInformationSet(PLC_H handle, PlcTransientPath path) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    in->transientPath = path;
    return 0;
}

extern "C" int32_t TransientPathInformationGet(PLC_H handle, PLC_X path) {
    const auto in = Find(handle);
    if (!in || !path) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    std::memcpy(PointerOf<PlcTransientPath>(path), &in->transientPath, sizeof(PlcTransientPath));
    return 0;
}

extern "C" int32_t BaudrateStatusRead(PLC_H handle, PLC_X baudRate, PLC_X status) {
    const auto in = Find(handle);
    auto* rate = PointerOf<std::int32_t>(baudRate);
    auto* agrees = PointerOf<std::int32_t>(status);
    if (!in || !rate || !agrees) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    if (const std::int32_t code = in->Call(kBaudRate, Writer{}, reply)) return code;
    Reader r(reply.data(), reply.size());
    std::uint32_t plcRate = 0;
    if (!r.U32(plcRate) || r.Left() != 0) return PLC_COMM_PROTOCOL_ERROR;
    // The link runs at the PLC's setting; the status tells whether the open record's rate (0: take
    // the PLC's) is that setting (0) or another (1).
    *rate = static_cast<std::int32_t>(plcRate);
    *agrees = in->baudRate == 0 || static_cast<std::uint32_t>(in->baudRate) == plcRate ? 0 : 1;
    return 0;
}

extern "C" int32_t RemotePasswordRegist(PLC_H handle, PLC_X password, PLC_X, PLC_X, PLC_X mode, PLC_X) {
    const auto in = Find(handle);
    const auto* bytes = PointerOf<const char>(password);
    const auto m = static_cast<std::int32_t>(mode);
    if (!in || !bytes || (m != 0 && m != 1 && m != 3)) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    if (m == 0) {  // release: the instance's open exchanges carry no registered password again
        in->registeredPassword.clear();
        return 0;
    }
    const std::string four(bytes, 4);
    if (in->open) {
        // An open session asks the PLC now; a password it refuses is not kept.
        Writer request;
        request.bytes.assign(four.begin(), four.end());
        std::vector<std::uint8_t> reply;
        const std::int32_t code = in->Call(kPassword, request, reply);
        if (code != 0) return code;
        if (!reply.empty()) return PLC_COMM_PROTOCOL_ERROR;
    } else if (m == 3) {
        return PLC_COMM_NOT_OPEN;  // a check needs the PLC
    }
    if (m == 1) in->registeredPassword = four;  // kept for every later open exchange of the instance
    return 0;
}

// ---- the CPU search on Ethernet: the simulated PLCs answering through their windows

namespace {

struct EthernetAnswer {
    std::uint8_t address[4], mask[4], mac[6];
    bool direct;
    std::string cpuName, name, comment;
};

// Asks every simulated PLC whose window answers before `deadline` about its Ethernet port; the
// PLCs without one are left out.
std::vector<EthernetAnswer> SearchEthernet(std::uint64_t deadline) {
    std::vector<EthernetAnswer> found;
    for (const twr::winmsg::HWND window : twr::winmsg::ListWindows()) {
        if (twr::winmsg::GetWindowText(window).rfind("plcsim:", 0) != 0) continue;
        const std::uint64_t now = NowMs();
        if (now >= deadline) break;
        twr::winmsg::LRESULT port = 0;
        if (!twr::winmsg::SendMessageTimeout(window, kPortQuery, 0, 0, static_cast<DWORD>(deadline - now), &port) ||
            port <= 0 || port > 65535)
            continue;
        Instance probe;
        probe.port = static_cast<int>(port);
        probe.timeoutMs = static_cast<std::int32_t>(std::max<std::uint64_t>(1, deadline - NowMs()));
        std::vector<std::uint8_t> reply;
        std::uint32_t result = 0;
        if (probe.Dial() != 0 || probe.Exchange(kSearch, Writer{}, reply, result) != 0 || result != kOk) continue;
        Reader r(reply.data(), reply.size());
        EthernetAnswer a{};
        std::uint32_t b = 0, direct = 0;
        bool ok = true;
        for (auto& x : a.address) ok = ok && r.U8(b), x = static_cast<std::uint8_t>(b);
        for (auto& x : a.mask) ok = ok && r.U8(b), x = static_cast<std::uint8_t>(b);
        for (auto& x : a.mac) ok = ok && r.U8(b), x = static_cast<std::uint8_t>(b);
        if (!ok || !r.U8(direct) || !r.Text(a.cpuName) || !r.Text(a.name) || !r.Text(a.comment) || r.Left() != 0)
            continue;
        a.direct = direct != 0;
        found.push_back(std::move(a));
    }
    return found;
}

// A text into a fixed field, cut to leave its terminating zero.
template <std::size_t N>
void PutText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

extern "C" int32_t CpuListSearchOnEther(PLC_H handle, PLC_X seconds, PLC_X count, PLC_X entries) {
    auto* outCount = PointerOf<std::int32_t>(count);
    auto* outEntries = PointerOf<PlcCpuListEntry*>(entries);
    const auto wait = static_cast<std::int32_t>(seconds);
    if (!Find(handle) || !outCount || !outEntries) return PLC_COMM_ARGUMENT;
    *outCount = 0;
    *outEntries = nullptr;
    // The value is how long the search waits for answers, in seconds.
    if (wait < 1 || wait > 99) return PLC_COMM_ARGUMENT;
    const std::vector<EthernetAnswer> found = SearchEthernet(NowMs() + 1000u * static_cast<std::uint32_t>(wait));
    if (found.empty()) return 0;
    // Task memory (the C heap), freed by the caller.
    auto* list = static_cast<PlcCpuListEntry*>(std::calloc(found.size(), sizeof(PlcCpuListEntry)));
    if (!list) return PLC_COMM_ARGUMENT;
    for (std::size_t k = 0; k < found.size(); ++k) {
        std::memcpy(list[k].data1, found[k].address, 4);  // the IP address
        std::memcpy(list[k].data2, found[k].mask, 4);     // the subnet mask
        std::memcpy(list[k].data3, found[k].mac, 6);      // the MAC address
        PutText(list[k].text1, found[k].cpuName);
        PutText(list[k].text2, found[k].name);
        PutText(list[k].text3, found[k].comment);
    }
    *outCount = static_cast<std::int32_t>(found.size());
    *outEntries = list;
    return 0;
}

extern "C" int32_t DirectConnectionConfirmationKCnUDE(PLC_H handle, PLC_X value, PLC_X address, PLC_X mask) {
    auto* connected = PointerOf<std::int32_t>(value);
    auto* outAddress = PointerOf<std::uint8_t>(address);
    auto* outMask = PointerOf<std::uint8_t>(mask);
    if (!Find(handle) || !connected || !outAddress || !outMask) return PLC_COMM_ARGUMENT;
    constexpr std::uint64_t kWaitMs = 2000;
    // The number of PLCs whose Ethernet port the PC's cable reaches directly (on a real line 0 or
    // 1), and the first one's address and subnet mask.
    std::int32_t n = 0;
    std::memset(outAddress, 0, 4);
    std::memset(outMask, 0, 4);
    for (const EthernetAnswer& a : SearchEthernet(NowMs() + kWaitMs)) {
        if (!a.direct) continue;
        if (n++ == 0) {
            std::memcpy(outAddress, a.address, 4);
            std::memcpy(outMask, a.mask, 4);
        }
    }
    *connected = n;
    return 0;
}

// ---- the raw channel of a session (the simulated PLC's raw port is a loop-back plug)

namespace {

// Sends `size` raw bytes.
std::int32_t RawSend(Instance& in, std::int32_t size, const std::uint8_t* data) {
    if (size < 0 || size > static_cast<std::int32_t>(kMaxPayload) || (size > 0 && !data)) return PLC_COMM_ARGUMENT;
    if (in.open && in.serial)
        return in.serial->Output(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)))
                   ? 0
                   : PLC_COMM_LINK_LOST;
    Writer request;
    request.bytes.assign(data, data + size);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in.Call(kRawSend, request, reply);
    return code == 0 && !reply.empty() ? PLC_COMM_PROTOCOL_ERROR : code;
}

// Receives at most *size bytes; *size becomes the count received (0 on failure).
std::int32_t RawReceive(Instance& in, std::int32_t* size, std::uint8_t* data) {
    const std::int32_t room = *size;
    *size = 0;
    if (room < 0 || (room > 0 && !data)) return PLC_COMM_ARGUMENT;
    if (in.open && in.serial) {
        // The serial line: exactly `room` bytes within the session's time-out, taken in pieces as
        // they arrive (the port's own buffer of kInputBufferSize holds fewer than a long answer).
        const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(in.timeoutMs);
        std::int32_t got = 0;
        while (got < room) {
            const std::uint64_t now = NowMs();
            if (now >= deadline) break;
            // Whatever has come is taken at once, before the port's buffer fills.
            in.serial->WaitForInput(1, std::chrono::milliseconds(deadline - now));
            for (char c; got < room && in.serial->Input(c);) data[got++] = static_cast<std::uint8_t>(c);
        }
        *size = got;
        return got == room ? 0 : PLC_COMM_TIMEOUT;
    }
    Writer request;
    request.U32(static_cast<std::uint32_t>(room));
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in.Call(kRawReceive, request, reply);
    if (code != 0) return code;
    if (reply.size() > static_cast<std::size_t>(room)) return PLC_COMM_PROTOCOL_ERROR;
    if (!reply.empty()) std::memcpy(data, reply.data(), reply.size());
    *size = static_cast<std::int32_t>(reply.size());
    return 0;
}

}  // namespace

extern "C" int32_t DataSend(PLC_H handle, PLC_X size, PLC_X data) {
    const auto in = Find(handle);
    if (!in) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    return RawSend(*in, static_cast<std::int32_t>(size), PointerOf<const std::uint8_t>(data));
}

extern "C" int32_t DataReceive(PLC_H handle, PLC_X size, PLC_X data) {
    const auto in = Find(handle);
    auto* room = PointerOf<std::int32_t>(size);
    if (!in || !room) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    return RawReceive(*in, room, PointerOf<std::uint8_t>(data));
}

extern "C" int32_t DataSendReceive(PLC_H handle, PLC_X sendSize, PLC_X sendData, PLC_X size, PLC_X data) {
    const auto in = Find(handle);
    auto* room = PointerOf<std::int32_t>(size);
    if (!in || !room) return PLC_COMM_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    if (const std::int32_t code =
            RawSend(*in, static_cast<std::int32_t>(sendSize), PointerOf<const std::uint8_t>(sendData));
        code != 0) {
        *room = 0;
        return code;
    }
    return RawReceive(*in, room, PointerOf<std::uint8_t>(data));
}

// ---- field-network access procedures (the master's remote stations)

namespace twr::plc::comm {
namespace {
// The model's bound on the steps of one procedure.
constexpr std::int32_t kMaxProcedureSteps = 256;
}  // namespace
}  // namespace twr::plc::comm

extern "C" int32_t GetAccessProcedureMaxCountFieldNet(PLC_H handle, PLC_X maximum) {
    using namespace twr::plc::comm;
    auto* out = PointerOf<std::int32_t>(maximum);
    if (!Find(handle) || !out) return PLC_COMM_ARGUMENT;
    *out = kMaxProcedureSteps;
    return 0;
}

extern "C" int32_t AccessProcedureExecuteFieldNet(PLC_H handle, PLC_X startIo, PLC_X station, PLC_X reserved,
                                                  PLC_X kind, PLC_X count, PLC_X steps) {
    using namespace twr::plc::comm;
    const auto in = Find(handle);
    const auto* list = PointerOf<const PlcDeviceName>(steps);
    const auto n = static_cast<std::int32_t>(count);
    if (!in || n < 0 || (n > 0 && !list)) return PLC_COMM_ARGUMENT;
    if (n > kMaxProcedureSteps) return PLC_COMM_RANGE_EXCEEDED;
    Writer request;
    request.U32(static_cast<std::uint32_t>(startIo));
    request.U32(static_cast<std::uint32_t>(station));
    request.U32(static_cast<std::uint32_t>(reserved));
    request.U32(static_cast<std::uint32_t>(kind));
    request.U16(static_cast<std::uint32_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        request.U8(list[i].cDevCode);
        request.U8(list[i].cExtCode);
        request.U16(list[i].wDevNo);
        request.U16(list[i].wExtNo);
    }
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = in->Call(kFieldExecute, request, reply);
    return code == 0 && !reply.empty() ? PLC_COMM_PROTOCOL_ERROR : code;
}

extern "C" int32_t AccessProcedureResultReadFieldNet(PLC_H handle, PLC_X startIo, PLC_X station, PLC_X reserved,
                                                     PLC_X state, PLC_X value, PLC_X count, PLC_X results) {
    using namespace twr::plc::comm;
    const auto in = Find(handle);
    auto* outState = PointerOf<std::int32_t>(state);
    auto* outValue = PointerOf<std::int32_t>(value);
    auto* outCount = PointerOf<std::int32_t>(count);
    auto* outResults = PointerOf<PlcTwoWords*>(results);
    if (!in || !outState || !outValue || !outCount || !outResults) return PLC_COMM_ARGUMENT;
    *outResults = nullptr;
    *outCount = 0;
    Writer request;
    request.U32(static_cast<std::uint32_t>(startIo));
    request.U32(static_cast<std::uint32_t>(station));
    request.U32(static_cast<std::uint32_t>(reserved));
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> reply;
    if (const std::int32_t code = in->Call(kFieldResult, request, reply)) return code;
    Reader r(reply.data(), reply.size());
    std::uint32_t s = 0, v = 0, n = 0;
    if (!r.U32(s) || !r.U32(v) || !r.U16(n) || r.Left() != 4u * n) return PLC_COMM_PROTOCOL_ERROR;
    *outState = static_cast<std::int32_t>(s);
    *outValue = static_cast<std::int32_t>(v);
    *outCount = static_cast<std::int32_t>(n);
    if (n == 0) return 0;
    // The result list is task memory (the C heap), freed by the caller.
    auto* pairs = static_cast<PlcTwoWords*>(std::malloc(n * sizeof(PlcTwoWords)));
    if (!pairs) return PLC_COMM_ARGUMENT;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t a = 0, b = 0;
        r.U16(a), r.U16(b);
        pairs[i].value1 = static_cast<std::uint16_t>(a);
        pairs[i].value2 = static_cast<std::uint16_t>(b);
    }
    *outResults = pairs;
    return 0;
}

#include "outside/plc/plccomm/store_entries.inc"

// After the stores' entries: it uses their helpers.
#include "outside/plc/plccomm/program_entries.inc"

// After the program entries: it uses their helpers too.
#include "outside/plc/plccomm/file_entries.inc"

// After the file entries: it uses the helpers of the store and program entries.
#include "outside/plc/plccomm/trace_entries.inc"

// After the trace entries: the CPU system's.
#include "outside/plc/plccomm/cpu_entries.inc"

// After the CPU system's entries: the device access control's.
#include "outside/plc/plccomm/access_entries.inc"

// After the access control entries: the remote operations use the program entries' helpers too.
#include "outside/plc/plccomm/operation_entries.inc"

// After the remote operations: the networks, the Ethernet unit, the board and the general controller.
#include "outside/plc/plccomm/periphery_entries.inc"
