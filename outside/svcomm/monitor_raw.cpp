// The sampling monitor's raw frames of the graph's command table, the queries of the last
// recording's settings, and the settling-time and overshoot evaluations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "kinemath/servo_rules.h"
#include "outside/svcomm/result_codes.h"
#include "outside/svcomm/sampling_monitor.h"

namespace twr::svcomm {

namespace {

// The value of exactly `digits` hexadecimal digits; nullopt for any other text.
std::optional<unsigned> Hex(const std::string& text, std::size_t at, std::size_t digits) {
    // Only a text that is too short fails here; callers that need an exact length check it
    // themselves.
    if (text.size() < at + digits) return std::nullopt;
    unsigned v = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        const char c = text[i];
        unsigned d = 0;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else
            return std::nullopt;
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1 * 16 + 15 = 31.
        v = v * 16 + d;
    }
    return v;
}

std::string Hex2(unsigned v) {
    char t[8];
    std::snprintf(t, sizeof t, "%02X", v & 0xFFu);
    return t;
}

// Negative values come out as 16-bit two's complement: -1 gives "FFFF". RawLevel reads its level
// in the same form.
std::string Hex4(long v) {
    char t[8];
    std::snprintf(t, sizeof t, "%04X", static_cast<unsigned>(v) & 0xFFFFu);
    return t;
}

const DigitalSignal* FindCode(const std::vector<DigitalSignal>& list, unsigned code) {
    // Blank records are skipped because their code defaults to 0 and would otherwise match a
    // search for code 0.
    for (const auto& d : list)
        if (!(d.name.empty() && d.source.empty()) && static_cast<unsigned>(d.code) == code) return &d;
    return nullptr;
}

}  // namespace

// A signal does not record its list, so membership is decided by address. This works only for
// pointers into the model's own vectors, which must therefore not be reallocated or copied while
// such pointers are kept.
bool SamplingMonitor::IsList2(const DigitalSignal* d) const {
    const auto& l2 = model_.digitalList2;
    return d && !l2.empty() && d >= &l2.front() && d <= &l2.back();
}

SamplingMonitor::Settings SamplingMonitor::Current(bool usb) const {
    Settings s;
    s.digital = digital_;
    s.analog = analog_;
    s.trigger = trigger_;
    s.triggerAnalog = triggerAnalog_;
    s.triggerDigital = triggerDigital_;
    s.role = role_;
    // Kept as the number of periods less one, the form RawSampling receives: 1 period is setting
    // 0.
    s.setting = (usb ? usbPeriods_ : standardPeriods_) - 1;
    return s;
}

// The frame is eight hexadecimal pairs: four digital channels, three analog channels and a last
// pair that must be valid hexadecimal but is not used further. FF leaves a channel empty. Choices
// are gathered in local arrays and stored only at the end, so a refused frame leaves the current
// channels as they were.
LONG SamplingMonitor::RawChannels(const std::string& text) {
    if (text.size() != 16) return SV_COMMAND_FRAME;
    std::array<unsigned, 8> pair{};
    for (std::size_t i = 0; i < 8; ++i) {
        auto v = Hex(text, 2 * i, 2);
        if (!v) return SV_COMMAND_FRAME;
        pair[i] = *v;
    }
    if (Busy()) return SV_MONITOR_BUSY;
    std::array<const DigitalSignal*, 4> digital{};
    for (std::size_t k = 0; k < 4; ++k) {
        if (pair[k] == 0xFF) continue;
        digital[k] =
            pair[k] < 0x80 ? FindCode(model_.digitalList1, pair[k]) : FindCode(model_.digitalList2, pair[k] - 0x80);
        if (!digital[k]) return SV_BAD_ARGUMENT;
    }
    std::array<const AnalogSignal*, 3> analog{};
    for (std::size_t k = 0; k < 3; ++k) {
        // For analog channels the pair is a position in the model's list, not a signal code.
        const unsigned position = pair[4 + k];
        if (position == 0xFF) continue;
        if (position >= model_.analogSignals.size()) return SV_BAD_ARGUMENT;
        analog[k] = &model_.analogSignals[position];
    }
    digital_ = digital;
    analog_ = analog;
    return SV_OK;
}

