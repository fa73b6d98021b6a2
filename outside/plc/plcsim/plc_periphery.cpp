// The simulated PLC's networks and periphery (plc_periphery.h).
#include "outside/plc/plcsim/plc_periphery.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace twr::plc {

using namespace protocol;

namespace {

// The loop stations' states in the monitors: 0 in the data link, 1 off the network, 2 link stopped.
constexpr std::uint8_t kInLink = 0, kOffNetwork = 1, kLinkStopped = 2;
// The most data a communication test carries (its result fits the 2048-byte result buffer).
constexpr std::size_t kCommunicationData = 2042;
// The test answers its repeat count as a 16-bit value, so a higher limit here must still fit in
// 65535.
constexpr std::uint32_t kMaxTestTimes = 1000;
constexpr std::size_t kTurnData = 960;
// Bounds a KB frame's length in words, and through KbExecute the length of its answer too.
constexpr std::size_t kKbWords = 480;
// Answers nobody has fetched yet. At the limit Board refuses further frames that want an answer
// instead of dropping the oldest one.
constexpr std::size_t kKbQueue = 64;
// Largest number of registers in one request. It is separate from the size of the register file,
// which ControllerAnswer checks as well.
constexpr std::uint32_t kControllerMaxWords = 512;
// The field stations a 15-byte map marks: bit k (byte k / 8, bit k % 8) for station k + 1.
constexpr std::uint32_t kMapStations = 120;

// Always writes exactly width bytes: longer text is cut, shorter text is padded with zeros. "A1"
// in a width of 4 becomes 41 31 00 00 in hex. Text that fills the width has no zero after it.
void PutFixed(Writer& out, const std::string& text, std::size_t width) {
    for (std::size_t k = 0; k < width; ++k) out.U8(k < text.size() ? static_cast<unsigned char>(text[k]) : 0);
}

// Replaces the contents of bytes. When the request runs short it returns false and leaves the
// bytes read so far in the vector, so callers must test the result before they store anything.
bool ReadBytes(Reader& in, std::size_t n, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    for (std::size_t k = 0; k < n; ++k) {
        std::uint32_t b = 0;
        if (!in.U8(b)) return false;
        bytes.push_back(static_cast<std::uint8_t>(b));
    }
    return true;
}

// The remaining length is passed by value before the first read, so the loop bound stays put while
// the reader advances. An exhausted request gives an empty vector, and afterwards nothing is left
// in the reader.
std::vector<std::uint8_t> RestOfRequest(Reader& in) {
    std::vector<std::uint8_t> bytes;
    ReadBytes(in, in.Left(), bytes);
    return bytes;
}

// A field-network buffer device: "RX", "RY", "RWw" or "RWr" and a decimal number; its device
// index (0 RX, 1 RY, 2 RWw, 3 RWr) or -1.
int BufferDevice(const std::string& text, std::uint32_t& number) {
    // Matching is done on an upper-case copy, so "RWw" and "rww" name the same device.
    std::string upper;
    for (const char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The digits variable holds the position where the number starts, 3 after the register
    // prefixes and 2 after the bit prefixes.
    int device = -1;
    std::size_t digits = 0;
    if (upper.rfind("RWW", 0) == 0)
        device = 2, digits = 3;
    else if (upper.rfind("RWR", 0) == 0)
        device = 3, digits = 3;
    else if (upper.rfind("RX", 0) == 0)
        device = 0, digits = 2;
    else if (upper.rfind("RY", 0) == 0)
        device = 1, digits = 2;
    // The test for a missing number must come before the subtraction, which is unsigned and would
    // wrap. One to four digits are accepted, so the number is at most 9999: "RX20" gives device 0
    // and number 20, while "RX" and "RX12345" give -1.
    if (device < 0 || digits >= upper.size() || upper.size() - digits > 4) return -1;
    // Every remaining character has to be a digit, which rules out signs, blanks and hexadecimal
    // before strtoul sees the text.
    for (std::size_t k = digits; k < upper.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(upper[k]))) return -1;
    number = static_cast<std::uint32_t>(std::strtoul(upper.c_str() + digits, nullptr, 10));
    return device;
}

}  // namespace

// Each section of the entry is optional, and an absent one leaves the config's existing values
// alone. Inside a section, values read with at() are mandatory and throw when missing, while
// value() falls back to a default. Errors surface as exceptions, possibly after part of the config
// has been filled in.
void ReadPeripheryConfig(const nlohmann::json& entry, PeripheryConfig& config) {
    if (entry.contains("loopNetwork")) {
        const auto& net = entry.at("loopNetwork");
        config.loopStartIo = net.value("startIo", config.loopStartIo);
        config.loopUnit = net.value("unit", config.loopUnit);
        config.loopNetwork = net.value("network", config.loopNetwork);
        for (const auto& st : net.at("stations")) {
            LoopStationConfig s;
            s.station = st.at("station").get<std::uint32_t>();
            s.kind = st.value("kind", 1u);
            if (s.station < 1 || s.station > 120 || s.kind > 2)
                throw std::runtime_error("loop-network station out of 1-120 or kind out of 0-2");
            // Stations are looked up by number and the first match wins, so a second entry with
            // the same number could never be addressed.
            for (const LoopStationConfig& other : config.loopStations)
                if (other.station == s.station) throw std::runtime_error("loop-network station given twice");
            config.loopStations.push_back(s);
        }
    }
    if (entry.contains("ethernet") && entry.at("ethernet").contains("pingAddresses"))
        for (const auto& a : entry.at("ethernet").at("pingAddresses"))
            config.pingAddresses.push_back(a.get<std::string>());
    if (entry.contains("board")) {
        const auto& b = entry.at("board");
        config.boardUnitType = b.at("unitType").get<std::uint32_t>();
        // Type 0 is how Board recognises a PLC without a board, so a described board may not use
        // it.
        if (config.boardUnitType == 0) throw std::runtime_error("board unit type 0");
        if (b.contains("mode")) {
            config.boardMode[0] = b.at("mode").at(0).get<std::int32_t>();
            config.boardMode[1] = b.at("mode").at(1).get<std::int32_t>();
        }
        config.boardVersion = b.value("version", config.boardVersion);
        config.boardNumber = b.value("number", config.boardNumber);
        // The limits follow the fixed fields Board sends: 64 bytes for the version, which keeps at
        // least one closing zero, and 16 bytes for the number, which may fill its field
        // completely.
        if (config.boardVersion.size() > 63 || config.boardNumber.size() > 16)
            throw std::runtime_error("board version over 63 or number over 16 characters");
        if (b.contains("switches")) {
            const auto& s = b.at("switches");
            // The size must match exactly, because the loop below indexes the fixed array by the
            // length of the JSON list.
            if (s.size() != config.boardSwitches.size()) throw std::runtime_error("board switches are 12 bytes");
            for (std::size_t k = 0; k < s.size(); ++k) config.boardSwitches[k] = s.at(k).get<std::uint8_t>();
        }
    }
    if (entry.contains("generalController")) {
        // Naming the section is enough to get a controller, with 256 registers unless told
        // otherwise.
        config.controllerRegisters = entry.at("generalController").value("registers", 256u);
        // Requests carry a 16-bit register address, so 65536 registers are the most that can be
        // reached.
        if (config.controllerRegisters == 0 || config.controllerRegisters > 65536)
            throw std::runtime_error("general controller registers out of 1-65536");
    }
}

