/*
 * Runs simulated PLCs inside one process: each listens on a loopback TCP port and answers framed
 * binary requests from a machine model, its stores, its periphery and an optional field-network
 * master. Every connection has its own thread, which reads a frame, applies the faults set for
 * testing, lets Handle compute a result under the PLC's lock and sends the reply. One clock thread
 * advances the PLCs through Tick and takes the same lock, so a request never meets a half-finished
 * scan. Simulator owns the PLCs and turns text commands into calls on them. PLCs are added before
 * the clock starts, and stopping ends the threads before the state files are saved.
 */
#include "outside/plc/plcsim/simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/winmsg/winmsg.h"

namespace twr::plc {

using namespace protocol;

namespace {

// Milliseconds of the steady clock, which setting the system time does not move. The value has
// meaning only as a difference between two calls.
std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// TCP may hand over a frame in pieces, so this loops until exactly size bytes have arrived. A peer
// that closes (recv returns 0) and an error both give false; an interrupting signal just repeats
// the call.
bool RecvAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return. Without it
        // SIGPIPE would by default end the whole process, with all its PLCs.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Builds the number byte by byte, whatever the host's byte order: 78 56 34 12 gives 0x12345678.
// The casts come before the shifts because a byte of 0x80 or more shifted by 24 does not fit a
// signed int.
std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// "a.b.c.d" into four bytes.
bool ParseAddress(const std::string& text, std::uint8_t (&bytes)[4]) {
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    std::memcpy(bytes, &a.s_addr, 4);  // network order: the first number first
    return true;
}

// "aa:bb:cc:dd:ee:ff" (or "-" between) into six bytes.
bool ParseMac(const std::string& text, std::uint8_t (&bytes)[6]) {
    if (text.size() != 17) return false;
    for (int k = 0; k < 6; ++k) {
        // Each pair with its separator takes three characters, so pair k starts at 3 * k; the last
        // one, at 15, ends the 17 characters and has no separator after it.
        const std::string pair = text.substr(3 * k, 2);
        if (k < 5 && text[3 * k + 2] != ':' && text[3 * k + 2] != '-') return false;
        // Both characters are tested first because stoul would also take a sign or a leading
        // blank, as in "+1", and would throw when no digit is found.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        bytes[k] = static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16));
    }
    return true;
}

// Whether the Ethernet settings of a configuration hold (none at all hold).
bool EthernetValid(const PlcConfig& c, std::string& error) {
    if (c.ethernetAddress.empty()) return true;
    // Scratch buffers: the parsed bytes are dropped here, and the search request parses the same
    // texts again when it answers.
    std::uint8_t a[4], m[6];
    if (!ParseAddress(c.ethernetAddress, a) || !ParseAddress(c.subnetMask, a)) {
        error = "PLC " + c.name + ": Ethernet address or subnet mask invalid";
        return false;
    }
    if (!c.macAddress.empty() && !ParseMac(c.macAddress, m)) {
        error = "PLC " + c.name + ": MAC address invalid";
        return false;
    }
    if (c.ethernetComment.size() > 64) {
        error = "PLC " + c.name + ": Ethernet comment longer than 64 characters";
        return false;
    }
    return true;
}

// Returns the whole file as it stands, or throws with the path in the message. Control and Start
// turn the exception into an error text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Takes all entries or none: the first invalid one throws and no partial list is returned. The
// entries are checked here one by one; that names differ is checked later, by Simulator::Add.
std::vector<PlcConfig> LoadSimulatorConfig(const std::string& path) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(ReadFile(path));
    } catch (const nlohmann::json::exception& e) {
        // Only parse errors get the path put in front here; a file that cannot be read throws
        // another type, whose message already begins with the path.
        throw std::runtime_error(path + ": " + e.what());
    }
    const auto folder = std::filesystem::path(path).parent_path();
    // Relative names count from the configuration's folder, not the working directory: "a.txt" in
    // "conf/plcs.json" becomes "conf/a.txt". An empty name must stay empty, since it means that no
    // such file is set; joined to the folder it would look like one.
    const auto file = [&](const std::string& name) {
        if (name.empty()) return name;
        const std::filesystem::path p(name);
        return (p.is_absolute() ? p : folder / p).string();
    };
    std::vector<PlcConfig> configs;
    try {
        for (const auto& entry : doc.at("plcs")) {
            PlcConfig c;
            c.name = entry.at("name").get<std::string>();
            const auto& type = entry.at("cpuType");
            // A string lets the JSON file use hexadecimal, which JSON numbers lack. Base 0 reads
            // the prefix, so "0x20" and 32 give the same type.
            c.cpuType = type.is_string() ? static_cast<std::uint32_t>(std::stoul(type.get<std::string>(), nullptr, 0))
                                         : type.get<std::uint32_t>();
            // Port 0 leaves the choice to the system when Start binds the socket.
            c.port = entry.value("port", 0);
            c.station = entry.value("station", 0u);
            c.programFile = file(entry.value("program", std::string()));
            c.password = entry.value("password", std::string());
            c.stateFile = file(entry.value("state", std::string()));
            c.stepped = entry.value("clock", std::string("real")) == "stepped";
            c.scanMs = entry.value("scanMs", 10u);
            c.run = entry.value("run", true);
            // Without the key the configuration's own default stays. Handle reads a negative value
            // as "what the CPU type does", 0 as refused and anything else as taken.
            if (entry.contains("initialExchange")) c.initialExchange = entry.value("initialExchange", false) ? 1 : 0;
            if (entry.contains("fieldNetwork")) {
                const auto& net = entry.at("fieldNetwork");
                c.fieldStartIo = net.value("startIo", 0u);
                for (const auto& st : net.at("stations")) {
                    FieldStationConfig f;
                    f.station = st.at("station").get<std::uint32_t>();
                    f.inverterDescription = file(st.value("inverter", std::string()));  // none: generic
                    f.extension = st.value("extension", 0);
                    f.timeoutMs = st.value("timeoutMs", 1000u);
                    // Thrown inside the try block, so the handler below adds the file's path to
                    // it, as it does for a missing key or a wrong type.
                    if (f.station < 1 || f.station > 64) throw std::runtime_error("field-network station out of 1-64");
                    c.fieldStations.push_back(std::move(f));
                }
            }
            c.baudRate = entry.value("baudRate", 115200u);
            if (entry.contains("ethernet")) {
                const auto& e = entry.at("ethernet");
                c.ethernetAddress = e.at("address").get<std::string>();
                c.subnetMask = e.value("subnetMask", c.subnetMask);
                c.macAddress = e.value("mac", std::string());
                c.ethernetComment = e.value("comment", std::string());
                c.directConnection = e.value("direct", false);
            }
            ReadStoreConfig(entry, c.stores);
            ReadPeripheryConfig(entry, c.periphery);
            if (c.name.empty() || c.port < 0 || c.port > 65535 || c.password.size() > 255)
                throw std::runtime_error("PLC entry " + c.name + ": name, port or password invalid");
            // Start makes the same check again, because Simulator::Add also accepts configurations
            // that did not come through this function.
            if (std::string error; !EthernetValid(c, error)) throw std::runtime_error(error);
            configs.push_back(std::move(c));
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    return configs;
}

// Wires the parts around the one machine: stores and periphery both work on machine_ by reference.
// Nothing listens and no file is read until Start.
SimulatedPlc::SimulatedPlc(const PlcConfig& config, const CpuType& type)
    : config_(config),
      machine_(type),
      stores_(config.stores, machine_),
      periphery_(config.periphery, config.ethernetAddress, machine_),
      stepped_(config.stepped) {
    machine_.SetScanTimeMs(config.scanMs);
    if (!config.fieldStations.empty())
        field_ = std::make_unique<FieldMaster>(config.fieldStartIo, config.fieldStations, config.stepped);
    if (field_) stores_.AddFieldMasterUnit(config.fieldStartIo);
    // field_ is still null here when no field stations are configured; requests, scans and the
    // "field" command test it before they use it.
    periphery_.AttachField(field_.get());
    if (!config.periphery.loopStations.empty()) stores_.AddNetworkUnit(config.periphery.loopStartIo, kLoopUnitCode);
}

// The accept and connection threads work on this object, so they must have ended before its
// members go.
SimulatedPlc::~SimulatedPlc() { Stop(); }

// Loads everything first and opens the port last, so the first client already finds the program,
// the state and the run mode in place. On false nothing listens and no thread runs.
bool SimulatedPlc::Start(std::string& error) {
    if (!EthernetValid(config_, error)) return false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!config_.programFile.empty()) {
            std::string text;
            try {
                text = ReadFile(config_.programFile);
            } catch (const std::exception& e) {
                error = e.what();
                return false;
            }
            if (!machine_.LoadProgram(text, error)) {
                error = config_.programFile + ": " + error;
                return false;
            }
        }
        // The drive store is checked before the machine takes its part of the state file, and
        // taken after it: a refused file leaves both as they were.
        if (!config_.stateFile.empty() &&
            (!stores_.LoadDriveState(config_.stateFile, false, error) ||
             !machine_.LoadState(config_.stateFile, error) || !stores_.LoadDriveState(config_.stateFile, true, error)))
            return false;
        stores_.StoreRunningProgram();
        machine_.SetState(config_.run ? PlcRunMode::Run : PlcRunMode::Stop);
        // Starts the real clock at this moment. From a zero start the first Tick would advance the
        // machine by the steady clock's whole reading.
        lastTickMs_ = NowMs();
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Lets a restarted simulator bind its fixed port again while connections of the previous run
    // still linger in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Binds to the loopback interface, so the PLC can be reached from this host alone.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(config_.port));
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The message is built before the socket is closed, because close may overwrite errno.
        error = "PLC " + config_.name + ": port " + std::to_string(config_.port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    // getsockname has filled in the port really bound: with port 0 configured, this is the number
    // the system picked, and it is the one clients need.
    port_ = ntohs(address.sin_port);
    // Cleared before the thread starts; left true from an earlier Stop, it would end Accept at
    // once.
    stop_ = false;
    acceptThread_ = std::thread([this] { Accept(); });
    return true;
}

// A negative listenFd_ marks a PLC that is not running, so a repeated Stop, or one after a failed
// Start, returns without writing the state file.
void SimulatedPlc::Stop() {
    if (listenFd_ < 0) return;
    stop_ = true;
    // Accepting has to end before the connections are dropped; otherwise a client let in after
    // DropConnections would keep its thread, and the wait below, going.
    if (acceptThread_.joinable()) acceptThread_.join();
    ::close(listenFd_);
    listenFd_ = -1;
    DropConnections();
    {
        std::unique_lock<std::mutex> hold(connectionsLock_);
        // The connection threads are detached and cannot be joined, so running_ stands in for the
        // join. Saving after it reaches 0 means that no request can change the machine any more.
        connectionsEnded_.wait(hold, [this] { return running_ == 0; });
    }
    std::string error;
    SaveState(error);
}

void SimulatedPlc::Accept() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop see stop_ even when no client ever connects. A timeout and
        // an interrupted poll both just go round again.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Replies are small and the client waits for each one; without this option the system may
        // hold back a short packet until earlier data is acknowledged.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        {
            std::lock_guard<std::mutex> hold(connectionsLock_);
            // Entered and counted before the thread exists. Were this left to the thread, Stop
            // could see running_ at 0 and finish while the connection was just starting.
            connections_.insert(fd);
            ++running_;
        }
        std::thread([this, fd] {
            Serve(fd);
            // Removing and closing happen under one hold of the lock, so DropConnections cannot
            // shut down a descriptor number that has been closed and given to something else.
            // Notifying under the lock keeps Stop from going on, and the object from being
            // destroyed, before the call is done.
            std::lock_guard<std::mutex> hold(connectionsLock_);
            connections_.erase(fd);
            ::close(fd);
            --running_;
            connectionsEnded_.notify_all();
        }).detach();
    }
}

