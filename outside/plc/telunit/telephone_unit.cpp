// The simulated telephone unit (telephone_unit.h).
#include "outside/plc/telunit/telephone_unit.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "outside/sioport/pseudo_terminal.h"

namespace twr::plc {

namespace {

constexpr std::uint8_t kStart = 0x55, kWrite = 0xF4, kRead = 0xF2, kRefusal = 0xEE;
constexpr std::uint8_t kType1Byte = 0xFF, kType2Byte = 0x51;
// The longest request (a type-2 write) and the over-long count the control can give an answer.
constexpr std::size_t kLongestFrame = 1032;
constexpr std::uint16_t kOverLongCount = 2000;
// The answer's pace: pieces of this size with a pause between, as a line at speed delivers them.
constexpr std::size_t kPiece = 128;
constexpr auto kPiecePause = std::chrono::milliseconds(4);

std::size_t BlockSize(int type) { return type == 1 ? 512 : 1024; }

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char digits[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

}  // namespace

SimulatedTelephoneUnit::SimulatedTelephoneUnit(int type, std::string plc, std::string stateFile)
    : type_(type == 1 ? 1 : 2), plc_(std::move(plc)), stateFile_(std::move(stateFile)), block_(BlockSize(type_), 0) {}

SimulatedTelephoneUnit::~SimulatedTelephoneUnit() { Stop(); }

bool SimulatedTelephoneUnit::Start(std::string& error) {
    if (!stateFile_.empty()) {
        std::ifstream in(stateFile_, std::ios::binary);
        if (in) {
            std::vector<std::uint8_t> kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (kept.size() != block_.size()) {
                error = "the state file " + stateFile_ + " does not hold a block of type " + std::to_string(type_);
                return false;
            }
            block_ = std::move(kept);
        }
    }
    sioport::PseudoTerminal pair;
    if (!sioport::OpenPseudoTerminal(pair)) {
        error = "no pseudo-terminal could be opened";
        return false;
    }
    master_ = pair.master;
    slave_ = pair.slave;
    path_ = pair.path;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SimulatedTelephoneUnit::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

std::vector<std::uint8_t> SimulatedTelephoneUnit::Block() {
    std::lock_guard<std::mutex> hold(lock_);
    return block_;
}

// The pseudo-terminal keeps the rate, the odd-parity flag and the stop bits the program set (not
// the parity enable).
bool SimulatedTelephoneUnit::LineMatches() const {
    termios t{};
    if (::tcgetattr(slave_, &t) != 0) return false;
    const bool odd = (t.c_cflag & PARODD) != 0, twoStops = (t.c_cflag & CSTOPB) != 0;
    if ((t.c_cflag & CSIZE) != CS8 || twoStops) return false;
    return type_ == 1 ? ::cfgetospeed(&t) == B9600 && !odd : ::cfgetospeed(&t) == B19200 && odd;
}

void SimulatedTelephoneUnit::Run() {
    std::vector<std::uint8_t> pending;
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 5);
        if (ready <= 0 || (p.revents & POLLIN) == 0) {
            if (ready > 0) ::poll(nullptr, 0, 5);  // nobody at the other end yet
            continue;
        }
        std::uint8_t chunk[512];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) continue;
        if (!LineMatches()) {  // another speed or framing: noise, nothing understood
            pending.clear();
            continue;
        }
        pending.insert(pending.end(), chunk, chunk + n);
        for (;;) {
            // A request starts with 55h; what comes before it is noise.
            std::size_t start = 0;
            while (start < pending.size() && pending[start] != kStart) ++start;
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(start));
            if (pending.size() < 3) break;
            const std::size_t total = 3u + (pending[1] | pending[2] << 8);
            if (total < 6 || total > kLongestFrame) {  // no request of the unit's forms
                pending.erase(pending.begin());
                continue;
            }
            if (pending.size() < total) break;
            std::vector<std::uint8_t> frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(total));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(total));
            std::vector<std::uint8_t> answer = Answer(frame);
            if (!answer.empty()) Send(std::move(answer));
        }
    }
}

