/*
 * Evaluates the velocity and position loops of a measured machine and searches for the highest
 * gains that keep their stability margins. ResolveLoopSettings turns a tuning vector into gains
 * and a list of filter sections, and EvaluateLoops applies these to one position's response and
 * derives open loops, closed loops and margins. TuneFeedback first fixes the filters from the
 * resonances of the positions, then runs those two functions for each response level from the top
 * down until one meets the targets. Frequencies are in rad/s in the responses and in Hz in the
 * notch and vibration items.
 */
#include "outside/kinemath/loop_tuning.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "outside/kinemath/kinemath.h"
#include "outside/kinemath/machine_analyzer.h"

namespace kinemath {

namespace {

namespace sv = servo;
using sv::TuningItem;

constexpr double kLoopTuningDegPerRad = 180.0 / std::numbers::pi;
// The resonance search's band starts where the analyzer's markers start: below it the rigid body
// is fitted.
constexpr double kResonanceLowHz = 5.0;
// Vibration suppression is placed below this frequency, the notches above it (Hz).
constexpr double kVibrationTopHz = 100.0;
// Notch 2 keeps at least this share of notch 1's frequency away from it.
constexpr double kNotchSeparation = 0.2;
// The level TuneFeedback tries first; it counts down from here to 1.
constexpr int kTopLevel = 32;
// Notches are placed below the frequency that switches them off (whole Hz, rounded).
constexpr double kNotchTopHz = sv::kNotchOffHz - 1.0;

double Item(const TuningValues& t, TuningItem i) { return t[static_cast<std::size_t>(sv::TuningIndex(i))]; }
double& Item(TuningValues& t, TuningItem i) { return t[static_cast<std::size_t>(sv::TuningIndex(i))]; }

// A hexadecimal word as a whole number 0..65535.
bool ReadWord(double v, int& word) {
    // The comparison is negated so that NaN fails too, and the range check makes the cast below
    // well defined. 12.5 is refused because it is not whole.
    if (!(v >= 0 && v <= 65535) || v != std::floor(v)) return false;
    word = static_cast<int>(v);
    return true;
}

// Rounds to the nearest multiple of step, halves away from zero: 12.34 at 0.1 gives 123 steps, so
// 12.3.
double RoundTo(double v, double step) { return std::round(v / step) * step; }

// The response of a section at w (rad/s) sampled at ts.
std::complex<double> SectionResponse(const sv::Biquad& f, double w, double ts) {
    // q is the delay of one sample, z^-1 on the unit circle. The denominator starts with 1, so the
    // coefficients have to be normalised to a leading 1.
    const std::complex<double> q = std::polar(1.0, -w * ts);
    return (f.b0 + q * (f.b1 + q * f.b2)) / (1.0 + q * (f.a1 + q * f.a2));
}

// The notch of a frequency and a notch form word; a code above the last is the last, as the
// amplifier reads it.
std::int32_t NotchOf(double freqHz, int word, double tv, sv::Biquad& out) {
    const int width = std::min(sv::NotchWidthCode(word), sv::kNotchCodes - 1);
    const int depth = std::min(sv::NotchDepthCode(word), sv::kNotchCodes - 1);
    // A sampled filter can only be placed below half the sampling rate: at tv = 0.0005 s the
    // frequency must stay under 1000 Hz.
    if (!(freqHz > 0 && freqHz < 1.0 / (2.0 * tv))) return KINEMATH_OUT_OF_RANGE;
    out = sv::NotchFilter(freqHz, width, depth, tv);
    return KINEMATH_OK;
}

// NaN and infinity count as not positive, so one call covers every check a period, an inertia or a
// target needs.
bool Positive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

// Checks a tuning vector and builds the gains and the filter sections in series: notch 1, notch 2,
// then the low-pass. A notch that is switched off adds no section, while the low-pass is always
// there.
std::int32_t ResolveLoopSettings(const TuningValues& tuning, double motorInertia, double tv, double tp,
                                 LoopSettings& out) {
    for (const double v : tuning)
        if (!std::isfinite(v)) return KINEMATH_OUT_OF_RANGE;
    if (!Positive(motorInertia) || !Positive(tv) || !Positive(tp)) return KINEMATH_OUT_OF_RANGE;
    int filt = 0, vrft = 0, nhq1 = 0, nhq2 = 0, vfbf = 0;
    // VRFT is only validated here. No section is built from it, so vibration suppression does not
    // move the margins.
    if (!ReadWord(Item(tuning, TuningItem::FILT), filt) || !ReadWord(Item(tuning, TuningItem::VRFT), vrft) ||
        !ReadWord(Item(tuning, TuningItem::NHQ1), nhq1) || !ReadWord(Item(tuning, TuningItem::NHQ2), nhq2) ||
        !ReadWord(Item(tuning, TuningItem::VFBF), vfbf))
        return KINEMATH_OUT_OF_RANGE;
    const double gd2 = Item(tuning, TuningItem::GD2);
    LoopSettings s;
    s.vg2 = Item(tuning, TuningItem::VG2);
    s.vicMs = Item(tuning, TuningItem::VIC);
    s.pg2 = Item(tuning, TuningItem::PG2);
    s.motorInertia = motorInertia;
    s.tv = tv;
    s.tp = tp;
    // A GD2 of 0 is allowed, but each of the gains and the integral time must be above 0. NaN was
    // already refused by the first loop, which is why a plain comparison is enough for gd2.
    if (gd2 < 0 || !(s.vg2 > 0) || !(s.vicMs > 0) || !(s.pg2 > 0)) return KINEMATH_OUT_OF_RANGE;
    sv::Biquad notch;
    if (sv::Notch1In(filt) && sv::NotchFrequencyOn(Item(tuning, TuningItem::NH1))) {
        if (const auto st = NotchOf(Item(tuning, TuningItem::NH1), nhq1, tv, notch)) return st;
        s.filters.push_back(notch);
    }
    if (sv::Notch2In(nhq2) && sv::NotchFrequencyOn(Item(tuning, TuningItem::NH2))) {
        if (const auto st = NotchOf(Item(tuning, TuningItem::NH2), nhq2, tv, notch)) return st;
        s.filters.push_back(notch);
    }
    // The automatic cutoff follows from the speed gain and GD2, and the LPF item is then not read;
    // the given mode takes LPF as it stands, in rad/s. Other modes are refused.
    switch (sv::LowPassMode(vfbf)) {
    case sv::kLowPassAutomatic: s.lowPassCutoff = sv::AutoLowPassCutoff(s.vg2, gd2).w; break;
    case sv::kLowPassGiven: s.lowPassCutoff = Item(tuning, TuningItem::LPF); break;
    default: return KINEMATH_OUT_OF_RANGE;
    }
    // This covers the computed cutoff as well as the given one. The bound is the velocity loop's
    // Nyquist frequency: tv = 0.0005 s gives about 6283 rad/s.
    if (!(s.lowPassCutoff > 0 && s.lowPassCutoff < std::numbers::pi / tv)) return KINEMATH_OUT_OF_RANGE;
    s.filters.push_back(sv::LowPassFilter(s.lowPassCutoff, tv));
    // The result is handed over only here, so a refused vector leaves out unchanged.
    out = std::move(s);
    return KINEMATH_OK;
}

// Counts the frequencies up to the position loop's Nyquist frequency, pi / tp: at tp = 0.001 s
// those up to about 3141.6 rad/s. The count doubles as the length of a prefix only because the
// frequencies never descend.
long PositionLoopPoints(std::span<const double> freq, double tp) {
    const double nyquist = std::numbers::pi / tp;
    return static_cast<long>(std::count_if(freq.begin(), freq.end(), [&](double w) { return w <= nyquist; }));
}

// Computes both loops and their margins for one position. The position must exist in the blocks,
// and positionPoints must not exceed the number of frequencies; PositionLoopPoints with the same
// tp gives a fitting value.
void EvaluateLoops(const LoopSettings& s, const LoopMachines& machines, long position, long positionPoints,
                   PositionLoops& out) {
    const long n = static_cast<long>(machines.freq.size());
    const double* w = machines.freq.data();
    const double* gain = machines.gain.values + position * machines.gain.points;
    const double* phase = machines.phase.values + position * machines.phase.points;

    // The machine behind the filters: gains added, each section's phase added (a notch's lies in
    // (-90, 90) degrees and the low-pass's in [-90, 0], so each is continuous as it stands).
    std::vector<double> gF(static_cast<std::size_t>(n)), pF(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        double magnitude = 1.0, angle = 0.0;
        for (const sv::Biquad& f : s.filters) {
            const std::complex<double> h = SectionResponse(f, w[i], s.tv);
            magnitude *= std::abs(h);
            // The angles are summed section by section and not taken from the product, whose
            // argument would wrap: -80, -80 and -60 degrees add up to -220, while the argument of
            // the product would read 140 and put a jump into the curve.
            angle += std::arg(h);
        }
        gF[static_cast<std::size_t>(i)] = gain[i] + 20.0 * std::log10(magnitude);
        pF[static_cast<std::size_t>(i)] = phase[i] + angle * kLoopTuningDegPerRad;
    }
    const VelocityLoopInput in{{gF.data(), 1, n}, {pF.data(), 1, n}, {w, 1, n}, s.vg2, s.vicMs, s.motorInertia, s.tv};
    out.velocityOpen = VelocityOpenLoop(in);
    out.velocityClosed = VelocityClosedLoop(in);

    // The position loop on the closed velocity loop, up to its Nyquist frequency.
    const long n3 = positionPoints;
    FrequencyResponse& lp = out.positionOpen;
    lp.freq.assign(w, w + n3);
    lp.gainDb.resize(static_cast<std::size_t>(n3));
    lp.phaseDeg.resize(static_cast<std::size_t>(n3));
    std::vector<std::complex<double>> closed(static_cast<std::size_t>(n3));
    for (long i = 0; i < n3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The position controller is an integrator with gain pg2 behind a delay of one period tp:
        // magnitude pg2 / w, phase -90 degrees less w * tp. With pg2 = 100, w = 100 and tp = 0.001
        // it adds 0 dB and about -95.7 degrees.
        lp.gainDb[k] = out.velocityClosed.gainDb[k] + 20.0 * std::log10(s.pg2 / w[i]);
        lp.phaseDeg[k] = out.velocityClosed.phaseDeg[k] - 90.0 - w[i] * s.tp * kLoopTuningDegPerRad;
        const std::complex<double> l = ComplexOf(lp.gainDb[k], lp.phaseDeg[k]);
        // Closes the loop with unity feedback. This needs the complex value, as decibels and
        // degrees cannot be added to 1.
        closed[k] = l / (1.0 + l);
    }
    out.positionClosed = ResponseOf(closed, {w, static_cast<std::size_t>(n3)});

    // Both loops take their margins from the open response, since it is the distance of the open
    // loop from -1 that decides stability.
    const auto margins = [](const FrequencyResponse& r, Margin& gm, Margin& pm) {
        const long m = r.Points();
        const ResponseView v{{r.gainDb.data(), 1, m}, {r.phaseDeg.data(), 1, m}, {r.freq.data(), 1, m}};
        StabilityMargins(v, gm, pm);
    };
    margins(out.velocityOpen, out.velocityGain, out.velocityPhase);
    margins(out.positionOpen, out.positionGain, out.positionPhase);
}

namespace {

// A notch placed on a peak: its frequency (whole Hz) and the notch form word with the width and
// depth codes replaced.
struct PlacedNotch {
    double freqHz = 0;
    int word = 0;
};

// The width code whose 3 dB width is the first at least twice the peak's half-power width (the
// widest when none is), and the shallowest depth code that brings the peak below 0 dB with it (the
// deepest when none does).
PlacedNotch PlaceNotch(const Extremum& peak, int word, double tv) {
    // Only the two form digits of the word change; the caller sets the digit that switches the
    // notch on.
    PlacedNotch p;
    // The peak is in rad/s: 1257 becomes 200.06 Hz and is placed at 200. The cap keeps rounding
    // from reaching the frequency that would switch the notch off.
    p.freqHz = std::min(std::round(peak.w / sv::kTwoPi), kNotchTopHz);
    // The half-power width as a share of the frequency is 2 * zeta: a damping of 0.05 gives 0.1,
    // so the loop looks for a width share of at least 0.2.
    const double halfPowerShare = 2.0 * peak.zeta;
    int width = sv::kNotchCodes - 1;
    for (int c = 0; c < sv::kNotchCodes; ++c)
        if (sv::NotchWidthShare(c) >= 2.0 * halfPowerShare) {
            width = c;
            break;
        }
    int depth = 0;
    // Runs from the shallowest code towards the deepest. The notch is evaluated at the peak's true
    // frequency and not at the rounded one, so what rounding costs in depth is counted: a 12 dB
    // peak needs more than 12 dB of attenuation there.
    for (int c = sv::kNotchCodes - 1; c >= 0; --c) {
        const double dB =
            20.0 * std::log10(std::abs(SectionResponse(sv::NotchFilter(p.freqHz, width, c, tv), peak.w, tv)));
        if (peak.r + dB < 0.0) {
            depth = c;
            break;
        }
    }
    p.word = sv::WithWordDigit(sv::WithWordDigit(word, 2, width), 3, depth);
    return p;
}

// The worst margins of one level over the positions.
struct LevelMargins {
    double velocityGain = 0, velocityPhase = 0, positionGain = 0, positionPhase = 0;
    // Index of the position with the least slack against the targets, counted from 0.
    long limiting = 0;
};

}  // namespace

// Needs one inertia per position and the machines checked as the entry does. It settles the
// filters once, then searches the gains with them; out is written only on success.
std::int32_t TuneFeedback(const TuningValues& tuning, const LoopMachines& machines, std::span<const double> inertias,
                          double motorInertia, TuningTargets targets, TuningResult& out) {
    // The tuning works with the fixed loop periods, not with periods chosen by the caller.
    const double tv = sv::kSpeedLoopPeriod, tp = sv::kPositionLoopPeriod;
    for (const double v : tuning)
        if (!std::isfinite(v)) return KINEMATH_OUT_OF_RANGE;
    if (!Positive(motorInertia) || !Positive(targets.gainMarginDb) ||
        !(std::isfinite(targets.phaseMarginDeg) && targets.phaseMarginDeg > 0 && targets.phaseMarginDeg < 90))
        return KINEMATH_OUT_OF_RANGE;
    for (const double j : inertias)
        if (!Positive(j)) return KINEMATH_OUT_OF_RANGE;
    int filt = 0, vrft = 0, nhq1 = 0, nhq2 = 0, vfbf = 0;
    if (!ReadWord(Item(tuning, TuningItem::FILT), filt) || !ReadWord(Item(tuning, TuningItem::VRFT), vrft) ||
        !ReadWord(Item(tuning, TuningItem::NHQ1), nhq1) || !ReadWord(Item(tuning, TuningItem::NHQ2), nhq2) ||
        !ReadWord(Item(tuning, TuningItem::VFBF), vfbf))
        return KINEMATH_OUT_OF_RANGE;
    // The fourth digit of each word selects how its filter is handled, and codes above the given
    // mode are refused before the costly search starts.
    for (const int mode : {sv::WordDigit(filt, 4), sv::WordDigit(vrft, 4), sv::WordDigit(nhq2, 4)})
        if (mode > sv::kFilterGiven) return KINEMATH_OUT_OF_RANGE;
    const int lowPassMode = sv::LowPassMode(vfbf);
    if (lowPassMode != sv::kLowPassAutomatic && lowPassMode != sv::kLowPassGiven) return KINEMATH_OUT_OF_RANGE;
    const double gd2 = Item(tuning, TuningItem::GD2);
    if (gd2 < 0) return KINEMATH_OUT_OF_RANGE;
    const long n3 = PositionLoopPoints(machines.freq, tp);
    if (n3 < 1) return KINEMATH_OUT_OF_RANGE;

    // The resonances of every position: peaks and dips of |G| J w, J its total inertia.
    const long positions = machines.gain.positions;
    const long n = static_cast<long>(machines.freq.size());
    std::vector<ResonanceSearch> found;
    std::vector<double> rDb(static_cast<std::size_t>(n));
    for (long k = 0; k < positions; ++k) {
        // A rigid body with gain 1 / (J w) becomes a flat 0 dB line, so what rises above it is
        // resonance. For J = 0.01 and w = 1000 the added term is 20 dB, which cancels a gain of
        // -20 dB.
        for (long i = 0; i < n; ++i)
            rDb[static_cast<std::size_t>(i)] =
                machines.gain.At(k, i) +
                20.0 * std::log10(inertias[static_cast<std::size_t>(k)] * machines.freq[static_cast<std::size_t>(i)]);
        ResonanceSearch r = FindResonances(machines.freq, rDb, kResonanceLowHz, kNotchTopHz);
        // An extremum next to a repeated frequency point cannot be refined: it stays at its point.
        for (std::vector<Extremum>* list : {&r.peaks, &r.dips})
            for (Extremum& e : *list) {
                // Left non-finite, these values would spoil the comparisons and the notch
                // placement that follow. A damping of 0 asks PlaceNotch for no minimum width.
                if (!std::isfinite(e.w)) e.w = machines.freq[static_cast<std::size_t>(e.index)];
                if (!std::isfinite(e.zeta)) e.zeta = 0;
            }
        found.push_back(std::move(r));
    }

    // t collects the filter settings shared by all levels, while the words are edited in the local
    // integers and stored back once they are settled.
    TuningValues t = tuning;

    // Vibration suppression: the lowest anti-resonance of position 0 below the band's top with a
    // resonance above it, still below the top.
    if (sv::WordDigit(vrft, 4) == sv::kFilterAutomatic) {
        int mode = sv::kFilterOff;
        // Relies on the dips being in ascending order, as the first one at or above the limit ends
        // the search. Dips at 30 and 70 Hz with a peak at 45 give the pair 30 and 45; a dip at 60
        // whose next peak is at 110 gives none.
        for (const Extremum& dip : found[0].dips) {
            if (dip.w / sv::kTwoPi >= kVibrationTopHz) break;
            const auto peak = std::find_if(found[0].peaks.begin(), found[0].peaks.end(), [&](const Extremum& e) {
                return e.w > dip.w && e.w / sv::kTwoPi < kVibrationTopHz;
            });
            if (peak == found[0].peaks.end()) continue;
            Item(t, TuningItem::VRF1) = dip.w / sv::kTwoPi;
            Item(t, TuningItem::VRF2) = peak->w / sv::kTwoPi;
            mode = sv::kFilterGiven;
            break;
        }
        // Automatic is replaced by given or off, so the returned vector states what was decided
        // and a second run would not search again.
        vrft = sv::WithWordDigit(vrft, 4, mode);
    }

    // The notch candidates: every position's peaks above the vibration band, highest first.
    std::vector<Extremum> peaks;
    for (const ResonanceSearch& r : found)
        for (const Extremum& e : r.peaks)
            if (e.w / sv::kTwoPi > kVibrationTopHz) peaks.push_back(e);
    // The sort is stable, so peaks of equal height stay in position order and the choice is
    // repeatable.
    std::stable_sort(peaks.begin(), peaks.end(), [](const Extremum& a, const Extremum& b) { return a.r > b.r; });

    if (sv::WordDigit(filt, 4) == sv::kFilterAutomatic) {
        if (peaks.empty()) {
            filt = sv::WithWordDigit(filt, 4, sv::kFilterOff);
        } else {
            const PlacedNotch p = PlaceNotch(peaks.front(), nhq1, tv);
            Item(t, TuningItem::NH1) = p.freqHz;
            nhq1 = p.word;
            filt = sv::WithWordDigit(filt, 4, sv::kFilterGiven);
        }
    }
    // A frequency supplied by the caller is rounded too, so the margins are computed with the
    // value that is returned.
    if (sv::Notch1In(filt)) Item(t, TuningItem::NH1) = std::round(Item(t, TuningItem::NH1));
    switch (sv::WordDigit(nhq2, 4)) {
    case sv::kFilterAutomatic: {
        const bool away = sv::Notch1In(filt);
        const double nh1 = Item(t, TuningItem::NH1);
        const auto next = std::find_if(peaks.begin(), peaks.end(), [&](const Extremum& e) {
            // Takes the highest peak far enough from notch 1: with that at 400 Hz, a peak at 450
            // is passed over and one at 500 is taken. This also keeps one resonance that shifts a
            // little between positions from using up both notches. Without notch 1 the highest
            // peak qualifies.
            return !away || std::abs(e.w / sv::kTwoPi - nh1) >= kNotchSeparation * nh1;
        });
        if (next == peaks.end()) {
            nhq2 = sv::WithWordDigit(nhq2, 4, 0);
        } else {
            const PlacedNotch p = PlaceNotch(*next, nhq2, tv);
            Item(t, TuningItem::NH2) = p.freqHz;
            // The placement changed digits 2 and 3; digit 4 now turns from automatic into plain
            // on, which Notch2In is asked about below.
            nhq2 = sv::WithWordDigit(p.word, 4, 1);
        }
        break;
    }
    case sv::kFilterGiven: nhq2 = sv::WithWordDigit(nhq2, 4, 1); break;
    default: break;
    }
    if (sv::Notch2In(nhq2)) Item(t, TuningItem::NH2) = std::round(Item(t, TuningItem::NH2));
    Item(t, TuningItem::FILT) = filt;
    Item(t, TuningItem::VRFT) = vrft;
    Item(t, TuningItem::NHQ1) = nhq1;
    Item(t, TuningItem::NHQ2) = nhq2;
    Item(t, TuningItem::VRF1) = RoundTo(Item(t, TuningItem::VRF1), 0.1);
    Item(t, TuningItem::VRF2) = RoundTo(Item(t, TuningItem::VRF2), 0.1);

    // The gains: the response levels from the top down, each evaluated with the values as they
    // are written back; the first whose worst margins meet both targets.
    const bool notch1On = sv::Notch1In(filt) && sv::NotchFrequencyOn(Item(t, TuningItem::NH1));
    const bool notch2On = sv::Notch2In(nhq2) && sv::NotchFrequencyOn(Item(t, TuningItem::NH2));
    const double ratio = 1.0 + gd2;
    PositionLoops loops;
    for (int level = kTopLevel; level >= 1; --level) {
        // Each level starts again from the filter settings, so nothing set for a higher level
        // carries over.
        TuningValues c = t;
        Item(c, TuningItem::PG1) = std::round(sv::LevelModelGain(level));
        Item(c, TuningItem::PG2) = std::round(sv::LevelPositionGain(level));
        Item(c, TuningItem::VG2) = std::round(sv::LevelSpeedGain(level, ratio));
        Item(c, TuningItem::VIC) = RoundTo(sv::LevelIntegralMs(level), 0.1);
        // Has to follow the assignment of VG2, because the automatic cutoff is derived from the
        // rounded gain.
        Item(c, TuningItem::LPF) = lowPassMode == sv::kLowPassAutomatic
                                       ? std::round(sv::AutoLowPassCutoff(Item(c, TuningItem::VG2), gd2).w)
                                       : std::round(Item(c, TuningItem::LPF));
        LoopSettings s;
        // A refused setting ends the whole search with its status; lower levels are not tried.
        if (const auto st = ResolveLoopSettings(c, motorInertia, tv, tp, s)) return st;
        LevelMargins worst;
        double leastSlack = 0;
        bool met = true;
        // Stops at the first position that misses a target. The worst values are then incomplete,
        // but they are used only when every position passed.
        for (long k = 0; k < positions && met; ++k) {
            EvaluateLoops(s, machines, k, n3, loops);
            const double gmV = loops.velocityGain.margin, pmV = loops.velocityPhase.margin;
            const double gmP = loops.positionGain.margin, pmP = loops.positionPhase.margin;
            met = std::min(gmV, gmP) >= targets.gainMarginDb && std::min(pmV, pmP) >= targets.phaseMarginDeg;
            // Dividing by the targets makes decibels and degrees comparable: for targets of 6 dB
            // and 40 degrees, margins of 9 and 50 give 0.5 and 0.25, so the slack is 0.25.
            const double slack = std::min((std::min(gmV, gmP) - targets.gainMarginDb) / targets.gainMarginDb,
                                          (std::min(pmV, pmP) - targets.phaseMarginDeg) / targets.phaseMarginDeg);
            if (k == 0) {
                worst = {gmV, pmV, gmP, pmP, 0};
                leastSlack = slack;
            } else {
                worst.velocityGain = std::min(worst.velocityGain, gmV);
                worst.velocityPhase = std::min(worst.velocityPhase, pmV);
                worst.positionGain = std::min(worst.positionGain, gmP);
                worst.positionPhase = std::min(worst.positionPhase, pmP);
                // On a tie the earlier position stays the limiting one.
                if (slack < leastSlack) {
                    leastSlack = slack;
                    worst.limiting = k;
                }
            }
        }
        if (!met) continue;
        out.tuned = c;
        // The order is part of the entry's result: four worst margins, limiting position, level,
        // then the filter frequencies. A filter that is off reports 0 even if its item still holds
        // a frequency.
        out.diagnosis = {worst.velocityGain,
                         worst.velocityPhase,
                         worst.positionGain,
                         worst.positionPhase,
                         static_cast<double>(worst.limiting),
                         static_cast<double>(level),
                         notch1On ? Item(c, TuningItem::NH1) : 0.0,
                         notch2On ? Item(c, TuningItem::NH2) : 0.0,
                         sv::VibrationSuppressionRuns(vrft) ? Item(c, TuningItem::VRF1) : 0.0,
                         sv::VibrationSuppressionRuns(vrft) ? Item(c, TuningItem::VRF2) : 0.0,
                         0.0,
                         0.0,
                         0.0};
        return KINEMATH_OK;
    }
    // Not even level 1 met the targets at every position.
    return KINEMATH_TARGETS_UNMET;
}

}  // namespace kinemath