void SimulatedPlc::DropConnections() {
    std::lock_guard<std::mutex> hold(connectionsLock_);
    // Shuts down without closing: that wakes a thread blocked in recv, and the thread then closes
    // its own descriptor. The PLC keeps listening, so clients can connect again.
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
}

// Serves one connection, one request at a time, until the peer closes, a frame is unusable or
// Answer gives false. The open state and the loop-back bytes live here, so each connection has its
// own and both vanish with it.
void SimulatedPlc::Serve(int fd) {
    bool opened = false;
    std::vector<std::uint8_t> loopBack;  // the raw port is a loop-back plug
    for (;;) {
        // The header holds, little-endian, the magic number at byte 0, the command at 4, the
        // sequence number at 6 and the payload length at 8.
        std::uint8_t header[kRequestHeader];
        if (!RecvAll(fd, header, sizeof header)) return;
        const std::uint32_t length = Le32(header + 8);
        // An unknown frame or an over-long payload ends the connection before anything is read.
        if (Le32(header) != kRequestMagic || length > kMaxPayload) return;
        std::vector<std::uint8_t> payload(length);
        if (length && !RecvAll(fd, payload.data(), length)) return;
        // Low byte first: 02 01 is command 0x0102, which is 258.
        const std::uint16_t command = static_cast<std::uint16_t>(header[4] | header[5] << 8);
        const std::uint16_t sequence = static_cast<std::uint16_t>(header[6] | header[7] << 8);
        if (!Answer(fd, command, sequence, payload, opened, loopBack)) return;
    }
}