std::vector<std::uint8_t> SimulatedTelephoneUnit::Answer(const std::vector<std::uint8_t>& received) {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::uint8_t> frame = received;
    if (corruptNext_) {  // the line changed one byte on the way
        frame[frame.size() / 2] ^= 0x5A;
        corruptNext_ = false;
    }
    frames_.push_back(frame);
    if (silent_) return {};
    const auto answer = [&](std::vector<std::uint8_t> body) {
        if (shortNext_ >= 0 && static_cast<std::size_t>(shortNext_) < body.size())
            body.resize(static_cast<std::size_t>(shortNext_));
        shortNext_ = -1;
        const std::size_t n = overLongNext_ ? kOverLongCount : body.size();
        overLongNext_ = false;
        std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    const auto refuse = [&](std::uint8_t reason) { return answer({kStart, kRefusal, reason, 0}); };
    if (busy_) return refuse(kTelBusy);
    std::uint8_t sum = 0;
    for (std::size_t k = 1; k + 1 < frame.size(); ++k) sum = static_cast<std::uint8_t>(sum + frame[k]);
    if (sum != frame.back()) return refuse(kTelBadFrame);
    const std::uint8_t ownType = type_ == 1 ? kType1Byte : kType2Byte;
    if (frame[3] != ownType)
        return refuse(frame[3] == kType1Byte || frame[3] == kType2Byte ? kTelOtherType : kTelBadFrame);
    if (frame[4] == kRead && frame.size() == 6) {
        std::vector<std::uint8_t> body = {kStart, kRead, 0, 0};
        body.insert(body.end(), block_.begin(), block_.end());
        return answer(std::move(body));
    }
    const std::size_t size = block_.size();
    if (frame[4] == kWrite && frame.size() == 8 + size && (frame[5] | frame[6] << 8) == size) {
        block_.assign(frame.begin() + 7, frame.end() - 1);
        Save();
        return answer({kStart, kWrite, 0, 0});
    }
    return refuse(kTelBadFrame);
}

void SimulatedTelephoneUnit::Send(std::vector<std::uint8_t> out) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (cutNext_) {  // the line dropped in the middle of the answer
            out.resize(out.size() / 2);
            cutNext_ = false;
        }
    }
    for (std::size_t at = 0; at < out.size() && !stop_;) {
        const std::size_t piece = std::min(kPiece, out.size() - at);
        const ssize_t n = ::write(master_, out.data() + at, piece);
        if (n > 0) at += static_cast<std::size_t>(n);
        std::this_thread::sleep_for(kPiecePause);
    }
}

void SimulatedTelephoneUnit::Save() {
    if (stateFile_.empty()) return;
    const std::string temporary = stateFile_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(block_.data()), static_cast<std::streamsize>(block_.size()));
        if (!out) return;
    }
    std::rename(temporary.c_str(), stateFile_.c_str());
}

std::string SimulatedTelephoneUnit::Control(const std::string& line) {
    std::istringstream in(line);
    std::string verb, value, extra;
    in >> verb >> value >> extra;
    if (!extra.empty())
        return "error usage: busy|silent on|off, corrupt, cut, overlong, short N, frames, block, line, clear";
    std::lock_guard<std::mutex> hold(lock_);
    if ((verb == "busy" || verb == "silent") && (value == "on" || value == "off")) {
        (verb == "busy" ? busy_ : silent_) = value == "on";
        return "ok";
    }
    if (verb == "short" && !value.empty()) {
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        if (*end != '\0' || n < 0 || n > 2000) return "error the length is 0 to 2000";
        shortNext_ = static_cast<int>(n);
        return "ok";
    }
    if (!value.empty())
        return "error usage: busy|silent on|off, corrupt, cut, overlong, short N, frames, block, line, clear";
    if (verb == "corrupt") return corruptNext_ = true, "ok";
    if (verb == "cut") return cutNext_ = true, "ok";
    if (verb == "overlong") return overLongNext_ = true, "ok";
    if (verb == "clear") return frames_.clear(), "ok";
    if (verb == "block") return "ok " + Hex(block_);
    if (verb == "line")
        return std::string("ok ") + (LineMatches() ? "matches" : "does not match") + " type " + std::to_string(type_);
    if (verb == "frames") {
        std::string answer = "ok " + std::to_string(frames_.size());
        for (const auto& f : frames_) answer += "\n" + Hex(f);
        return answer;
    }
    return "error usage: busy|silent on|off, corrupt, cut, overlong, short N, frames, block, line, clear";
}

}  // namespace twr::plc