// Builds the running state from the description. The config copy stays as the reference that a
// board reset goes back to, while modes, registers and loop stations change as commands arrive.
PlcPeriphery::PlcPeriphery(const PeripheryConfig& config, const std::string& ethernetAddress, PlcMachine& machine)
    : config_(config), ethernetAddress_(ethernetAddress), machine_(machine) {
    for (const LoopStationConfig& s : config_.loopStations) loop_.push_back({s});
    boardMode_[0] = config_.boardMode[0];
    boardMode_[1] = config_.boardMode[1];
    // With a register count of 0 the vector stays empty, which the controller functions take to
    // mean that no controller is fitted.
    registers_.assign(config_.controllerRegisters, 0);
}

// Turns the field network's current state into history entries by comparing the frozen stations
// with those seen last time. A station newly frozen logs code 1 and one that has recovered logs
// code 2. A station that freezes and recovers between two calls leaves no entry.
void PlcPeriphery::ObserveField(std::uint64_t ms) {
    // Stored before anything is logged, because LogFieldEvent stamps its entries with this time.
    // It is also kept when there is no field network.
    nowMs_ = ms;
    if (!field_) return;
    std::vector<std::uint32_t> frozen;
    for (const std::uint32_t st : field_->Stations())
        if (field_->Frozen(st)) frozen.push_back(st);
    for (const std::uint32_t st : frozen)
        if (std::find(frozenSeen_.begin(), frozenSeen_.end(), st) == frozenSeen_.end())
            LogFieldEvent(static_cast<std::uint16_t>(st), 1);
    // Still needs the previous list, so frozenSeen_ may only be replaced after both comparisons.
    for (const std::uint32_t st : frozenSeen_)
        if (std::find(frozen.begin(), frozen.end(), st) == frozen.end())
            LogFieldEvent(static_cast<std::uint16_t>(st), 2);
    frozenSeen_ = std::move(frozen);
}

// The time is cut to 32 bits of milliseconds, so it starts again from 0 after about 49.7 days.
void PlcPeriphery::LogFieldEvent(std::uint16_t station, std::uint16_t code) {
    events_.push_back({station, code, static_cast<std::uint32_t>(nowMs_)});
    // One entry is added per call, so removing one is enough to hold the history at its capacity.
    // The oldest goes first, which keeps the deque in time order with the newest at the back.
    if (events_.size() > kFieldEventCapacity) events_.pop_front();
}

// Dereferences field_, so callers must first have established that a field network exists. The
// result is 1 for a frozen station and 0 otherwise.
std::uint8_t PlcPeriphery::FieldState(std::uint32_t station) const { return field_->Frozen(station) ? 1 : 0; }

// The range test comes first and keeps the index inside the 15 bytes: station 120 is byte 14, bit
// 7, and station 10 is byte 1, bit 1. Station 0 and numbers above 120 count as unmarked.
bool PlcPeriphery::Marked(const std::array<std::uint8_t, 15>& map, std::uint32_t station) const {
    return station >= 1 && station <= kMapStations && (map[(station - 1) / 8] >> ((station - 1) % 8) & 1) != 0;
}

// Dispatches one request to its handler and returns the handler's result code. Each handler reads
// its own arguments from in and appends its answer to out.
std::uint32_t PlcPeriphery::Handle(std::uint16_t command, Reader& in, Writer& out) {
    // Brings the event history up to date before any command can read it, so a station frozen
    // since the last observation already appears. Such an entry carries the time of that last
    // observation, since no newer one is known here.
    ObserveField(nowMs_);
    switch (command) {
    case kLoopTest: return LoopTest(in, out);
    case kCommunicationTest: return CommunicationTest(in, out);
    case kLoopMonitor: return LoopMonitor(in, out);
    case kEtherTurn:
    case kEtherPing:
    case kEtherError: return EtherCommand(command, in, out);
    case kStatusLog: return StatusLog(in, out);
    case kFieldEnet: return FieldEnet(in, out);
    case kBoard: return Board(in, out);
    case kGeneralController: return Controller(in, out);
    default: return kNotSupported;
    }
}

// ---- the loop network

PlcPeriphery::LoopStation* PlcPeriphery::FindLoopStation(std::uint32_t station) {
    // Returns a pointer into loop_, which is filled in the constructor; it stays usable as long as
    // that vector is not resized.
    for (LoopStation& s : loop_)
        if (s.config.station == station) return &s;
    return nullptr;
}

