/*
 * Simulates an inverter on one model clock: parameter storage, a ramping drive, trips, monitor
 * sampling, a mechanical analyzer and a state file. Calls that depend on the moment go through
 * Sync first, which turns elapsed real time into a Pass; on the stepped clock only Advance does
 * so. Pass cuts the time at the sample moments, lets Step move the output frequency up to each and
 * then has TakeSample read the terminals and monitors. Step works from the RAM parameter values
 * and may end in DoTrip, which fills the error history. Persist writes the lasting values out once
 * UseStateFile has named a file.
 */
#include "outside/invsim/inverter_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "outside/svcomm/state_file.h"

namespace twr::invsim {

namespace {

double Scale(int decimals) { return std::pow(10.0, decimals); }

// Halves round away from zero, so 2.5 gives 3; zero and negative values give 0, as the result is
// unsigned.
std::uint32_t Round(double v) { return v <= 0 ? 0u : static_cast<std::uint32_t>(std::lround(v)); }

}  // namespace

// What the line does not carry prints as a question mark: rate 19200, data bits 0, parity -1 and 2
// stop bits give "19200 ? ? 2".
std::string LineSettingsText(const LineSettings& s) {
    const char parity = s.parity < 0 ? '?' : s.parity == 0 ? 'N' : s.parity == 1 ? 'O' : 'E';
    const std::string bits = s.dataBits == 0 ? "?" : std::to_string(s.dataBits);
    return std::to_string(s.rate) + " " + bits + " " + parity + " " + std::to_string(s.stopBits);
}

// The two arguments are not interchangeable: only the unknown values of `line` count as agreeing,
// while those of `own` are compared as they stand.
bool Hears(const LineSettings& own, const LineSettings& line) {
    return own.rate == line.rate && own.stopBits == line.stopBits &&
           (line.dataBits == 0 || line.dataBits == own.dataBits) && (line.parity < 0 || line.parity == own.parity);
}

// The parameters must be filled before TakeCommunication, which reads their RAM values. RAM and
// EEPROM start equal, and real time counts from the end of this setup.
InverterModel::InverterModel(InverterDescription description) : d_(std::move(description)) {
    for (const auto& [number, spec] : d_.parameters) {
        const StoredValue initial = Initial(spec);
        parameters_[number] = {initial, initial};
    }
    eepromWords_.assign(static_cast<std::size_t>(d_.eepromWords), 0);
    autoTuning_ = d_.autoTuningStatus;
    lastReal_ = std::chrono::steady_clock::now();
    TakeCommunication();
}

StoredValue InverterModel::Initial(const ParameterSpec& spec) const {
    StoredValue v;
    v.value = spec.initial;
    v.point = spec.initialPoint;
    return v;
}

// Raw values are integers in units of the last decimal: 6000 with 2 decimals is 60.0. An unknown
// number gives 0, so callers that divide by the result either raise it to a small minimum or test
// it first.
double InverterModel::Real(int number) const {
    const auto it = parameters_.find(number);
    if (it == parameters_.end()) return 0;
    return it->second.ram.value / Scale(d_.parameters.at(number).decimals);
}

// Copies the RAM values into the settings the serial side reads. Write and Clear do not call this,
// so a changed communication parameter leaves the station and line as they are until a PowerCycle,
// a Preset or a loaded state file. The fallbacks serve a description that lacks the parameter.
void InverterModel::TakeCommunication() {
    const CommunicationParameters& c = d_.communication;
    auto ram = [&](int number, std::uint32_t fallback) {
        const auto it = parameters_.find(number);
        return it == parameters_.end() ? fallback : it->second.ram.value;
    };
    station_ = static_cast<int>(ram(c.station, 0));
    // The parameter counts in hundreds of bits per second: 192 becomes 19200.
    line_.rate = static_cast<int>(ram(c.rate, 192)) * 100;
    line_.dataBits = static_cast<int>(ram(c.dataBits, 8));
    line_.parity = static_cast<int>(ram(c.parity, 2));
    line_.stopBits = static_cast<int>(ram(c.stopBits, 2));
    // One special value means that the wait comes with each frame; any other value is itself the
    // fixed wait in milliseconds.
    const std::uint32_t wait = ram(c.wait, kWaitDigitInFrame);
    waitDigit_ = wait == kWaitDigitInFrame;
    fixedWaitMs_ = waitDigit_ ? 0 : static_cast<int>(wait);
    terminator_ = static_cast<int>(ram(c.terminator, 1));
}

// ---- clock

void InverterModel::SetClock(bool stepped) {
    // Time up to the switch still counts under the old mode. Resetting lastReal_ afterwards keeps
    // the span spent on the stepped clock from being added when the real clock returns.
    Sync();
    stepped_ = stepped;
    lastReal_ = std::chrono::steady_clock::now();
}

void InverterModel::Sync() {
    // While Pass runs, the getters called by TakeSample come back here; without the passing_ test
    // they would start a nested Pass and move the time in the middle of a sample.
    if (stepped_ || passing_) return;
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - lastReal_).count();
    lastReal_ = now;
    if (ms > 0) Pass(ms);
}

