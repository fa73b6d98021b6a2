// The simulated telephone unit (telephone_unit.h).
#include "outside/plc/telunit/telephone_unit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "outside/plc/plcsim/simulator.h"
#include "outside/sioport/pseudo_terminal.h"
#include "platform/winmsg/winmsg.h"

namespace twr::plc {

namespace {

constexpr std::uint8_t kStart = 0x55, kWrite = 0xF4, kRead = 0xF2, kRefusal = 0xEE;
constexpr std::uint8_t kLineMark = 0xAA;

constexpr std::uint8_t kType1Byte = 0xFF, kType2Byte = 0x51;
// The longest request (a type-2 write) and the over-long count the control can give an answer.
constexpr std::size_t kLongestFrame = 1032;
// More than a true body ever holds (4 + 1024 = 1028 bytes), so a reader that trusts the count
// waits for bytes that don't come; on the line it stands as D0h 07h.
constexpr std::uint16_t kOverLongCount = 2000;
// The answer's pace: pieces of this size with a pause between, as a line at speed delivers them.
constexpr std::size_t kPiece = 128;
// A type-2 read answer is 2 + 4 + 1024 = 1030 bytes, so at full pieces it takes nine writes and at
// least 36 ms.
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

// Any type but 1 becomes 2. The block's size is taken from type_, not from the parameter, which
// works because type_ is declared, and so initialised, before block_.
SimulatedTelephoneUnit::SimulatedTelephoneUnit(int type, std::string plc, std::string stateFile)
    : type_(type == 1 ? 1 : 2), plc_(std::move(plc)), stateFile_(std::move(stateFile)), block_(BlockSize(type_), 0) {}

// The thread must be joined before the members it uses go, and a std::thread destroyed while
// joinable ends the program.
SimulatedTelephoneUnit::~SimulatedTelephoneUnit() { Stop(); }

// The state file is read before the pair is opened, so a refused file leaves nothing to close. A
// file that can't be opened is no error: the block stays zero, and the first stored write creates
// it. The thread starts last, when the descriptors and the path it and the callers read are set.
bool SimulatedTelephoneUnit::Start(std::string& error) {
    if (!stateFile_.empty()) {
        std::ifstream in(stateFile_, std::ios::binary);
        if (in) {
            std::vector<std::uint8_t> kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The size is the only check of the kept block: 512 bytes given to a type-2 unit are
            // refused, since every later offset and answer length counts on the type's full size.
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
    // The program's end is held open here as well, because LineMatches reads the line settings
    // through it.
    slave_ = pair.slave;
    path_ = pair.path;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

// The order matters: the thread is joined first, since it reads and writes the descriptors closed
// below. With the descriptors at -1 and the thread joined, a second call changes nothing, and
// neither does one without a Start.
void SimulatedTelephoneUnit::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    HangUp();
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
    // If the settings can't be read, the line counts as not matching, and what was received is
    // thrown away.
    if (::tcgetattr(slave_, &t) != 0) return false;
    const bool odd = (t.c_cflag & PARODD) != 0, twoStops = (t.c_cflag & CSTOPB) != 0;
    if ((t.c_cflag & CSIZE) != CS8 || twoStops) return false;
    return type_ == 1 ? ::cfgetospeed(&t) == B9600 && !odd : ::cfgetospeed(&t) == B19200 && odd;
}

// The thread's loop. Bytes gather in pending across reads, so a request split over several reads
// is still put together. While a call stands they go to Bridge; otherwise dials and set-up
// requests are cut out of them here.
void SimulatedTelephoneUnit::Run() {
    std::vector<std::uint8_t> pending;
    while (!stop_) {
        if (plcFd_ >= 0) {  // the PLC's replies go back over the line as they come
            // Asked without waiting, so a quiet PLC doesn't hold up the serial side.
            pollfd b{plcFd_, POLLIN, 0};
            if (::poll(&b, 1, 0) > 0) {
                std::uint8_t reply[4096];
                const ssize_t n = ::recv(plcFd_, reply, sizeof reply, 0);
                if (n > 0)
                    Send(std::vector<std::uint8_t>(reply, reply + n));
                else
                    HangUp();  // the PLC ended the connection
            }
        }
        pollfd p{master_, POLLIN, 0};
        // This wait watches only the serial side, so during a call it is cut to 1 ms to let the
        // PLC's replies pass on soon.
        const int ready = ::poll(&p, 1, plcFd_ >= 0 ? 1 : 5);
        if (ready <= 0 || (p.revents & POLLIN) == 0) {
            // Such a poll returns at once, and without this 5 ms sleep the loop would spin.
            if (ready > 0) ::poll(nullptr, 0, 5);  // nobody at the other end yet
            continue;
        }
        std::uint8_t chunk[512];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) continue;
        // The settings are looked at when the bytes are read. The half request gathered before is
        // dropped too, so it can't be joined to bytes of another setting.
        if (!LineMatches()) {  // another speed or framing: noise, nothing understood
            pending.clear();
            continue;
        }
        pending.insert(pending.end(), chunk, chunk + n);
        if (plcFd_ >= 0) {
            Bridge(pending);
            continue;
        }
        // One read may bring several frames, so they are taken until the rest is too short to
        // decide on; that rest waits for the next read.
        for (;;) {
            if (!pending.empty() && pending[0] == kLineMark) {  // a line frame: a dial
                if (pending.size() < 2) break;
                if (pending[1] == 'D') {
                    if (pending.size() < 6) break;
                    Dial(pending.data() + 2);
                    // Dial reads the password inside pending, so the six bytes are erased only
                    // after it returns.
                    pending.erase(pending.begin(), pending.begin() + 6);
                    if (plcFd_ >= 0) {
                        // What came in the same read behind the dial already belongs to the call.
                        Bridge(pending);
                        break;
                    }
                } else {
                    pending.erase(pending.begin(), pending.begin() + 2);  // a hang-up of no call
                }
                continue;
            }
            // A request starts with 55h; what comes before it is noise.
            std::size_t start = 0;
            while (start < pending.size() && pending[start] != kStart && pending[start] != kLineMark) ++start;
            // Starts over rather than going on, because the byte now in front may be AAh, a line
            // frame, as well as 55h.
            if (start > 0) {
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(start));
                continue;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(start));
            if (pending.size() < 3) break;
            // The length counts what follows its own two bytes. A read has 3, in all 6; a type-2
            // write has 1029 (05h 04h), in all 1032.
            const std::size_t total = 3u + (pending[1] | pending[2] << 8);
            // Answer reads up to offset 4 and a sum behind it, so it counts on at least 6 bytes.
            // The upper limit keeps a damaged length from making the unit wait for up to 64 KB.
            if (total < 6 || total > kLongestFrame) {  // no request of the unit's forms
                // Only the 55h is dropped, as a true request may begin among the bytes after it.
                pending.erase(pending.begin());
                continue;
            }
            if (pending.size() < total) break;
            std::vector<std::uint8_t> frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(total));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(total));
            // Answer gives the lock back before Send takes it; the mutex isn't recursive, so Send
            // must not be called from inside Answer.
            std::vector<std::uint8_t> answer = Answer(frame);
            if (!answer.empty()) Send(std::move(answer));
        }
    }
}

