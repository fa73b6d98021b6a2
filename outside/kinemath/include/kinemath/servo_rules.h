// The servo laws in one place: what the amplifier's gain parameters mean, the loops they run and
// the periods they run at. The math library's entries and the simulated amplifier's machine both
// compute with these functions; neither keeps a copy of a formula. Header-only, no Eigen; the
// program (src/) never includes it.
//
// Units: torque N m; speed and angular frequency rad/s; position rad; time s; inertia kg m^2.
// PG1, PG2, VG2 rad/s; VIC ms; GD2 the load-to-motor inertia ratio the amplifier assumes; notch
// and vibration frequencies Hz; TLP, TLN % of the rated torque, capped at the maximum torque.
//
// The structure the loops form (one amplifier):
//   every speed-loop period (kSpeedLoopPeriod): the PI speed controller on the speed detected one
//   speed-loop period earlier, the torque feed-forward, the notches and low-pass, the torque limit
//   and the current loop (a first-order lag); the torque reference is held over the period;
//   every position-loop period (kPositionLoopPeriod): the reference model (PG1) and the position
//   loop (PG2) on the position sampled one position-loop period earlier; the speed reference they
//   give is held until the next position-loop period.
#pragma once
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace kinemath::servo {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// ---- periods

inline constexpr double kSpeedLoopPeriod = 1.0 / 18000.0;    // 5.555555555e-05 s
inline constexpr double kPositionLoopPeriod = 1.0 / 4500.0;  // 0.00022222222222 s
inline constexpr int kSpeedStepsPerPositionStep = 4;
inline constexpr double kAnalyzerModelPeriod = 1.0 / 9000.0;  // 0.00011111111111 s
inline constexpr double kMachineSimulationStep = 0.00011;     // s
// The analyzer stages' measurement cycles, in speed-loop periods (stage 1, 2, 3). Point i of a
// stage's series: the torque held over the stage's period i, and the mean speed over the same
// period (the angle travelled over it divided by the period), so that the frequency response
// estimated from them has no delay and is divided by the two averaging losses
// (sin(w T / 2) / (w T / 2))^2 of the stage period T.
inline constexpr int kAnalyzerCycles[3] = {2, 16, 128};

// ---- the amplifier's readings

// Torque (N m) of a current reading with the rating reading.
constexpr double CurrentReadingTorque(double reading, double rating) { return reading * (rating / 10000.0) / 2000.0; }
// Speed (rad/s) of a speed reading in 0.1 r/min.
constexpr double SpeedReadingRadPerSecond(double reading) { return reading / 10.0 * kTwoPi / 60.0; }

// ---- conversions

constexpr double RpmToRadPerSecond(double rpm) { return rpm * kTwoPi / 60.0; }
constexpr double RadPerSecondToRpm(double w) { return w * 60.0 / kTwoPi; }

// ---- the motor-constant file ("MotCnst.dat"): one motor a line, its values in fixed columns
// (1-based character positions, both ends included), as the machine simulation reads them and the
// file's generator writes them

struct MotorConstantColumns {
    int first = 0, last = 0;
};
// Rated torque, N m (the same value stands in columns 90-98).
inline constexpr MotorConstantColumns kMotCnstRatedTorque{14, 22};
// Maximum torque, % of the rated torque.
inline constexpr MotorConstantColumns kMotCnstMaxTorquePercent{24, 29};
// Motor inertia in kMotCnstInertiaUnit.
inline constexpr MotorConstantColumns kMotCnstInertia{60, 68};
// Encoder pulses per revolution.
inline constexpr MotorConstantColumns kMotCnstPulsesPerRev{80, 88};
// Rated torque again, N m (the simulation's torque channels are scaled by it).
inline constexpr MotorConstantColumns kMotCnstRatedTorqueAgain{90, 98};
// kg m^2 per unit of the file's inertia (and of the simulation's motor record): 10^-4.
inline constexpr double kMotCnstInertiaUnit = 1e-4;

// ---- the gains

// Proportional gain of the speed controller (N m per rad/s): Jm x VG2, Jm the motor inertia. VG2 is
// referred to the motor inertia; GD2 does not enter the speed loop.
constexpr double SpeedLoopGain(double vg2, double motorInertia) { return motorInertia * vg2; }

// Crossover of the speed loop (rad/s) with a load of real ratio r: VG2 / (1 + r).
constexpr double SpeedLoopCrossover(double vg2, double realRatio) { return vg2 / (1.0 + realRatio); }

// Integral time of the speed loop in seconds from VIC (ms).
constexpr double IntegralTime(double vicMs) { return vicMs / 1000.0; }

// Position droop at a constant command speed under a position-type loop of gain g (rad/s): the
// speed over the gain (with the model loop on, g is PG1: the real loop follows the model).
constexpr double SteadyDroop(double commandSpeed, double gain) { return commandSpeed / gain; }

// Torque for a constant acceleration a (rad/s^2) of motor and load: total inertia x a.
constexpr double AccelerationTorque(double motorInertia, double realRatio, double a) {
    return motorInertia * (1.0 + realRatio) * a;
}

// Torque feed-forward: FFC % of the model's acceleration times the assumed total inertia
// Jm (1 + GD2).
constexpr double FeedForwardTorque(double ffcPercent, double motorInertia, double gd2, double modelAcceleration) {
    return ffcPercent / 100.0 * motorInertia * (1.0 + gd2) * modelAcceleration;
}

// ---- the response level: the gains the auto tuning, the gain search's limits, the simulation's
// automatic gains and the velocity-loop window's gain tables give for a level 1..32

// Target speed-loop bandwidth (rad/s) of a response level: 20 x 1.175^(L - 1), 20 rad/s at level 1,
// about 2966 rad/s at level 32; fractional levels follow the same curve.
constexpr double LevelBandwidth(double level) { return 20.0 * std::pow(1.175, level - 1.0); }
// Model loop gain PG1 (rad/s) of a level.
constexpr double LevelModelGain(double level) { return LevelBandwidth(level) / 8.0; }
// Position loop gain PG2 (rad/s) of a level.
constexpr double LevelPositionGain(double level) { return LevelBandwidth(level) / 4.0; }
// VG2 (rad/s, referred to the motor inertia) of a level for a total-to-motor inertia ratio R
// (1 + GD2): the speed loop then has the level's bandwidth on the total inertia.
constexpr double LevelSpeedGain(double level, double inertiaRatio) { return LevelBandwidth(level) * inertiaRatio; }
// VIC (ms) of a level.
constexpr double LevelIntegralMs(double level) { return 4000.0 / LevelBandwidth(level); }

// The velocity-loop window's gain tables, which reproduce the level rule in integer arithmetic:
// VG2 = r x vg2Table / 2048 and VIC = (100000 / (8 g)) / 10 ms with g = r x vicTable / 65536.
// r of a level ("svresptbl.dat", one line per level): 16 wv(L), rounded.
constexpr long SvRespTableEntry(int level) { return std::lround(16.0 * LevelBandwidth(level)); }
// The VG2 factor of inertia row j (63.5 x log10(1 + GD2), rounded; the same for every response
// group): 128 x 10^(j / 63.5), rounded, so that VG2 = wv (1 + GD2).
constexpr long SvGainVg2TableEntry(int row) { return std::lround(128.0 * std::pow(10.0, row / 63.5)); }
// The VIC factor of every inertia row.
inline constexpr long kSvGainVicTableEntry = 1280;

// ---- the loops

// The PI speed controller with a backward-rectangle integral:
// C(z) = Jm VG2 (1 + (1000 / VIC) T / (1 - z^-1)). VIC of 0 or less: no integral.
struct SpeedController {
    double kp = 0;        // Jm VG2
    double kiT = 0;       // (1000 / VIC) T
    double integral = 0;  // sum of kiT x error
    double lastStep = 0;  // what the last period added to the integral

    void Configure(double vg2, double motorInertia, double vicMs, double period) {
        kp = SpeedLoopGain(vg2, motorInertia);
        kiT = vicMs > 0 ? period / IntegralTime(vicMs) : 0.0;
    }
    void Reset() { integral = lastStep = 0; }
    // The torque (N m, before the limit) for this period's speed error (rad/s).
    double Step(double error) {
        lastStep = kiT * error;
        integral += lastStep;
        return kp * (error + integral);
    }
    // The torque reached a limit: the integral does not wind further into it.
    void StopWinding(bool atUpper, bool atLower) {
        if ((atUpper && lastStep > 0) || (atLower && lastStep < 0)) {
            integral -= lastStep;
            lastStep = 0;
        }
    }
};

// The reference model: the model position a first-order lag of the command with gain PG1
// (backward rectangle, so that its droop behind a ramp of slope v is v / PG1), its speed and
// acceleration the differences of successive model positions. PG1 of 0: no model loop, the model
// position is the command and nothing is fed forward (a plain position loop).
struct ReferenceModel {
    double a = 0;  // PG1 T
    double period = kPositionLoopPeriod;
    double position = 0, speed = 0, acceleration = 0;

    void Configure(double pg1, double stepPeriod) {
        period = stepPeriod;
        a = pg1 > 0 ? pg1 * stepPeriod : 0.0;
    }
    bool On() const { return a > 0; }
    void Reset(double at) {
        position = at;
        speed = acceleration = 0;
    }
    void Step(double command) {
        if (!On()) {
            Reset(command);
            return;
        }
        const double next = (position + a * command) / (1.0 + a);
        const double nextSpeed = (next - position) / period;
        acceleration = (nextSpeed - speed) / period;
        speed = nextSpeed;
        position = next;
    }
};

// The position loop: speed reference = model speed + PG2 x (model position - measured position).
constexpr double PositionLoopSpeed(double modelSpeed, double pg2, double modelPosition, double measured) {
    return modelSpeed + pg2 * (modelPosition - measured);
}

// The maximum torque in % of the rated torque: where the ranges of TLP and TLN end.
constexpr double MaxTorquePercent(double ratedTorque, double maxTorque) { return maxTorque / ratedTorque * 100.0; }

// The torque limit: TLP and TLN in % of the rated torque, each capped at the maximum torque.
struct TorqueLimit {
    double upper = 0, lower = 0;  // N m; lower is negative

    TorqueLimit() = default;
    TorqueLimit(double tlpPercent, double tlnPercent, double ratedTorque, double maxTorque)
        : upper(std::min(std::max(tlpPercent, 0.0) / 100.0 * ratedTorque, maxTorque)),
          lower(-std::min(std::max(tlnPercent, 0.0) / 100.0 * ratedTorque, maxTorque)) {}
    bool AtUpper(double torque) const { return torque >= upper; }
    bool AtLower(double torque) const { return torque <= lower; }
    double Apply(double torque) const { return std::clamp(torque, lower, upper); }
    // The limit narrowed to +-boundary (N m) where that is tighter.
    TorqueLimit CappedAt(double boundary) const {
        TorqueLimit t = *this;
        t.upper = std::min(upper, boundary);
        t.lower = std::max(lower, -boundary);
        return t;
    }
};

// The motor's short-time boundary at a speed (r/min, either sign), in N m: the maximum torque up
// to the bend speed, then falling linearly to the torque available at the maximum speed, which
// it keeps beyond it. A bend speed at or above the maximum speed: the maximum torque throughout.
constexpr double ShortTimeTorque(double speedRpm, double maxTorque, double bendSpeed, double maxSpeed,
                                 double maxTorqueAtMaxSpeed) {
    const double n = speedRpm < 0 ? -speedRpm : speedRpm;
    if (n <= bendSpeed || bendSpeed >= maxSpeed) return maxTorque;
    if (n >= maxSpeed) return maxTorqueAtMaxSpeed;
    return maxTorque + (maxTorqueAtMaxSpeed - maxTorque) * (n - bendSpeed) / (maxSpeed - bendSpeed);
}

// A first-order lag of time constant tc (s), exact over a period T with the input held: the
// current loop (input the torque reference, output the motor torque) and the speed detection's
// filter (input the encoder's speed).
struct FirstOrderLag {
    double decay = 0;  // exp(-T / tc); 0: no lag
    double output = 0;

    void Configure(double tcSeconds, double period) { decay = tcSeconds > 0 ? std::exp(-period / tcSeconds) : 0.0; }
    void Reset() { output = 0; }
    double Step(double input) {
        output = input + (output - input) * decay;
        return output;
    }
};
using CurrentLag = FirstOrderLag;

// The time constant (s) of a first-order lag of bandwidth `hz` (the current loop's, the detection
// filter's cut-off): 1 / (2 pi f); 0 (no lag) for a bandwidth of 0 or less.
constexpr double LagTimeConstant(double hz) { return hz > 0 ? 1.0 / (kTwoPi * hz) : 0.0; }

// The encoder: the motor angle (rad) as the amplifier measures it, to the nearest of
// `pulsesPerRev` pulses a revolution.
inline double EncoderAngle(double angle, double pulsesPerRev) {
    const double pulse = kTwoPi / pulsesPerRev;
    return std::round(angle / pulse) * pulse;
}

// Speed (rad/s) the encoder gives over one period: the measured angle's difference over it.
constexpr double EncoderSpeed(double angle, double previousAngle, double period) {
    return (angle - previousAngle) / period;
}

// Viscous friction (N m per rad/s) given as its torque in % of the rated torque at 3000 r/min.
constexpr double ViscousFrictionCoefficient(double percentAt3000, double ratedTorque) {
    return percentAt3000 / 100.0 * ratedTorque / RpmToRadPerSecond(3000.0);
}

// ---- the filters of the speed loop: notches and low-pass on the torque reference

// A second-order section (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) and its state; a
// first-order section has b2 = a2 = 0. The default passes the input unchanged.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void Reset() { x1 = x2 = y1 = y2 = 0; }
    // Takes the coefficients of `f` and keeps this section's state.
    void SetCoefficients(const Biquad& f) {
        b0 = f.b0;
        b1 = f.b1;
        b2 = f.b2;
        a1 = f.a1;
        a2 = f.a2;
    }
    double Step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The notch codes: depth (position in the depth table) and width (position in the width table).
inline constexpr int kNotchCodes = 4;
// Depth at the centre frequency, dB.
inline constexpr double kNotchDepthDb[kNotchCodes] = {-40.0, -14.0, -8.0, -4.0};
// Damping of the notch's poles; the deepest notch is 3 dB down over twice this times the centre
// frequency (0.5, 0.75, 1.0, 1.25 x f).
inline constexpr double kNotchDamping[kNotchCodes] = {0.25, 0.375, 0.5, 0.625};

// The codes in a notch form value (NHQ1, NHQ2): depth (value >> 4) AND 15, width (value >> 8) AND
// 15, the third and second characters of four hexadecimal digits (the second and first of three).
constexpr int NotchDepthCode(int formValue) { return (formValue >> 4) & 15; }
constexpr int NotchWidthCode(int formValue) { return (formValue >> 8) & 15; }

// The notch N(s) = (s^2 + 2 z k w0 s + w0^2) / (s^2 + 2 z w0 s + w0^2), z the width code's damping,
// k = 10^(depth / 20), at freqHz, discretised at `period` by the bilinear transform with w0
// pre-warped: the depth exactly at the centre, 1 at 0 Hz and at the Nyquist frequency. The codes
// are 0..3 and freqHz lies below 1 / (2 period) (the callers check).
inline Biquad NotchFilter(double freqHz, int widthCode, int depthCode, double period) {
    const double z = kNotchDamping[widthCode];
    const double k = std::pow(10.0, kNotchDepthDb[depthCode] / 20.0);
    const double kk = 2.0 / period;
    const double wa = kk * std::tan(kTwoPi * freqHz * period / 2.0);
    const double a0 = kk * kk + 2 * z * wa * kk + wa * wa;
    Biquad f;
    f.b0 = (kk * kk + 2 * z * k * wa * kk + wa * wa) / a0;
    f.b1 = 2 * (wa * wa - kk * kk) / a0;
    f.b2 = (kk * kk - 2 * z * k * wa * kk + wa * wa) / a0;
    f.a1 = f.b1;
    f.a2 = (kk * kk - 2 * z * wa * kk + wa * wa) / a0;
    return f;
}

// The vibration-suppression command filter on the position command at the position-loop period:
// F(s) = (wr^2 / wa^2) (s^2 + 2 za wa s + wa^2) / (s^2 + 2 zr wr s + wr^2), wa and za the load's
// anti-resonance and its damping (VRF1, VRF3), wr the resonance (VRF2) with its damping (VRF4)
// raised to kVibrationSuppressionMinDamping, so that the shaped command has no oscillation of its
// own. Its zeros cancel the lightly damped poles through which the load follows the motor, so the
// load does not swing at the anti-resonance; the gain at 0 Hz is 1. Bilinear, pre-warped at wa.
// Frequencies lie below 1 / (2 period) (the callers check).
inline constexpr double kVibrationSuppressionMinDamping = 0.7;
inline Biquad VibrationSuppressionFilter(double antiHz, double antiDamping, double resHz, double resDamping,
                                         double period) {
    const double wa = kTwoPi * antiHz, wr = kTwoPi * resHz;
    const double zr = std::max(resDamping, kVibrationSuppressionMinDamping);
    const double kk = wa / std::tan(wa * period / 2.0);
    const auto section = [kk](double b, double c, double& d0, double& d1, double& d2) {
        d0 = kk * kk + b * kk + c;
        d1 = 2.0 * (c - kk * kk);
        d2 = kk * kk - b * kk + c;
    };
    double n0 = 0, n1 = 0, n2 = 0, d0 = 0, d1 = 0, d2 = 0;
    section(2.0 * antiDamping * wa, wa * wa, n0, n1, n2);
    section(2.0 * zr * wr, wr * wr, d0, d1, d2);
    const double g = (wr * wr) / (wa * wa);
    Biquad f;
    f.b0 = g * n0 / d0;
    f.b1 = g * n1 / d0;
    f.b2 = g * n2 / d0;
    f.a1 = d1 / d0;
    f.a2 = d2 / d0;
    return f;
}

// The first-order low-pass w / (s + w) (w rad/s, below pi / period), bilinear with w pre-warped.
inline Biquad LowPassFilter(double w, double period) {
    const double kk = 2.0 / period;
    const double wa = kk * std::tan(w * period / 2.0);
    Biquad f;
    f.b0 = f.b1 = wa / (kk + wa);
    f.a1 = (wa - kk) / (kk + wa);
    return f;
}

// The automatic low-pass cut-off (rad/s): VG2 when 1 + GD2 >= 10, else 10 VG2 / (1 + GD2), kept
// within 3141 .. 18000 rad/s; mode 1 when it was limited, else 0.
inline constexpr double kLowPassMinCutoff = 3141.0;
inline constexpr double kLowPassMaxCutoff = 18000.0;
struct LowPassCutoff {
    double w = 0;
    int mode = 0;
};
constexpr LowPassCutoff AutoLowPassCutoff(double vg2, double gd2) {
    const double w = 1.0 + gd2 >= 10.0 ? vg2 : vg2 * 10.0 / (1.0 + gd2);
    if (w < kLowPassMinCutoff) return {kLowPassMinCutoff, 1};
    if (w > kLowPassMaxCutoff) return {kLowPassMaxCutoff, 1};
    return {w, 0};
}

// ---- the feedback tuning vector: the fifteen tuning items the loop-response and tuning entries
// read (and the tuning writes back), in this order from element 2 of a 15 x 1 vector

enum class TuningItem : int { FILT, VRFT, GD2, PG1, PG2, VG2, VIC, NH1, NHQ1, NH2, NHQ2, LPF, VRF1, VRF2, VFBF };
inline constexpr int kTuningItems = 15;
constexpr int TuningIndex(TuningItem item) { return static_cast<int>(item); }

// A digit of a four-digit hexadecimal word, counted from the left from 1: digit 4 = value AND 15,
// digit 3 = (value >> 4) AND 15, digit 2 = (value >> 8) AND 15, digit 1 = (value >> 12) AND 15.
constexpr int WordDigit(int value, int digit) { return (value >> (4 * (4 - digit))) & 15; }
// The word with that digit replaced by d (0..15), the other digits kept.
constexpr int WithWordDigit(int value, int digit, int d) {
    const int shift = 4 * (4 - digit);
    return (value & ~(15 << shift)) | ((d & 15) << shift);
}

// The filter modes of the tuning words' mode digits: FILT digit 4 (notch 1), VRFT digit 4
// (vibration suppression), NHQ2 digit 4 on input to the tuning (notch 2).
inline constexpr int kFilterOff = 0;
inline constexpr int kFilterAutomatic = 1;
inline constexpr int kFilterGiven = 2;

// Notch 1 is switched in when FILT's digit 4 is not 0; its frequency is NH1 and its codes are
// NHQ1's (NotchWidthCode, NotchDepthCode: digits 2 and 3).
constexpr bool Notch1In(int filt) { return WordDigit(filt, 4) != kFilterOff; }
// Notch 2 is switched in when NHQ2's digit 4 is not 0; its frequency is NH2, its codes NHQ2's
// digits 2 and 3.
constexpr bool Notch2In(int nhq2) { return WordDigit(nhq2, 4) != 0; }
// A notch switched in runs only at a frequency above 0 and below kNotchOffHz: NH1 and NH2 end
// their range at 4500 Hz, their initial value, which means off.
inline constexpr double kNotchOffHz = 4500.0;
constexpr bool NotchFrequencyOn(double freqHz) { return freqHz > 0 && freqHz < kNotchOffHz; }
// Vibration suppression (VRF1 anti-resonance, VRF2 resonance) acts on the position command, not
// inside the feedback loops; it runs only while VRFT's digit 4 is 2 (1 asks the tuning to place
// it).
constexpr bool VibrationSuppressionRuns(int vrft) { return WordDigit(vrft, 4) == kFilterGiven; }
// VFBF digit 3: the low-pass cut-off mode, 0 AutoLowPassCutoff from VG2 and GD2, 1 the given LPF.
inline constexpr int kLowPassAutomatic = 0;
inline constexpr int kLowPassGiven = 1;
constexpr int LowPassMode(int vfbf) { return WordDigit(vfbf, 3); }

// The 3 dB width of the deepest notch of a width code, as a share of its centre frequency (0.5,
// 0.75, 1.0, 1.25).
constexpr double NotchWidthShare(int widthCode) { return 2.0 * kNotchDamping[widthCode]; }

// ---- the robust disturbance compensation: the speed loop's gain raised by kvg below the
// bandwidth WL, and brought back to its plain gain above it by a filter on the controller's torque

// The compensation filter, continuous: F(s) = (s^2 / kvg + sqrt(2) WL s / kvg + WL^2) /
// (s^2 + sqrt(2) WL s + WL^2) = 1 / kvg + (1 - 1 / kvg) Q(s), Q the second-order low-pass of
// bandwidth WL (damping 1 / sqrt(2)): 1 at low and 1 / kvg at high frequency. Its value at w (rad/s).
inline std::complex<double> CompensationFilterResponse(double kvg, double wl, double w) {
    const std::complex<double> s(0.0, w);
    const double d = std::numbers::sqrt2 * wl;
    return (s * s / kvg + d * s / kvg + wl * wl) / (s * s + d * s + wl * wl);
}

// The filter's five constants as the amplifier stores them (PE27 H1, PE28 H2, PE29 F1, PE30 F2,
// PE31 K1; sixteen-bit words). K1 the direct path and H1 the low-pass path in 8192 = 1.0, so that
// F = (K1 + H1 L) / 8192; F1 the low-pass's pre-warped cut-off tan(WL T / 2) in 65536 = 1.0; F2
// its damping term 2 x 1 / sqrt(2) in 8192 = 1.0; H2 reserved (0). The low-pass L is the bilinear
// transform of Q pre-warped at WL, run as a state-variable difference equation (below) rather than
// as a direct-form section: at WL = 50 rad/s its poles lie within 0.002 of z = 1, where a direct
// form with rounded coefficients loses its gain at 0 Hz.
inline constexpr double kCompensationGainUnit = 8192.0;
inline constexpr double kCompensationCutoffUnit = 65536.0;
struct CompensationConstants {
    long k1 = 8192, f1 = 0, f2 = 0, h1 = 0, h2 = 0;
};
inline CompensationConstants CompensationFilterConstants(double kvg, double wl, double period) {
    CompensationConstants c;
    c.k1 = std::lround(kCompensationGainUnit / kvg);
    c.h1 = static_cast<long>(kCompensationGainUnit) - c.k1;
    c.f1 = std::lround(kCompensationCutoffUnit * std::tan(wl * period / 2.0));
    c.f2 = std::lround(kCompensationGainUnit * std::numbers::sqrt2);
    c.h2 = 0;
    return c;
}

// The filter as the amplifier runs it from the constants, one step a speed-loop period. With
// w = F1 / 65536 and d = F2 / 8192 the low-pass is
//   L(z) = w^2 (1 + z^-1)^2 / ((1 - z^-1)^2 + d w (1 - z^-2) + w^2 (1 + z^-1)^2),
// computed as two trapezoidal integrators in a loop (states s1, s2):
//   hp = (x - (d + w) s1 - s2) / (1 + d w + w^2), bp = w hp + s1, lp = w bp + s2,
//   s1 = bp + w hp, s2 = lp + w bp;
// its gain is exactly 1 at 0 Hz and 0 at the Nyquist frequency whatever the rounding of w and d,
// so F is 1 at rest (K1 + H1 = 8192) and K1 / 8192 at the Nyquist frequency. Constants without a
// working low-pass (F1 not above 0, F2 below 0) pass the low-pass path's input unchanged.
struct CompensationFilter {
    double direct = 1, lowPass = 0;  // K1 / 8192, H1 / 8192
    double w = 0, d = 0, scale = 1;  // cut-off, damping, 1 / (1 + d w + w^2)
    bool lowPassWorks = false;
    double s1 = 0, s2 = 0;

    void Configure(long k1, long f1, long f2, long h1) {
        direct = static_cast<double>(k1) / kCompensationGainUnit;
        lowPass = static_cast<double>(h1) / kCompensationGainUnit;
        w = static_cast<double>(f1) / kCompensationCutoffUnit;
        d = static_cast<double>(f2) / kCompensationGainUnit;
        lowPassWorks = w > 0 && d >= 0;
        scale = lowPassWorks ? 1.0 / (1.0 + d * w + w * w) : 1.0;
    }
    // At rest with the input `at` held: the low-pass's output is `at`.
    void Reset(double at = 0) {
        s1 = 0;
        s2 = at;
    }
    double Step(double x) {
        double lp = x;
        if (lowPassWorks) {
            const double hp = (x - (d + w) * s1 - s2) * scale;
            const double v1 = w * hp;
            const double bp = v1 + s1;
            s1 = bp + v1;
            const double v2 = w * bp;
            lp = v2 + s2;
            s2 = lp + v2;
        }
        return direct * x + lowPass * lp;
    }
};

// kvg as the amplifier reads PE32: the word as a signed sixteen-bit number over 16, a value below
// 16 counting as 1 (no boost).
constexpr double CompensationGainMultiplier(long pe32) {
    const auto word = static_cast<std::int16_t>(static_cast<std::uint16_t>(pe32 & 0xFFFF));
    return word < 16 ? 1.0 : word / 16.0;
}

// The gains the compensated loop runs with: the position loop gain PG2 x kvg, the speed loop gain
// VG2 x kvg and the integral time VIC x kvg^2 ms. The windows store VIC / kvg in the integral
// parameter while the compensation is on, so the loop integrates with the engineer's VIC x kvg.
struct CompensatedGains {
    double pg2 = 0, vg2 = 0, vicMs = 0;
};
constexpr CompensatedGains CompensatedLoopGains(double pg2, double vg2, double vicMs, double kvg) {
    return {pg2 * kvg, vg2 * kvg, vicMs * kvg * kvg};
}

// ---- the fully closed loop
//
// A load-side encoder on the load counts `pulsesPerLoadRev` per load revolution in its own
// direction (+1 or -1: as mounted; the polarity word reverses it again). The option words' digits
// are numbered from the left: digit 4 is the last hexadecimal digit.

// The hexadecimal digit `digit` (1 the leftmost of four) of an option word.
constexpr int OptionDigit(long word, int digit) { return static_cast<int>((word >> (4 * (4 - digit))) & 0xF); }

// The load-side encoder's count of a load angle (rad).
inline double LoadSideCount(double loadAngle, double pulsesPerLoadRev, int direction) {
    return std::floor(direction * loadAngle * pulsesPerLoadRev / kTwoPi);
}

// The load-side count as the position loop sees it: in motor encoder pulses through the
// feedback gear FBN / FBD, and reversed when the polarity digit (FCT3 digit 4) is 1.
constexpr double LoadSideInMotorPulses(double count, double fbn, double fbd, int polarityDigit) {
    const double sign = polarityDigit == 1 ? -1.0 : 1.0;
    return fbd > 0 ? sign * count * fbn / fbd : 0.0;
}

// The dual-feedback filter DUF (rad/s): the position loop's feedback follows the load side below
// DUF and the motor side above it, by a first-order lag of the difference between them; DUF 0
// feeds back the load side alone. `lagged` holds the lagged difference (load minus motor side).
struct DualFeedback {
    double lagged = 0;
    double Step(double motorSide, double loadSide, double duf, double period) {
        if (duf <= 0) {
            lagged = loadSide - motorSide;
            return loadSide;
        }
        // The exact first-order lag of the difference over one period (its factor kept while
        // DUF and the period stay).
        if (duf != duf_ || period != period_) {
            duf_ = duf;
            period_ = period;
            a_ = 1.0 - std::exp(-duf * period);
        }
        lagged += (loadSide - motorSide - lagged) * a_;
        return motorSide + lagged;
    }
    void Reset(double difference = 0) { lagged = difference; }

private:
    double duf_ = 0, period_ = 0, a_ = 0;
};

// The fully closed loop's error detection (FCT2 digit 4): 1 the speed deviation between the
// motor and the load side against BC1 (r/min), 2 the position deviation against BC2 (kpulse,
// motor encoder pulses), 3 both, 0 none. True when a checked deviation is beyond its level.
constexpr bool FullyClosedErrorDetected(int mode, double speedDeviationRpm, double positionDeviation, double bc1,
                                        double bc2Kpulse) {
    const bool speedChecked = mode == 1 || mode == 3;
    const bool positionChecked = mode == 2 || mode == 3;
    const double absSpeed = speedDeviationRpm < 0 ? -speedDeviationRpm : speedDeviationRpm;
    const double absPosition = positionDeviation < 0 ? -positionDeviation : positionDeviation;
    return (speedChecked && absSpeed > bc1) || (positionChecked && absPosition > bc2Kpulse * 1000.0);
}

// ---- the move evaluations

// Settling time: from the end of the command to the last sample outside the band, plus one
// sample. `lastOutside` counts samples from the end of the command (-1: none was outside).
constexpr double SettlingTime(long lastOutside, double samplePeriod) {
    return static_cast<double>(lastOutside + 1) * samplePeriod;
}

// Overshoot: the largest droop past the target against the move's direction (+1 or -1), the
// largest of `sofar` and this sample's.
constexpr double Overshoot(double sofar, double droop, int direction) { return std::max(sofar, -droop * direction); }

}  // namespace kinemath::servo