// Takes the lock twice, first to decide on the faults and then to run the request, and waits out a
// delay in between without it, so other connections and the clock go on. False ends the connection
// without a reply.
bool SimulatedPlc::Answer(int fd, std::uint16_t command, std::uint16_t sequence,
                          const std::vector<std::uint8_t>& payload, bool& opened, std::vector<std::uint8_t>& loopBack) {
    std::uint32_t delayMs = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Counted before any fault applies, so "counts" includes requests that were lost, refused
        // or failed.
        ++counts_[command];
        ++received_;
        // received_ runs over all connections and commands of this PLC: with lossEvery_ at 3, the
        // third, sixth and ninth requests get no answer.
        if (lossEvery_ > 0 && received_ % static_cast<std::uint64_t>(lossEvery_) == 0) return false;  // lost
        // The count rule shared by refusals, delays and failures: a positive count is used up one
        // by one, 0 is off, and a negative count never runs out.
        if (auto r = refusals_.find(command); r != refusals_.end() && r->second != 0) {
            if (r->second > 0) --r->second;
            return false;
        }
        if (auto d = delays_.find(command); d != delays_.end() && d->second.count != 0) {
            delayMs = d->second.ms;
            if (d->second.count > 0) --d->second.count;
        }
    }
    // A delayed answer waits in small steps, so a drop or the simulator's end cuts it short.
    for (const std::uint64_t until = NowMs() + delayMs; NowMs() < until && !stop_;) {
        // Asks for the peer's hang-up only, not for readable data; a next request already waiting
        // would otherwise make poll return at once and the loop spin.
        pollfd p{fd, POLLRDHUP, 0};
        ::poll(&p, 1, 10);
        if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return false;
    }
    Writer out;
    std::uint32_t result;
    {
        // Held for the whole request, so a read or write of many devices falls between two clock
        // ticks and does not mix with another client's.
        std::lock_guard<std::mutex> hold(lock_);
        Reader in(payload.data(), payload.size());
        result = Handle(command, in, out, opened, loopBack);
    }
    Writer frame;
    // The reply repeats the command and sequence number, so the client can match it to its
    // request, then gives the result and the payload's length. An unsuccessful result is sent as a
    // normal frame, and the connection stays open.
    frame.U32(kReplyMagic);
    frame.U16(command);
    frame.U16(sequence);
    frame.U32(result);
    frame.U32(static_cast<std::uint32_t>(out.bytes.size()));
    frame.bytes.insert(frame.bytes.end(), out.bytes.begin(), out.bytes.end());
    return SendAll(fd, frame.bytes.data(), frame.bytes.size());
}