// Picks the first count stations in configured order. A count of 0 means all of them, and so does
// a count above the number of stations.
std::vector<const PlcPeriphery::LoopStation*> PlcPeriphery::Counted(std::uint32_t count) const {
    std::vector<const LoopStation*> stations;
    for (const LoopStation& s : loop_)
        if (count == 0 || stations.size() < count) stations.push_back(&s);
    return stations;
}

// Operation 0 starts or stops the link of a single station, and operations 1 to 3 report on the
// first stations of the loop. The unit number selects the network here, whereas CommunicationTest
// and LoopMonitor go by the network number.
std::uint32_t PlcPeriphery::LoopTest(Reader& in, Writer& out) {
    std::uint32_t operation = 0, unit = 0;
    if (!in.U8(operation) || !in.U32(unit)) return kArgumentInvalid;
    if (loop_.empty() || unit != config_.loopUnit) return kNoNetworkUnit;
    if (operation == 0) {
        std::uint32_t type = 0, station = 0, action = 0;
        if (!in.U32(type) || !in.U32(station) || !in.U32(action) || in.Left() != 0 || action > 1)
            return kArgumentInvalid;
        LoopStation* s = FindLoopStation(station);
        if (!s) return kNoStation;
        // A station that is off the network cannot take the command, so its linkStopped flag keeps
        // its old value.
        if (s->off) return kStationOff;
        // Action 0 stops the link and action 1 starts it.
        s->linkStopped = action == 0;
        return kOk;
    }
    std::uint32_t count = 0;
    if (operation > 3 || !in.U32(count) || in.Left() != 0) return kArgumentInvalid;
    const auto stations = Counted(count);
    if (operation == 3) {  // the answering stations in loop order
        // Collected first because the count precedes the list in the answer and stations that are
        // off are left out.
        std::vector<std::uint8_t> order;
        for (const LoopStation* s : stations)
            if (!s->off) order.push_back(static_cast<std::uint8_t>(s->config.station));
        out.U16(static_cast<std::uint32_t>(order.size()));
        for (const std::uint8_t st : order) out.U8(st);
        return kOk;
    }
    // Here stations that are off stay in the list, and their flags tell the difference. Each entry
    // takes four bytes: station, kind and two flags.
    out.U16(static_cast<std::uint32_t>(stations.size()));
    for (const LoopStation* s : stations) {
        out.U8(s->config.station);
        out.U8(s->config.kind);
        // In this operation 1 marks a station that does not answer; in operation 2 the first flag
        // is 1 for a station that does.
        if (operation == 1) {  // both loops pass through every station that answers
            out.U8(s->off ? 1 : 0);
            out.U8(s->off ? 1 : 0);
        } else {
            out.U8(s->off ? 0 : 1);
            out.U8(0);
        }
    }
    return kOk;
}

std::uint32_t PlcPeriphery::CommunicationTest(Reader& in, Writer& out) {
    std::uint32_t network = 0, station = 0, times = 0, watch = 0;
    if (!in.U32(network) || !in.U32(station) || !in.U32(times) || !in.U32(watch)) return kArgumentInvalid;
    // Everything after the four numbers is test data, so there is no check for leftover bytes
    // here; the length is limited below.
    const std::vector<std::uint8_t> data = RestOfRequest(in);
    if (loop_.empty() || network != config_.loopNetwork) return kNoNetworkUnit;
    LoopStation* s = FindLoopStation(station);
    if (!s) return kNoStation;
    if (times < 1 || times > kMaxTestTimes || data.size() > kCommunicationData) return kArgumentInvalid;
    // A stopped link is enough to fail this test, although such a station still counts as
    // answering in LoopTest.
    const bool reaches = !s->off && !s->linkStopped;
    // The counter is what LoopMonitor operation 1 reports and operation 2 clears. Five sends to a
    // stopped station add 5.
    if (!reaches) s->errors += times;  // every send went unanswered
    // The answer holds the sends made, the sends answered and the data length, then the data once,
    // however often it was sent. An unreachable station still gives kOk, with the last two numbers
    // 0.
    out.U16(times);
    out.U16(reaches ? times : 0);
    out.U16(reaches ? static_cast<std::uint32_t>(data.size()) : 0);
    if (reaches) out.bytes.insert(out.bytes.end(), data.begin(), data.end());
    return kOk;
}

