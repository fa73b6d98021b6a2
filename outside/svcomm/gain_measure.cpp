#include "outside/svcomm/gain_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "kinemath/servo_rules.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

namespace {

std::optional<unsigned long> HexWord(const std::string& text) {
    if (text.size() != 4) return std::nullopt;
    unsigned long v = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<unsigned long>(d);
    }
    return v;
}

// A value as `digits` hexadecimal digits, two's complement.
std::string HexOf(long long v, int digits) {
    char t[24];
    const unsigned long long mask = digits >= 16 ? ~0ULL : (1ULL << (4 * digits)) - 1;
    std::snprintf(t, sizeof t, "%0*llX", digits, static_cast<unsigned long long>(v) & mask);
    return t;
}

LONG Clamp(double v, double lo, double hi) { return static_cast<LONG>(std::clamp(std::nearbyint(v), lo, hi)); }

}  // namespace

LONG GainMeasure::Select(const std::string& text) {
    auto v = HexWord(text);
    if (!v || *v > 2) return SV_COMMAND_FRAME;
    selected_ = true;
    pattern_ = static_cast<int>(*v);
    return SV_OK;
}

LONG GainMeasure::SetMoveWord(const std::string& text) {
    auto v = HexWord(text);
    if (!v) return SV_COMMAND_FRAME;
    moveWord_ = static_cast<LONG>(*v);
    return SV_OK;
}

LONG GainMeasure::SetDwellWord(const std::string& text) {
    auto v = HexWord(text);
    if (!v) return SV_COMMAND_FRAME;
    dwellMs_ = static_cast<LONG>(*v);
    return SV_OK;
}

LONG GainMeasure::SetMoveOption(const std::string& text) {
    auto v = HexWord(text);
    return v && *v == 0 ? SV_OK : SV_COMMAND_FRAME;
}

LONG GainMeasure::Arm(const std::string& text, const std::string& guardWord) {
    auto v = HexWord(text);
    if (!v) return SV_COMMAND_FRAME;
    if (*v == 0) {
        // Leaves the measurement; the last results stay readable.
        selected_ = false;
        phase_ = Phase::Idle;
        return SV_OK;
    }
    std::string upper = text, guard = guardWord;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : guard) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (guard.empty() || upper != guard) return SV_COMMAND_GUARD;
    if (!selected_) return SV_COMMAND_FRAME;
    phase_ = Phase::Armed;
    return SV_OK;
}

LONG GainMeasure::Query(const std::string& dataNo, LONG outSize, std::string& reply) const {
    const int size = dataNo == "10" || dataNo == "14" ? 8 : 4;
    if (dataNo != "00" && dataNo != "10" && dataNo != "11" && dataNo != "12" && dataNo != "13" && dataNo != "14")
        return SV_COMMAND_UNKNOWN;
    if (outSize != size) return SV_COMMAND_FRAME;
    if (dataNo == "00") reply = HexOf(Busy() ? 1 : 0, 4);
    if (dataNo == "10") reply = HexOf(peak_, 8);
    if (dataNo == "11") reply = HexOf(settlingMs_, 4);
    if (dataNo == "12") reply = HexOf(breakDigit_, 4);
    if (dataNo == "13") reply = HexOf(overshootPulses_, 4);
    if (dataNo == "14") reply = HexOf(droopIntegral_, 8);
    return SV_OK;
}

void GainMeasure::Step(const MachineState& s, double commandIncrement, const LoopGains& gains, int pulsesPerRev) {
    const bool command = commandIncrement != 0;
    const bool starts = command && !commanding_;
    commanding_ = command;
    if (phase_ == Phase::Idle) return;
    if (!s.servoOn || s.alarm) {
        // No settled move can be measured without the servo.
        Finish(false);
        return;
    }
    const double msPerTick = 1000.0 / kControlRate;
    switch (phase_) {
    case Phase::Armed:
        if (!starts) return;
        // A pattern of one direction waits for the next move that way.
        if ((pattern_ == 0 && commandIncrement < 0) || (pattern_ == 1 && commandIncrement > 0)) return;
        phase_ = Phase::Moving;
        // Where the command started: this tick's increment through the electronic gear.
        moveStart_ = s.commandPosition - commandIncrement * (gains.cdv != 0 ? gains.cmx / gains.cdv : 1.0);
        direction_ = commandIncrement > 0 ? 1 : -1;
        peakDroop_ = std::abs(s.droop);
        return;
    case Phase::Moving:
        if (command) {
            peakDroop_ = std::max(peakDroop_, std::abs(s.droop));
            return;
        }
        if (std::abs(s.commandPosition - moveStart_) < static_cast<double>(moveWord_)) {
            // Too short to count as a positioning move: the next one is taken.
            phase_ = Phase::Armed;
            return;
        }
        phase_ = Phase::Observing;
        ticks_ = 0;
        lastOutside_ = -1;
        entered_ = broke_ = false;
        overshoot_ = 0;
        integral_ = integralSettled_ = 0;
        break;
    case Phase::Observing:
        if (starts) {
            // The next command ends the observation.
            Finish(lastOutside_ + 1 < ticks_);
            return;
        }
        break;
    case Phase::Idle: return;
    }
    // The settling band is the in-position range; the evaluation is the sampling monitor's.
    const bool outside = std::abs(s.droop) > gains.inp;
    if (outside) {
        lastOutside_ = static_cast<long>(ticks_);
        if (entered_) broke_ = true;
    } else {
        entered_ = true;
    }
    overshoot_ = kinemath::servo::Overshoot(overshoot_, s.droop, direction_);
    integral_ += std::abs(s.droop) / std::max(1, pulsesPerRev) / kControlRate;
    if (outside) integralSettled_ = integral_;
    ++ticks_;
    if (static_cast<double>(ticks_) * msPerTick >= static_cast<double>(dwellMs_)) Finish(lastOutside_ + 1 < ticks_);
}

void GainMeasure::Finish(bool settled) {
    const bool measured = phase_ == Phase::Observing;
    phase_ = Phase::Idle;
    const double settling = kinemath::servo::SettlingTime(lastOutside_, 1000.0 / kControlRate);
    if (!measured || !settled) {
        settlingMs_ = dwellMs_;
        breakDigit_ = 2;
    } else {
        settlingMs_ = Clamp(settling, 0, 65535);
        // Left the range after entering it: only an exit before the last entry counts.
        breakDigit_ = broke_ ? 1 : 0;
    }
    // Times and counts are answered as words of 0 to FFFF.
    overshootPulses_ = measured ? Clamp(overshoot_, 0, 65535) : 0;
    peak_ = measured ? Clamp(peakDroop_, -2147483648.0, 2147483647.0) : 0;
    droopIntegral_ = measured ? Clamp(integralSettled_ * 8192.0, -2147483648.0, 2147483647.0) : 0;
}

}  // namespace twr::svcomm
