/*
 * Runs a gain-grid measurement as a state machine: Start selects the first phase, and each Step
 * does the work of the current phase and names the next. Set-up sends the commands and reads the
 * resolution; then each grid point passes through PointBegin, WaitIdle, Write, Arm, WaitMeasured
 * and Read, and a full grid is evaluated before the next pass begins. phase_ holds the place in
 * this sequence and state_ whether it may go on, so Stop, Close and pausing leave phase_ alone and
 * take effect at the next Step. Limits and measured points are shared through GainSearchData.
 */
#include "tuning/gain_search_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/shared_tables.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "project/gain_search_file.h"
#include "tuning/gain_evaluation.h"

namespace twr::tuning {

using project::GainSearchData;

namespace {

// Rows of the gain list: PG1, PG2, VG2, VIC, and the in-position range.
constexpr int kGainRows[4] = {3, 4, 6, 7};
constexpr int kRangeRow = 9;
constexpr std::int64_t kPollMs = 10;

const std::string& GainCell(int row, int column) { return app::ParamListCell(app::GainParamTable, row, column); }

// Clamping comes before formatting so that the text has exactly four digits: 70000 gives "FFFF"
// and -5 gives "0000", where the cast alone would make a huge number of it.
std::string Hex4(std::int64_t v) {
    char t[16];
    std::snprintf(t, sizeof t, "%04llX", static_cast<unsigned long long>(std::clamp<std::int64_t>(v, 0, 0xFFFF)));
    return t;
}

// The length must match exactly, so a shortened or padded reply is rejected instead of being read
// as another number. Callers ask for at most 8 digits, which just fill the 32 bits.
std::optional<std::uint32_t> HexDigits(const std::string& text, std::size_t digits) {
    if (text.size() != digits) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// A raw command on the current link; -1 on success (the raw commands succeed only with 0).
long Raw(const char* command, const char* dataNo, const std::string& send, long outSize, std::string& reply) {
    reply.clear();
    return comm::device::Generic_CommandData(comm::CurrentComm.Get(), command, dataNo, static_cast<LONG>(send.size()),
                                             send, static_cast<LONG>(outSize), reply);
}

long Checked(long code) {
    const LONG c = static_cast<LONG>(code);
    return comm::CheckComResult(c, "", nullptr, nullptr, nullptr, 0);
}

}  // namespace

// A resolution of 131072 gives 131072 x 200 / 8192 = 3200, sent as "0C80". The product is formed
// first to keep precision, and in 64 bits because a large R times 200 does not fit in 32.
std::string GainMoveWord(std::int64_t R) { return Hex4(R * 200 / 8192); }

// A lowest PG1 of 40 gives 750, sent as "02EE"; one of 5 gives 6000, which is cut to 3000 and sent
// as "0BB8".
std::optional<std::string> GainDwellWord(double pg1Low) {
    // Written as a negated comparison so that a NaN is refused together with zero and negative
    // values.
    if (!(pg1Low > 0)) return std::nullopt;
    const double word = std::clamp(std::floor(30000.0 / pg1Low), 100.0, 3000.0);
    return Hex4(static_cast<std::int64_t>(word));
}

// From 10 to 20 with n 5 the spacing is 2.5: step 1 is 12.5 and rounds to 12, step 3 is 17.5 and
// rounds to 18, step 4 is 20. The n < 2 test also keeps the division by n - 1 from dividing by
// zero.
double GainGridValue(double low, double high, int n, int step, bool rounded) {
    if (step <= 0 || n < 2) return low;
    const double v = low + step * (high - low) / (n - 1);
    return rounded ? std::nearbyint(v) : v;
}

std::string GainValueText(double value) { return vb::Str(value); }

std::optional<std::int32_t> SignedHex32(const std::string& text) {
    auto v = HexDigits(text, 8);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

// Narrowing to 16 unsigned bits before taking the sign turns "FFFF", read as 65535, into -1.
std::optional<std::int16_t> SignedHex16(const std::string& text) {
    auto v = HexDigits(text, 4);
    if (!v) return std::nullopt;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*v));
}

// Only the character at index 3 is converted. The length test has to come first, because substr
// throws when it starts past the end of the text.
std::optional<int> FourthHexDigit(const std::string& text) {
    if (text.size() < 4) return std::nullopt;
    auto v = HexDigits(text.substr(3, 1), 1);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

// Grid size and pass count are copied here and hold for the whole run, whereas the gain limits are
// read again at each point.
void GainSearchRun::Start() {
    ClearGainPassMatrices();
    ClearProgress();
    n_ = GainSearchData.GridPoints;
    passes_ = GainSearchData.AverageCount;
    phase_ = Phase::Select;
}

bool GainSearchRun::PauseOrResume() {
    if (state_ == kGainRunning) {
        state_ = kGainPaused;
        return true;
    }
    if (state_ == kGainPaused) {
        state_ = kGainRunning;
        return true;
    }
    return false;
}

std::optional<long> GainSearchRun::Stop() {
    if (state_ != kGainRunning) return std::nullopt;
    state_ = kGainStopped;
    ClearProgress();
    return LeaveMeasurement();
}

long GainSearchRun::LeaveMeasurement() {
    std::string reply;
    return Raw("AC", "00", "0000", 0, reply);
}

// Code 0 is passed for a value that cannot be used rather than for a failed call; the checker is
// then not asked. state_ stays as it was, since the run has not become running yet.
GainSearchRun::Outcome GainSearchRun::SetupFailed(long code) {
    phase_ = Phase::Idle;
    if (code != 0 && Checked(code) == 0) return Outcome::SetupLost;
    return Outcome::SetupRefused;
}

// Unlike SetupFailed this also sets the state to stopped, and the checker's answer does not change
// the outcome.
GainSearchRun::Outcome GainSearchRun::Fail(long code) {
    phase_ = Phase::Idle;
    state_ = kGainStopped;
    if (code != 0) Checked(code);
    return Outcome::Failed;
}

GainSearchRun::Outcome GainSearchRun::Ended() {
    phase_ = Phase::Idle;
    return state_ == kGainClosing ? Outcome::Closed : Outcome::Stopped;
}

// Callers must look at `out` as well as the result: no digit and an empty `out` means it was too
// early to ask, not that something failed.
std::optional<int> GainSearchRun::Poll(std::int64_t nowMs, std::optional<Outcome>& out) {
    // polled_ is cleared before each wait, so the first poll of a wait goes out at once whatever
    // lastPoll_ holds.
    if (polled_ && nowMs - lastPoll_ < kPollMs) return std::nullopt;
    polled_ = true;
    lastPoll_ = nowMs;
    std::string reply;
    const long r = Raw("2C", "00", "", 4, reply);
    if (r != -1) {
        out = Fail(r);
        return std::nullopt;
    }
    auto digit = FourthHexDigit(reply);
    if (!digit) out = Fail(0);
    return digit;
}

// PG1 follows the row, while PG2, VG2 and VIC follow the column together, so the grid has n_ x n_
// points. The order of gains_ must match kGainRows and the record list in the Write phase.
void GainSearchRun::SetPointGains() {
    const auto& d = GainSearchData;
    gains_[0] = GainGridValue(vb::CDbl(d.PG1Low), vb::CDbl(d.PG1High), n_, row_, true);
    gains_[1] = GainGridValue(vb::CDbl(d.PG2Low), vb::CDbl(d.PG2High), n_, column_, true);
    gains_[2] = GainGridValue(vb::CDbl(d.VG2Low), vb::CDbl(d.VG2High), n_, column_, true);
    gains_[3] = GainGridValue(vb::CDbl(d.VICLow), vb::CDbl(d.VICHigh), n_, column_, false);
}

GainSearchRun::Outcome GainSearchRun::Step(std::int64_t nowMs) {
    if (phase_ == Phase::Idle) return Ended();
    // Closing is tested ahead of the set-up, but stopped and paused only after it: a new run may
    // begin while state_ still says stopped from the last one.
    if (state_ == kGainClosing) return Ended();
    try {
        std::string reply;
        switch (phase_) {
        case Phase::Idle: break;
        case Phase::Select:
            if (long r = Raw("AC", "01", "0002", 0, reply); r != -1) return SetupFailed(r);
            phase_ = Phase::Diagnosis;
            return Outcome::Working;
        case Phase::Diagnosis: {
            std::string text;
            const long r = comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), 21, text);
            if (r != -1) return SetupFailed(r);
            const double R = vb::Val(text);
            // A resolution the evaluation cannot divide by (or hold) ends the set-up.
            if (!(R >= 1 && R <= 2147483647.0)) return SetupFailed(0);
            R_ = static_cast<std::int32_t>(R);
            phase_ = Phase::MoveWord;
            return Outcome::Working;
        }
        case Phase::MoveWord:
            if (long r = Raw("AC", "02", GainMoveWord(R_), 0, reply); r != -1) return SetupFailed(r);
            phase_ = Phase::DwellWord;
            return Outcome::Working;
        case Phase::DwellWord: {
            auto word = GainDwellWord(vb::CDbl(GainSearchData.PG1Low));
            if (!word) return SetupFailed(0);
            if (long r = Raw("AC", "03", *word, 0, reply); r != -1) return SetupFailed(r);
            // From here on the set-up counts as done, so Stop and Pause act and errors go through
            // Fail.
            state_ = kGainRunning;
            phase_ = Phase::ReadRange;
            return Outcome::Working;
        }
        default: break;
        }
        // The run: stopped, it ends quietly; paused, it waits without a call.
        if (state_ == kGainStopped) return Ended();
        if (state_ == kGainPaused) return Outcome::Working;
        switch (phase_) {
        case Phase::ReadRange: {
            GainSearchData.ResultValid = false;
            LONG valueType = 0;
            std::string text;
            const long r = comm::ReadParameter(GainCell(kRangeRow, 4), GainCell(kRangeRow, 1), valueType, text);
            // Both -1 and a positive code are accepted, but only with a value type other than 0.
            if (!((r == -1 || r > 0) && valueType != 0)) {
                phase_ = Phase::Idle;
                state_ = kGainStopped;
                return Outcome::Failed;
            }
            // A range of 100 at a resolution of 10000 is the ratio 0.01, which is then scaled by
            // kGainTwoPi. The Diagnosis phase has already refused a resolution below 1.
            inpRad_ = vb::Val(text) / R_ * kGainTwoPi;
            ClearGainSearchMatrices(static_cast<std::int16_t>(n_));
            pass_ = 1;
            row_ = column_ = k_ = count_ = 0;
            phase_ = Phase::PointBegin;
            return Outcome::Working;
        }
        case Phase::PointBegin:
            SetPointGains();
            polled_ = false;
            phase_ = Phase::WaitIdle;
            return Outcome::Working;
        case Phase::WaitIdle:
        case Phase::WaitMeasured: {
            std::optional<Outcome> out;
            auto digit = Poll(nowMs, out);
            if (out) return *out;
            // Digit 0 ends both waits. index_ is reset for either follower, since Write counts
            // gains with it and Read counts replies.
            if (digit && *digit == 0) {
                phase_ = phase_ == Phase::WaitIdle ? Phase::Write : Phase::Read;
                index_ = 0;
            }
            return Outcome::Working;
        }
        case Phase::Write: {
            // Points are stored from element 2 on: the first point, k_ 0, goes to element 2. k_
            // restarts with each pass, so later passes write the same elements again.
            project::GainArray* records[4] = {&GainSearchData.PG1Points, &GainSearchData.PG2Points,
                                              &GainSearchData.VG2Points, &GainSearchData.VICPoints};
            (*records[index_])[static_cast<std::size_t>(2 + k_)] = gains_[index_];
            const int row = kGainRows[index_];
            const long r =
                comm::WriteParameter(GainCell(row, 4), {GainCell(row, 1)}, {GainValueText(gains_[index_])}, 1);
            if (r < 0 && r != -1) return Fail(r);
            // One gain is written per Step, and arming waits until all four have been written.
            if (++index_ == 4) phase_ = Phase::Arm;
            return Outcome::Working;
        }
        case Phase::Arm:
            if (long r = Raw("AC", "00", comm::CommandGuardWord(), 0, reply); r != -1) return Fail(r);
            polled_ = false;
            phase_ = Phase::WaitMeasured;
            return Outcome::Working;
        case Phase::Read: {
            static const char* const numbers[5] = {"10", "11", "12", "13", "14"};
            // The first and last replies have 8 digits and the middle three have 4, as the
            // conversions below demand.
            const long size = index_ == 0 || index_ == 4 ? 8 : 4;
            if (long r = Raw("2C", numbers[index_], "", size, replies_[index_]); r != -1) return Fail(r);
            if (++index_ < 5) return Outcome::Working;
            GainPointReplies p;
            auto v10 = SignedHex32(replies_[0]), v14 = SignedHex32(replies_[4]);
            auto settle = SignedHex16(replies_[1]), over = SignedHex16(replies_[3]);
            auto broke = FourthHexDigit(replies_[2]);
            // One unreadable reply fails the run before anything of this point is stored.
            if (!v10 || !v14 || !settle || !over || !broke) return Fail(0);
            p.value10 = *v10;
            p.settleMs = *settle;
            p.breakDigit = static_cast<std::int16_t>(*broke);
            p.overshoot = *over;
            p.value14 = *v14;
            StoreGainPoint(k_, p, R_);
            const int total = n_ * n_;
            // The count is taken before it is raised: with n_ 2 the four points show 0, 25, 50 and
            // 75 percent beside "(1/4)" to "(4/4)". The Leave phase sets 100.
            percent_ = static_cast<int>(static_cast<double>(count_) / total * 100);
            label_ = "(" + std::to_string(count_ + 1) + "/" + std::to_string(total) + ")";
            ++count_;
            ++k_;
            // The column runs fastest, so k_ equals row_ x n_ + column_: row 1, column 2 of a grid
            // with n_ 5 is point 7.
            if (++column_ == n_) {
                column_ = 0;
                ++row_;
            }
            phase_ = row_ == n_ ? Phase::Evaluate : Phase::PointBegin;
            return Outcome::Working;
        }
        case Phase::Evaluate: {
            // An empty `evaluate` selects the default evaluation.
            const bool ok = evaluate ? evaluate(pass_, R_, inpRad_) : EvaluateGainPass(pass_, R_, inpRad_);
            if (!ok) return Fail(0);
            if (++pass_ > passes_) {
                phase_ = Phase::Leave;
            } else {
                row_ = column_ = k_ = count_ = 0;
                phase_ = Phase::PointBegin;
            }
            return Outcome::Working;
        }
        case Phase::Leave: {
            percent_ = 100;
            // A failure here is reported to the checker, but the run still completes because its
            // results are already evaluated.
            if (long r = Raw("AC", "00", "0000", 0, reply); r != -1) Checked(r);
            phase_ = Phase::Idle;
            state_ = kGainCompleted;
            return Outcome::Completed;
        }
        default: break;
        }
    } catch (const vb::VbError&) {
        // A run-time error inside the run ends it as a failed run.
        return Fail(0);
    }
    return Outcome::Working;
}

}  // namespace twr::tuning