// Reports and changes the data link of the loop stations. Operations 0, 1, 3 and 4 only read;
// operation 2 clears error counters and operation 5 switches links.
std::uint32_t PlcPeriphery::LoopMonitor(Reader& in, Writer& out) {
    std::uint32_t operation = 0, network = 0;
    if (!in.U8(operation) || !in.U32(network)) return kArgumentInvalid;
    if (loop_.empty() || network != config_.loopNetwork) return kNoNetworkUnit;
    // Being off takes precedence over a stopped link. The two flags are independent, so a station
    // stopped before it went off shows as stopped again once it is back on.
    const auto stateOf = [](const LoopStation& s) {
        return s.off ? kOffNetwork : s.linkStopped ? kLinkStopped : kInLink;
    };
    switch (operation) {
    case 0: {  // {u8 0 every station in link / 1 not, u8 N, u16 network, N x {u8 station, u8 state}}
        if (in.Left() != 0) return kArgumentInvalid;
        bool all = true;
        for (const LoopStation& s : loop_) all = all && stateOf(s) == kInLink;
        out.U8(all ? 0 : 1);
        // The count fits one byte, since station numbers are unique and lie within 1-120.
        out.U8(static_cast<std::uint32_t>(loop_.size()));
        out.U16(network);
        for (const LoopStation& s : loop_) out.U8(s.config.station), out.U8(stateOf(s));
        return kOk;
    }
    case 1: {  // {u8 state, u8 kind, u16 station, u32 error count}
        std::uint32_t station = 0;
        if (!in.U32(station) || in.Left() != 0) return kArgumentInvalid;
        const LoopStation* s = FindLoopStation(station);
        if (!s) return kNoStation;
        out.U8(stateOf(*s));
        out.U8(s->config.kind);
        out.U16(station);
        out.U32(s->errors);
        return kOk;
    }
    case 2: {
        std::uint32_t station = 0;
        if (!in.U32(station) || in.Left() != 0) return kArgumentInvalid;
        // Station 0 stands for all stations, which is possible because configured numbers start at
        // 1.
        if (station == 0) {
            for (LoopStation& s : loop_) s.errors = 0;
            return kOk;
        }
        LoopStation* s = FindLoopStation(station);
        if (!s) return kNoStation;
        s->errors = 0;
        return kOk;
    }
    case 3:    // {u8 N in link, u8 0, u16 network, N x u8 station}
    case 4: {  // {u32 N in link, N x {u16 station, u16 kind}}
        if (in.Left() != 0) return kArgumentInvalid;
        std::vector<const LoopStation*> linked;
        for (const LoopStation& s : loop_)
            if (stateOf(s) == kInLink) linked.push_back(&s);
        // Both operations list the same stations and differ only in layout: operation 3 uses bytes
        // and includes the network number, operation 4 uses wider fields and adds the kind.
        if (operation == 3) {
            out.U8(static_cast<std::uint32_t>(linked.size()));
            out.U8(0);
            out.U16(network);
            for (const LoopStation* s : linked) out.U8(s->config.station);
        } else {
            out.U32(static_cast<std::uint32_t>(linked.size()));
            for (const LoopStation* s : linked) out.U16(s->config.station), out.U16(s->config.kind);
        }
        return kOk;
    }
    case 5: {  // a station list started (1) or stopped (0) together; every station checked first
        std::uint32_t action = 0, n = 0;
        // The remaining length must be exactly four bytes per station, so the reads in the loop
        // below cannot run short. An empty list is accepted and changes nothing.
        if (!in.U32(action) || !in.U16(n) || in.Left() != 4u * n || action > 1) return kArgumentInvalid;
        std::vector<LoopStation*> listed;
        for (std::uint32_t k = 0; k < n; ++k) {
            std::uint32_t station = 0;
            in.U32(station);
            LoopStation* s = FindLoopStation(station);
            if (!s) return kNoStation;
            if (s->off) return kStationOff;
            listed.push_back(s);
        }
        // Runs only when no station was refused, so a list with one bad entry leaves every link as
        // it was.
        for (LoopStation* s : listed) s->linkStopped = action == 0;
        return kOk;
    }
    default: return kArgumentInvalid;
    }
}

// ---- the Ethernet unit

std::uint32_t PlcPeriphery::EtherCommand(std::uint16_t command, Reader& in, Writer& out) {
    // All three commands start with the same header, which is read before the command is told
    // apart. An empty unit address means the PLC has no Ethernet unit.
    std::uint32_t io = 0, network = 0, station = 0;
    if (!in.U32(io) || !in.U32(network) || !in.U32(station)) return kArgumentInvalid;
    if (ethernetAddress_.empty()) return kNoEthernetUnit;
    if (command == kEtherError) {
        if (in.Left() != 0) return kArgumentInvalid;
        // This is the one place shown that clears the error. A later successful ping leaves it
        // standing.
        etherError_ = 0;
        return kOk;
    }
    if (command == kEtherTurn) {  // the data comes back unchanged with the unit's address
        const std::vector<std::uint8_t> data = RestOfRequest(in);
        if (data.size() > kTurnData) return kArgumentInvalid;
        out.Text(ethernetAddress_);
        out.bytes.insert(out.bytes.end(), data.begin(), data.end());
        return kOk;
    }
    std::string address;
    std::uint32_t timeout = 0;
    if (!in.Text(address) || !in.U32(timeout) || in.Left() != 0) return kArgumentInvalid;
    // Reachability comes from the configuration, and no packet is sent. Addresses are compared as
    // text, so another spelling of the same address does not match.
    if (address == ethernetAddress_ ||
        std::find(config_.pingAddresses.begin(), config_.pingAddresses.end(), address) != config_.pingAddresses.end())
        return kOk;
    // The failure is both returned and remembered, and the remembered code is what the control
    // verb "ether" displays.
    etherError_ = kNoPingAnswer;
    return kNoPingAnswer;
}

// ---- the field network's status log and the field Ethernet view

std::uint32_t PlcPeriphery::StatusLog(Reader& in, Writer& out) {
    std::uint32_t operation = 0, startIo = 0;
    if (!in.U8(operation) || !in.U32(startIo) || in.Left() != 0 || operation > 1) return kArgumentInvalid;
    // The start I/O number identifies the field network, so a wrong number gets the same answer as
    // a PLC without one.
    if (!field_ || field_->StartIo() != startIo) return kNoStation;
    if (operation == 0) {  // {u16 entries, u16 capacity, u32 time of the newest}
        out.U16(static_cast<std::uint32_t>(events_.size()));
        out.U16(static_cast<std::uint32_t>(kFieldEventCapacity));
        // The history is in time order, so the last entry is the newest; an empty history reports
        // time 0.
        out.U32(events_.empty() ? 0 : events_.back().time);
        return kOk;
    }
    // Eight bytes per entry, oldest first, without a count in front. Operation 0 supplies the
    // number of entries.
    for (const FieldEvent& e : events_) out.U16(e.station), out.U16(e.code), out.U32(e.time);
    return kOk;
}

