#include "outside/terminal/terminal_frame.h"

#include <cstdio>

#include "outside/terminal/terminal_link.h"

namespace twr::terminal {

namespace {

constexpr std::size_t kLongestFrame = 4096;  // nothing the terminal relays is longer: noise

void PutWord(std::string& frame, std::size_t at, std::uint16_t value) {
    frame[at] = static_cast<char>(value & 0xFF);
    frame[at + 1] = static_cast<char>(value >> 8);
}

std::uint16_t Word(std::string_view frame, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(frame[at]) |
                                      (static_cast<std::uint8_t>(frame[at + 1]) << 8));
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

}  // namespace

std::string FrameSum(std::string_view bytes) {
    unsigned sum = 0;
    for (char c : bytes) sum += static_cast<std::uint8_t>(c);
    char text[3];
    std::snprintf(text, sizeof text, "%02X", sum & 0xFFu);
    return text;
}

namespace {
// The doubled range of a frame of `length` bytes by its first byte, as positions [first, last].
std::pair<std::ptrdiff_t, std::ptrdiff_t> DoubledRange(std::string_view frame, std::size_t length) {
    const bool speed = !frame.empty() && static_cast<std::uint8_t>(frame[0]) == 0x00;
    return {speed ? 3 : 2, static_cast<std::ptrdiff_t>(length) - (speed ? 3 : 5)};
}
}  // namespace

std::string Stuff(std::string_view frame) {
    const auto [first, last] = DoubledRange(frame, frame.size());
    std::string out;
    for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(frame.size()); ++k) {
        const char c = frame[static_cast<std::size_t>(k)];
        out += c;
        if (static_cast<std::uint8_t>(c) == DLE && k >= first && k <= last) out += c;
    }
    return out;
}

std::string Unstuff(std::string_view frame) {
    // The range of the frame as it was before the doubling; the doubled pairs lie inside it.
    const auto [first, last] = DoubledRange(frame, frame.size());
    std::string out;
    for (std::size_t k = 0; k < frame.size(); ++k) {
        out += frame[k];
        const auto at = static_cast<std::ptrdiff_t>(k);
        if (static_cast<std::uint8_t>(frame[k]) == DLE && at >= first && at + 1 <= last &&
            static_cast<std::uint8_t>(frame[k + 1]) == DLE)
            ++k;
    }
    return out;
}

std::string SpeedFrame(std::uint8_t speed) { return Bytes({0x00, DLE, STX, 0xFF, 0xFF, 0xFC, speed, DLE, ETX}); }

std::string SpeedAnswer(std::uint8_t status) {
    return Bytes({0x00, DLE, STX, 0xFF, 0xFF, 0xFC, status, 0x01, 0xD0, DLE, ETX});
}

std::string RequestFrame(std::uint16_t sequence, std::string_view payload) {
    std::string f = Bytes({DLE,  STX,  0x00, 0x00, 0xFC, 0x00, 0x00, 0x00, 0x11, 0x11, 0x00, 0xFF, 0xFF, 0x03,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x08, 0x0A, 0x08, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x0E, 0x02, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x00});
    PutWord(f, 18, static_cast<std::uint16_t>(payload.size() + 22));
    PutWord(f, 34, sequence);
    f += payload;
    const std::string sum = FrameSum(std::string_view(f).substr(2));
    f += static_cast<char>(DLE);
    f += static_cast<char>(ETX);
    return f + sum;
}

std::string AnswerFrame(std::uint16_t sequence, std::string_view payload) {
    // The header of the terminal's own answers: its fixed bytes are those of a request, two bytes
    // longer before the sequence number.
    std::string f = Bytes({DLE,  STX,  0x00, 0x00, 0xFC, 0x00, 0x00, 0x00, 0x11, 0x11, 0x00, 0xFF, 0xFF, 0x03, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x08, 0x0A, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x0E, 0x02, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00});
    PutWord(f, 18, static_cast<std::uint16_t>(payload.size() + 24));
    PutWord(f, 36, sequence);
    f += payload;
    const std::string sum = FrameSum(std::string_view(f).substr(2));
    f += static_cast<char>(DLE);
    f += static_cast<char>(ETX);
    return f + sum;
}

std::optional<Request> ParseRequest(std::string_view f) {
    if (f.size() < kRequestHeader + 4 || static_cast<std::uint8_t>(f[0]) != DLE ||
        static_cast<std::uint8_t>(f[1]) != STX)
        return std::nullopt;
    const std::size_t n = f.size() - kRequestHeader - 4;
    if (static_cast<std::uint8_t>(f[kRequestHeader + n]) != DLE ||
        static_cast<std::uint8_t>(f[kRequestHeader + n + 1]) != ETX)
        return std::nullopt;
    if (Word(f, 18) != n + 22) return std::nullopt;
    if (FrameSum(f.substr(2, kRequestHeader + n - 2)) != f.substr(f.size() - 2)) return std::nullopt;
    return Request{Word(f, 34), std::string(f.substr(kRequestHeader, n))};
}

std::optional<std::uint8_t> ParseSpeedFrame(std::string_view f) {
    const std::string lead = SpeedFrame(0);
    if (f.size() != kSpeedFrameLength || f.substr(0, 6) != std::string_view(lead).substr(0, 6) ||
        f.substr(7) != std::string_view(lead).substr(7))
        return std::nullopt;
    return static_cast<std::uint8_t>(f[6]);
}

std::vector<std::string> FrameCollector::Feed(std::string_view bytes) {
    std::vector<std::string> done;
    for (char c : bytes) Take(static_cast<std::uint8_t>(c), done);
    return done;
}

void FrameCollector::Reset() {
    state_ = State::Hunting;
    frame_.clear();
}

void FrameCollector::Take(std::uint8_t b, std::vector<std::string>& done) {
    const char c = static_cast<char>(b);
    switch (state_) {
    case State::Hunting:
        frame_.clear();
        if (b == 0x00) {
            frame_ += c;
            speed_ = true;
            state_ = State::SpeedLead;
        } else if (b == DLE) {
            frame_ += c;
            speed_ = false;
            state_ = State::Stx;
        }
        return;
    case State::SpeedLead:
        if (b == DLE) {
            frame_ += c;
            state_ = State::SpeedStx;
            return;
        }
        break;
    case State::SpeedStx:
    case State::Stx:
        if (b == STX) {
            frame_ += c;
            state_ = State::InFrame;
            return;
        }
        break;
    case State::InFrame:
        if (b == DLE) {
            state_ = State::Escape;
        } else {
            frame_ += c;
        }
        if (frame_.size() > kLongestFrame) state_ = State::Hunting;
        return;
    case State::Escape:
        if (b == DLE) {
            frame_ += c;
            state_ = State::InFrame;
        } else if (b == ETX) {
            frame_ += static_cast<char>(DLE);
            frame_ += c;
            if (speed_) {
                done.push_back(frame_);
                state_ = State::Hunting;
            } else {
                afterEtx_ = 0;
                state_ = State::AfterEtx;
            }
        } else {
            ++badEscapes_;
            state_ = State::Hunting;
        }
        return;
    case State::AfterEtx:
        frame_ += c;
        if (++afterEtx_ == 2) {
            done.push_back(frame_);
            state_ = State::Hunting;
        }
        return;
    }
    // A lead that did not go on as a frame: the byte may start the next one.
    state_ = State::Hunting;
    Take(b, done);
}

}  // namespace twr::terminal
