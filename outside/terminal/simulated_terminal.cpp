#include "outside/terminal/simulated_terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "outside/sioport/pseudo_terminal.h"
#include "outside/terminal/terminal_link.h"

namespace twr::terminal {

namespace {

using namespace std::chrono_literals;

constexpr auto kInverterPatience = 2s;  // a request the inverter leaves unanswered this long is given up
constexpr auto kFloodInterval = 20ms;
const char* const kForeignPayload = "FOREIGN";

long RateOf(speed_t speed) {
    switch (speed) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

bool ToInt(const std::string& text, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0';
}

void PutWord(std::string& frame, std::size_t at, std::uint16_t value) {
    frame[at] = static_cast<char>(value & 0xFF);
    frame[at + 1] = static_cast<char>(value >> 8);
}

// Ends a frame body (DLE STX header payload) with DLE ETX and the sum check over bytes 2 onward.
std::string Closed(std::string body) {
    const std::string sum = FrameSum(std::string_view(body).substr(2));
    body += static_cast<char>(DLE);
    body += static_cast<char>(ETX);
    return body + sum;
}

}  // namespace

SimulatedTerminal::~SimulatedTerminal() { Stop(); }

bool SimulatedTerminal::StartSerial(long rate, std::string* error) {
    if (master_ >= 0) return true;
    if (BaudCode(rate) == 0) {
        if (error) *error = "the terminal's line speeds are 9600, 19200, 38400, 57600 and 115200";
        return false;
    }
    sioport::PseudoTerminal pair;
    if (!sioport::OpenPseudoTerminal(pair)) {
        if (error) *error = "no pseudo-terminal could be opened";
        return false;
    }
    if (thread_.joinable()) {
        // The thread reads the serial side from its start: it is started after the pair is open.
        stop_ = true;
        thread_.join();
    }
    master_ = pair.master;
    slave_ = pair.slave;
    path_ = pair.path;
    expectedRate_ = rate;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool SimulatedTerminal::StartUsb(std::string* error) {
    if (usbStarted_) return true;
    usb_.onReceived = [this](const std::string& bytes) {
        std::lock_guard lock(mutex_);
        usbHeard_ += bytes;
    };
    if (!usb_.Start(error)) return false;
    usbStarted_ = true;
    if (!thread_.joinable()) {
        stop_ = false;
        thread_ = std::thread([this] { Run(); });
    }
    return true;
}

void SimulatedTerminal::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (usbStarted_) {
        usb_.Stop();
        usbStarted_ = false;
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

long SimulatedTerminal::LineRate() const {
    termios t{};
    if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return 0;
    return RateOf(::cfgetospeed(&t));
}

void SimulatedTerminal::Run() {
    while (!stop_) {
        if (master_ >= 0) {
            pollfd p{master_, POLLIN, 0};
            const int ready = ::poll(&p, 1, 2);
            if (ready > 0 && (p.revents & POLLIN) != 0) {
                char chunk[512];
                const ssize_t n = ::read(master_, chunk, sizeof chunk);
                if (n > 0) {
                    // At another speed than the one it expects the terminal hears only noise.
                    if (LineRate() == expectedRate_)
                        Heard(Side::Serial, std::string_view(chunk, static_cast<std::size_t>(n)));
                    else
                        serialFrames_.Reset();
                }
            } else if (ready > 0) {
                ::poll(nullptr, 0, 2);  // nobody at the other end yet
            }
        } else {
            std::this_thread::sleep_for(2ms);
        }
        std::string usb;
        {
            std::lock_guard lock(mutex_);
            usb.swap(usbHeard_);
        }
        if (!usb.empty()) Heard(Side::Usb, usb);

        const auto now = std::chrono::steady_clock::now();
        if (!running_ && !queued_.empty()) {
            running_ = std::move(queued_.front());
            queued_.pop_front();
            runningSince_ = now;
            if (toInverter) toInverter(running_->payload);
        }
        const std::string answer = fromInverter ? fromInverter() : std::string();
        if (!answer.empty() && running_) {
            const Exchange done = std::move(*running_);
            running_.reset();
            Answer(done.side, done.sequence, answer);
        } else if (running_ && now - runningSince_ > kInverterPatience) {
            running_.reset();
        }
        bool flood;
        {
            std::lock_guard lock(mutex_);
            flood = scenarios_.flood;
        }
        if (flood && lastSide_ && now - lastFlood_ >= kFloodInterval) {
            lastFlood_ = now;
            const auto other = static_cast<std::uint16_t>((lastSequence_ + 128) & 0xFF);
            Put(*lastSide_, Stuff(AnswerFrame(other, kForeignPayload)));
        }
    }
}

void SimulatedTerminal::Heard(Side side, std::string_view bytes) {
    FrameCollector& frames = side == Side::Serial ? serialFrames_ : usbFrames_;
    const int before = frames.BadEscapes();
    for (const std::string& frame : frames.Feed(bytes)) OnFrame(side, frame);
    rejected_ += frames.BadEscapes() - before;
}

void SimulatedTerminal::OnFrame(Side side, const std::string& frame) {
    Scenarios s;
    {
        std::lock_guard lock(mutex_);
        s = scenarios_;
    }
    if (const auto speed = ParseSpeedFrame(frame)) {
        ++speedFrames_;
        const long rate = RateOfBaudCode(*speed & 0x0F);
        if (s.silent || (side == Side::Serial && rate == 0)) return;  // no line speed of the terminal's
        const auto status = static_cast<std::uint8_t>((*speed & 0xF0) | (s.statusNibble & 0x0F));
        std::string answer = Stuff(SpeedAnswer(status));
        {
            std::lock_guard lock(mutex_);
            answer.append(static_cast<std::size_t>(scenarios_.trailing), static_cast<char>(0xFF));
            scenarios_.trailing = 0;
        }
        // From this answer on it expects the new speed.
        if (side == Side::Serial) expectedRate_ = rate;
        Put(side, answer);
        return;
    }
    const auto request = ParseRequest(frame);
    if (!request) {
        ++rejected_;
        return;
    }
    ++requests_;
    if (s.silent) return;
    lastSide_ = side;
    lastSequence_ = request->sequence;
    queued_.push_back({side, request->sequence, request->payload});
}

void SimulatedTerminal::Answer(Side side, std::uint16_t sequence, std::string payload) {
    Scenarios s;
    {
        std::lock_guard lock(mutex_);
        s = scenarios_;
        scenarios_.foreign = 0;
        scenarios_.shortAnswer = false;
        scenarios_.length23 = false;
        if (s.silent || s.flood) return;
    }
    std::string out;
    for (int k = 1; k <= s.foreign; ++k)
        out += Stuff(AnswerFrame(static_cast<std::uint16_t>((sequence + k) & 0xFF), kForeignPayload));
    std::string frame = AnswerFrame(sequence, payload);
    if (s.shortAnswer) {
        // 47 bytes: the header one byte short, no payload.
        frame = Closed(frame.substr(0, kAnswerHeader - 1));
    } else if (s.length23) {
        std::string body = frame.substr(0, kAnswerHeader) + payload;
        PutWord(body, 18, 23);
        frame = Closed(body);
    }
    out += Stuff(frame);
    // Counted before the bytes go out: whoever has the answer may ask for the count at once.
    ++answers_;
    Put(side, out);
}

void SimulatedTerminal::Put(Side side, const std::string& bytes) {
    if (side == Side::Usb) {
        usb_.Put(bytes);
        return;
    }
    // One write where the line takes it: a frame and what follows it arrive together.
    std::size_t sent = 0;
    while (sent < bytes.size() && master_ >= 0) {
        const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            if (::poll(&p, 1, 200) <= 0) return;
        } else {
            return;
        }
    }
}

std::string SimulatedTerminal::Control(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty()) return "error no terminal command";
    const std::string& c = w[0];
    const std::size_t n = w.size();
    long a = 0;
    std::lock_guard lock(mutex_);
    Scenarios& s = scenarios_;
    if (c == "state" && n == 1) {
        std::ostringstream out;
        out << "ok speed " << expectedRate_.load() << " silent " << (s.silent ? "on" : "off") << " status "
            << s.statusNibble << " speed-frames " << speedFrames_.load() << " requests " << requests_.load()
            << " answers " << answers_.load() << " rejected " << rejected_.load();
        return out.str();
    }
    if (c == "speed" && n == 2 && ToInt(w[1], a)) {
        if (BaudCode(a) == 0) return "error the terminal's speeds are 9600, 19200, 38400, 57600 and 115200";
        expectedRate_ = a;
        return "ok";
    }
    if (c == "status" && n == 2 && ToInt(w[1], a) && a >= 0 && a <= 15) {
        s.statusNibble = static_cast<int>(a);
        return "ok";
    }
    if (c == "trailing" && n == 2 && ToInt(w[1], a) && a >= 0 && a <= 64) {
        s.trailing = static_cast<int>(a);
        return "ok";
    }
    if (c == "foreign" && n == 2 && ToInt(w[1], a) && a >= 0 && a <= 16) {
        s.foreign = static_cast<int>(a);
        return "ok";
    }
    if (c == "short" && n == 1) {
        s.shortAnswer = true;
        return "ok";
    }
    if (c == "length23" && n == 1) {
        s.length23 = true;
        return "ok";
    }
    if ((c == "silent" || c == "flood") && n == 2 && (w[1] == "on" || w[1] == "off")) {
        (c == "silent" ? s.silent : s.flood) = w[1] == "on";
        return "ok";
    }
    if (c == "reset" && n == 1) {
        s = Scenarios{};
        return "ok";
    }
    return "error unknown terminal command or arguments: " + c;
}

}  // namespace twr::terminal