// Operations on the field network's configuration, its event history and its tests. The shared a,
// b and c take whatever arguments an operation has, and the length of the request is checked
// before any state changes.
std::uint32_t PlcPeriphery::FieldEnet(Reader& in, Writer& out) {
    std::uint32_t operation = 0, startIo = 0;
    if (!in.U8(operation) || !in.U32(startIo)) return kArgumentInvalid;
    if (!field_ || field_->StartIo() != startIo) return kNoStation;
    // Kind 1 is a station with an inverter behind it, and kind 2 is any other station.
    const auto kindOf = [&](std::uint32_t st) -> std::uint32_t { return field_->Inverter(st) ? 1 : 2; };
    // Writes the six-byte entry shared by operations 0 and 1, so a change of layout here affects
    // both.
    const auto stationEntry = [&](std::uint32_t st) {
        out.U8(st);
        out.U8(kindOf(st));
        out.U8(FieldState(st));
        out.U8(Marked(reserved_, st) ? 1 : 0);
        out.U8(Marked(errorInvalid_, st) ? 1 : 0);
        out.U8(0);
    };
    // Accepts the bytes only if they also end the request, so a map or setting of the wrong length
    // is refused before anything is copied.
    const auto fixed = [&](std::size_t n, std::vector<std::uint8_t>& bytes) {
        return ReadBytes(in, n, bytes) && in.Left() == 0;
    };
    std::vector<std::uint8_t> bytes;
    std::uint32_t a = 0, b = 0, c = 0;
    switch (operation) {
    case 0:  // network information {setting bytes, u16 N, N x 6-byte station entries}
        if (in.Left() != 0) return kArgumentInvalid;
        out.bytes.insert(out.bytes.end(), stationSetting_.begin(), stationSetting_.end());
        out.U16(static_cast<std::uint32_t>(field_->Stations().size()));
        for (const std::uint32_t st : field_->Stations()) stationEntry(st);
        return kOk;
    case 1:  // one station's entry
        if (!in.U32(a) || in.Left() != 0) return kArgumentInvalid;
        if (!field_->ConfigOf(a)) return kNoStation;
        stationEntry(a);
        return kOk;
    case 2: {  // configuration monitor {u8 form 1 or 2}: {u16 N, N x {u8 station, u8 state[, u8 kind, u8 reserved]}}
        if (!in.U8(a) || in.Left() != 0 || a < 1 || a > 2) return kArgumentInvalid;
        out.U16(static_cast<std::uint32_t>(field_->Stations().size()));
        for (const std::uint32_t st : field_->Stations()) {
            out.U8(st);
            out.U8(FieldState(st));
            if (a == 2) out.U8(kindOf(st)), out.U8(Marked(reserved_, st) ? 1 : 0);
        }
        return kOk;
    }
    case 3:  // event history cleared
        if (!in.U32(a) || !in.U32(b) || in.Left() != 0) return kArgumentInvalid;
        events_.clear();
        return kOk;
    case 4:  // {u32 entries, u32 capacity}
        if (!in.U32(a) || in.Left() != 0) return kArgumentInvalid;
        out.U32(static_cast<std::uint32_t>(events_.size()));
        out.U32(static_cast<std::uint32_t>(kFieldEventCapacity));
        return kOk;
    case 5: {  // {u32 value, u32 first entry, u32 count} -> {u16 n, n x {u16 station, u16 event, u32 time}}
        if (!in.U32(a) || !in.U32(b) || !in.U32(c) || in.Left() != 0) return kArgumentInvalid;
        // Entry numbers count from 0. A first entry equal to the size is allowed and yields an
        // empty answer, and this check also keeps the subtraction below from wrapping.
        if (b > events_.size()) return kRangeExceeded;
        // The count is cut to what exists: with 10 entries, a first entry of 8 and a count of 5
        // return the last 2.
        const std::size_t n = std::min<std::size_t>(c, events_.size() - b);
        out.U16(static_cast<std::uint32_t>(n));
        for (std::size_t k = b; k < b + n; ++k)
            out.U16(events_[k].station), out.U16(events_[k].code), out.U32(events_[k].time);
        return kOk;
    }
    case 6:  // the event history's setting written
        if (!in.U32(a) || !fixed(6, bytes)) return kArgumentInvalid;
        std::copy(bytes.begin(), bytes.end(), eventSetting_.begin());
        return kOk;
    case 7:
        if (!in.U32(a) || in.Left() != 0) return kArgumentInvalid;
        out.bytes.insert(out.bytes.end(), eventSetting_.begin(), eventSetting_.end());
        return kOk;
    case 8: {  // creation data {u8 form}: {u16 N, u16 creations, N x {u8 station, u8 kind[, u8 reserved, u8 error
               // invalid]}}
        if (!in.U8(a) || in.Left() != 0 || a < 1 || a > 2) return kArgumentInvalid;
        out.U16(static_cast<std::uint32_t>(field_->Stations().size()));
        out.U16(creations_);
        for (const std::uint32_t st : field_->Stations()) {
            out.U8(st);
            out.U8(kindOf(st));
            if (a == 2) out.U8(Marked(reserved_, st) ? 1 : 0), out.U8(Marked(errorInvalid_, st) ? 1 : 0);
        }
        return kOk;
    }
    case 9:  // the station setting {u16 own station, u16 network, u16 group} and a value
        // Six bytes are three 16-bit values. They are stored as received and come back unchanged
        // at the head of operation 0's answer.
        if (!ReadBytes(in, 6, bytes) || !in.U32(a) || in.Left() != 0) return kArgumentInvalid;
        std::copy(bytes.begin(), bytes.end(), stationSetting_.begin());
        // Each accepted station setting counts as one creation, and operation 8 reports the total.
        ++creations_;
        return kOk;
    case 10:
    case 11:  // the reserved and the error-invalid stations, a 15-byte map
        if (!in.U32(a) || !fixed(15, bytes)) return kArgumentInvalid;
        // The new map replaces the old one completely, so a station left out of it loses its mark.
        std::copy(bytes.begin(), bytes.end(), (operation == 10 ? reserved_ : errorInvalid_).begin());
        return kOk;
    case 12:  // cable test {u32 station} -> {u8 station, u8 0 passed / 1 no answer, u16 0}
        if (!in.U32(a) || in.Left() != 0) return kArgumentInvalid;
        if (!field_->ConfigOf(a)) return kNoStation;
        out.U8(a);
        // A frozen station is a result of the cable test and not a failure of the command, so the
        // call still returns kOk.
        out.U8(FieldState(a));
        out.U16(0);
        return kOk;
    case 13: {  // network test {u32 value, u32 station, u32 value, u32 value}
        std::uint32_t d = 0;
        if (!in.U32(a) || !in.U32(b) || !in.U32(c) || !in.U32(d) || in.Left() != 0) return kArgumentInvalid;
        if (!field_->ConfigOf(b)) return kNoStation;
        // Unlike the cable test, the network test refuses a frozen station, and it logs event code
        // 3 only for a station that answers.
        if (field_->Frozen(b)) return kStationOff;
        LogFieldEvent(static_cast<std::uint16_t>(b), 3);
        return kOk;
    }
    default: return kArgumentInvalid;
    }
}