// Runs one request under the lock; its result, and its reply payload in `out`.
std::uint32_t SimulatedPlc::Handle(std::uint16_t command, Reader& in, Writer& out, bool& opened,
                                   std::vector<std::uint8_t>& loopBack) {
    const CpuType& type = machine_.Type();
    // The order of the checks decides which result a client sees: a command the type lacks is
    // reported as such even on an unopened connection, and a failure set by "fail" comes before
    // the test for being open.
    if (withdrawn_.count(command) || !type.commands.count(command)) return kNotSupported;
    if (auto f = failures_.find(command); f != failures_.end() && f->second.count != 0) {
        if (f->second.count > 0) --f->second.count;
        return f->second.result;
    }
    // These three commands answer before an open: opening itself, and the two that tell a client
    // what it has found.
    if (command != kOpen && command != kIdentify && command != kSearch && !opened) return kNotOpen;
    // A device kind of the type, by code; null when the type has none.
    const auto kindOf = [&](std::uint32_t code) -> const DeviceKind* {
        // Two tests: the code must be known at all, and this CPU type must have at least one
        // device of the kind. Later cases may then rely on a nonzero count.
        const DeviceKind* kind = FindDeviceKind(static_cast<int>(code));
        return kind && type.Count(kind->code) > 0 ? kind : nullptr;
    };
    // Keeps 64 bytes of the payload free for the fields around the data. With a limit of 64 KiB
    // that leaves (65536 - 64) / 2 = 32736 words.
    const std::uint32_t maxWords = (kMaxPayload - 64) / 2;
    if (command >= kFirstOperationCommand && command <= kLastOperationCommand) return Operate(command, in, out);
    if (command >= kFirstPeripheryCommand && command <= kLastPeripheryCommand)
        return periphery_.Handle(command, in, out);
    if (const std::uint32_t refused = ReadProtection(command, in); refused != kOk) return refused;
    switch (command) {
    case kOpen: {
        std::uint32_t cpu, station, mode;
        std::string password;
        std::string host;
        if (!in.U32(cpu) || !in.U32(station) || !in.U32(mode) || !in.Text(password)) return kArgumentInvalid;
        if (in.Left() != 0 && !in.Text(host)) return kArgumentInvalid;  // the host text is optional
        // Recorded before the checks, so "last-open" also shows an attempt that is then turned
        // down. The password is kept as stars, one per character: host "h" with a password of
        // three characters is stored as "h;***".
        lastOpen_ = {true,
                     cpu,
                     station,
                     mode,
                     std::string(password.size(), '*'),
                     password.empty() ? host : host + ";" + std::string(password.size(), '*')};
        // A client that sends 0xFFFF skips the type check and learns the actual type from the
        // reply.
        if (cpu != 0xFFFF && cpu != type.type) return kCpuMismatch;
        if (password != config_.password) return kPasswordMismatch;
        opened = true;
        out.U32(type.type);
        return kOk;
    }
    case kInitial: {
        std::uint32_t mode;
        if (!in.U32(mode)) return kArgumentInvalid;
        // A negative setting falls back to the CPU type's own behaviour; 0 or more overrides it in
        // either direction.
        if (!(config_.initialExchange < 0 ? type.initialExchange : config_.initialExchange != 0)) return kNotSupported;
        return mode == 1 || mode == 3 ? kOk : kArgumentInvalid;
    }
    case kClose:
        // The TCP connection itself stays up, and a new open may follow on it. Bytes still held by
        // the loop-back do not carry over.
        opened = false;
        loopBack.clear();
        return kOk;
    case kRawSend: {
        // The raw port is a loop-back plug: what is sent comes back, up to 64 KiB held.
        const std::size_t n = in.Left();
        // Checked for the whole send before the first byte is stored, so a send that does not fit
        // leaves the held bytes as they were.
        if (loopBack.size() + n > kMaxPayload) return kArgumentInvalid;
        std::uint32_t byte = 0;
        for (std::size_t k = 0; k < n && in.U8(byte); ++k) loopBack.push_back(static_cast<std::uint8_t>(byte));
        return kOk;
    }
    case kRawReceive: {
        std::uint32_t room = 0;
        if (!in.U32(room) || in.Left() != 0) return kArgumentInvalid;
        // Gives the smallest of what is asked, what is held and what fits a reply. An empty
        // loop-back therefore answers kOk with no bytes, and the oldest bytes leave first.
        const std::size_t n = std::min<std::size_t>({room, loopBack.size(), kMaxPayload - 64});
        for (std::size_t k = 0; k < n; ++k) out.U8(loopBack[k]);
        loopBack.erase(loopBack.begin(), loopBack.begin() + static_cast<std::ptrdiff_t>(n));
        return kOk;
    }
    case kFieldExecute: {
        std::uint32_t startIo, station, reserved, kind, n;
        // One step takes 6 bytes, two single bytes and two 16-bit numbers, so two steps need
        // exactly 12 left. Checking this before the vector is made ties its size to data that
        // really arrived.
        if (!in.U32(startIo) || !in.U32(station) || !in.U32(reserved) || !in.U32(kind) || !in.U16(n) ||
            in.Left() != 6u * n)
            return kArgumentInvalid;
        std::vector<FieldStep> steps(n);
        for (FieldStep& st : steps) {
            std::uint32_t k = 0, d = 0, num = 0, v = 0;  // the length was checked: every read succeeds
            in.U8(k), in.U8(d), in.U16(num), in.U16(v);
            st = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(d), static_cast<std::uint16_t>(num),
                  static_cast<std::uint16_t>(v)};
        }
        // Comes after the payload checks, so a malformed request is reported as malformed even on
        // a PLC without a field network.
        if (!field_) return kNoStation;
        return field_->Execute(startIo, station, steps);
    }
    case kFieldResult: {
        std::uint32_t startIo, station, reserved;
        if (!in.U32(startIo) || !in.U32(station) || !in.U32(reserved) || in.Left() != 0) return kArgumentInvalid;
        if (!field_) return kNoStation;
        FieldResult r;
        const std::uint32_t result = field_->Result(startIo, station, r);
        if (result != kOk) return result;
        out.U32(static_cast<std::uint32_t>(r.state));
        // The second number is the value count when the state is -1, otherwise the state again.
        // State -1 with three values sends 0xFFFFFFFF, then 3, then the count 3 and the numbered
        // values.
        out.U32(static_cast<std::uint32_t>(r.state == -1 ? static_cast<std::int32_t>(r.values.size()) : r.state));
        out.U16(static_cast<std::uint32_t>(r.values.size()));
        for (std::size_t i = 0; i < r.values.size(); ++i) {
            out.U16(static_cast<std::uint32_t>(i));
            out.U16(r.values[i]);
        }
        return kOk;
    }
    case kSearch: {
        if (config_.ethernetAddress.empty()) return kNotSupported;
        std::uint8_t address[4], mask[4], mac[6];
        // The return values can be ignored: Start has refused a configuration whose address or
        // mask does not parse.
        ParseAddress(config_.ethernetAddress, address);
        ParseAddress(config_.subnetMask, mask);
        if (config_.macAddress.empty() || !ParseMac(config_.macAddress, mac)) {
            // Without a configured MAC one is made from the last three address bytes, so it stays
            // the same from run to run: bytes 1, 2 and 3 give 02:00:00:01:02:03. The first byte,
            // 0x02, marks a locally administered address.
            const std::uint8_t local[6] = {0x02, 0, 0, address[1], address[2], address[3]};
            std::memcpy(mac, local, sizeof mac);
        }
        for (auto b : address) out.U8(b);
        for (auto b : mask) out.U8(b);
        for (auto b : mac) out.U8(b);
        out.U8(config_.directConnection ? 1 : 0);
        out.Text(type.name);
        out.Text(config_.name);
        out.Text(config_.ethernetComment);
        return kOk;
    }
    case kBaudRate:
        if (in.Left() != 0) return kArgumentInvalid;
        out.U32(config_.baudRate);
        return kOk;
    case kPassword: {
        // The remote password: the four bytes must be the PLC's (a PLC without one takes any).
        if (in.Left() != 4) return kArgumentInvalid;
        std::string bytes(4, '\0');
        for (char& c : bytes) {
            std::uint32_t b = 0;
            in.U8(b);
            c = static_cast<char>(b);
        }
        return config_.password.empty() || bytes == config_.password ? kOk : kPasswordMismatch;
    }
    case kIdentify:
        out.U32(type.type);
        out.U32(config_.station);
        out.U32(static_cast<std::uint32_t>(type.tracePattern));
        // A name from the stored parameters, taken over at a power cycle, goes before the
        // configured one. The search reply keeps using the configured name.
        out.Text(plcName_.empty() ? config_.name : plcName_);
        return kOk;
    case kRangeTable:
        out.U16(static_cast<std::uint32_t>(type.ranges.size()));
        for (const auto& r : type.ranges) {
            out.U8(static_cast<std::uint32_t>(r.code));
            out.U8(r.classification);
            out.U16(r.count);
        }
        return kOk;
    case kCheck: {
        std::uint32_t mode, count;
        std::string text;
        if (!in.U32(mode) || !in.U32(count) || !in.Text(text) || mode > 1) return kArgumentInvalid;
        const auto device = ParseDevice(text);
        if (!device || !kindOf(static_cast<std::uint32_t>(device->code))) return kDeviceInvalid;
        // Read as signed, so a count of 0xFFFFFFFF is -1 and refused in mode 0. Mode 1 does not
        // use the count and checks a single device.
        const auto words = static_cast<std::int32_t>(count);
        if (mode == 0 && (words < 0 || static_cast<std::uint32_t>(words) > maxWords)) return kArgumentInvalid;
        // A block of 0 words checks the device alone (the access that follows moves nothing).
        const std::uint32_t span =
            mode == 1 || words == 0 ? 1 : PlcMachine::DevicesSpanned(device->code, static_cast<std::uint32_t>(words));
        // The span is in devices, not words, because how many devices a word covers depends on the
        // kind. The reply returns the parsed device, so the client need not parse the text itself.
        if (!machine_.InRange(device->code, device->number, span)) return kRangeExceeded;
        out.U32(static_cast<std::uint32_t>(device->code));
        out.U32(static_cast<std::uint32_t>(WidthClass(device->code)));
        out.U32(device->number);
        out.Text(DeviceText(*device));
        return kOk;
    }
    case kRead:
    case kWrite:
    case kBlocksRead:
    case kBlocksWrite: {
        struct Block {
            const DeviceKind* kind;
            std::uint32_t number, words;
        };
        // All block headers are read and checked before the first word moves. A bad third block
        // thus leaves the first two unwritten, and no half-filled reply goes out.
        std::vector<Block> blocks;
        std::uint32_t n = 1, total = 0;
        // The single forms carry no block count and keep n at 1; from there on they run as a list
        // of one block.
        if ((command == kBlocksRead || command == kBlocksWrite) && (!in.U16(n) || n == 0)) return kArgumentInvalid;
        for (std::uint32_t k = 0; k < n; ++k) {
            std::uint32_t code, number, words;
            if (!in.U8(code) || !in.U32(number) || !in.U32(words)) return kArgumentInvalid;
            const DeviceKind* kind = kindOf(code);
            if (!kind) return kDeviceInvalid;
            // Testing words alone first keeps the sum from wrapping: total never exceeds maxWords,
            // so adding a number no larger than that fits 32 bits. The limit holds for all blocks
            // together.
            if (words == 0 || words > maxWords || total + words > maxWords) return kArgumentInvalid;
            if (!machine_.InRange(kind->code, number, PlcMachine::DevicesSpanned(kind->code, words)))
                return kRangeExceeded;
            blocks.push_back({kind, number, words});
            total += words;
        }
        const bool write = command == kWrite || command == kBlocksWrite;
        // The data follows the last header and must fill the rest exactly: blocks of 3 and 5 words
        // need 16 bytes. The reads below can then ignore U16's result.
        if (write && in.Left() != static_cast<std::size_t>(total) * 2) return kArgumentInvalid;
        for (const auto& b : blocks) {
            if (write) {
                std::vector<std::uint16_t> values(b.words);
                for (auto& v : values) {
                    std::uint32_t w;
                    in.U16(w);
                    v = static_cast<std::uint16_t>(w);
                }
                machine_.WriteWords(b.kind->code, b.number, values);
            } else {
                // The words of all blocks are appended in request order with no marks between
                // them; the client splits them by the lengths it asked for.
                out.Words(machine_.ReadWords(b.kind->code, b.number, b.words));
            }
        }
        return kOk;
    }
    case kRandomRead:
    case kRandomWrite: {
        std::uint32_t n;
        if (!in.U16(n) || n == 0) return kArgumentInvalid;
        struct Item {
            const DeviceKind* kind;
            std::uint32_t number, value;
        };
        // As with blocks, the list is checked in full before any device is touched, so a refused
        // random write changes nothing.
        std::vector<Item> items;
        for (std::uint32_t k = 0; k < n; ++k) {
            std::uint32_t code, number, value = 0;
            if (!in.U8(code) || !in.U32(number) || (command == kRandomWrite && !in.U32(value))) return kArgumentInvalid;
            const DeviceKind* kind = kindOf(code);
            if (!kind) return kDeviceInvalid;
            if (!machine_.InRange(kind->code, number)) return kRangeExceeded;
            items.push_back({kind, number, value});
        }
        if (in.Left() != 0) return kArgumentInvalid;
        for (const auto& i : items) {
            if (command == kRandomWrite) {
                // A kind of width class 3 takes all 32 bits; for the others only the low 16 count,
                // so 0x12345 is stored as 0x2345. The read below uses the same split, so the
                // length of each item in the reply depends on its kind.
                machine_.Set(i.kind->code, i.number,
                             i.kind->widthClass == 3 ? static_cast<std::int64_t>(i.value)
                                                     : static_cast<std::int64_t>(i.value & 0xFFFF));
            } else if (i.kind->widthClass == 3) {
                out.U32(static_cast<std::uint32_t>(machine_.Get(i.kind->code, i.number)));
            } else {
                out.U16(static_cast<std::uint32_t>(machine_.Get(i.kind->code, i.number)));
            }
        }
        if (command == kRandomRead) stores_.ConditionResults(out);  // the read condition's evaluation
        return kOk;
    }
    case kSize: {
        std::uint32_t code;
        if (!in.U8(code)) return kArgumentInvalid;
        const DeviceKind* kind = kindOf(code);
        if (!kind) return kDeviceInvalid;
        out.U32(type.Count(kind->code));
        return kOk;
    }
    case kClear: {
        std::uint32_t code;
        std::string file;
        if (!in.U8(code) || !in.Text(file)) return kArgumentInvalid;
        const DeviceKind* kind = kindOf(code);
        if (!kind) return kDeviceInvalid;
        // The model has one file-register file: the empty name.
        if ((kind->code == DeviceCode::R || kind->code == DeviceCode::ZR) && !file.empty()) return kArgumentInvalid;
        machine_.Clear(kind->code);
        return kOk;
    }
    case kSupportFunction: return in.Left() != 0 ? kArgumentInvalid : SupportFunctions(out);
    // Everything not named above goes to the stores, which decide on the result.
    default: return stores_.Handle(command, in, out);
    }
}