std::vector<std::uint8_t> SimulatedTelephoneUnit::Answer(const std::vector<std::uint8_t>& received) {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::uint8_t> frame = received;
    if (corruptNext_) {  // the line changed one byte on the way
        // In a 6-byte read this is offset 3, the type byte: 51h becomes 0Bh. The sum no longer
        // fits, and an idle unit refuses with E1h.
        frame[frame.size() / 2] ^= 0x5A;
        corruptNext_ = false;
    }
    frames_.push_back(frame);
    // The request is listed even so, and a pending "short" or "overlong" stays set for the first
    // answer really given.
    if (silent_) return {};
    // Puts the count before the body and uses up both one-time faults, on a refusal as on a good
    // answer. "short 2" turns a refusal into 02h 00h 55h EEh; an N not below the body's length
    // changes nothing. With "overlong" also set, the body is cut but the count says 2000.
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
    // A type-2 read is 55h 03h 00h 51h F2h and its sum: 03h + 00h + 51h + F2h = 146h, kept as 46h.
    for (std::size_t k = 1; k + 1 < frame.size(); ++k) sum = static_cast<std::uint8_t>(sum + frame[k]);
    if (sum != frame.back()) return refuse(kTelBadFrame);
    const std::uint8_t ownType = type_ == 1 ? kType1Byte : kType2Byte;
    // Looked at after the sum, so a type byte damaged on the line is refused as a bad frame and
    // not as the other type.
    if (frame[3] != ownType)
        return refuse(frame[3] == kType1Byte || frame[3] == kType2Byte ? kTelOtherType : kTelBadFrame);
    if (frame[4] == kRead && frame.size() == 6) {
        std::vector<std::uint8_t> body = {kStart, kRead, 0, 0};
        body.insert(body.end(), block_.begin(), block_.end());
        return answer(std::move(body));
    }
    const std::size_t size = block_.size();
    // The frame's own size and the data length inside it must both fit the block; the 8 are the
    // seven bytes before the data and the sum after it.
    if (frame[4] == kWrite && frame.size() == 8 + size && static_cast<std::size_t>(frame[5] | frame[6] << 8) == size) {
        block_.assign(frame.begin() + 7, frame.end() - 1);
        Save();
        return answer({kStart, kWrite, 0, 0});
    }
    return refuse(kTelBadFrame);
}