// ---- the PC interface board

PlcPeriphery::KbAnswer PlcPeriphery::KbExecute(std::int32_t first, std::int32_t second,
                                               const std::vector<std::uint16_t>& frame) {
    // Starts out as the error answer: status 1, the error word and the command word received. Each
    // successful branch below overwrites it, so every refusal ends up in the same form.
    KbAnswer answer{first, second, 1, {kKbError, frame.empty() ? std::uint16_t{0} : frame[0]}};
    if (frame.size() < 3) return answer;
    const std::uint32_t start = frame[1], count = frame[2];
    // The count stays below kKbWords because the command word is put in front of the data: 479
    // registers make an answer of 480 words. InRange comes before the read, so a bad range leaves
    // the error answer.
    if (frame[0] == kKbReadD && frame.size() == 3 && count >= 1 && count < kKbWords &&
        machine_.InRange(DeviceCode::D, start, count)) {
        answer.status = 0;
        answer.words = machine_.ReadWords(DeviceCode::D, start, count);
        // A good answer repeats the command word with bit 0x80 set, which tells it apart from the
        // error answer.
        answer.words.insert(answer.words.begin(), static_cast<std::uint16_t>(kKbReadD | 0x80));
    } else if (frame[0] == kKbWriteD && count >= 1 && frame.size() == 3 + count &&
               machine_.InRange(DeviceCode::D, start, count)) {
        // The frame is three header words followed by exactly count values, so a write of 2
        // registers is a frame of 5 words. The branch condition has checked this length, so the
        // copied range matches the checked device range.
        machine_.WriteWords(DeviceCode::D, start, std::vector<std::uint16_t>(frame.begin() + 3, frame.end()));
        answer.status = 0;
        answer.words = {static_cast<std::uint16_t>(kKbWriteD | 0x80)};
    }
    return answer;
}