// On the real clock the given time is added on top of the time that has really gone by; zero or
// negative values add nothing.
void InverterModel::Advance(double milliseconds) {
    Sync();
    if (milliseconds <= 0) return;
    Pass(milliseconds);
}

// Moves the model by `ms`, stopping at each sample moment so that the drive stands where it would
// at that time, then runs the rest in one step. A sample moment that falls exactly on the end of
// the span is still taken.
void InverterModel::Pass(double ms) {
    // The values read for a sample are those of its moment: no clock update inside.
    passing_ = true;
    const double period = std::max(1u, sampling_.mask);
    // A long gap holds at most the newest samples: the moments before them are skipped.
    if (sampling_.running && timeMs_ + ms - sampling_.nextMs > period * static_cast<double>(kMaxHeldSamples)) {
        // With a period of 1 ms, nextMs at 1 and a gap from 0 to 1000000 ms, 999999 - 400000 =
        // 599999 periods are skipped and sampling resumes at 600000. The drive still passes
        // through the skipped time, in a single Step.
        const double skip = std::floor((timeMs_ + ms - sampling_.nextMs) / period) - kMaxHeldSamples;
        sampling_.nextMs += skip * period;
    }
    while (sampling_.running && timeMs_ + ms >= sampling_.nextMs) {
        const double step = sampling_.nextMs - timeMs_;
        if (step > 0) {
            timeMs_ += step;
            ms -= step;
            Step(step / 1000.0);
        }
        // The drive is already at the sample moment here. A trip found by TakeSample clears
        // `running`, which ends the loop, and the remaining time passes without samples.
        TakeSample();
        sampling_.nextMs += period;
    }
    if (ms > 0) {
        timeMs_ += ms;
        Step(ms / 1000.0);
    }
    passing_ = false;
}

void InverterModel::TakeSample() {
    Sample s;
    // The cycle number is 8 bits wide and wraps from 255 to 0.
    s.cycle = sampling_.cycle++;
    const unsigned outputs = OutputTerminals(), inputs = InputTerminals();
    for (int k = 0; k < sampling_.digitalCount; ++k) {
        const int n = sampling_.digital[static_cast<std::size_t>(k)];
        // Channel 1 reads output bit 1, channel 9 reads input bit 1, and 16 or above, such as the
        // unused FFh, reads 0. The result lands at position k, the place of the channel in the
        // list, not at its number.
        const unsigned bit = n < 8 ? (outputs >> n) & 1u : n < 16 ? (inputs >> (n - 8)) & 1u : 0u;
        s.bits |= static_cast<std::uint8_t>(bit << k);
    }
    // The count is kept with the sample because it can change while sampling runs;
    // TakeSamplePacket splits its packets by it.
    s.analogCount = sampling_.analogCount;
    for (int k = 0; k < s.analogCount; ++k) {
        const auto v = Monitor(sampling_.analog[static_cast<std::size_t>(k)]);
        // A monitor value above 65535 is held at 65535 rather than wrapped to its low bits.
        s.analog[static_cast<std::size_t>(k)] =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(v.value_or(0), 0xFFFFu));
    }
    // The sample that sees the trip is still kept, with bit 7 set, so a poll delivers it before
    // the error packet.
    if (tripped_) {
        s.bits |= 0x80;
        sampling_.running = false;
        sampling_.error = true;
    }
    held_.push_back(s);
    while (held_.size() > kMaxHeldSamples) held_.pop_front();
}

Refusal InverterModel::SetSamplingChannels(bool analog, const std::array<int, 4>& channels) {
    Sync();
    if (sampling_.running) return Refusal::Mode;
    // The channels are checked before the assignment, so a refused list leaves the former one
    // whole.
    for (const int c : channels)
        if (c < 0 || c > 0xFF) return Refusal::DataRange;
    (analog ? sampling_.analog : sampling_.digital) = channels;
    return Refusal::None;
}

Refusal InverterModel::SetSamplingCounts(int analogCount, int digitalCount) {
    Sync();
    if (sampling_.running) return Refusal::Mode;
    if (analogCount < 0 || analogCount > 4 || digitalCount < 0 || digitalCount > 4) return Refusal::DataRange;
    sampling_.analogCount = analogCount;
    sampling_.digitalCount = digitalCount;
    return Refusal::None;
}