void SimulatedTelephoneUnit::Send(std::vector<std::uint8_t> out) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Taken by whatever is sent next: a set-up answer, a dial's answer or a PLC reply.
        if (cutNext_) {  // the line dropped in the middle of the answer
            out.resize(out.size() / 2);
            cutNext_ = false;
        }
    }
    for (std::size_t at = 0; at < out.size() && !stop_;) {
        const std::size_t piece = std::min(kPiece, out.size() - at);
        const ssize_t n = ::write(master_, out.data() + at, piece);
        // A short write moves on only by what was taken, and a failed one is tried again after the
        // pause until the unit is stopped.
        if (n > 0) at += static_cast<std::size_t>(n);
        std::this_thread::sleep_for(kPiecePause);
    }
}

// Runs with the lock held by Answer. The block goes to a second file that then takes the name of
// the first, so a program ended during the write leaves the old state in place.
void SimulatedTelephoneUnit::Save() {
    if (stateFile_.empty()) return;
    const std::string temporary = stateFile_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(block_.data()), static_cast<std::streamsize>(block_.size()));
        if (!out) return;
    }
    // The stream was closed at the end of its scope, which hands its buffered bytes over before
    // the name changes.
    std::rename(temporary.c_str(), stateFile_.c_str());
}

bool SimulatedTelephoneUnit::PasswordMatches(const std::uint8_t password[4]) {
    std::lock_guard<std::mutex> hold(lock_);
    // The password is the last four bytes of the block: 512 - 4 and 1024 - 4.
    const std::size_t at = type_ == 1 ? 508 : 1020;
    const auto trimmed = [](std::string text) {
        // Cut at the zero byte first, then at the spaces, on both sides alike: "12" followed by
        // two zero bytes equals "12" followed by two spaces.
        if (const auto zero = text.find('\0'); zero != std::string::npos) text.erase(zero);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    return trimmed(std::string(block_.begin() + static_cast<std::ptrdiff_t>(at),
                               block_.begin() + static_cast<std::ptrdiff_t>(at + 4))) ==
           trimmed(std::string(reinterpret_cast<const char*>(password), 4));
}

void SimulatedTelephoneUnit::Dial(const std::uint8_t password[4]) {
    const auto answer = [&](char what) { Send({kLineMark, static_cast<std::uint8_t>(what)}); };
    bool busy = false;
    {
        // Held only for this block, since Send and PasswordMatches each take the same lock.
        std::lock_guard<std::mutex> hold(lock_);
        frames_.push_back({kLineMark, 'D'});  // the password is not kept
        busy = busy_;
    }
    if (busy) return answer('B');
    if (!PasswordMatches(password)) return answer('P');
    // The PLC the unit belongs to, through its window.
    winmsg::LRESULT port = 0;
    const winmsg::HWND window = plc_.empty() ? 0 : winmsg::FindWindow(PlcWindowTitle(plc_));
    // The query may hold the unit's thread for up to 2 seconds, during which the line isn't read.
    if (window == 0 || !winmsg::SendMessageTimeout(window, kPortQuery, 0, 0, 2000, &port) || port <= 0 || port > 65535)
        return answer('N');
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (s >= 0) ::close(s);
        return answer('N');
    }
    // Set before the answer goes out, so a program that has read 'C' finds "call" connected.
    plcFd_ = s;
    answer('C');
}