void SimulatedPlc::SetState(PlcRunMode state) {
    std::lock_guard<std::mutex> hold(lock_);
    // The change to RUN takes the stored program "MAIN" of drive 0 (and the programs joined to it).
    if (state == PlcRunMode::Run && machine_.State() != PlcRunMode::Run) LoadScanPrograms();
    // Set after the test above, which needs the old mode: asking for RUN while already in RUN
    // loads nothing again.
    machine_.SetState(state);
}

void SimulatedPlc::PowerCycle() {
    std::lock_guard<std::mutex> hold(lock_);
    PowerCycleLocked();
}

// The caller must hold lock_. It is a plain mutex, and locking it twice in one thread would hang,
// which is why the locking form is a separate method.
void SimulatedPlc::PowerCycleLocked() {
    machine_.SetState(PlcRunMode::Stop);
    machine_.PowerCycle();
    // The stored parameters take effect: the PLC name, the latch range (the latch relays outside
    // it are cleared), the watchdog (a scan time above it keeps the PLC in STOP) and RUN at power-on.
    bool run = true;
    std::uint32_t watchdogMs = 0;
    // Emptied first, so that after the name parameter has been deleted the configured name shows
    // again.
    plcName_.clear();
    for (const ParameterItem& item : stores_.PowerOnParameters()) {
        const auto& d = item.data;
        if (item.kind == kParamPlcName) {
            // The stored name may fill its data without a closing zero; strnlen stops at the first
            // zero or at the end, whichever comes first.
            plcName_.assign(reinterpret_cast<const char*>(d.data()),
                            strnlen(reinterpret_cast<const char*>(d.data()), d.size()));
        } else if (item.kind == kParamLatchRange) {
            // Two little-endian 16-bit numbers, both inside the range: 0A 00 14 00 keeps relays 10
            // to 20 and sets every other L relay to 0.
            const std::uint32_t first = d[0] | d[1] << 8, last = d[2] | d[3] << 8;
            const std::uint32_t relays = machine_.Type().Count(DeviceCode::L);
            for (std::uint32_t n = 0; n < relays; ++n)
                if (n < first || n > last) machine_.Set(DeviceCode::L, n, 0);
        } else if (item.kind == kParamWatchdogMs) {
            watchdogMs = d[0] | d[1] << 8;
        } else if (item.kind == kParamRunAtPowerOn) {
            run = d[0] != 0;
        }
    }
    stores_.CopyParametersToMemory();
    // Decided after the loop, so the order of the stored items does not matter. A scan of 300 ms
    // under a watchdog of 200 stays in STOP, an equal scan time still runs, and 0 means no
    // watchdog.
    if (watchdogMs != 0 && machine_.ScanTimeMs() > watchdogMs) run = false;
    if (run) {
        LoadScanPrograms();
        machine_.SetState(PlcRunMode::Run);
    }
}

PlcRunMode SimulatedPlc::State() {
    std::lock_guard<std::mutex> hold(lock_);
    return machine_.State();
}

// On an error the stores are left alone, so they go on holding the program stored before.
bool SimulatedPlc::LoadProgram(const std::string& text, std::string& error) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!machine_.LoadProgram(text, error)) return false;
    stores_.StoreRunningProgram();  // a client reads back what was loaded
    return true;
}

std::int64_t SimulatedPlc::Get(DeviceCode code, std::uint32_t number) {
    std::lock_guard<std::mutex> hold(lock_);
    return machine_.Get(code, number);
}

void SimulatedPlc::Set(DeviceCode code, std::uint32_t number, std::int64_t value) {
    std::lock_guard<std::mutex> hold(lock_);
    machine_.Set(code, number, value);
}

// Machine and field network move by the same time under one hold of the lock, so no request sees
// one ahead of the other. It works on either clock; with the real one, Tick adds its own time as
// well.
void SimulatedPlc::StepClock(std::uint32_t ms) {
    std::lock_guard<std::mutex> hold(lock_);
    machine_.StepClock(ms);
    FieldScans(ms);
}

