/*
 * Runs one serial line shared by several simulated inverters. Start opens the pseudo-terminal pair
 * and a thread in Run, which feeds the bytes it reads to the inverters' line responders and writes
 * back the answers that have come due. Relay and USB frames take a separate path: the caller feeds
 * them in and collects the answers itself, without the thread. Control splits a text command into
 * words and Execute applies it to a model or to one of its three responders. These paths share the
 * inverters, so each takes mutex_ before touching them.
 */
#include "outside/invsim/serial_attachment.h"

#include "outside/sioport/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace twr::invsim {

namespace {

// Turns a termios speed constant into bits per second. A speed outside the table gives 0, which
// LineNow passes on as the rate.
int RateOf(speed_t speed) {
    switch (speed) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// Any run of white space separates words, so no word is empty and a blank line gives an empty
// list.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, while "010" gives 8. The
// whole text must be used up, so "12a" fails. Empty text needs its own test because strtol leaves
// end on the terminating zero there too. The value is overwritten even when the result is false.
bool ToInt(const std::string& text, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0';
}

bool ToDouble(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

// None gives "ok", so Execute can return the outcome of a write as its whole answer. The last
// return catches a value outside the enumerators.
const char* RefusalText(Refusal r) {
    switch (r) {
    case Refusal::None: return "ok";
    case Refusal::Format: return "error format";
    case Refusal::DataRange: return "error data out of range";
    case Refusal::Mode: return "error mode (the drive is running)";
    case Refusal::Protected: return "error protected";
    }
    return "error";
}

}  // namespace

SerialAttachment::~SerialAttachment() { Stop(); }

void SerialAttachment::Add(InverterDescription description, int station, const std::filesystem::path& stateFile) {
    // Each inverter lives on the heap because its responders are built on its model, whose address
    // must not change when the vector grows.
    auto inverter = std::make_unique<Inverter>(std::move(description));
    if (!stateFile.empty()) inverter->model.UseStateFile(stateFile);
    const int stationParameter = inverter->model.Description().communication.station;
    // The station is preset after the state file is named, so the argument is applied last. A
    // description with a negative station parameter skips this, and the argument then has no
    // effect.
    if (stationParameter >= 0) inverter->model.Preset(stationParameter, static_cast<std::uint32_t>(station));
    std::lock_guard lock(mutex_);
    inverters_.push_back(std::move(inverter));
}

std::vector<int> SerialAttachment::Stations() {
    std::lock_guard lock(mutex_);
    std::vector<int> stations;
    for (const auto& inverter : inverters_) stations.push_back(inverter->model.Station());
    return stations;
}

// The caller must hold mutex_, which is not recursive, so Find cannot take it itself. A negative
// station matches the first inverter added, and of two with the same station the earlier one wins.
// The comparison uses the model's present station, not the number given to Add.
SerialAttachment::Inverter* SerialAttachment::Find(int station) {
    for (const auto& inverter : inverters_)
        if (station < 0 || inverter->model.Station() == station) return inverter.get();
    return nullptr;
}

bool SerialAttachment::Start() {
    // A second Start while the pair is open keeps the running thread and reports success.
    if (master_ >= 0) return true;
    sioport::PseudoTerminal pair;
    if (!sioport::OpenPseudoTerminal(pair)) return false;
    master_ = pair.master;
    slave_ = pair.slave;
    path_ = pair.path;
    // Stop leaves the flag set, so it is cleared before the thread starts; otherwise Run would end
    // at once after a restart.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SerialAttachment::Stop() {
    stop_ = true;
    // The thread is joined before the descriptors are closed because Run still reads and writes
    // master_. Setting both to -1 afterwards lets Stop be called again, as the destructor does,
    // and lets Start open a new pair.
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

LineSettings SerialAttachment::LineNow() const {
    LineSettings s;
    termios t{};
    // Without an open pair, or when the attributes cannot be read, the caller gets the default
    // settings.
    if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return s;
    s.rate = RateOf(::cfgetospeed(&t));
    // The pseudo-terminal keeps 8 data bits without parity whatever the program sets.
    s.dataBits = 0;
    s.parity = -1;
    s.stopBits = (t.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return s;
}

void SerialAttachment::Run() {
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // The 2 ms limit keeps the loop turning on a quiet line, so that due answers go out and a
        // stop request is noticed.
        const int ready = ::poll(&p, 1, 2);
        if (ready > 0 && (p.revents & POLLIN) != 0) {
            char chunk[256];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            // Bytes are read even while the line is dropped, then thrown away, so a request sent
            // during the drop is not answered after the restore.
            if (n > 0 && !dropped_) {
                // The attributes are read anew for each chunk, so a change of rate by the program
                // takes effect with the next bytes taken.
                const LineSettings line = LineNow();
                std::lock_guard lock(mutex_);
                for (const auto& inverter : inverters_)
                    inverter->responder.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), line);
            }
        } else if (ready > 0 && (p.revents & (POLLHUP | POLLERR)) != 0) {
            ::poll(nullptr, 0, 2);  // nobody at the other end yet
        }
        // Answers are gathered under the lock but written after it is released, so a slow write
        // does not hold up Control or the relay and USB calls.
        std::string out;
        {
            std::lock_guard lock(mutex_);
            for (const auto& inverter : inverters_) out += inverter->responder.TakeDue();
        }
        // The due answers have already been taken from the responders here, so those that fall due
        // during a drop are lost rather than sent late.
        if (dropped_) continue;
        std::size_t sent = 0;
        // A write may take only part of the bytes, so the loop goes on from where it stopped. An
        // error ends it and the rest of this batch is discarded.
        while (sent < out.size()) {
            const ssize_t n = ::write(master_, out.data() + sent, out.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
    }
}

void SerialAttachment::Relay(std::string_view frame) {
    std::lock_guard lock(mutex_);
    // Each relay responder is given its own model's line settings, so the rate of the
    // pseudo-terminal plays no part on this path.
    for (const auto& inverter : inverters_) inverter->relay.Feed(frame, inverter->model.Line());
}

std::string SerialAttachment::TakeRelayAnswers() {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& inverter : inverters_) out += inverter->relay.TakeDue();
    return out;
}

void SerialAttachment::UsbFeed(int station, std::string_view frame) {
    std::lock_guard lock(mutex_);
    // Unlike Relay, this reaches one inverter only. A frame for a station that nobody has is
    // dropped without notice.
    if (Inverter* inverter = Find(station)) inverter->usb.Feed(frame, inverter->model.Line());
}

std::string SerialAttachment::TakeUsbAnswers(int station) {
    std::lock_guard lock(mutex_);
    Inverter* inverter = Find(station);
    return inverter == nullptr ? std::string() : inverter->usb.TakeDue();
}

// The prefixes come in a fixed order, station, then side, then command: "@3 relay log" asks the
// relay responder of station 3 for its log. Without "@" the station stays -1 and Find takes the
// first inverter.
std::string SerialAttachment::Control(const std::string& line) {
    std::vector<std::string> words = Words(line);
    int station = -1;
    if (!words.empty() && words[0].size() > 1 && words[0][0] == '@') {
        long s = 0;
        if (!ToInt(words[0].substr(1), s)) return "error bad station";
        station = static_cast<int>(s);
        words.erase(words.begin());
    }
    // "relay" (or "usb") first: the faults and the log of the responder that answers the relay
    // (or the inverter's USB side).
    Side side = Side::Line;
    if (!words.empty() && (words[0] == "relay" || words[0] == "usb")) {
        side = words[0] == "relay" ? Side::Relay : Side::Usb;
        words.erase(words.begin());
    }
    if (words.empty()) return "error no command";
    // Dropping concerns the whole line, so a station or side prefix has no effect. The flag is
    // atomic and needs no lock.
    if (words[0] == "drop" || words[0] == "restore") {
        SetLineDropped(words[0] == "drop");
        return "ok";
    }
    if (words[0] == "step" || words[0] == "clock") {
        // The clock of every inverter on the line.
        std::lock_guard lock(mutex_);
        std::string answer = "ok";
        // A station prefix is ignored here too. Whether Execute accepts these two commands depends
        // on the words alone, so a malformed one is refused at the first inverter before any clock
        // is changed. With no inverters the answer stays "ok".
        for (const auto& inverter : inverters_) {
            answer = Execute(*inverter, words);
            if (answer.rfind("ok", 0) != 0) break;
        }
        return answer;
    }
    std::lock_guard lock(mutex_);
    Inverter* inverter = Find(station);
    if (inverter == nullptr) return "error no inverter at that station";
    return Execute(*inverter, words, side);
}

// The caller holds mutex_ and passes at least one word. Each branch tests the name, the word count
// and the arguments together, so a known command with bad arguments falls through to the error at
// the end. The numbers a, b and x are shared scratch, parsed again by each branch that uses them.
std::string SerialAttachment::Execute(Inverter& inverter, const std::vector<std::string>& w, Side side) {
    InverterModel& m = inverter.model;
    LinkResponder& r = side == Side::Relay ? inverter.relay : side == Side::Usb ? inverter.usb : inverter.responder;
    const std::string& c = w[0];
    const std::size_t n = w.size();
    long a = 0, b = 0;
    double x = 0;
    char text[256];
    if (c == "state" && n == 1) {
        // The output frequency is shown without its sign; the direction is told by the run word.
        const RunCommand run = m.Command();
        std::snprintf(
            text, sizeof text,
            "ok run %s set %.2f output %.2f current %.2f voltage %.1f inputs %04X outputs %04X trip %d mode %d",
            run == RunCommand::Forward   ? "forward"
            : run == RunCommand::Reverse ? "reverse"
                                         : "stop",
            m.SetFrequencyHz(), std::fabs(m.OutputFrequencyHz()), m.OutputCurrentA(), m.OutputVoltageV(),
            m.InputTerminals(), m.OutputTerminals(), m.TripCode(), m.OperationMode());
        return text;
    }
    if (c == "get" && (n == 2 || (n == 3 && w[2] == "ram")) && ToInt(w[1], a)) {
        // The flag is true for the two-word form and false when "ram" is added; "set" passes it
        // the same way.
        const StoredValue* v = m.Read(static_cast<int>(a), n == 2);
        if (v == nullptr) return "error no such parameter";
        const ParameterKind kind = KindOfNumber(static_cast<int>(a));
        if (kind == ParameterKind::ProgramStep || kind == ParameterKind::StepTimeUnit)
            std::snprintf(text, sizeof text, "ok %u direction %d time %d.%02d", v->value, v->direction, v->timeInt,
                          v->timeDec);
        else
            std::snprintf(text, sizeof text, "ok %u", v->value);
        return text;
    }
    if (c == "set" && (n == 3 || (n == 4 && w[3] == "ram")) && ToInt(w[1], a) && ToInt(w[2], b) && b >= 0) {
        const StoredValue* v = m.Read(static_cast<int>(a), n == 3);
        if (v == nullptr) return "error no such parameter";
        // The write starts from a copy of the stored value, so a program step keeps its direction
        // and time when only its number is set.
        StoredValue next = *v;
        next.value = static_cast<std::uint32_t>(b);
        return RefusalText(m.Write(static_cast<int>(a), next, n == 3));
    }
    if (c == "analog" && (n == 2 || n == 3) && ToInt(w[1], a)) {
        if (n == 3) {
            if (!ToInt(w[2], b) || b < 0 || b > 1000) return "error the input lies in 0-1000";
            m.SetAnalogInput(static_cast<int>(a), static_cast<std::uint32_t>(b));
        }
        return "ok " + std::to_string(m.AnalogInput(static_cast<int>(a)));
    }
    if (c == "frequency" && n == 2 && ToDouble(w[1], x)) return RefusalText(m.SetFrequency(x));
    if ((c == "forward" || c == "reverse" || c == "stop") && n == 1) {
        m.Run(c == "forward" ? RunCommand::Forward : c == "reverse" ? RunCommand::Reverse : RunCommand::Stop);
        return "ok";
    }
    if (c == "mode" && n == 2 && ToInt(w[1], a)) return RefusalText(m.SetOperationMode(static_cast<int>(a)));
    if (c == "monitor" && n == 2 && ToInt(w[1], a)) {
        const auto value = m.Monitor(static_cast<int>(a));
        if (!value) return "error no such monitor";
        const MonitorSpec* spec = m.MonitorOf(static_cast<int>(a));
        // The raw value is scaled by the monitor's decimals: 5000 with 2 decimals is printed as
        // 50.00.
        std::snprintf(text, sizeof text, "ok %.*f", spec->decimals, *value / std::pow(10.0, spec->decimals));
        return text;
    }
    if (c == "trip" && n == 2 && ToInt(w[1], a)) {
        m.Trip(static_cast<int>(a));
        return "ok";
    }
    if (c == "sampling" && n == 1) {
        const SamplingState& st = m.Sampling();
        std::snprintf(text, sizeof text, "ok %s analog %d digital %d mask %u held %zu",
                      st.running ? "running"
                      : st.error ? "error"
                                 : "idle",
                      st.analogCount, st.digitalCount, st.mask, m.HeldSamples());
        return text;
    }
    if (c == "sampling-analog" && n == 2 && ToInt(w[1], a) && a >= 0 && a <= 4) {
        m.ChangeSampledAnalogCount(static_cast<int>(a));
        return "ok";
    }
    if (c == "history" && n == 1) {
        std::string answer = "ok";
        int k = 1;
        for (const ErrorHistoryEntry& e : m.ErrorHistory()) {
            // Frequency and current are held in hundredths, so 6000 prints as 60.00. Entries are
            // numbered from 1 in the order the model gives them.
            std::snprintf(text, sizeof text, "\n%d code %02X frequency %.2f current %.2f", k++, e.code,
                          e.frequency / 100.0, e.current / 100.0);
            answer += text;
        }
        return answer;
    }
    if (c == "power-cycle" && n == 1) {
        m.PowerCycle();
        return "ok";
    }
    if (c == "release" && n == 2 && ToInt(w[1], a) && (a == 0 || a == 2 || a == 3)) {
        m.ReleaseLevel(static_cast<int>(a));
        return "ok";
    }
    // From here to "clear-log" the commands act on the responder chosen by the side, so a fault
    // set for the relay leaves the answers on the line alone.
    if (c == "silent" && n == 2 && (w[1] == "on" || w[1] == "off")) {
        r.SetSilent(w[1] == "on");
        return "ok";
    }
    if (c == "corrupt-sum" && n == 1) {
        r.CorruptNextSum();
        return "ok";
    }
    if (c == "refuse" && n == 2 && ToInt(w[1], a) && a >= 0 && a <= 255) {
        r.RefuseNext(static_cast<int>(a));
        return "ok";
    }
    if (c == "raw" && n == 2 && w[1].size() % 2 == 0) {
        std::string bytes;
        for (std::size_t k = 0; k < w[1].size(); k += 2) {
            long byte = 0;
            // The added "0x" makes ToInt read the pair as hexadecimal: "raw 0641" gives the bytes
            // 06h and 41h. For "zz" the parse stops at the x and the command is refused before any
            // answer is set.
            if (!ToInt("0x" + w[1].substr(k, 2), byte)) return "error raw bytes are hexadecimal pairs";
            bytes += static_cast<char>(byte);
        }
        r.AnswerNextRaw(bytes);
        return "ok";
    }
    if (c == "cut" && n == 2 && ToInt(w[1], a) && a >= 0) {
        r.CutNextAfter(static_cast<std::size_t>(a));
        return "ok";
    }
    if (c == "delay" && n == 2 && ToInt(w[1], a) && a >= 0) {
        r.SetDelayMs(static_cast<int>(a));
        return "ok";
    }
    if (c == "counts" && n == 1) {
        std::string answer = "ok";
        for (const auto& [command, count] : r.RequestCounts()) answer += "\n" + command + " " + std::to_string(count);
        return answer;
    }
    if (c == "log" && n == 1) {
        std::string answer = "ok";
        for (const std::string& entry : r.RequestLog()) answer += "\n" + entry;
        return answer;
    }
    if (c == "clear-log" && n == 1) {
        r.ClearLog();
        return "ok";
    }
    if (c == "clock" && n == 2 && (w[1] == "stepped" || w[1] == "real")) {
        m.SetClock(w[1] == "stepped");
        return "ok";
    }
    // The test for x >= 0 also refuses "nan", which strtod accepts as a number.
    if (c == "step" && n == 2 && ToDouble(w[1], x) && x >= 0) {
        m.Advance(x);
        return "ok";
    }
    if (c == "line" && n == 1) {
        // Sets the settings this responder last heard beside the model's own, which shows a
        // mismatch. Until something is heard the first part is "nothing".
        const auto& seen = r.LineSeen();
        return "ok heard " + (seen ? LineSettingsText(*seen) : std::string("nothing")) + " own " +
               LineSettingsText(m.Line());
    }
    return "error unknown command or arguments: " + c;
}

}  // namespace twr::invsim