Refusal InverterModel::SetSamplingMask(unsigned mask) {
    Sync();
    if (sampling_.running) return Refusal::Mode;
    if (mask < 1 || mask > 0xFFFF) return Refusal::DataRange;
    sampling_.mask = mask;
    return Refusal::None;
}

Refusal InverterModel::StartSampling(std::uint16_t word) {
    Sync();
    // A word of 0 in the description means that sampling cannot be started, even by a request that
    // carries 0.
    if (d_.bufferingStartWord == 0 || word != d_.bufferingStartWord) return Refusal::Protected;
    // Starting again while sampling runs is allowed: it drops the held samples, numbers from 0 and
    // clears an earlier error.
    held_.clear();
    sampling_.error = false;
    sampling_.cycle = 0;
    sampling_.nextMs = timeMs_ + std::max(1u, sampling_.mask);  // the first sample one period on
    sampling_.running = true;
    return Refusal::None;
}

Refusal InverterModel::StopSampling(std::uint16_t word) {
    Sync();
    if (d_.bufferingStopWord == 0 || word != d_.bufferingStopWord) return Refusal::Protected;
    sampling_.running = false;
    sampling_.error = false;
    // Samples not yet polled are lost at a stop, so they have to be taken before it.
    held_.clear();
    return Refusal::None;
}

void InverterModel::ChangeSampledAnalogCount(int analogCount) {
    Sync();
    // Limited to 0-4 because TakeSample uses the count to index arrays of four channels.
    sampling_.analogCount = std::clamp(analogCount, 0, 4);
}

// Takes the oldest held samples out of the queue, so each is delivered once. For example 300
// samples of 2 analog channels give a first packet of 2 + 255 * 6 = 1532 bytes and a second with
// the other 45.
std::string InverterModel::TakeSamplePacket() {
    Sync();
    std::string packet;
    if (held_.empty()) {
        // The error shows only when the queue is empty, and it stays set, so each further poll
        // answers it again. The length 2 is given because the second byte is zero and would end a
        // plain C string.
        if (sampling_.error) packet.assign("\xFF\x00", 2);
        return packet;
    }
    // The first sample sets the layout of the packet; the run ends at the first sample with
    // another analog count, which then opens the next packet.
    const int count = held_.front().analogCount;
    std::size_t n = 0;
    while (n < held_.size() && n < kMaxPacketSamples && held_[n].analogCount == count) ++n;
    packet += static_cast<char>(count == 0 ? 0xFE : count);
    packet += static_cast<char>(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Sample& s = held_[k];
        packet += static_cast<char>(s.cycle);
        packet += static_cast<char>(s.bits);
        for (int a = 0; a < count; ++a) {
            packet += static_cast<char>(s.analog[static_cast<std::size_t>(a)] >> 8);
            packet += static_cast<char>(s.analog[static_cast<std::size_t>(a)] & 0xFF);
        }
    }
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n));
    return packet;
}

double InverterModel::TimeMs() {
    Sync();
    return timeMs_;
}

// ---- drive

double InverterModel::Current(double rate) const {
    const double reference = std::max(Real(d_.drive.referenceFrequency), 1.0);
    return Real(d_.drive.ratedCurrent) * (d_.load.noLoadCurrent + d_.load.accelerationCurrent * rate / reference);
}