std::uint32_t PlcPeriphery::Board(Reader& in, Writer& out) {
    std::uint32_t unitType = 0, operation = 0;
    if (!in.U32(unitType) || !in.U8(operation)) return kArgumentInvalid;
    // A PLC without a board and a request for another unit type get the same answer.
    if (config_.boardUnitType == 0 || unitType != config_.boardUnitType) return kNoBoard;
    std::uint32_t a = 0, b = 0, n = 0;
    switch (operation) {
    case 0: {  // a KB frame {u8 answer wanted, i32 first, i32 second, u16 n, n words}
        std::uint32_t wanted = 0;
        // The exact length test means the word reads below cannot fail. An empty frame is refused
        // here and never reaches KbExecute.
        if (!in.U8(wanted) || !in.U32(a) || !in.U32(b) || !in.U16(n) || in.Left() != 2u * n || n < 1 || n > kKbWords)
            return kArgumentInvalid;
        std::vector<std::uint16_t> frame(n);
        for (auto& w : frame) {
            std::uint32_t v = 0;
            in.U16(v);
            w = static_cast<std::uint16_t>(v);
        }
        // Tested before the frame runs, so a refused write frame has not changed any registers and
        // can be repeated once answers have been fetched.
        if (wanted && kbAnswers_.size() >= kKbQueue) return kRangeExceeded;
        // The frame runs whether or not an answer is wanted. Without one, a failure inside the
        // frame goes unreported, since the command itself returns kOk.
        KbAnswer answer = KbExecute(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), frame);
        if (wanted) kbAnswers_.push_back(std::move(answer));
        return kOk;
    }
    case 1: {  // the oldest answer {i32 first, i32 second, i32 status, u16 n, n words}; none: zeros
        if (!in.U32(a) || in.Left() != 0) return kArgumentInvalid;
        if (kbAnswers_.empty()) {
            // Has the same 14-byte head as a real answer with no words. Real answers hold at least
            // one word, so a word count of 0 marks the empty queue.
            out.U32(0), out.U32(0), out.U32(0), out.U16(0);
            return kOk;
        }
        // Copied before pop_front, which would leave a reference dangling.
        const KbAnswer answer = kbAnswers_.front();
        kbAnswers_.pop_front();
        out.U32(static_cast<std::uint32_t>(answer.first));
        out.U32(static_cast<std::uint32_t>(answer.second));
        out.U32(static_cast<std::uint32_t>(answer.status));
        out.U16(static_cast<std::uint32_t>(answer.words.size()));
        out.Words(answer.words);
        return kOk;
    }
    case 2: {  // the LEDs: RUN, the two mode values, LINK, ERR, answers waiting
        if (in.Left() != 0) return kArgumentInvalid;
        bool anyFrozen = false;
        if (field_)
            for (const std::uint32_t st : field_->Stations()) anyFrozen = anyFrozen || field_->Frozen(st);
        out.U8(1);
        out.U8(static_cast<std::uint32_t>(boardMode_[0]) & 0xFF);
        out.U8(static_cast<std::uint32_t>(boardMode_[1]) & 0xFF);
        // LINK needs a field network without a frozen station. With no network both LINK and ERR
        // are 0.
        out.U8(field_ && !anyFrozen ? 1 : 0);
        out.U8(anyFrozen ? 1 : 0);
        out.U8(static_cast<std::uint32_t>(std::min<std::size_t>(kbAnswers_.size(), 255)));
        // Pads the answer to a fixed 16 bytes after the six values above.
        for (int k = 6; k < 16; ++k) out.U8(0);
        return kOk;
    }
    case 3: PutFixed(out, config_.boardVersion, 64); return in.Left() != 0 ? kArgumentInvalid : kOk;
    case 4: PutFixed(out, config_.boardNumber, 16); return in.Left() != 0 ? kArgumentInvalid : kOk;
    case 5:  // reset: the described mode again, no answers waiting
        if (in.Left() != 0) return kArgumentInvalid;
        // Only the mode and the waiting answers are reset; D registers written through KB frames
        // keep their values.
        boardMode_[0] = config_.boardMode[0];
        boardMode_[1] = config_.boardMode[1];
        kbAnswers_.clear();
        return kOk;
    case 6:
    case 8:  // the mode setting and the mode write set the board's mode
        if (!in.U32(a) || !in.U32(b) || in.Left() != 0) return kArgumentInvalid;
        boardMode_[0] = static_cast<std::int32_t>(a);
        boardMode_[1] = static_cast<std::int32_t>(b);
        return kOk;
    case 7:
        if (in.Left() != 0) return kArgumentInvalid;
        out.U32(static_cast<std::uint32_t>(boardMode_[0]));
        out.U32(static_cast<std::uint32_t>(boardMode_[1]));
        return kOk;
    case 9:
        if (in.Left() != 0) return kArgumentInvalid;
        out.bytes.insert(out.bytes.end(), config_.boardSwitches.begin(), config_.boardSwitches.end());
        return kOk;
    case 10:
    case 11: {  // the field-network buffer {u32 station, text device, u16 count[, count words]}
        std::string text;
        if (!in.U32(a) || !in.Text(text) || !in.U16(n) || n < 1) return kArgumentInvalid;
        // A read must end here, while a write must carry exactly n words, so the reads in the loop
        // below cannot run short.
        if (in.Left() != (operation == 11 ? 2u * n : 0u)) return kArgumentInvalid;
        std::uint32_t number = 0;
        const int device = BufferDevice(text, number);
        // RX and RWr can be read but not written; writes go to RY and RWw.
        if (device < 0 || (operation == 11 && (device == 0 || device == 3))) return kDeviceInvalid;
        if (!field_ || !field_->ConfigOf(a)) return kNoStation;
        const bool bits = device < 2;
        const std::uint32_t limit = bits ? GenericStation::kBits : GenericStation::kRegisters;
        // A bit device uses 16 bits per word, so n words cover 16 * n bits from the given number
        // on. The sum is formed in 64 bits, and the check precedes the loop so that a write never
        // stops halfway.
        if (std::uint64_t{number} + (bits ? 16ull : 1ull) * n > limit) return kRangeExceeded;
        // The station is either a generic one or an inverter station, and the generic form is
        // tried first. ConfigOf has already confirmed that the number exists.
        const auto read = [&](int number1) {
            if (GenericStation* g = field_->Generic(a)) return g->Read(device, number1);
            return field_->Station(a)->Read(device, number1);
        };
        const auto write = [&](int number1, std::uint16_t value) {
            if (GenericStation* g = field_->Generic(a))
                g->Write(device, number1, value);
            else
                field_->Station(a)->Write(device, number1, value);
        };
        for (std::uint32_t k = 0; k < n; ++k) {
            if (operation == 10) {
                std::uint16_t word = 0;
                // Bits are packed lowest first and need not start at a multiple of 16: reading 2
                // words from RX20 puts RX20 to RX35 in the first word and RX36 to RX51 in the
                // second.
                if (bits)
                    for (int bit = 0; bit < 16; ++bit)
                        word |= static_cast<std::uint16_t>((read(static_cast<int>(number + 16 * k) + bit) & 1) << bit);
                else
                    word = read(static_cast<int>(number + k));
                out.U16(word);
            } else {
                std::uint32_t word = 0;
                in.U16(word);
                if (bits)
                    for (int bit = 0; bit < 16; ++bit)
                        write(static_cast<int>(number + 16 * k) + bit, static_cast<std::uint16_t>(word >> bit & 1));
                else
                    write(static_cast<int>(number + k), static_cast<std::uint16_t>(word));
            }
        }
        return kOk;
    }
    default: return kArgumentInvalid;
    }
}

// ---- the general controller

std::vector<std::uint8_t> PlcPeriphery::ControllerAnswer(const std::vector<std::uint8_t>& request, bool& valid) {
    // The byte order set by Controller's operation 0 applies to the request and the answer alike.
    // The bytes 12 34 in hex mean 0x1234 in the big form and 0x3412 in the little one.
    const bool big = requestType_ == kControllerBig;
    const auto word = [&](std::size_t at) -> std::uint32_t {
        return big ? (request[at] << 8 | request[at + 1]) : (request[at] | request[at + 1] << 8);
    };
    const auto put = [&](std::vector<std::uint8_t>& bytes, std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(big ? v >> 8 : v));
        bytes.push_back(static_cast<std::uint8_t>(big ? v : v >> 8));
    };
    // Stays false on each early return, which is how the caller tells a refused request from an
    // answer.
    valid = false;
    // {u8 operation (1 read, 2 write), u8 0, u16 address, u16 count, the values to write}
    if (request.size() < 6 || request[1] != 0) return {};
    // Reading addresses 4 and 5 of the request relies on the size check just above.
    const std::uint32_t operation = request[0], address = word(2), count = word(4);
    if ((operation != 1 && operation != 2) || count < 1 || count > kControllerMaxWords ||
        std::uint64_t{address} + count > registers_.size() || request.size() != 6 + (operation == 2 ? 2u * count : 0u))
        return {};
    // From here on nothing can fail, so a write either changes all its registers or none. In the
    // little form, 01 00 10 00 02 00 reads registers 16 and 17 and is answered by 81 00 02 00 and
    // four data bytes.
    valid = true;
    // {u8 operation | 0x80, u8 0, u16 count, the values read}
    std::vector<std::uint8_t> answer = {static_cast<std::uint8_t>(operation | 0x80), 0};
    put(answer, count);
    // A write adds nothing to the answer, which then consists of the four header bytes with the
    // count repeated.
    for (std::uint32_t k = 0; k < count; ++k) {
        if (operation == 1)
            put(answer, registers_[address + k]);
        else
            registers_[address + k] = static_cast<std::uint16_t>(word(6 + 2 * k));
    }
    return answer;
}

