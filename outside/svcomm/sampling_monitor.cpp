#include "outside/svcomm/sampling_monitor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

namespace {

// Control ticks of one base period.
std::int64_t BaseTicks(double periodMs) {
    return std::max<std::int64_t>(1, std::llround(periodMs / 1000.0 * kControlRate));
}

const DigitalSignal* FindPosition(const std::vector<DigitalSignal>& list, LONG position) {
    for (const auto& d : list)
        if (d.position == position) return d.name.empty() && d.source.empty() ? nullptr : &d;
    return nullptr;
}

// A decimal text with "." or "," as the decimal symbol.
std::optional<double> ParseLevel(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(' ');
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+') ++begin;
    double v = 0;
    auto [p, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Time the monitor spends preparing the transfer after the last sample.
constexpr std::int64_t kPrepareTicks = 90;  // 10 ms

}  // namespace

std::int32_t RawOf(const AnalogSignal& s, double engineering) {
    const double raw = engineering / s.levelFactor * s.b / s.a;
    if (!(raw == raw)) return 0;
    const double r = std::round(raw);
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

double DisplayOf(const AnalogSignal& s, std::int32_t raw) { return raw * s.a / s.b; }

SamplingMonitor::SamplingMonitor(const ModelDescription& model) : model_(model), usbSize_(model.monitor.bufferSize) {}

LONG SamplingMonitor::SetSlot(LONG group, LONG slot, LONG kind) {
    if (Busy()) return SV_MONITOR_BUSY;
    if (group == 1 || group == 2) {
        if (slot < 0 || slot > 3) return SV_BAD_ARGUMENT;
        if (kind == 255) {
            digital_[static_cast<std::size_t>(slot)] = nullptr;
            return SV_OK;
        }
        const DigitalSignal* d = FindPosition(group == 1 ? model_.digitalList1 : model_.digitalList2, kind);
        if (!d) return SV_BAD_ARGUMENT;
        digital_[static_cast<std::size_t>(slot)] = d;
        return SV_OK;
    }
    if (group == 3) {
        if (slot < 0 || slot > 2) return SV_BAD_ARGUMENT;
        if (kind == 255) {
            analog_[static_cast<std::size_t>(slot)] = nullptr;
            return SV_OK;
        }
        if (kind < 0 || kind >= AnalogCount()) return SV_BAD_ARGUMENT;
        analog_[static_cast<std::size_t>(slot)] = &model_.analogSignals[static_cast<std::size_t>(kind)];
        return SV_OK;
    }
    return SV_BAD_ARGUMENT;
}

LONG SamplingMonitor::SetTime(LONG milliseconds) {
    if (Busy()) return SV_MONITOR_BUSY;
    if (milliseconds < 0) return SV_BAD_ARGUMENT;
    usbTimed_ = false;
    const double periods = milliseconds / static_cast<double>(BufferSize()) / model_.monitor.basePeriodMs;
    standardPeriods_ = static_cast<int>(std::clamp<double>(std::round(periods), 1.0, 65536.0));
    return SV_OK;
}

LONG SamplingMonitor::SetSizeEX(LONG size) {
    if (Busy()) return SV_MONITOR_BUSY;
    if (size < 1 || size > model_.monitor.largestRecord) return SV_BAD_ARGUMENT;
    usbSize_ = size;
    return SV_OK;
}

LONG SamplingMonitor::SetSamplingTimeEX(LONG setting) {
    if (Busy()) return SV_MONITOR_BUSY;
    if (setting < 0 || setting > 65535) return SV_BAD_ARGUMENT;
    usbTimed_ = true;
    usbPeriods_ = setting + 1;
    return SV_OK;
}

// Takes a trigger set by this link's own programming: it no longer follows a shared line.
LONG SamplingMonitor::ArmTrigger(const Trigger& t, const DigitalSignal* digital, const AnalogSignal* analog) {
    trigger_ = t;
    triggerDigital_ = digital;
    triggerAnalog_ = analog;
    role_ = LineRole::OWN;
    line_.clear();
    return SV_OK;
}

LONG SamplingMonitor::SetDigitalTrigger(LONG signal, LONG source, LONG condition, LONG position) {
    if (Busy()) return SV_MONITOR_BUSY;
    if (position < 100 || position > 108) return SV_BAD_ARGUMENT;
    Trigger t;
    t.signal = signal;
    t.position = position;
    t.falling = condition != 0;
    const DigitalSignal* d = nullptr;
    if (signal == 1 || signal == 2) {
        d = FindPosition(signal == 1 ? model_.digitalList1 : model_.digitalList2, source);
        if (!d) return SV_BAD_ARGUMENT;
        t.source = source;
    } else if (signal != -1) {
        return SV_BAD_ARGUMENT;
    }
    return ArmTrigger(t, d, nullptr);
}

LONG SamplingMonitor::SetAnalogTrigger(LONG signal, LONG source, LONG condition, LONG position,
                                       const std::string& level) {
    if (Busy()) return SV_MONITOR_BUSY;
    if (position < 100 || position > 108) return SV_BAD_ARGUMENT;
    Trigger t;
    t.signal = signal;
    t.position = position;
    t.falling = condition != 0;
    const AnalogSignal* a = nullptr;
    if (signal == 3 || signal == -2) {
        a = model_.FindAnalog(source);
        auto v = ParseLevel(level);
        if (!a || !v) return SV_BAD_ARGUMENT;
        t.source = source;
        t.level = *v;
    } else if (signal != -1) {
        return SV_BAD_ARGUMENT;
    }
    return ArmTrigger(t, nullptr, a);
}

void SamplingMonitor::Start(bool usb, std::int64_t now) {
    size_ = usb ? usbSize_ : BufferSize();
    interval_ = (usb ? usbPeriods_ : standardPeriods_) *
                BaseTicks(usb ? model_.monitor.basePeriodUsbMs : model_.monitor.basePeriodMs);
    last_ = Current(usb);
    started_ = true;
    // A station on the line's trigger waits for it even without a source of its own.
    const bool none = role_ == LineRole::FREE || (trigger_.signal == -1 && role_ != LineRole::FOLLOW);
    pre_ = none ? 0 : size_ * (9 - (trigger_.position - 100)) / 10;
    state_ = none ? RECORDING : (pre_ > 0 ? FILLING : ARMED);
    buffer_.clear();
    buffer_.reserve(static_cast<std::size_t>(size_));
    ringHead_ = 0;
    previous_.reset();
    nextTick_ = now + interval_;
    complete_.clear();
    haveComplete_ = false;
    readTop_ = readSize_ = 0;
}

void SamplingMonitor::Stop() {
    state_ = IDLE;
    buffer_.clear();
}

double SamplingMonitor::Quantity(const MachineState& s, const std::string& source) const {
    if (source == "settlingTime") return settlingMs_;
    if (source == "overshoot") return overshoot_;
    return s.Quantity(source);
}

double SamplingMonitor::TriggerValue(const MachineState& s) const {
    if (triggerDigital_) return Quantity(s, triggerDigital_->source) != 0 ? 1.0 : 0.0;
    if (triggerAnalog_) {
        const double v = DisplayOf(*triggerAnalog_, RawOf(*triggerAnalog_, Quantity(s, triggerAnalog_->source)));
        return trigger_.signal == -2 ? std::abs(v) : v;
    }
    return 0.0;
}

MonitorSample SamplingMonitor::Take(const MachineState& s) const {
    MonitorSample m;
    for (std::size_t k = 0; k < 3; ++k)
        if (analog_[k]) m.analog[k] = RawOf(*analog_[k], Quantity(s, analog_[k]->source));
    for (std::size_t k = 0; k < 4; ++k)
        if (digital_[k] && Quantity(s, digital_[k]->source) != 0) m.digital |= static_cast<std::uint8_t>(1u << k);
    return m;
}

LONG SamplingMonitor::QueriedState() {
    if (hold_ == HOLD_RECORDING_BUSY && state_ == RECORDING && ++busyQueries_ % 10 == 0) return FILLING;
    return state_;
}

bool SamplingMonitor::Sample(const MachineState& s) {
    nextTick_ += interval_;
    if (state_ == PREPARING) {
        Finish();
        return false;
    }
    bool fired = false;
    if (state_ == RECORDING) {
        if (hold_ == HOLD_RECORDING || hold_ == HOLD_RECORDING_BUSY) return false;
        // A station without a source of its own that fires the line fires it with its first sample.
        fired = role_ == LineRole::FIRE && trigger_.signal == -1 && buffer_.empty();
        buffer_.push_back(Take(s));
    } else {
        // Before the trigger: the ring of the last pre_ samples.
        const MonitorSample m = Take(s);
        const double value = TriggerValue(s);
        if (state_ == ARMED && hold_ != HOLD_ARMED && previous_ && role_ != LineRole::FOLLOW) {
            const double was = *previous_;
            const double level = triggerDigital_ ? 0.5 : trigger_.level;
            fired = trigger_.falling ? (was > level && value <= level) : (was < level && value >= level);
        }
        previous_ = value;
        if (fired) {
            Fire(m);
        } else if (pre_ > 0) {
            if (static_cast<int>(buffer_.size()) < pre_) {
                buffer_.push_back(m);
            } else {
                buffer_[ringHead_] = m;
                ringHead_ = (ringHead_ + 1) % static_cast<std::size_t>(pre_);
            }
            if (state_ == FILLING && static_cast<int>(buffer_.size()) == pre_) state_ = ARMED;
        }
    }
    if (state_ == RECORDING && static_cast<int>(buffer_.size()) >= size_) {
        state_ = PREPARING;
        nextTick_ = nextTick_ - interval_ + kPrepareTicks;
    }
    return fired && role_ == LineRole::FIRE;
}

void SamplingMonitor::Fire(const MonitorSample& m) {
    std::rotate(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(ringHead_), buffer_.end());
    ringHead_ = 0;
    buffer_.push_back(m);
    state_ = RECORDING;
}

void SamplingMonitor::LineFired(const MachineState& s, std::int64_t tick) {
    if (role_ != LineRole::FOLLOW || hold_ == HOLD_ARMED || (state_ != ARMED && state_ != FILLING)) return;
    // The trigger sample is the line's instant; the samples after it keep the station's period from there.
    Fire(Take(s));
    nextTick_ = tick + interval_;
    if (static_cast<int>(buffer_.size()) >= size_) {
        state_ = PREPARING;
        nextTick_ = tick + kPrepareTicks;
    }
}

void SamplingMonitor::Finish() {
    complete_ = std::move(buffer_);
    buffer_.clear();
    haveComplete_ = true;
    state_ = IDLE;
}

LONG SamplingMonitor::Read(LONG type, LONG top, LONG size) {
    if (state_ != IDLE || !haveComplete_) return SV_MONITOR_NOT_COMPLETE;
    if (type != 1 || size < 1 || size > 20 || top < 0 || top > static_cast<LONG>(complete_.size()) - size)
        return SV_BAD_ARGUMENT;
    readTop_ = top;
    readSize_ = size;
    return SV_OK;
}

LONG SamplingMonitor::Point(LONG index, MonitorSample& out) const {
    if (state_ != IDLE || !haveComplete_) return SV_MONITOR_NOT_COMPLETE;
    if (index < readTop_ || index >= readTop_ + readSize_) return SV_MONITOR_NOT_READ;
    out = complete_[static_cast<std::size_t>(index)];
    return SV_OK;
}

LONG SamplingMonitor::Record(const std::vector<MonitorSample>*& out) const {
    if (state_ != IDLE || !haveComplete_) return SV_MONITOR_NOT_COMPLETE;
    out = &complete_;
    return SV_OK;
}

LONG SamplingMonitor::ChangeData(LONG code, LONG raw, double& display) const {
    const AnalogSignal* s = model_.FindAnalog(code);
    if (!s) return SV_BAD_ARGUMENT;
    display = DisplayOf(*s, raw);
    return SV_OK;
}

LONG SamplingMonitor::AnalogCode(LONG index, LONG& code) const {
    if (index < 0 || index >= AnalogCount()) return SV_BAD_ARGUMENT;
    code = model_.analogSignals[static_cast<std::size_t>(index)].code;
    return SV_OK;
}

}  // namespace twr::svcomm