// The caller must hold lock_. Besides the field scans it passes the time on to the stores and the
// periphery, also on a PLC without a field network.
void SimulatedPlc::FieldScans(std::uint32_t ms) {
    // The fallback matters for the loop below: with a scan of 0 it would never end.
    const std::uint32_t scan = config_.scanMs > 0 ? config_.scanMs : 10;
    stores_.Scans(ms, scan);  // the backup and the drive copy
    peripheryMs_ += ms;
    periphery_.ObserveField(peripheryMs_);
    if (!field_) return;
    fieldMs_ += ms;
    // Whole scans are run and the rest is kept: 25 ms at a scan of 10 gives two scans and leaves
    // 5, so another 5 ms completes the third.
    while (fieldMs_ >= scan) {
        field_->Scan(scan);
        fieldMs_ -= scan;
    }
}

void SimulatedPlc::SetStepped(bool stepped) {
    std::lock_guard<std::mutex> hold(lock_);
    stepped_ = stepped;
    // Time spent on the stepped clock must not be made up: without the reset, the first Tick after
    // a return to "real" would advance through all of it at once.
    lastTickMs_ = NowMs();
}

void SimulatedPlc::Tick() {
    std::lock_guard<std::mutex> hold(lock_);
    if (stepped_) return;
    const std::uint64_t now = NowMs();
    // Advances by the time measured since the last tick, not by a fixed step, because the clock
    // thread's sleep runs longer than asked. A tick 13 ms after the last one moves the PLC by 13
    // ms.
    machine_.Advance(static_cast<std::uint32_t>(now - lastTickMs_));
    FieldScans(static_cast<std::uint32_t>(now - lastTickMs_));
    lastTickMs_ = now;
}

bool SimulatedPlc::SaveState(std::string& error) {
    std::lock_guard<std::mutex> hold(lock_);
    // A PLC without a state file counts as saved, so callers need not test for one.
    if (config_.stateFile.empty()) return true;
    // The drive store travels as an extra member of the machine's own state file, so both parts
    // are written together; Start reads both back from that file.
    const nlohmann::json more = {{"driveStore", stores_.DriveState()}};
    return machine_.SaveState(config_.stateFile, error, &more);
}

// Replaces an earlier delay for the command. The delay applies to the next count requests; a
// negative count lasts until changed, and 0 switches it off.
void SimulatedPlc::Delay(int command, std::uint32_t ms, int count) {
    std::lock_guard<std::mutex> hold(lock_);
    delays_[command] = {ms, count};
}

void SimulatedPlc::Refuse(int command, int count) {
    std::lock_guard<std::mutex> hold(lock_);
    refusals_[command] = count;
}

void SimulatedPlc::Fail(int command, std::uint32_t result, int count) {
    std::lock_guard<std::mutex> hold(lock_);
    failures_[command] = {result, count};
}

void SimulatedPlc::SetInitialExchange(int takes) {
    std::lock_guard<std::mutex> hold(lock_);
    config_.initialExchange = takes;
}

void SimulatedPlc::SetLoss(int every) {
    std::lock_guard<std::mutex> hold(lock_);
    lossEvery_ = every > 0 ? every : 0;
    // Counting begins anew, so the first loss comes exactly that many requests after this call:
    // with 3, the third from now.
    received_ = 0;
}

void SimulatedPlc::SetBaudRate(std::uint32_t baudRate) {
    std::lock_guard<std::mutex> hold(lock_);
    config_.baudRate = baudRate;
}

void SimulatedPlc::SetDirectConnection(bool direct) {
    std::lock_guard<std::mutex> hold(lock_);
    config_.directConnection = direct;
}

// A withdrawn command is answered as one the CPU type does not have. Restoring lifts just that; it
// does not add a command the type lacks.
void SimulatedPlc::Withdraw(int command, bool withdrawn) {
    std::lock_guard<std::mutex> hold(lock_);
    if (withdrawn)
        withdrawn_.insert(command);
    else
        withdrawn_.erase(command);
}

std::uint64_t SimulatedPlc::Requests(int command) {
    std::lock_guard<std::mutex> hold(lock_);
    // A command never received is entered here with 0, so no separate lookup is needed.
    return counts_[command];
}

OpenRequest SimulatedPlc::LastOpen() {
    std::lock_guard<std::mutex> hold(lock_);
    return lastOpen_;
}

// ---- the simulator ---------------------------------------------------------------------------

Simulator::~Simulator() { Stop(); }

