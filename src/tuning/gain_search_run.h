// The gain search run: for every point of the N x N grid of GainSearchData it writes PG1, PG2,
// VG2 and VIC, arms the amplifier's gain-search measurement, waits until the amplifier has
// measured the settling of the next positioning move, reads the five results and stores them;
// after each averaging pass the evaluation turns them into the result maps. The run is a state
// machine stepped by its window's timer: each Step makes at most one amplifier call, and the
// status is polled at most once every 10 ms while waiting. There is no time-out: the amplifier
// waits for the user's move, and Stop or closing ends the wait. Qt-free; GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace twr::tuning {

// The window state of the run.
enum GainRunState : std::int16_t {
    kGainReady = 0,
    kGainRunning = 1,
    kGainStopped = 2,
    kGainClosing = 3,
    kGainCompleted = 4,
    kGainPaused = 5,
};

// The move word: Int(R x 200 / 8192) in 64 bits as four hexadecimal digits, limited to "FFFF"
// (and to "0000" below zero).
std::string GainMoveWord(std::int64_t R);
// The dwell word: Int(30000 / lowest PG1) limited to 100 .. 3000, four hexadecimal digits;
// nothing for a lowest PG1 that is not above 0.
std::optional<std::string> GainDwellWord(double pg1Low);
// The gain of grid step `step` (from 0) of `n` between `low` and `high`: step 0 the low limit as
// it stands, later steps rounded to whole numbers (halves to the even neighbour) when `rounded`.
double GainGridValue(double low, double high, int n, int step, bool rounded);
// A gain as written: decimal text with "." and a leading blank for a value that is not negative.
std::string GainValueText(double value);
// Replies: exactly 8 (or 4) hexadecimal digits as a two's-complement number; the 4th character
// of a 4-character reply as a hexadecimal digit. Nothing for another text.
std::optional<std::int32_t> SignedHex32(const std::string& text);
std::optional<std::int16_t> SignedHex16(const std::string& text);
std::optional<int> FourthHexDigit(const std::string& text);

class GainSearchRun {
public:
    enum class Outcome {
        Working,       // call Step again
        SetupRefused,  // a set-up call failed and the checker let the program go on: "0103", ready again
        SetupLost,     // a set-up call failed and the checker answered failed: unload
        Failed,        // the run failed ("0103", unload); the checker has seen a failing call
        Stopped,       // Stop ended it: ready for a new Run
        Closed,        // closing ended it: nothing more sent
        Completed,     // every point of every pass measured and evaluated
    };

    // Starts a run from its set-up with the conditions of GainSearchData. The state becomes
    // running once the set-up has succeeded.
    void Start();
    Outcome Step(std::int64_t nowMs);

    std::int16_t State() const { return state_; }
    bool InProgress() const { return phase_ != Phase::Idle; }
    // Pause in running: paused; Resume in paused: running; otherwise nothing. True when it acted.
    bool PauseOrResume();
    // Stop, only while running: state stopped and "AC"/"00" "0000" sent. The result is that of
    // the send (-1 when nothing was sent or it succeeded).
    std::optional<long> Stop();
    // The window is closing: the run ends at its next step without sending anything.
    void Close() { state_ = kGainClosing; }
    void SetState(std::int16_t s) { state_ = s; }
    // "AC"/"00" "0000": the amplifier leaves the gain-search measurement. The call's result.
    static long LeaveMeasurement();

    // Progress of the current pass: percent and the label text "(k/total)".
    int Percent() const { return percent_; }
    const std::string& ProgressLabel() const { return label_; }
    void ClearProgress() {
        percent_ = 0;
        label_.clear();
    }
    std::int32_t Resolution() const { return R_; }

    // The evaluation of a pass (EvaluateGainPass by default); a test may fail it.
    std::function<bool(int pass, std::int32_t R, double inpRad)> evaluate;

private:
    enum class Phase {
        Idle,
        Select,
        Diagnosis,
        MoveWord,
        DwellWord,
        ReadRange,
        PointBegin,
        WaitIdle,
        Write,
        Arm,
        WaitMeasured,
        Read,
        Evaluate,
        Leave,
    };
    Outcome SetupFailed(long code);
    Outcome Fail(long code);
    Outcome Ended();
    // One status poll; nothing when it is not yet 10 ms since the last one. The digit, or a
    // failure outcome in `out`.
    std::optional<int> Poll(std::int64_t nowMs, std::optional<Outcome>& out);
    void SetPointGains();

    Phase phase_ = Phase::Idle;
    std::int16_t state_ = kGainReady;
    int n_ = 0, passes_ = 0, pass_ = 0, row_ = 0, column_ = 0, k_ = 0, count_ = 0, index_ = 0;
    std::int32_t R_ = 0;
    double inpRad_ = 0;
    double gains_[4] = {};
    std::int64_t lastPoll_ = 0;
    bool polled_ = false;
    std::string replies_[5];
    int percent_ = 0;
    std::string label_;
};

}  // namespace twr::tuning