LONG SamplingMonitor::RawSampling(const std::string& text) {
    auto c = text.size() == 4 ? Hex(text, 0, 4) : std::nullopt;
    if (!c) return SV_COMMAND_FRAME;
    if (Busy()) return SV_MONITOR_BUSY;
    // The frame carries the periods less one: "0003" samples every 4 base periods, and "0000"
    // every one, so the count cannot become 0.
    standardPeriods_ = static_cast<int>(*c) + 1;
    usbTimed_ = false;
    return SV_OK;
}

LONG SamplingMonitor::RawTrigger(bool analog, const std::string& text, const std::string& line) {
    if (text.size() != 4 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return SV_COMMAND_FRAME;
    auto source = Hex(text, 2, 2);
    if (!source) return SV_COMMAND_FRAME;
    if (Busy()) return SV_MONITOR_BUSY;
    const int digit = text[0] - '0';
    // A 9 is a well-formed digit but outside the accepted positions 0 to 8, so it gets a different
    // error from a malformed frame.
    if (digit > 8) return SV_BAD_ARGUMENT;
    const bool falling = text[1] != '0';
    // The second frame: the station's role on its route's trigger line.
    if (*source == 0xF0 || *source == 0xF1 || *source == 0xF3) {
        // Only role, line, position and edge change here; the source and level set earlier stay.
        // This frame has to follow the source frame, since a source frame sets the role back to
        // OWN and clears the line.
        role_ = *source == 0xF0 ? LineRole::FOLLOW : *source == 0xF1 ? LineRole::FREE : LineRole::FIRE;
        line_ = line;
        trigger_.position = 100 + digit;
        trigger_.falling = falling;
        return SV_OK;
    }
    // Starting from a fresh trigger drops the previous level, so RawLevel has to come after this
    // frame. A source of FF leaves both signal pointers null.
    Trigger t;
    t.position = 100 + digit;
    t.falling = falling;
    const DigitalSignal* d = nullptr;
    const AnalogSignal* a = nullptr;
    if (*source != 0xFF) {
        if (analog) {
            if (*source >= model_.analogSignals.size()) return SV_BAD_ARGUMENT;
            a = &model_.analogSignals[*source];
            t.signal = 3;
            // An analog source is stored by its code, a digital one by its record position in its
            // list.
            t.source = a->code;
        } else {
            d = *source < 0x80 ? FindCode(model_.digitalList1, *source) : FindCode(model_.digitalList2, *source - 0x80);
            if (!d) return SV_BAD_ARGUMENT;
            t.signal = IsList2(d) ? 2 : 1;
            t.source = d->position;
        }
    }
    trigger_ = t;
    triggerDigital_ = d;
    triggerAnalog_ = a;
    role_ = LineRole::OWN;
    line_.clear();
    return SV_OK;
}

LONG SamplingMonitor::RawLevel(const std::string& text) {
    auto v = text.size() == 4 ? Hex(text, 0, 4) : std::nullopt;
    if (!v) return SV_COMMAND_FRAME;
    if (Busy()) return SV_MONITOR_BUSY;
    // Without an analog source (the program's no-trigger mode sends its level after a source of
    // "FF") the level has nothing to apply to.
    if (!triggerAnalog_) return SV_OK;
    // The four digits are a signed 16-bit raw value: "FFF6" is 65526 unsigned and becomes -10
    // before conversion to the signal's display value.
    const auto raw = static_cast<std::int16_t>(static_cast<std::uint16_t>(*v));
    trigger_.level = DisplayOf(*triggerAnalog_, raw);
    return SV_OK;
}

LONG SamplingMonitor::RawEvaluation(int entry, const std::string& text) {
    auto v = text.size() == 4 ? Hex(text, 0, 4) : std::nullopt;
    if (!v) return SV_COMMAND_FRAME;
    if (Busy()) return SV_MONITOR_BUSY;
    const LONG value = static_cast<LONG>(*v);
    switch (entry) {
    // For entries 18 and 19, FFFF is stored as -1, which switches that evaluation off in Evaluate.
    // Entries 20 and 21 take FFFF as the plain number 65535.
    case 18: evaluation_.settling = value == 0xFFFF ? -1 : value; break;
    case 19: evaluation_.overshoot = value == 0xFFFF ? -1 : value; break;
    case 20: evaluation_.criterion = value; break;
    case 21: evaluation_.timeMs = value; break;
    default: return SV_COMMAND_UNKNOWN;
    }
    return SV_OK;
}

std::string SamplingMonitor::QueryChannels() const {
    const Settings s = Queried();
    std::string out;
    for (const DigitalSignal* d : s.digital)
        out += d ? Hex2(static_cast<unsigned>(d->code) + (IsList2(d) ? 0x80u : 0u)) : "FF";
    for (const AnalogSignal* a : s.analog) out += a ? Hex2(static_cast<unsigned>(a->code)) : "FF";
    // The closing FF fills the eighth pair, giving the reply the same 16 characters as a
    // RawChannels frame.
    return out + "FF";
}

std::string SamplingMonitor::QueryTrigger(bool analog) const {
    const Settings s = Queried();
    std::string out;
    // Undoes the offset of 100 that RawTrigger adds: 103 gives '3'. The clamp keeps the answer to
    // one digit for positions outside 100 to 109.
    out += static_cast<char>('0' + std::clamp(s.trigger.position - 100, 0, 9));
    out += s.trigger.falling ? '1' : '0';
    // A station on the line's trigger, or one recording at once, has no source of its own.
    const bool own = s.role == LineRole::OWN || s.role == LineRole::FIRE;
    if (own && analog && s.triggerAnalog) return out + Hex2(static_cast<unsigned>(s.triggerAnalog->code));
    if (own && !analog && s.triggerDigital)
        return out + Hex2(static_cast<unsigned>(s.triggerDigital->code) + (IsList2(s.triggerDigital) ? 0x80u : 0u));
    return out + "FF";
}

std::string SamplingMonitor::QueryLevel() const {
    const Settings s = Queried();
    if (!s.triggerAnalog) return "0000";
    // Limited to 16 bits before formatting, so a level of 40000 answers "7FFF" instead of wrapping
    // to a negative value.
    const double level = std::clamp(std::nearbyint(s.trigger.level), -32768.0, 32767.0);
    return Hex4(static_cast<long>(level));
}

std::string SamplingMonitor::QuerySampling() const { return Hex4(static_cast<long>(Queried().setting)); }

// Expects one call per control period, because times are derived from the number of calls. While
// the command moves, only its direction is noted; the previous move's results stay readable until
// the command stops.
void SamplingMonitor::Evaluate(const MachineState& s, double commandIncrement, const LoopGains& gains) {
    if (commandIncrement != 0) {
        commanding_ = true;
        direction_ = commandIncrement > 0 ? 1 : -1;
        return;
    }
    if (commanding_) {
        // The command ended: this move's evaluation starts from nothing.
        commanding_ = false;
        ticksSinceEnd_ = 0;
        lastOutside_ = -1;
        settlingMs_ = 0;
        overshoot_ = 0;
    }
    if (ticksSinceEnd_ < 0) return;
    if (evaluation_.settling != -1) {
        bool outside = false;
        if (evaluation_.settling == 1) {
            // A width in command pulses, through the electronic gear into encoder pulses.
            const double width = evaluation_.criterion * (gains.cdv != 0 ? gains.cmx / gains.cdv : 1.0);
            outside = std::abs(s.droop) > width;
        } else if (evaluation_.settling == 2) {
            // The vibration level on external input 1, which carries the load's speed at 1 mV per r/min.
            outside = std::abs(s.loadSpeed) > evaluation_.criterion;
        } else {
            outside = std::abs(s.droop) > gains.inp;
        }
        // Holds the latest tick outside the band, so leaving it again after a first entry
        // lengthens the settling time. -1 means it has not been outside since the command ended.
        if (outside) lastOutside_ = ticksSinceEnd_;
        settlingMs_ = kinemath::servo::SettlingTime(lastOutside_, 1000.0 / kControlRate);
    }
    // Overshoot is followed only within the first timeMs milliseconds after the command's end,
    // that limit included; later peaks do not change it.
    if (evaluation_.overshoot != -1 &&
        static_cast<double>(ticksSinceEnd_) * 1000.0 / kControlRate <= evaluation_.timeMs)
        overshoot_ = kinemath::servo::Overshoot(overshoot_, s.droop, direction_);
    // Counted last, so the first tick after the command's end is evaluated as tick 0.
    ++ticksSinceEnd_;
}

}  // namespace twr::svcomm