// Names must be unique because Find returns the first match, and a second PLC of that name could
// not be reached by a command.
bool Simulator::Add(const PlcConfig& config, std::string& error) {
    if (Find(config.name)) {
        error = "a second PLC named " + config.name;
        return false;
    }
    const CpuType* type = nullptr;
    try {
        type = FindCpuType(DefaultCpuTypes(), config.cpuType);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (!type) {
        error = "PLC " + config.name + ": unknown CPU type " + std::to_string(config.cpuType);
        return false;
    }
    // Held by pointer, so its address stays fixed when plcs_ grows; the PLC's own threads and the
    // window callbacks keep that address. A PLC that fails to start is destroyed here and never
    // enters the list.
    auto plc = std::make_unique<SimulatedPlc>(config, *type);
    if (!plc->Start(error)) return false;
    plcs_.push_back(std::move(plc));
    return true;
}

// Null when no PLC has the name. The simulator keeps ownership, so the pointer is good for as long
// as the simulator lives.
SimulatedPlc* Simulator::Find(const std::string& name) {
    for (auto& p : plcs_)
        if (p->Name() == name) return p.get();
    return nullptr;
}

std::vector<SimulatedPlc*> Simulator::Plcs() {
    std::vector<SimulatedPlc*> list;
    for (auto& p : plcs_) list.push_back(p.get());
    return list;
}

// Stops at the first window that cannot be made. Those made before it stay in windows_, and
// DestroyWindows removes them.
bool Simulator::CreateWindows(std::string& error) {
    for (auto& p : plcs_) {
        SimulatedPlc* plc = p.get();
        const winmsg::HWND window = winmsg::CreateWindow(
            PlcWindowTitle(plc->Name()),
            [plc](winmsg::HWND w, UINT message, winmsg::WPARAM wParam, winmsg::LPARAM lParam) -> winmsg::LRESULT {
                // The window exists for this one question: a client that knows the PLC's name
                // finds the window by its title and gets the TCP port as the message result.
                if (message == kPortQuery) return plc->Port();
                return winmsg::DefWindowProc(w, message, wParam, lParam);
            });
        if (window == 0) {
            error = "no window for PLC " + plc->Name() + " (window-message folder refused?)";
            return false;
        }
        windows_.push_back(window);
    }
    return true;
}

void Simulator::DestroyWindows() {
    for (auto w : windows_) winmsg::DestroyWindow(w);
    windows_.clear();
}

// For a program whose main thread does not serve window messages: one thread creates the windows,
// serves them and destroys them. The call returns once creation has succeeded or failed, and a
// second call while the thread exists does nothing.
bool Simulator::StartWindowThread(std::string& error) {
    if (windowThread_.joinable()) return true;
    std::promise<std::string> made;
    std::future<std::string> result = made.get_future();
    stopWindows_ = false;
    windowThread_ = std::thread([this, &made] {
        std::string why;
        const bool ok = CreateWindows(why);
        // The result travels as text, where an empty string means success; the caller waits for it
        // in result.get().
        made.set_value(ok ? std::string() : why);
        while (ok && !stopWindows_) winmsg::WaitAndServe(20);
        // Also reached when creation failed, since the loop is then skipped; it removes the
        // windows made before the failing one.
        DestroyWindows();
    });
    error = result.get();
    if (error.empty()) return true;
    // The thread is already on its way out. Joining it leaves windowThread_ free for another
    // attempt.
    windowThread_.join();
    return false;
}

void Simulator::StopWindowThread() {
    stopWindows_ = true;
    if (windowThread_.joinable()) windowThread_.join();
}

// One thread drives all PLCs and a second call does nothing. It walks plcs_ without a lock, so the
// PLCs have to be added before this is called.
void Simulator::StartClock() {
    if (clock_.joinable()) return;
    stopClock_ = false;
    clock_ = std::thread([this] {
        while (!stopClock_) {
            for (auto& p : plcs_) p->Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

// The window and clock threads use the PLCs, so both end first. Every step tests whether there is
// anything to stop, so the destructor may call this again after an explicit Stop.
void Simulator::Stop() {
    StopWindowThread();
    stopClock_ = true;
    if (clock_.joinable()) clock_.join();
    for (auto& p : plcs_) p->Stop();
}

// Runs one command line and always returns text that begins with "ok" or "error". Apart from
// "list", the second word names the PLC. A verb whose arguments do not fit falls through all the
// tests to the last line.
std::string Simulator::Control(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) return "error empty command";
    const std::string& verb = w[0];
    if (verb == "list") {
        std::string answer = "ok";
        for (auto& p : plcs_) {
            char type[16];
            std::snprintf(type, sizeof type, "0x%X", p->Config().cpuType);
            answer += "\n" + p->Name() + " port " + std::to_string(p->Port()) + " type " + type + " " +
                      PlcRunModeName(p->State()) + (p->Stepped() ? " stepped" : " real");
        }
        return answer;
    }
    if (w.size() < 2) return "error usage: " + verb + " NAME ...";
    SimulatedPlc* plc = Find(w[1]);
    if (!plc) return "error no PLC named " + w[1];
    const auto number = [](const std::string& text, long long& value) {
        char* end = nullptr;
        // Base 0 takes "16", "0x10" and "020" as the same number. The end test then refuses text
        // with anything left over, such as "12ms".
        value = std::strtoll(text.c_str(), &end, 0);
        return !text.empty() && *end == '\0';
    };
    const auto device = [&](const std::string& text, DeviceRef& ref) {
        const auto parsed = ParseDevice(text);
        // Checked against this PLC's CPU type, since a device text can be well formed and still
        // name a kind or a number the type does not have.
        if (!parsed || !FindCpuType(DefaultCpuTypes(), plc->Config().cpuType)->Count(parsed->code) ||
            parsed->number >= FindCpuType(DefaultCpuTypes(), plc->Config().cpuType)->Count(parsed->code))
            return false;
        ref = *parsed;
        return true;
    };
    // A missing word gives 0, which the conditions below treat as no command, so the argument
    // lists need no test of their own for it.
    const auto commandOf = [&](std::size_t at) { return at < w.size() ? CommandNumber(w[at]) : 0; };
    // The -1 is what "delay", "refuse" and "fail" pass on when no count is given, and it means
    // without end.
    long long value = 0, count = -1;
    DeviceRef ref{};
    if (verb == "run" || verb == "stop" || verb == "pause") {
        plc->SetState(verb == "run" ? PlcRunMode::Run : verb == "stop" ? PlcRunMode::Stop : PlcRunMode::Pause);
        return std::string("ok ") + PlcRunModeName(plc->State());
    }
    if ((verb == "input" || verb == "set") && w.size() == 4) {
        // "input" is "set" narrowed to X devices; beyond that test the two do the same.
        if (!device(w[2], ref) || !number(w[3], value) || (verb == "input" && ref.code != DeviceCode::X))
            return "error device or value invalid";
        plc->Set(ref.code, ref.number, value);
        return "ok";
    }
    if (verb == "get" && (w.size() == 3 || w.size() == 4)) {
        if (!device(w[2], ref) || (w.size() == 4 && (!number(w[3], count) || count < 1 || count > 256)))
            return "error device or count invalid";
        std::string answer = "ok";
        // Each Get takes the lock by itself, so on a running real clock the values may come from
        // different scans. With the clock stepped, time stands still between them.
        for (long long k = 0; k < (w.size() == 4 ? count : 1); ++k)
            answer += " " + std::to_string(plc->Get(ref.code, ref.number + static_cast<std::uint32_t>(k)));
        return answer;
    }
    if (verb == "load" && w.size() == 3) {
        std::string error;
        try {
            // The path is used as given, relative to the simulator's working directory, unlike the
            // program names in the configuration.
            if (!plc->LoadProgram(ReadFile(w[2]), error)) return "error " + error;
        } catch (const std::exception& e) {
            return std::string("error ") + e.what();
        }
        return "ok";
    }
    if (verb == "load-code" && w.size() == 3) {
        // A program in the PLC's program layout, in place of the running one as "load" does.
        std::string error;
        try {
            const std::string file = ReadFile(w[2]);
            Program program;
            // The decoded program must be complete, with END as its last instruction. It is then
            // turned into text, so it passes through the same loading as "load" and is stored for
            // clients in the same way.
            if (!DecodeProgram(std::vector<std::uint8_t>(file.begin(), file.end()), program) ||
                program.instructions.empty() || program.instructions.back().op != Op::END)
                return "error not a whole program in the PLC's program layout";
            if (!plc->LoadProgram(ProgramText(program), error)) return "error " + error;
        } catch (const std::exception& e) {
            return std::string("error ") + e.what();
        }
        return "ok";
    }
    // Both calls return true when the command was theirs, with the answer filled in. They come
    // before the verbs below, so a verb they take never gets further.
    if (std::string answer; plc->CpuControl(w, answer)) return answer;
    if (std::string answer; plc->PeripheryControl(w, answer)) return answer;
    if (verb == "power" && w.size() == 2) {
        plc->PowerCycle();
        return std::string("ok ") + PlcRunModeName(plc->State());
    }
    if (verb == "clock" && w.size() == 3 && (w[2] == "stepped" || w[2] == "real")) {
        plc->SetStepped(w[2] == "stepped");
        return "ok";
    }
    if (verb == "step" && w.size() == 3 && number(w[2], value) && value > 0 && value <= 86400000) {
        plc->StepClock(static_cast<std::uint32_t>(value));
        return "ok";
    }
    if (verb == "scans" && w.size() == 3 && number(w[2], value) && value > 0 && value <= 100000) {
        // Runs that many scans on the stepped clock and leaves the clock stopped there.
        plc->SetStepped(true);
        // Five scans at 20 ms step the clock by 100 ms. The fallback of 10 for a scan time of 0
        // matches the one in FieldScans.
        plc->StepClock(static_cast<std::uint32_t>(value) * (plc->Config().scanMs > 0 ? plc->Config().scanMs : 10));
        return "ok";
    }
    if (verb == "drop" && w.size() == 2) {
        plc->DropConnections();
        return "ok";
    }
    // With "delay NAME COMMAND 500 2" the next two such requests are answered half a second late
    // and the third at once.
    if (verb == "delay" && (w.size() == 4 || w.size() == 5) && commandOf(2) && number(w[3], value) && value >= 0 &&
        (w.size() == 4 || number(w[4], count))) {
        plc->Delay(commandOf(2), static_cast<std::uint32_t>(value), static_cast<int>(count));
        return "ok";
    }
    if (verb == "refuse" && (w.size() == 3 || w.size() == 4) && commandOf(2) &&
        (w.size() == 3 || number(w[3], count))) {
        plc->Refuse(commandOf(2), static_cast<int>(count));
        return "ok";
    }
    // The result must be nonzero and fit 16 bits; it is sent to the client in place of running the
    // command.
    if (verb == "fail" && (w.size() == 4 || w.size() == 5) && commandOf(2) && number(w[3], value) && value > 0 &&
        value <= 0xFFFF && (w.size() == 4 || number(w[4], count))) {
        plc->Fail(commandOf(2), static_cast<std::uint32_t>(value), static_cast<int>(count));
        return "ok";
    }
    if (verb == "initial" && w.size() == 3 && (w[2] == "yes" || w[2] == "no" || w[2] == "type")) {
        plc->SetInitialExchange(w[2] == "type" ? -1 : w[2] == "yes" ? 1 : 0);
        return "ok";
    }
    // 0 is allowed and ends the losses.
    if (verb == "lose" && w.size() == 3 && number(w[2], value) && value >= 0 && value <= 1000000) {
        plc->SetLoss(static_cast<int>(value));
        return "ok";
    }
    if (verb == "baud" && w.size() == 3 && number(w[2], value) && value > 0 && value <= 0x7FFFFFFF) {
        plc->SetBaudRate(static_cast<std::uint32_t>(value));
        return "ok";
    }
    if (verb == "direct" && w.size() == 3 && (w[2] == "yes" || w[2] == "no")) {
        plc->SetDirectConnection(w[2] == "yes");
        return "ok";
    }
    if ((verb == "withdraw" || verb == "restore") && w.size() == 3 && commandOf(2)) {
        plc->Withdraw(commandOf(2), verb == "withdraw");
        return "ok";
    }
    if (verb == "counts" && w.size() == 2) {
        std::string answer = "ok";
        // Walks the command numbers and leaves out those without a name, so the answer lists each
        // named command, also with a count of 0.
        for (int c = 1; c <= kLastOperationCommand; ++c)
            if (!CommandName(c).empty()) answer += " " + CommandName(c) + "=" + std::to_string(plc->Requests(c));
        return answer;
    }
    if (verb == "last-open" && w.size() == 2) {
        const OpenRequest o = plc->LastOpen();
        if (!o.seen) return "ok none";
        char type[16];
        std::snprintf(type, sizeof type, "0x%X", o.cpuType);
        return std::string("ok cpu ") + type + " station " + std::to_string(o.station) + " mode " +
               std::to_string(o.mode) + " password \"" + o.passwordMasked + "\" host \"" + o.hostText + "\"";
    }
    if (verb == "field") {
        // The field-network master: its stations with their drive state, or a station's control.
        std::lock_guard<std::mutex> hold(plc->FieldLock());
        FieldMaster* field = plc->Field();
        if (!field) return "error the PLC has no field-network master";
        // "hang" concerns the whole master, so it is tested before the third word is read as a
        // station number.
        if (w.size() == 4 && w[2] == "hang" && (w[3] == "on" || w[3] == "off")) {
            field->SetHang(w[3] == "on");
            return "ok";
        }
        const auto stateOf = [&](std::uint32_t st) {
            // A generic station has no inverter model behind it, so there are no frequencies to
            // show, only its place and whether it is frozen.
            if (!field->Inverter(st))
                return "station " + std::to_string(st) + " start-io " + std::to_string(field->StartIo()) + " generic" +
                       (field->Frozen(st) ? " frozen" : "");
            invsim::InverterModel& m = *field->Inverter(st);
            const invsim::RunCommand c = m.Command();
            char text[160];
            // The trip code's temporary string lives until the end of this full expression, which
            // covers the call that reads it. snprintf cuts the text off if it should ever exceed
            // the buffer.
            std::snprintf(text, sizeof text, "station %u start-io %u ext %d: %s set %.2f Hz out %.2f Hz%s%s", st,
                          field->StartIo(), field->ConfigOf(st)->extension,
                          c == invsim::RunCommand::Forward   ? "forward"
                          : c == invsim::RunCommand::Reverse ? "reverse"
                                                             : "stop",
                          m.SetFrequencyHz(), m.OutputFrequencyHz(), m.Tripped() ? " trip " : "",
                          m.Tripped() ? std::to_string(m.TripCode()).c_str() : "");
            return std::string(text) + (field->Frozen(st) ? " frozen" : "");
        };
        if (w.size() == 2) {
            std::string answer = "ok";
            for (const std::uint32_t st : field->Stations()) answer += "\n" + stateOf(st);
            return answer;
        }
        if (!number(w[2], value) || !field->ConfigOf(static_cast<std::uint32_t>(value)))
            return "error no such field-network station";
        const auto st = static_cast<std::uint32_t>(value);
        // "state" and "freeze" come before the test for an inverter because they work for generic
        // stations too; the commands after it need the model.
        if (w.size() == 4 && w[3] == "state") return "ok " + stateOf(st);
        if (w.size() == 5 && w[3] == "freeze" && (w[4] == "on" || w[4] == "off")) {
            field->SetFrozen(st, w[4] == "on");
            return "ok";
        }
        if (!field->Inverter(st)) return "error station " + std::to_string(st) + " is a generic station";
        invsim::InverterModel& m = *field->Inverter(st);
        long long arg = 0;
        if (w.size() == 5 && w[3] == "trip" && number(w[4], arg)) {
            m.Trip(static_cast<int>(arg));
            return "ok";
        }
        if (w.size() == 5 && w[3] == "get" && number(w[4], arg)) {
            // A null result means that the inverter has no parameter of that number, which is
            // answered as an error and not as 0.
            const invsim::StoredValue* v = m.Read(static_cast<int>(arg), true);
            return v ? "ok " + std::to_string(v->value) : "error no such parameter";
        }
        if (w.size() == 5 && w[3] == "mode" && number(w[4], arg))
            return m.SetOperationMode(static_cast<int>(arg)) == invsim::Refusal::None ? "ok" : "error refused";
        // count serves here as the input's value in per mille, as the usage text says, so 500
        // stands for half.
        if (w.size() == 6 && w[3] == "analog" && number(w[4], arg) && number(w[5], count)) {
            m.SetAnalogInput(static_cast<int>(arg), static_cast<std::uint32_t>(count));
            return "ok";
        }
        return "error usage: field NAME [hang on|off | STATION state|freeze on|off|trip CODE|get N|mode N|analog K "
               "PERMILLE]";
    }
    if (verb == "save" && w.size() == 2) {
        std::string error;
        // Writes the state file while the PLC goes on running; a PLC without one answers "ok".
        return plc->SaveState(error) ? "ok" : "error " + error;
    }
    return "error unknown command or arguments: " + line;
}

}  // namespace twr::plc
