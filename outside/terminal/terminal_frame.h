// The frames on a terminal port, as the terminal sees them: the speed frame a client sends to set
// the line speed (00h DLE STX FFh FFh FCh speed DLE ETX) and its answer (00h DLE STX FFh FFh FCh
// status 01h D0h DLE ETX); the frames that carry a computer-link request to the inverter and its
// answer back (DLE STX header payload DLE ETX sum). On the line a 10h inside a frame is doubled:
// at positions 3 to length - 3 of a frame that starts with 00h, at 2 to length - 5 of one that
// starts with 10h.
//
// A request's header is 42 bytes: the length at 18 (payload + 22, little-endian), the sequence
// number at 34; an answer's is 44 bytes: the length at 18 (payload + 24), the request's sequence
// number at 36. The sum check covers the bytes from 2 to the end of the payload: the low 8 bits of
// their sum as two upper-case hexadecimal characters.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twr::terminal {

inline constexpr std::size_t kRequestHeader = 42, kAnswerHeader = 44;
inline constexpr std::size_t kSpeedFrameLength = 9, kSpeedAnswerLength = 11;

std::string FrameSum(std::string_view bytes);
// The frame as it goes on the line (10h doubled in the frame's range), and the doubling removed
// from a frame as it came off the line.
std::string Stuff(std::string_view frame);
std::string Unstuff(std::string_view frame);

std::string SpeedFrame(std::uint8_t speed);
std::string SpeedAnswer(std::uint8_t status);

// A request carrying `payload` with `sequence`, as a client builds it (unstuffed).
std::string RequestFrame(std::uint16_t sequence, std::string_view payload);
// The answer to the request of `sequence` carrying `payload` (unstuffed).
std::string AnswerFrame(std::uint16_t sequence, std::string_view payload);

// A request taken apart: its sequence number and payload; empty when the frame is not a whole
// request (too short, length field or sum check wrong).
struct Request {
    std::uint16_t sequence = 0;
    std::string payload;
};
std::optional<Request> ParseRequest(std::string_view frame);
// The speed byte of a speed frame; empty when the frame is not one.
std::optional<std::uint8_t> ParseSpeedFrame(std::string_view frame);

// Picks frames out of the bytes heard on a line, doubling removed: a 00h starts a speed frame
// (finished at its DLE ETX), DLE STX a frame finished two bytes after its DLE ETX. Bytes outside
// a frame are skipped; a frame with a 10h followed by anything but 10h or 03h is dropped.
class FrameCollector {
public:
    // The frames the bytes completed, in order.
    std::vector<std::string> Feed(std::string_view bytes);
    void Reset();
    // Frames dropped for a bad escape since the start.
    int BadEscapes() const { return badEscapes_; }

private:
    enum class State { Hunting, SpeedLead, SpeedStx, Stx, InFrame, Escape, AfterEtx };
    void Take(std::uint8_t byte, std::vector<std::string>& done);
    State state_ = State::Hunting;
    std::string frame_;
    bool speed_ = false;
    int afterEtx_ = 0;
    int badEscapes_ = 0;
};

}  // namespace twr::terminal