// Moves the output frequency in straight pieces, one per pass of the loop, since a reversal
// changes from deceleration to acceleration at zero. With 5 Hz/s down and 10 Hz/s up, going from
// 10 Hz to -10 Hz takes 2 s to zero and 1 s more; a step of 2.5 s ends at -5 Hz.
void InverterModel::Step(double seconds) {
    // The lower bounds keep a missing or zero parameter from giving a zero or infinite ramp.
    const double reference = std::max(Real(d_.drive.referenceFrequency), 1.0);
    const double accel = reference / std::max(Real(d_.drive.accelerationTime), 0.01);
    const double decel = reference / std::max(Real(d_.drive.decelerationTime), 0.01);
    const double minimum = Real(d_.drive.minFrequency);
    double left = seconds;
    for (;;) {
        const double magnitude = std::max(setHz_, minimum);
        const double target = tripped_                          ? 0
                              : command_ == RunCommand::Forward ? magnitude
                              : command_ == RunCommand::Reverse ? -magnitude
                                                                : 0;
        // The exact comparison works because a finished piece assigns `end` itself instead of
        // adding up to it.
        if (outHz_ == target) break;
        // Moving away from zero accelerates; towards zero decelerates, and stops at zero first.
        const bool away = (target > outHz_ && outHz_ >= 0) || (target < outHz_ && outHz_ <= 0);
        const double perSecond = away ? accel : decel;
        // Set before the trip test, since DoTrip records the current that belongs to this ramp,
        // and before the time test, so that a Step of 0 seconds also updates it.
        rate_ = perSecond;
        // A ramp steeper than the load takes trips at its start.
        if (away && Current(perSecond) > d_.load.tripCurrent * Real(d_.drive.ratedCurrent)) {
            DoTrip(d_.load.overcurrentCode);
            // The trip has set the output and the target to 0, so the next pass leaves the loop.
            continue;
        }
        if (left <= 0) break;
        const double end = away ? target : outHz_ > 0 ? std::max(target, 0.0) : std::min(target, 0.0);
        const double need = std::fabs(end - outHz_) / perSecond;
        if (need <= left) {
            outHz_ = end;
            left -= need;
        } else {
            outHz_ += (end > outHz_ ? perSecond : -perSecond) * left;
            left = 0;
        }
    }
    // Worked out again because a trip inside the loop changes the target. At the target the ramp
    // is over and the current falls back to its no-load part.
    const double magnitude = std::max(setHz_, minimum);
    const double target = tripped_                          ? 0
                          : command_ == RunCommand::Forward ? magnitude
                          : command_ == RunCommand::Reverse ? -magnitude
                                                            : 0;
    if (outHz_ == target) rate_ = 0;
}

// A value above the maximum is refused and the former one stays. One below the minimum is accepted
// as it is; Step raises it to the minimum when it forms the target.
Refusal InverterModel::SetFrequency(double hz) {
    Sync();
    if (hz < 0 || hz > Real(d_.drive.maxFrequency)) return Refusal::DataRange;
    setHz_ = hz;
    return Refusal::None;
}

Refusal InverterModel::SetOperationMode(int mode) {
    Sync();
    if (mode < 0 || mode > 15) return Refusal::DataRange;
    // A drive still ramping down after a stop counts as running, so the mode can change only once
    // the output has reached zero.
    if (Running()) return Refusal::Mode;
    operationMode_ = mode;
    return Refusal::None;
}

void InverterModel::Run(RunCommand command) {
    Sync();
    command_ = command;
    runBits_ = command == RunCommand::Forward ? 0x02u : command == RunCommand::Reverse ? 0x04u : 0u;
    // No time passes, but the ramp rate is set at once, and a ramp too steep for the load trips
    // now rather than at the next clock update.
    Step(0);
}

void InverterModel::SetRunBits(unsigned bits) {
    const bool forward = (bits & 0x02) != 0, reverse = (bits & 0x04) != 0;
    Run(forward && !reverse ? RunCommand::Forward : reverse && !forward ? RunCommand::Reverse : RunCommand::Stop);
    // Run has just set these bits from the command, so the written word must be put back after it:
    // 0x06 stops the drive yet reads back as 0x06.
    runBits_ = bits & 0xFFFFu;
}

// The value is remembered for the next power cycle only if SetFrequency accepts it.
Refusal InverterModel::StoreFrequency(double hz) {
    const Refusal r = SetFrequency(hz);
    if (r == Refusal::None) storedHz_ = hz;
    return r;
}

std::uint16_t InverterModel::TraceWord(int address) {
    const auto value = Monitor(address);
    return value ? static_cast<std::uint16_t>(*value & 0xFFFFu) : 0;
}

// The voltage rises in proportion up to the base frequency and stays at the rated value above it:
// with 200 V at 60 Hz, 30 Hz gives 100 V and 90 Hz gives 200 V.
double InverterModel::VoltageAt(double hz) const {
    const double base = Real(d_.drive.baseFrequency);
    if (base <= 0) return 0;
    return Real(d_.drive.ratedVoltage) * std::min(std::fabs(hz) / base, 1.0);
}

// No timer ends a measurement: the change from measuring to finished happens here, at the first
// access after its time is over. Callers should therefore come through this method rather than
// read analyzer_. With cycle code 1 the time is 256 * 2 = 512 ms.
AnalyzerState& InverterModel::Analyzer() {
    Sync();
    // A measurement takes 256 samples of its cycle (1, 2 or 4 ms).
    if (analyzer_.tuning == 1 && timeMs_ - analyzer_.startedMs >= kAnalyzerPoints * double(1 << analyzer_.cycle))
        analyzer_.tuning = 2;
    return analyzer_;
}