void SimulatedTelephoneUnit::HangUp() {
    if (plcFd_ >= 0) ::close(plcFd_);
    plcFd_ = -1;
}

// The bridged line: whole request frames go to the PLC, a hang-up ends the call.
void SimulatedTelephoneUnit::Bridge(std::vector<std::uint8_t>& pending) {
    while (plcFd_ >= 0 && !pending.empty()) {
        // Looked for only where a request would start; an AAh inside a request's payload is
        // covered by its length and passes through.
        if (pending[0] == kLineMark) {
            if (pending.size() < 2) return;
            pending.erase(pending.begin(), pending.begin() + 2);
            HangUp();
            return;
        }
        if (pending.size() < protocol::kRequestHeader) return;
        const std::uint32_t magic =
            pending[0] | pending[1] << 8 | pending[2] << 16 | static_cast<std::uint32_t>(pending[3]) << 24;
        const std::size_t length =
            pending[8] | pending[9] << 8 | pending[10] << 16 | static_cast<std::size_t>(pending[11]) << 24;
        // Checked before waiting for the payload, or a damaged length would keep the call waiting
        // for bytes that never come.
        if (magic != protocol::kRequestMagic || length > protocol::kMaxPayload) {  // noise on the line: the call drops
            pending.clear();
            HangUp();
            return;
        }
        if (pending.size() < protocol::kRequestHeader + length) return;
        const std::size_t total = protocol::kRequestHeader + length;
        for (std::size_t at = 0; at < total;) {
            // MSG_NOSIGNAL turns a connection closed by the PLC into an error return; the SIGPIPE
            // sent otherwise would end the program.
            const ssize_t n = ::send(plcFd_, pending.data() + at, total - at, MSG_NOSIGNAL);
            if (n <= 0) {
                HangUp();
                return;
            }
            at += static_cast<std::size_t>(n);
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(total));
    }
}

std::string SimulatedTelephoneUnit::Control(const std::string& line) {
    std::istringstream in(line);
    std::string verb, value, extra;
    in >> verb >> value >> extra;
    if (!extra.empty())
        return "error usage: busy|silent on|off, corrupt, cut, overlong, short N, frames, block, line, call, clear";
    std::lock_guard<std::mutex> hold(lock_);
    if ((verb == "busy" || verb == "silent") && (value == "on" || value == "off")) {
        (verb == "busy" ? busy_ : silent_) = value == "on";
        return "ok";
    }
    if (verb == "short" && !value.empty()) {
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        // The whole word must be a number, so "12x" is refused. 0 is allowed and gives an answer
        // of a zero count alone.
        if (*end != '\0' || n < 0 || n > 2000) return "error the length is 0 to 2000";
        shortNext_ = static_cast<int>(n);
        return "ok";
    }
    if (!value.empty())
        return "error usage: busy|silent on|off, corrupt, cut, overlong, short N, frames, block, line, call, clear";
    // The comma sets the flag and then yields "ok" as the text returned.
    if (verb == "corrupt") return corruptNext_ = true, "ok";
    if (verb == "cut") return cutNext_ = true, "ok";
    if (verb == "overlong") return overLongNext_ = true, "ok";
    if (verb == "clear") return frames_.clear(), "ok";
    if (verb == "call") return plcFd_ >= 0 ? "ok connected" : "ok idle";
    if (verb == "block") return "ok " + Hex(block_);
    if (verb == "line")
        return std::string("ok ") + (LineMatches() ? "matches" : "does not match") + " type " + std::to_string(type_);
    if (verb == "frames") {
        std::string answer = "ok " + std::to_string(frames_.size());
        for (const auto& f : frames_) answer += "\n" + Hex(f);
        return answer;
    }
    return "error usage: busy|silent on|off, corrupt, cut, overlong, short N, frames, block, line, call, clear";
}

}  // namespace twr::plc
