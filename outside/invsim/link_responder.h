// The inverter's end of the computer link: it reads request frames from a byte stream (ENQ,
// station, command, [wait digit], data, sum check, terminator) and answers them from its model
// (STX station data ETX sum; ACK station; NAK station code; each with the terminator), after the
// wait the frame or the inverter's settings ask for. A frame for another station, or heard while
// the line's settings differ from the inverter's, is not answered; bytes before the next ENQ are
// skipped. Faults for tests: stop answering, a wrong sum check, a given refusal or raw answer,
// a delay, an answer cut short.
//
// The station text of a 4-character command is the station plus 100, as two hexadecimal digits;
// a refusal carries 1 code digit, 2 for a 4-character command.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outside/invsim/inverter_model.h"

namespace twr::invsim {

inline constexpr char ENQ = 0x05, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15, CR = 0x0D, LF = 0x0A;

// The sum check: the low 8 bits of the byte sum as two upper-case hexadecimal digits.
std::string LinkSum(std::string_view bytes);

class LinkResponder {
public:
    explicit LinkResponder(InverterModel& model) : model_(model) {}

    // Takes bytes heard on the line with the line's settings at the time.
    void Feed(std::string_view bytes, const LineSettings& line);
    // Answers whose time has come (model time for the wait, real time for a delay).
    std::string TakeDue();
    bool AnswerPending() const { return !pending_.empty(); }

    // Frames without a terminator and answers without one, whatever the inverter's CR/LF setting
    // (the computer-link frames inside the USB link's frames).
    void SetUnterminated(bool on) { unterminated_ = on; }

    // Faults.
    void SetSilent(bool silent) { silent_ = silent; }
    bool Silent() const { return silent_; }
    void CorruptNextSum() { corruptNextSum_ = true; }
    void RefuseNext(int code) { refuseNext_ = code; }
    void AnswerNextRaw(std::string bytes) { rawNext_ = std::move(bytes); }
    void SetDelayMs(int ms) { delayMs_ = ms; }
    // The next answer stops after `bytes` bytes (the rest is never sent).
    void CutNextAfter(std::size_t bytes) { cutNext_ = bytes; }

    // What was heard: requests per command, and a log of requests (the data of the access-level
    // commands masked).
    const std::map<std::string, int>& RequestCounts() const { return counts_; }
    const std::vector<std::string>& RequestLog() const { return log_; }
    void ClearLog() {
        log_.clear();
        counts_.clear();
    }
    // The line settings heard with the last frame for this station (none yet: empty).
    const std::optional<LineSettings>& LineSeen() const { return lineSeen_; }

private:
    struct Pending {
        std::string bytes;
        double dueModelMs;
        std::chrono::steady_clock::time_point dueReal;
    };
    bool FrameComplete() const;
    void OnFrame(std::string body, const LineSettings& line);
    // The answer data (a read) or an empty answer (a write) or a refusal.
    struct Outcome {
        Refusal refusal = Refusal::None;
        bool notFound = false;
        bool isRead = false;
        bool restart = false;  // a reset: no answer, the inverter restarts
        std::string data;
    };
    static Outcome Answered(std::string data) {
        Outcome o;
        o.isRead = true;
        o.data = std::move(data);
        return o;
    }
    static Outcome Refused(Refusal r) {
        Outcome o;
        o.refusal = r;
        return o;
    }
    Outcome Execute(const std::string& command, const std::string& data);
    // The operation commands (run, monitor, diagnosis, configuration, analyzer, access levels);
    // empty for a parameter command.
    std::optional<Outcome> ExecuteOperation(std::uint32_t code, const std::string& data);
    int CodeOf(const Outcome& outcome) const;

    int Terminator() const { return unterminated_ ? 0 : model_.Terminator(); }

    InverterModel& model_;
    bool unterminated_ = false;
    bool inFrame_ = false;
    std::string frame_;
    std::vector<Pending> pending_;
    bool silent_ = false;
    bool corruptNextSum_ = false;
    std::optional<int> refuseNext_;
    std::optional<std::string> rawNext_;
    int delayMs_ = 0;
    std::optional<std::size_t> cutNext_;
    std::map<std::string, int> counts_;
    std::vector<std::string> log_;
    std::optional<LineSettings> lineSeen_;
};

}  // namespace twr::invsim