Refusal InverterModel::StartAnalyzer(int code, int cycle) {
    Sync();
    AnalyzerState& a = Analyzer();
    if (code == 0) {  // stop
        // Analyzer has already turned a measurement whose time is over into a finished one, so a
        // late stop keeps its result.
        if (a.tuning == 1) a.tuning = 0;
        return Refusal::None;
    }
    if (Running()) return Refusal::Mode;
    if (cycle < 0 || cycle > 2) return Refusal::DataRange;
    // A missing stroke limit is not a refusal: the request succeeds, and the caller learns of it
    // from `error` and from `tuning` being 0.
    a.error = a.strokeLimit == 0 ? 1 : 0;
    if (a.error != 0) {
        a.tuning = 0;
        return Refusal::None;
    }
    a.cycle = cycle;
    a.tuning = 1;
    a.startedMs = timeMs_;
    return Refusal::None;
}

std::uint32_t InverterModel::RatedTorque() const {
    // P = sqrt(3) U I cos(phi) at 0.8, on a 4-pole motor at its base frequency: T = P / (2 pi n).
    const double base = Real(d_.drive.baseFrequency);
    if (base <= 0) return 0;
    const double power = std::sqrt(3.0) * Real(d_.drive.ratedVoltage) * Real(d_.drive.ratedCurrent) * 0.8;
    // A 4-pole motor turns at half the supply frequency. With 200 V, 10 A and 60 Hz the power is
    // about 2771 W and the speed 188.5 rad/s, which gives 14.70 N m, returned as 1470.
    const double omega = 2 * 3.14159265358979 * base / 2;
    return Round(power / omega * 100.0);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> InverterModel::AnalyzerPoint(int index) {
    const AnalyzerState& a = Analyzer();
    if (a.tuning != 2 || index < 0 || index >= kAnalyzerPoints) return std::nullopt;
    // The response of a resonance at 1/8 of the sample rate, damped 0.2, behind the first-order
    // filter of the filter time constant: the torque measured at the i-th frequency point.
    const double sampleMs = double(1 << a.cycle);
    // For cycle code 0 the points lie 3.90625 Hz apart and the resonance is at 125 Hz, which index
    // 31 hits exactly. There x is 1 and the gain 1 / 0.4 = 2.5, so a torque of 100 with no filter
    // reads 250, at cycle count 32.
    const double f = (index + 1) / (kAnalyzerPoints * sampleMs / 1000.0);  // Hz
    const double fr = 1000.0 / sampleMs / 8.0;
    const double x = f / fr;
    const double resonance = 1.0 / std::sqrt((1 - x * x) * (1 - x * x) + (0.4 * x) * (0.4 * x));
    const double tau = a.filterTimeConst / 1000.0;
    const double filter = 1.0 / std::sqrt(1 + std::pow(2 * 3.14159265358979 * f * tau, 2));
    return std::make_pair(Round(a.torque * resonance * filter), static_cast<std::uint32_t>((index + 1) << a.cycle));
}

// Does no Sync, because Step calls it in the middle of a Pass; Trip is the entry that brings the
// clock up to date first. The run command stays as it was: tripped_ alone holds the target at 0,
// until PowerCycle clears it.
void InverterModel::DoTrip(int code) {
    ErrorHistoryEntry entry;
    entry.code = code;
    // Frequency and current are taken before the output is zeroed below, so the entry shows the
    // drive at the moment of the trip. Newest entries come first, and the oldest drops off the
    // back.
    entry.frequency = Round(std::fabs(outHz_) * 100.0);
    const double current = (outHz_ == 0 && rate_ == 0 && command_ == RunCommand::Stop) ? 0 : Current(rate_);
    entry.current = Round(current * 100.0);
    history_.push_front(entry);
    while (history_.size() > kErrorHistorySize) history_.pop_back();
    tripped_ = true;
    tripCode_ = code;
    outHz_ = 0;
    rate_ = 0;
    Persist();
}

void InverterModel::Trip(int code) {
    Sync();
    DoTrip(code);
}

void InverterModel::ClearErrorHistory() {
    Sync();
    history_.clear();
    Persist();
}

RunCommand InverterModel::Command() {
    Sync();
    return command_;
}

double InverterModel::OutputFrequencyHz() {
    Sync();
    return outHz_;
}

double InverterModel::OutputCurrentA() {
    Sync();
    if (tripped_ || (outHz_ == 0 && command_ == RunCommand::Stop)) return 0;
    return Current(rate_);
}

double InverterModel::OutputVoltageV() {
    Sync();
    const double base = Real(d_.drive.baseFrequency);
    if (base <= 0) return 0;
    return Real(d_.drive.ratedVoltage) * std::min(1.0, std::fabs(outHz_) / base);
}

bool InverterModel::Tripped() {
    Sync();
    return tripped_;
}

int InverterModel::TripCode() {
    Sync();
    return tripped_ ? tripCode_ : 0;
}

unsigned InverterModel::InputTerminals() {
    Sync();
    return command_ == RunCommand::Forward ? kInputForward : command_ == RunCommand::Reverse ? kInputReverse : 0u;
}

unsigned InverterModel::OutputTerminals() {
    Sync();
    unsigned bits = 0;
    if (outHz_ != 0) bits |= kOutputRunning;
    const double magnitude = std::max(setHz_, Real(d_.drive.minFrequency));
    // The margin of 0.005 Hz is half of the last digit at two decimals: with 50 Hz set, 49.996 Hz
    // counts as reached and 49.99 Hz does not.
    if (!tripped_ && command_ != RunCommand::Stop && std::fabs(std::fabs(outHz_) - magnitude) < 0.005)
        bits |= kOutputUpToFrequency;
    if (tripped_) bits |= kOutputFault;
    return bits;
}

const MonitorSpec* InverterModel::MonitorOf(int type) const {
    for (const MonitorSpec& m : d_.monitors)
        if (m.type == type) return &m;
    return nullptr;
}

// Values are scaled by the decimals of the monitor, so 59.98 Hz with 2 decimals gives 5998.
// Frequency is given without its sign; the direction can be seen in the input terminals. The set
// frequency is the stored one, not raised to the minimum.
std::optional<std::uint32_t> InverterModel::Monitor(int type) {
    const MonitorSpec* m = MonitorOf(type);
    if (m == nullptr) return std::nullopt;
    const double scale = Scale(m->decimals);
    switch (m->quantity) {
    case MonitorQuantity::OutputFrequency: return Round(std::fabs(OutputFrequencyHz()) * scale);
    case MonitorQuantity::OutputCurrent: return Round(OutputCurrentA() * scale);
    case MonitorQuantity::OutputVoltage: return Round(OutputVoltageV() * scale);
    case MonitorQuantity::SetFrequency: return Round(setHz_ * scale);
    case MonitorQuantity::InputTerminals: return InputTerminals();
    case MonitorQuantity::OutputTerminals: return OutputTerminals();
    case MonitorQuantity::FaultCode: return static_cast<std::uint32_t>(TripCode());
    }
    return std::nullopt;
}

// Syncing first lets a trip that falls before this moment still reach the error history. The
// history, the EEPROM words, the clear marks and the model time outlast the cycle, as do the
// analyzer settings; only a measurement in progress or its result goes.
void InverterModel::PowerCycle() {
    Sync();
    for (auto& [number, p] : parameters_) p.ram = p.eeprom;
    command_ = RunCommand::Stop;
    outHz_ = 0;
    rate_ = 0;
    setHz_ = storedHz_;
    runBits_ = 0;
    analyzer_.tuning = 0;
    sampling_.running = false;
    sampling_.error = false;
    held_.clear();
    tripped_ = false;
    tripCode_ = 0;
    releasedLevel_ = 0;
    operationMode_ = 0;
    // Has to follow the copy from the EEPROM above, since it reads the RAM values.
    TakeCommunication();
}

// ---- parameters

const StoredValue* InverterModel::Read(int number, bool eeprom) const {
    const auto it = parameters_.find(number);
    if (it == parameters_.end()) return nullptr;
    return eeprom ? &it->second.eeprom : &it->second.ram;
}

// The checks run in a fixed order, which decides the answer when several fail: unknown number,
// protection, running drive, then range. Nothing is stored before they have passed.
Refusal InverterModel::Write(int number, const StoredValue& value, bool eeprom) {
    Sync();
    const auto it = parameters_.find(number);
    if (it == parameters_.end()) return Refusal::DataRange;
    const ParameterSpec& spec = d_.parameters.at(number);
    if (spec.protectedLevel != 0 && releasedLevel_ < spec.protectedLevel) return Refusal::Protected;
    if (spec.stoppedOnly && Running()) return Refusal::Mode;
    // Starting from the RAM value keeps the fields this kind does not use. With `eeprom` set the
    // whole of it is stored in both places, so those fields reach the EEPROM from the RAM too.
    StoredValue v = it->second.ram;
    switch (spec.kind) {
    case ParameterKind::Plain:
        if (value.value < spec.min || value.value > spec.max) return Refusal::DataRange;
        v.value = value.value;
        break;
    case ParameterKind::ProgramStep:
        if (value.value < spec.min || value.value > spec.max || value.direction < 0 || value.direction > 2 ||
            value.timeInt < 0 || value.timeInt > 99 || value.timeDec < 0 || value.timeDec > 99)
            return Refusal::DataRange;
        v.value = value.value;
        v.direction = value.direction;
        v.timeInt = value.timeInt;
        v.timeDec = value.timeDec;
        break;
    case ParameterKind::StepTimeUnit:
        if (value.timeInt < 0 || value.timeInt > 99 || value.timeDec < 0 || value.timeDec > 99)
            return Refusal::DataRange;
        v.timeInt = value.timeInt;
        v.timeDec = value.timeDec;
        break;
    case ParameterKind::MeterCalibration:
        if (value.value < spec.min || value.value > spec.max) return Refusal::DataRange;
        v.value = value.value;
        // Writing the parameter is what marks it as calibrated; the flag in the passed value is
        // not looked at.
        v.checked = true;
        break;
    case ParameterKind::AnalogCalibration:
        if (value.value < spec.min || value.value > spec.max || value.point > 1000) return Refusal::DataRange;
        v.value = value.value;
        v.point = value.point;
        break;
    }
    it->second.ram = v;
    if (eeprom) {
        it->second.eeprom = v;
        Persist();
    }
    return Refusal::None;
}

void InverterModel::Preset(int number, std::uint32_t value) {
    const auto it = parameters_.find(number);
    if (it == parameters_.end()) return;
    // Only the number itself is replaced; direction, time and calibration fields stay.
    it->second.ram.value = it->second.eeprom.value = value;
    TakeCommunication();
    Persist();
}

Refusal InverterModel::Clear(int type, std::uint16_t word) {
    Sync();
    // The type is checked before it serves as an index. A wrong word answers DataRange here,
    // unlike the sampling words, which answer Protected.
    if (type < 0 || type > 2 || word != d_.paramClearWords[static_cast<std::size_t>(type)]) return Refusal::DataRange;
    if (Running()) return Refusal::Mode;
    const std::set<int>& groups = d_.clearGroups[static_cast<std::size_t>(type)];
    for (auto& [number, p] : parameters_) {
        const ParameterSpec& spec = d_.parameters.at(number);
        if (groups.count(spec.group) == 0 || keptByClear_.count(number) != 0) continue;
        // Both values go back to the description, so a power cycle does not bring the old one
        // back. Marked parameters and those of other groups are left alone.
        p.ram = p.eeprom = Initial(spec);
    }
    Persist();
    return Refusal::None;
}

Refusal InverterModel::SetClearValue(int number) {
    if (number == -1) {
        keptByClear_.clear();
        return Refusal::None;
    }
    if (d_.Parameter(number) == nullptr) return Refusal::DataRange;
    keptByClear_.insert(number);
    return Refusal::None;
}

// For example a kept parameter of group 3 that clear types 0 and 2 reset gives 0x50301: bit 0, 3
// in bits 8-15, and bits 16 and 18.
std::optional<std::uint32_t> InverterModel::ClearValueInfo(int number) const {
    const ParameterSpec* spec = d_.Parameter(number);
    if (spec == nullptr) return std::nullopt;
    std::uint32_t info = keptByClear_.count(number) != 0 ? 1u : 0u;
    info |= (static_cast<std::uint32_t>(spec->group) & 0xFFu) << 8;
    for (std::size_t t = 0; t < 3; ++t)
        if (d_.clearGroups[t].count(spec->group) != 0) info |= 1u << (16 + t);
    return info;
}

std::optional<std::uint16_t> InverterModel::EepromWord(int address) const {
    if (address < 0 || static_cast<std::size_t>(address) >= eepromWords_.size()) return std::nullopt;
    return eepromWords_[static_cast<std::size_t>(address)];
}

Refusal InverterModel::SetEepromWord(int address, std::uint16_t word) {
    if (address < 0 || static_cast<std::size_t>(address) >= eepromWords_.size()) return Refusal::DataRange;
    eepromWords_[static_cast<std::size_t>(address)] = word;
    Persist();
    return Refusal::None;
}

// Parameter 7 gives 0x00070001 when it belongs to the group. Bit 0 tells a member with number 0
// from the plain 0 of a non-member.
std::uint32_t InverterModel::FunctionGroupInfo(int number, int group) const {
    const auto it = d_.functionGroups.find(group);
    if (it == d_.functionGroups.end() || it->second.count(number) == 0) return 0;
    return 1u | (static_cast<std::uint32_t>(number) & 0xFFFu) << 16;
}

void InverterModel::SetAnalogInput(int input, std::uint32_t permille) {
    analogInputs_[input] = std::min(permille, 1000u);
}

std::uint32_t InverterModel::AnalogInput(int input) const {
    const auto it = analogInputs_.find(input);
    return it == analogInputs_.end() ? 0 : it->second;
}

// ---- state file

namespace {

nlohmann::json ValueJson(const StoredValue& v) {
    return {{"value", v.value},     {"direction", v.direction}, {"timeInt", v.timeInt},
            {"timeDec", v.timeDec}, {"point", v.point},         {"checked", v.checked}};
}

// A missing key or a wrong type throws, which UseStateFile catches and treats as an unusable file.
StoredValue ValueOf(const nlohmann::json& j) {
    StoredValue v;
    v.value = j.at("value").get<std::uint32_t>();
    v.direction = j.at("direction").get<int>();
    v.timeInt = j.at("timeInt").get<int>();
    v.timeDec = j.at("timeDec").get<int>();
    v.point = j.at("point").get<std::uint32_t>();
    v.checked = j.at("checked").get<bool>();
    return v;
}

}  // namespace

// Writes only what differs from the description, so a parameter left out takes its initial value
// when the file is loaded. A failed write is reported on stderr and the model goes on with its
// values in memory.
void InverterModel::Persist() const {
    if (stateFile_.empty()) return;
    nlohmann::json j;
    j["model"] = d_.model;
    // Created as an object so that an empty set is still written as one and reads back as such.
    nlohmann::json eeprom = nlohmann::json::object();
    for (const auto& [number, p] : parameters_)
        if (!(p.eeprom == Initial(d_.parameters.at(number)))) eeprom[std::to_string(number)] = ValueJson(p.eeprom);
    j["eeprom"] = eeprom;
    nlohmann::json words = nlohmann::json::object();
    for (std::size_t a = 0; a < eepromWords_.size(); ++a)
        if (eepromWords_[a] != 0) words[std::to_string(a)] = eepromWords_[a];
    j["words"] = words;
    nlohmann::json history = nlohmann::json::array();
    for (const ErrorHistoryEntry& e : history_)
        history.push_back({{"code", e.code}, {"frequency", e.frequency}, {"current", e.current}});
    j["history"] = history;
    svcomm::StateFileLock lock(stateFile_);
    if (!svcomm::WriteStateFileText(stateFile_, j.dump(1)))
        std::fprintf(stderr, "invsim: cannot write the state file %s\n", stateFile_.c_str());
}

bool InverterModel::UseStateFile(const std::filesystem::path& file) {
    // Set before anything is read, so later changes are written to this path even if the file is
    // missing or turns out unusable.
    stateFile_ = file;
    std::string text;
    svcomm::StateFileRead read;
    {
        svcomm::StateFileLock lock(file);
        read = svcomm::ReadStateFileText(file, text);
    }
    if (read == svcomm::StateFileRead::MISSING) return true;
    try {
        if (read != svcomm::StateFileRead::READ) throw std::runtime_error("unreadable");
        const nlohmann::json j = nlohmann::json::parse(text);
        // The contents are collected in local variables first and taken over only once the whole
        // file has been read, so a file that fails halfway leaves the model as it was.
        std::map<int, StoredValue> eeprom;
        for (const auto& [key, value] : j.at("eeprom").items()) {
            const int number = std::stoi(key);
            if (parameters_.count(number) == 0) continue;  // a parameter this description has not
            eeprom[number] = ValueOf(value);
        }
        std::vector<std::uint16_t> words(eepromWords_.size(), 0);
        for (const auto& [key, value] : j.at("words").items()) {
            const std::size_t address = std::stoul(key);
            // Addresses beyond the word area of this description are dropped, and words the file
            // does not name are 0.
            if (address < words.size()) words[address] = value.get<std::uint16_t>();
        }
        std::deque<ErrorHistoryEntry> history;
        for (const nlohmann::json& e : j.at("history")) {
            if (history.size() == kErrorHistorySize) break;
            history.push_back({e.at("code").get<int>(), e.at("frequency").get<std::uint32_t>(),
                               e.at("current").get<std::uint32_t>()});
        }
        // RAM gets the loaded value as well, as it would at power-up; TakeCommunication below then
        // picks up the loaded station and line settings.
        for (const auto& [number, v] : eeprom) parameters_[number].ram = parameters_[number].eeprom = v;
        eepromWords_ = std::move(words);
        history_ = std::move(history);
        TakeCommunication();
        return true;
    } catch (const std::exception&) {
        const std::filesystem::path aside = svcomm::SetStateFileAside(file);
        std::fprintf(stderr, "invsim: the state file %s cannot be used; set aside as %s\n", file.c_str(),
                     aside.c_str());
        return false;
    }
}

}  // namespace twr::invsim