// Operation 0 chooses the byte order, and operation 1 sends a request, receives an answer, or does
// both in one call. The answer stays in heldAnswer_ between calls.
std::uint32_t PlcPeriphery::Controller(Reader& in, Writer& out) {
    std::uint32_t operation = 0;
    if (!in.U8(operation)) return kArgumentInvalid;
    if (registers_.empty()) return kNoController;
    std::uint32_t a = 0, b = 0;
    if (operation == 0) {
        if (!in.U32(a) || !in.U32(b) || in.Left() != 0) return kArgumentInvalid;
        const auto type = static_cast<std::int32_t>(a);
        if (type != kControllerLittle && type != kControllerBig) return kArgumentInvalid;
        // Applies to requests sent afterwards; an answer already held keeps the byte order it was
        // built with.
        requestType_ = type;
        requestValue_ = static_cast<std::int32_t>(b);
        return kOk;
    }
    if (operation != 1 || !in.U32(a)) return kArgumentInvalid;
    const std::vector<std::uint8_t> request = RestOfRequest(in);
    // With no request bytes the call only receives, and the answer already held is left in place.
    if (!request.empty()) {
        bool valid = false;
        // Replaces any answer not yet fetched. A refused request yields an empty vector, so the
        // earlier answer is gone in that case as well.
        heldAnswer_ = ControllerAnswer(request, valid);
        if (!valid) return kControllerRequest;
    }
    // A receive takes the answer to the last request.
    out.U32(static_cast<std::uint32_t>(heldAnswer_.size()));
    // A receive size of 0 reports the length and keeps the answer. After a read of 2 registers it
    // gives 8, and a second call with no request and size 8 then fetches the bytes. A smaller size
    // still reports the full length, delivers the first bytes and drops the rest.
    if (a > 0) {
        const std::size_t n = std::min<std::size_t>(a, heldAnswer_.size());
        out.bytes.insert(out.bytes.end(), heldAnswer_.begin(), heldAnswer_.begin() + static_cast<std::ptrdiff_t>(n));
        heldAnswer_.clear();
    }
    return kOk;
}

// ---- the control

bool PlcPeriphery::Control(const std::vector<std::string>& w, std::string& answer) {
    // Base 0 lets strtoll accept decimal, 0x hexadecimal and, with a leading 0, octal, so "010" is
    // 8. The whole text must be used up, otherwise the number is refused.
    const auto number = [](const std::string& text, long long& value) {
        char* end = nullptr;
        value = std::strtoll(text.c_str(), &end, 0);
        return !text.empty() && *end == '\0';
    };
    // Needs at least one word in w. The second word names the PLC, so arguments begin at w[2].
    const std::string& verb = w[0];
    if (verb == "loop" && (w.size() == 2 || w.size() == 4 || w.size() == 5)) {
        if (loop_.empty()) {
            answer = "error the PLC has no loop network";
            return true;
        }
        if (w.size() == 2) {
            answer = "ok network " + std::to_string(config_.loopNetwork) + " unit " + std::to_string(config_.loopUnit);
            for (const LoopStation& s : loop_)
                answer += "\nstation " + std::to_string(s.config.station) + " kind " + std::to_string(s.config.kind) +
                          (s.off           ? " off"
                           : s.linkStopped ? " stopped"
                                           : " in-link") +
                          " errors " + std::to_string(s.errors);
            return true;
        }
        long long station = 0, count = 0;
        LoopStation* s = number(w[2], station) ? FindLoopStation(static_cast<std::uint32_t>(station)) : nullptr;
        if (!s) {
            answer = "error no such loop-network station";
        } else if (w.size() == 4 && (w[3] == "off" || w[3] == "on")) {
            s->off = w[3] == "off";
            answer = "ok";
        } else if (w.size() == 5 && w[3] == "errors" && number(w[4], count) && count >= 0 && count <= 0xFFFF) {
            // Adds to the counter and does not set it: two calls with 5 raise it by 10.
            s->errors += static_cast<std::uint32_t>(count);
            answer = "ok";
        } else {
            answer = "error usage: loop PLC [STATION off|on | STATION errors N]";
        }
        return true;
    }
    if (verb == "ether" && w.size() == 2) {
        char text[16];
        // No error prints as all zeros, and a remembered code is combined with the fixed upper
        // part. The text is 10 characters long and fits the buffer with its closing zero.
        std::snprintf(text, sizeof text, "0x%08X", etherError_ == 0 ? 0u : 0x01808000u | etherError_);
        answer = ethernetAddress_.empty() ? "error the PLC has no Ethernet unit"
                                          : "ok address " + ethernetAddress_ + " error " + text;
        return true;
    }
    if (verb == "controller" && (w.size() == 3 || w.size() == 4)) {
        // The count defaults to 1 when only an address is given.
        long long address = 0, count = 1;
        if (registers_.empty()) {
            answer = "error the PLC has no general controller";
        } else if (!number(w[2], address) || (w.size() == 4 && !number(w[3], count)) || address < 0 || count < 1 ||
                   static_cast<unsigned long long>(address + count) > registers_.size()) {
            answer = "error register address or count invalid";
        } else {
            answer = "ok";
            for (long long k = 0; k < count; ++k)
                answer += " " + std::to_string(registers_[static_cast<std::size_t>(address + k)]);
        }
        return true;
    }
    // Reached when no verb matches with a fitting number of words. The answer is then untouched,
    // whereas a recognised command returns true even if its answer is an error text.
    return false;
}

}  // namespace twr::plc
