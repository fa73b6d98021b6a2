// The amplifier's tuning modes: what ATU's mode digit makes the amplifier do with its gains, and
// the load-inertia estimate that auto mode 1 takes into GD2; its adaptive filter tuning (FILT)
// and its vibration-suppression tuning (VRFT).
#include <algorithm>
#include <cmath>

#include "kinemath/servo_rules.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"

namespace twr::svcomm {

namespace {

namespace rules = ::kinemath::servo;

struct Located {
    int group = -1;
    const ParameterDef* def = nullptr;
};

Located FindSymbol(const ModelDescription& model, const char* symbol) {
    for (const GroupDef& g : model.groups)
        for (const ParameterDef& p : g.parameters) {
            std::string s = p.symbol;
            s.erase(std::remove(s.begin(), s.end(), '*'), s.end());
            if (s == symbol) return {g.number, &p};
        }
    return {};
}

double Scale(const ParameterDef& p) { return std::pow(10.0, p.valueType == VALUE_TYPE_DECIMAL ? p.decimals : 0); }

// The raw value of an engineering value, rounded to the parameter's decimals, within its range.
std::int64_t TuningModesRawOf(const ParameterDef& p, double value) {
    return std::clamp<std::int64_t>(std::llround(value * Scale(p)), p.min, p.max);
}

}  // namespace

int SimulatedAmplifier::TuningModeDigit(LONG station, int type) const {
    std::lock_guard lock(mutex_);
    const ModelDescription* m = FindModel(type);
    if (!m) return -1;
    const Located atu = FindSymbol(*m, "ATU");
    if (!atu.def) return -1;
    const auto raw = Value({type, station, false}, atu.group, atu.def->number);
    const std::string text = atu.def->Format(raw.value_or(atu.def->initial));
    if (text.empty()) return -1;
    const char digit = text.back();
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

void SimulatedAmplifier::ApplyTuningModeLocked(LONG station, int type, std::vector<WrittenValue>& written) {
    const int mode = TuningModeDigit(station, type);
    if (mode != 1 && mode != 2) return;
    const ModelDescription* m = FindModel(type);
    const Located rsp = FindSymbol(*m, "RSP"), gd2 = FindSymbol(*m, "GD2");
    if (!rsp.def || !gd2.def) return;
    auto value = [&](const Located& at) {
        const auto raw = Value({type, station, false}, at.group, at.def->number);
        return static_cast<double>(raw.value_or(at.def->initial)) / Scale(*at.def);
    };
    const double level = std::clamp(value(rsp), 1.0, 32.0);
    const double ratio = 1.0 + std::max(value(gd2), 0.0);
    const struct {
        const char* symbol;
        double value;
    } gains[] = {{"PG1", rules::LevelModelGain(level)},
                 {"PG2", rules::LevelPositionGain(level)},
                 {"VG2", rules::LevelSpeedGain(level, ratio)},
                 {"VIC", rules::LevelIntegralMs(level)}};
    for (const auto& g : gains) {
        const Located at = FindSymbol(*m, g.symbol);
        if (!at.def) continue;
        const std::int64_t raw = TuningModesRawOf(*at.def, g.value);
        auto& numbers = stores_[station][type][at.group];
        const auto old = numbers.find(at.def->number);
        if (old != numbers.end() && old->second == raw) continue;
        numbers[at.def->number] = raw;
        written.push_back({station, type, at.group, at.def->number});
    }
}

bool SimulatedAmplifier::TakeInertiaEstimate(LONG station, int type, double ratio) {
    std::lock_guard lock(mutex_);
    if (TuningModeDigit(station, type) != 1 || !std::isfinite(ratio)) return false;
    const ModelDescription* m = FindModel(type);
    const Located gd2 = FindSymbol(*m, "GD2");
    if (!gd2.def) return false;
    const std::int64_t raw = TuningModesRawOf(*gd2.def, ratio);
    const auto old = Value({type, station, false}, gd2.group, gd2.def->number);
    if (old && *old == raw) return false;
    stores_[station][type][gd2.group][gd2.def->number] = raw;
    std::vector<WrittenValue> written{{station, type, gd2.group, gd2.def->number}};
    ApplyTuningModeLocked(station, type, written);
    SaveState(written);
    return true;
}

bool SimulatedAmplifier::TakeFilterTuningWriteLocked(LONG station, int type, const ParameterDef& p, std::int64_t& value,
                                                     std::int64_t before, double nowMs) {
    (void)type;
    const bool servoOn = StationServoOnLocked(station);
    const std::int64_t digit = value & 0xF;
    if (digit == 1) {
        // The run needs the servo on; with the servo off the mode digit stays as it was.
        if (servoOn) {
            filterTuningRuns_[station] = {nowMs};
        } else {
            value = (value & ~std::int64_t{0xF}) | (before & 0xF);
        }
        return true;
    }
    const bool servoOffOnly = std::find(p.attributes.begin(), p.attributes.end(), "servoOff") != p.attributes.end();
    // Filter off and manual take effect at once; other digits are set with the servo off only.
    if (servoOn && servoOffOnly && digit != 0 && digit != 2) return false;
    filterTuningRuns_.erase(station);
    return true;
}

bool SimulatedAmplifier::FilterTuningRunning(LONG station) const {
    std::lock_guard lock(mutex_);
    return filterTuningRuns_.count(station) != 0;
}

void SimulatedAmplifier::SetFilterTuningTime(double ms) {
    std::lock_guard lock(mutex_);
    filterTuningMs_ = ms > 0 ? ms : kFilterTuningMs;
}

bool SimulatedAmplifier::FilterTuningDueLocked(LONG station, double nowMs) const {
    const auto run = filterTuningRuns_.find(station);
    if (run == filterTuningRuns_.end()) return false;
    const bool stopped = !StationServoOnLocked(station) || alarms_.count(station) != 0;
    return stopped || nowMs - run->second.startMs >= filterTuningMs_;
}

bool SimulatedAmplifier::FilterTuningLookDueLocked(LONG station, double nowMs) const {
    const auto run = filterTuningRuns_.find(station);
    if (run == filterTuningRuns_.end() || FilterTuningDueLocked(station, nowMs)) return false;
    const double part = filterTuningMs_ / kFilterTuningLooks;
    return nowMs - run->second.startMs >= (run->second.looks + 1) * part;
}

std::pair<double, double> SimulatedAmplifier::FilterSearchBandLocked(int type, double vg2, double gd2) const {
    const ModelDescription* m = FindModel(type);
    const Located nh1 = m ? FindSymbol(*m, "NH1") : Located{};
    if (!nh1.def) return {0.0, 0.0};
    const double scale = Scale(*nh1.def);
    const double step = 1.0 / scale;
    // NH1 at its maximum is the notch off: the band ends a step below it, and below half the
    // control rate the samples are taken at.
    const double low = std::max(static_cast<double>(nh1.def->min) / scale,
                                kFilterSearchFromCrossover * vg2 / (1.0 + std::max(gd2, 0.0)) / rules::kTwoPi);
    const double high = std::min(static_cast<double>(nh1.def->max) / scale - step, kControlRate / 2);
    return {low, high};
}

void SimulatedAmplifier::AdvanceFilterTuningLocked(LONG station, int type, double nowMs,
                                                   const std::optional<Oscillation>& found,
                                                   std::vector<WrittenValue>& written) {
    const auto run = filterTuningRuns_.find(station);
    if (run == filterTuningRuns_.end()) return;
    const ModelDescription* m = FindModel(type);
    const Located filt = m ? FindSymbol(*m, "FILT") : Located{};
    if (!filt.def) {
        filterTuningRuns_.erase(run);
        return;
    }
    const bool due = FilterTuningDueLocked(station, nowMs);
    if (!due && !FilterTuningLookDueLocked(station, nowMs)) return;
    const bool stopped = !StationServoOnLocked(station) || alarms_.count(station) != 0;
    const Located nh1 = FindSymbol(*m, "NH1"), nhq1 = FindSymbol(*m, "NHQ1");
    FilterRun& r = run->second;
    // An oscillation at or above the detection level is a ring the notch goes to.
    const bool ringing = !stopped && found && found->amplitude >= kFilterDetectRpm && nh1.def;
    // What the look saw belongs to the notch the run has in place: the best is the one that left
    // the weakest oscillation.
    if (r.notch && !stopped) {
        const double left = found ? found->amplitude : 0.0;
        if (!r.best || left < r.bestLeft) {
            r.best = r.notch;
            r.bestLeft = left;
        }
    }
    std::optional<FilterNotch> put;
    if (!due) {
        // A look before the end: a ring moves the notch now and the run watches on with it.
        ++r.looks;
        if (ringing) put = FilterNotch{found->hz, NotchDepthForOscillation(found->amplitude / kFilterDetectRpm)};
        if (put) r.notch = put;
    } else {
        // The end: the first ring found, else (a ring that went on under every notch tried, or
        // none left) the best notch the run tried.
        if (!stopped && r.best) {
            if (!(r.best == r.notch)) put = r.best;
        } else if (ringing) {
            put = FilterNotch{found->hz, NotchDepthForOscillation(found->amplitude / kFilterDetectRpm)};
        }
        const bool tuned = !stopped && (r.best || put);
        filterTuningRuns_.erase(run);
        const std::int64_t mode =
            Value({type, station, false}, filt.group, filt.def->number).value_or(filt.def->initial);
        stores_[station][type][filt.group][filt.def->number] = (mode & ~std::int64_t{0xF}) | (tuned ? 2 : 0);
        written.push_back({station, type, filt.group, filt.def->number});
    }
    if (!put) return;
    auto& store = stores_[station][type];
    store[nh1.group][nh1.def->number] = TuningModesRawOf(*nh1.def, put->hz);
    written.push_back({station, type, nh1.group, nh1.def->number});
    if (!nhq1.def) return;
    // The depth (bits 4-7) by how far the oscillation stood above the detection level; the
    // width as set.
    const std::int64_t shape = Value({type, station, false}, nhq1.group, nhq1.def->number).value_or(nhq1.def->initial);
    store[nhq1.group][nhq1.def->number] =
        std::clamp<std::int64_t>((shape & ~std::int64_t{0xF0}) | (put->depth << 4), nhq1.def->min, nhq1.def->max);
    written.push_back({station, type, nhq1.group, nhq1.def->number});
}

void SimulatedAmplifier::TakeVibrationTuningWriteLocked(LONG station, std::int64_t& raw, double nowMs) {
    if ((raw & 0xF) == 1) {
        // The run needs the servo on: with the servo off the state stays 0.
        if (StationServoOnLocked(station)) {
            vibrationRuns_[station] = {nowMs, 0.0};
            return;
        }
        raw &= ~std::int64_t{0xF};
    }
    vibrationRuns_.erase(station);
}

void SimulatedAmplifier::AdvanceVibrationTuningLocked(LONG station, int type, double nowMs, bool turning,
                                                      const PlantMotor& plant, std::vector<WrittenValue>& written) {
    const auto run = vibrationRuns_.find(station);
    if (run == vibrationRuns_.end()) return;
    const ModelDescription* m = FindModel(type);
    const Located vrft = m ? FindSymbol(*m, "VRFT") : Located{};
    if (!vrft.def) {
        vibrationRuns_.erase(run);
        return;
    }
    const bool stopped = !StationServoOnLocked(station) || alarms_.count(station) != 0;
    if (!stopped) {
        if (turning) run->second.motionMs += std::max(0.0, nowMs - run->second.lastLookMs);
        run->second.lastLookMs = nowMs;
        if (run->second.motionMs < vibrationTuningMs_) return;
    }
    vibrationRuns_.erase(run);
    // What the run measured of the two-mass machine: the resonance on the coupling and its
    // damping, and the anti-resonance of the motor side, lower by the square root of one plus the
    // load's inertia ratio, with its damping lower by the same factor.
    const double root = std::sqrt(1.0 + std::max(plant.loadRatio, 0.0));
    const Located f1 = FindSymbol(*m, "VRF1"), f2 = FindSymbol(*m, "VRF2"), d1 = FindSymbol(*m, "VRF3"),
                  d2 = FindSymbol(*m, "VRF4");
    const bool found = !stopped && f1.def && f2.def && plant.damping < kVibrationDetectDamping &&
                       plant.resonanceHz <= static_cast<double>(f2.def->max) / Scale(*f2.def);
    auto& store = stores_[station][type];
    const std::int64_t mode = Value({type, station, false}, vrft.group, vrft.def->number).value_or(vrft.def->initial);
    store[vrft.group][vrft.def->number] = (mode & ~std::int64_t{0xF}) | (found ? 2 : 0);
    written.push_back({station, type, vrft.group, vrft.def->number});
    if (!found) return;
    const struct {
        const Located& at;
        double value;
    } results[] = {
        {f1, plant.resonanceHz / root}, {f2, plant.resonanceHz}, {d1, plant.damping / root}, {d2, plant.damping}};
    for (const auto& r : results) {
        if (!r.at.def) continue;
        store[r.at.group][r.at.def->number] = TuningModesRawOf(*r.at.def, r.value);
        written.push_back({station, type, r.at.group, r.at.def->number});
    }
}

void SimulatedAmplifier::SetVibrationTuningTime(double ms) {
    std::lock_guard lock(mutex_);
    vibrationTuningMs_ = ms > 0 ? ms : kVibrationTuningMs;
}

void SimulatedAmplifier::AdvanceTuningRuns(const StoreTarget& where) {
    if (where.offline) return;
    // The clock and the machine first, then the amplifier's lock.
    const double now = Motion().TimeMs();
    bool vibrationRun = false, filterDue = false;
    {
        std::lock_guard lock(mutex_);
        vibrationRun = vibrationRuns_.count(where.station) != 0;
        filterDue = FilterTuningDueLocked(where.station, now) || FilterTuningLookDueLocked(where.station, now);
    }
    const bool turning = vibrationRun && Motion().Rotation(where.station).turning;
    const PlantMotor plant = vibrationRun ? Motion().Plant(where.station) : PlantMotor{};
    // A run that looks (before or at its end) takes what its machine showed since its last look:
    // the dominant oscillation in its band.
    std::optional<Oscillation> found;
    if (filterDue) {
        const std::vector<float> samples = Motion().TakeOscillation(where.station);
        const LoopGains gains = Motion().Gains(where.station);
        std::pair<double, double> band;
        {
            std::lock_guard lock(mutex_);
            band = FilterSearchBandLocked(where.type, gains.vg2, gains.gd2);
        }
        found = DominantOscillation(samples, kControlPeriod, band.first, band.second);
    }
    std::lock_guard lock(mutex_);
    std::vector<WrittenValue> written;
    if (filterDue) AdvanceFilterTuningLocked(where.station, where.type, now, found, written);
    AdvanceVibrationTuningLocked(where.station, where.type, now, turning, plant, written);
    if (!written.empty()) SaveState(written);
}

}  // namespace twr::svcomm
