/*
 * Simulates a servo axis following a sampled command speed and scores how well it positions.
 * RunOfflineSimulation checks the inputs, has the command cut into moves, sets up plant, loops and
 * filters, and then advances them one speed-loop period at a time, with the position loop running
 * on every kSpeedStepsPerPositionStep-th step. Droop, torque and vibration are kept at the steps
 * that match the output samples, and EvaluateMoves scores them only after a complete run. All loop
 * state is local to the call, so separate calls share nothing.
 */
#include "outside/kinemath/offline_simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "outside/kinemath/array_views.h"
#include "outside/kinemath/kinemath.h"
#include "outside/kinemath/machine_simulation.h"
#include "outside/kinemath/state_space.h"

namespace kinemath {

namespace rules = servo;

// ---- the moves and their evaluation

std::vector<PositioningMove> FindPositioningMoves(const double* speed, long n, double step, double pulsesPerUnitTime,
                                                  double leastTravel) {
    // A move is an unbroken stretch of non-zero speed. A reversal that has no sample of exactly 0
    // stays one move, and its two directions cancel in the travel.
    std::vector<PositioningMove> moves;
    long i = 0;
    while (i < n) {
        if (speed[i] == 0) {
            ++i;
            continue;
        }
        const long start = i;
        while (i < n && speed[i] != 0) ++i;
        if (i == n) break;  // still moving at the end: no stop to evaluate
        const long stop = i;
        // The travel: the speed linear between samples, from the zero before the stretch (or the
        // first sample) to the stop.
        double sum = 0;
        // Speeds 0, 10, 10, 0 have start 1 and stop 3, and sum to 5 + 10 + 5 = 20. At a step of
        // 0.1 and 100 pulses per unit of time that is a travel of 200 pulses.
        for (long k = std::max(start - 1, 0L); k < stop; ++k) sum += (speed[k] + speed[k + 1]) / 2.0;
        const double travel = sum * step * pulsesPerUnitTime;
        long end = stop;
        while (end < n && speed[end] == 0) ++end;
        // end is the first sample of the next motion, or n. A stretch below leastTravel is dropped
        // here, yet it still ends the standstill of the move before it.
        if (std::abs(travel) >= leastTravel) moves.push_back({start, stop, end, travel >= 0 ? 1 : -1});
    }
    return moves;
}

OfflineEvaluation EvaluateMoves(const std::vector<PositioningMove>& moves, const double* droop, const double* torque,
                                const double* vibration, long samples, double step, double inp, double vibLimit,
                                double residualLimit) {
    // Every figure is the worst over the evaluated moves, so one bad stop is not averaged away.
    OfflineEvaluation e;
    double vibrationPeak = 0, residualPeak = 0;
    for (long i = 0; i < samples; ++i) vibrationPeak = std::max(vibrationPeak, vibration[i]);
    for (const PositioningMove& m : moves) {
        // A stop outside the samples has nothing to evaluate. As a move's end lies at least one
        // sample after its stop, the window from stop to the clipped end is never empty.
        if (m.stop >= samples) continue;
        const long end = std::min(m.end, samples);
        for (long i = m.start; i < m.stop; ++i) e.peakDroop = std::max(e.peakDroop, std::abs(droop[i]));
        for (long i = m.start; i < end; ++i) e.peakTorque = std::max(e.peakTorque, std::abs(torque[i]));
        // From the command's stop to the next move or the end.
        long lastOutside = -1;
        // lastOutside counts from the stop and stays -1 when the droop is within the band from the
        // first sample on. Leaving the band after having entered it is what counts as a break.
        bool entered = false, broke = false;
        double overshoot = 0;
        for (long i = m.stop; i < end; ++i) {
            if (std::abs(droop[i]) > inp) {
                lastOutside = i - m.stop;
                if (entered) broke = true;
            } else {
                entered = true;
            }
            overshoot = rules::Overshoot(overshoot, droop[i], m.direction);
        }
        const long count = end - m.stop;
        // With 10 samples in the window, a last outside index of 4 is settled, but 9 is not,
        // because the droop was still outside at the final sample.
        const bool settled = lastOutside + 1 < count;
        // An unsettled move is timed as if its last sample ended the settling, with the penalty
        // added on top.
        const double settling = settled ? rules::SettlingTime(lastOutside, step) * 1000.0
                                        : rules::SettlingTime(count - 1, step) * 1000.0 + kOffNotSettledPenaltyMs;
        e.settlingMs = std::max(e.settlingMs, settling);
        e.overshoot = std::max(e.overshoot, overshoot);
        if (!entered || broke) e.inPositionBreak = 1;
        if (settled) {
            // The residual vibration is taken only from the first sample of the final stay in the
            // band, so the shaking while the axis is still settling does not count.
            for (long i = m.stop + lastOutside + 1; i < end; ++i) residualPeak = std::max(residualPeak, vibration[i]);
        } else {
            e.notSettled = true;
        }
    }
    e.check1 = std::max(0.0, vibrationPeak - vibLimit);
    // A peak of 12 against a limit of 10 gives 2. A residual limit of 0 turns the second check
    // off, whereas a vibLimit of 0 makes the first check return the whole peak.
    e.check2 = residualLimit > 0 ? std::max(0.0, residualPeak - residualLimit) : 0.0;
    return e;
}

// A second-order high-pass by the bilinear transform, with the cutoff prewarped through tan so
// that it lands exactly at hz. This needs hz below half the sampling rate. The three b
// coefficients add up to 0, so a constant torque leaves no output once the start has decayed.
rules::Biquad ButterworthHighPass(double hz, double period) {
    const double kk = 2.0 / period;
    const double wa = kk * std::tan(rules::kTwoPi * hz * period / 2.0);
    const double q = std::numbers::sqrt2 * wa * kk;
    const double a0 = kk * kk + q + wa * wa;
    rules::Biquad f;
    f.b0 = kk * kk / a0;
    f.b1 = -2.0 * kk * kk / a0;
    f.b2 = kk * kk / a0;
    f.a1 = 2.0 * (wa * wa - kk * kk) / a0;
    f.a2 = (kk * kk - q + wa * wa) / a0;
    return f;
}

namespace {

constexpr long kOfflineSimulationModelMaxOrder = 150;
constexpr long kCommandMaxSamples = 10000000;
constexpr double kOfflineSimulationMaxPulsesPerRev = 4294967296.0;
constexpr double kMaxWord = 65535.0;

bool OfflineSimulationAtLeast0(double v) { return std::isfinite(v) && v >= 0; }
bool OfflineSimulationAbove0(double v) { return std::isfinite(v) && v > 0; }
// NaN fails the comparisons, and only whole numbers from 0 to 65535 pass, so the later casts to
// int lose nothing.
bool Word(double v) { return v >= 0 && v <= kMaxWord && v == std::floor(v); }

// A vector input of exactly `count` rows and one column, else 1.
std::int32_t ViewColumn(const double* a, long count, MatrixView& view) {
    if (const auto s = ViewMatrix(a, count, view)) return s;
    // The size bound alone would let a single row of count values through, hence the test of the
    // shape.
    return view.rows == count && view.cols == 1 ? KINEMATH_OK : KINEMATH_BAD_ARRAY;
}

// The command position (rad) of the command speed samples (rad/s), the speed linear between
// samples.
class SampledCommand {
public:
    // Builds the running trapezoid sum once, so Position needs no loop. At least one sample is
    // required, which the caller's non-empty list of moves guarantees.
    SampledCommand(const double* rpm, long n, double step) : speed_(static_cast<std::size_t>(n)), step_(step) {
        for (long i = 0; i < n; ++i) speed_[static_cast<std::size_t>(i)] = rules::RpmToRadPerSecond(rpm[i]);
        position_.assign(static_cast<std::size_t>(n), 0.0);
        for (std::size_t i = 1; i < speed_.size(); ++i)
            position_[i] = position_[i - 1] + (speed_[i - 1] + speed_[i]) * step / 2.0;
    }
    // Adds the exact integral of the linear speed inside the interval. Between speeds 0 and 10
    // rad/s over 0.1 s, t = 0.05 gives 10 * 0.0025 / 0.2 = 0.125 rad. Beyond the last sample the
    // last speed is held.
    double Position(double t) const {
        const long last = static_cast<long>(speed_.size()) - 1;
        long i = std::clamp(static_cast<long>(std::floor(t / step_)), 0L, last);
        const auto k = static_cast<std::size_t>(i);
        const double u = t - static_cast<double>(i) * step_;
        if (i == last) return position_[k] + speed_[k] * u;
        const double dv = speed_[k + 1] - speed_[k];
        return position_[k] + speed_[k] * u + dv * u * u / (2.0 * step_);
    }

private:
    std::vector<double> speed_, position_;
    double step_;
};

// The speed-loop step at which output sample i is taken: the last one at or before its time.
long StepOfSample(long i, double step) {
    // The small offset absorbs rounding: a quotient of 7.9999999 that stands for 8 would otherwise
    // fall to step 7.
    return static_cast<long>(std::floor(static_cast<double>(i) * step / rules::kSpeedLoopPeriod + 1e-6));
}

// Configures a notch as the simulated amplifier does: off at 0 Hz and from 4500 Hz up, codes
// above the table's last taken as the last.
bool ConfigureNotch(rules::Biquad& notch, double hz, int form) {
    const bool on = rules::NotchFrequencyOn(hz) && hz < 0.5 / rules::kSpeedLoopPeriod;
    if (on)
        notch.SetCoefficients(rules::NotchFilter(hz, std::min(rules::NotchWidthCode(form), rules::kNotchCodes - 1),
                                                 std::min(rules::NotchDepthCode(form), rules::kNotchCodes - 1),
                                                 rules::kSpeedLoopPeriod));
    return on;
}

}  // namespace

// Each refusal, including one from the plant's conversion, returns before the first write, so the
// outputs are then untouched. A diverged run or one cut by the capacity still writes traces,
// period and flags, but leaves eval alone.
std::int32_t RunOfflineSimulation(const OfflineInputs& in, const OfflineOutputs& out) {
    // Arrays and headers.
    if (!out.eval || !out.outPeriod || !out.simFlag) return KINEMATH_BAD_ARRAY;
    for (double* t : out.traces)
        if (!t) return KINEMATH_BAD_ARRAY;
    MatrixView params, motorView, driveView, commandView;
    if (const auto s = ViewColumn(in.params, kOfflineParamCount, params)) return s;
    if (const auto s = ViewColumn(in.motor, kOfflineMotorCount, motorView)) return s;
    if (const auto s = ViewColumn(in.drive, kOfflineDriveCount, driveView)) return s;
    if (const auto s = ViewMatrix(in.command, kCommandMaxSamples, commandView)) return s;
    if (commandView.rows != 1) return KINEMATH_BAD_ARRAY;
    MatrixView a, b, c, d;
    if (const auto s = ViewMatrix(in.A, kOfflineSimulationModelMaxOrder * kOfflineSimulationModelMaxOrder, a)) return s;
    // The limit on the number of values would still admit a long, thin matrix, so each side is
    // bounded too.
    if (a.rows > kOfflineSimulationModelMaxOrder || a.cols > kOfflineSimulationModelMaxOrder) return KINEMATH_BAD_ARRAY;
    if (const auto s = ViewMatrix(in.B, kOfflineSimulationModelMaxOrder, b)) return s;
    if (const auto s = ViewMatrix(in.C, kOfflineSimulationModelMaxOrder, c)) return s;
    if (const auto s = ViewMatrix(in.D, kOfflineSimulationModelMaxOrder, d)) return s;
    const long n = a.rows;
    if (a.cols != n || b.rows != n || b.cols != 1 || c.rows != 1 || c.cols != n || d.Count() != 1)
        return KINEMATH_SHAPE_MISMATCH;

    // Values.
    for (const MatrixView* v : {&params, &motorView, &driveView, &commandView, &a, &b, &c, &d})
        if (const auto s = CheckFinite(v->values, v->Count())) return s;
    const double* p = params.values;
    const double* motor = motorView.values;
    const double* drive = driveView.values;
    for (int k : {kOffInp, kOffTlp, kOffTln, kOffPst, kOffFfc, kOffGd2, kOffPg1, kOffPg2, kOffVg2, kOffVic, kOffNh1,
                  kOffNh2, kOffLpf, kOffVrf1, kOffVrf2, kOffVrf3, kOffVrf4})
        if (!OfflineSimulationAtLeast0(p[k])) return KINEMATH_OUT_OF_RANGE;
    // These values are later cast to int and read as packed settings, so they must be whole words.
    for (int k : {kOffFilt, kOffVrft, kOffNhq1, kOffNhq2, kOffVfbf})
        if (!Word(p[k])) return KINEMATH_OUT_OF_RANGE;
    const int lowPassMode = rules::LowPassMode(static_cast<int>(p[kOffVfbf]));
    if (lowPassMode > 1) return KINEMATH_OUT_OF_RANGE;
    if (motor[0] != kOfflineMotorLayout || !OfflineSimulationAbove0(motor[1]) || !OfflineSimulationAbove0(motor[2]) ||
        !OfflineSimulationAbove0(motor[3]) || !OfflineSimulationAtLeast0(motor[4]) ||
        !OfflineSimulationAbove0(motor[5]) || !(motor[6] >= 1 && motor[6] <= kOfflineSimulationMaxPulsesPerRev))
        return KINEMATH_OUT_OF_RANGE;
    // drive[0] is a divisor in the friction conversion, and drive[2] is the high-pass cutoff,
    // whose tan needs a frequency below half the speed-loop rate.
    if (!OfflineSimulationAbove0(drive[0]) || !OfflineSimulationAtLeast0(drive[1]) ||
        !(drive[2] > 0 && drive[2] < 0.5 / rules::kSpeedLoopPeriod) || !OfflineSimulationAtLeast0(drive[3]) ||
        !OfflineSimulationAtLeast0(drive[4]))
        return KINEMATH_OUT_OF_RANGE;
    if (!OfflineSimulationAbove0(in.modelPeriod) || !OfflineSimulationAbove0(in.commandStep) ||
        !OfflineSimulationAtLeast0(in.friction) || in.capacity < 1)
        return KINEMATH_OUT_OF_RANGE;
    const long total = commandView.cols;
    const long samples = std::min<long>(total, in.capacity);
    // Bounds the simulated time, and with it the number of loop steps, whatever the command step
    // is.
    if (static_cast<double>(samples - 1) * in.commandStep > kOfflineMaxRunTime) return KINEMATH_OUT_OF_RANGE;
    const double pulsesPerRev = motor[6];
    const double pulsesPerRad = pulsesPerRev / rules::kTwoPi;
    // The command speed is in rpm, so pulses per revolution over 60 turns speed times seconds into
    // pulses.
    const std::vector<PositioningMove> moves =
        FindPositioningMoves(commandView.values, total, in.commandStep, pulsesPerRev / 60.0, drive[1]);
    // Without a move the seven values would look perfect to the scoring.
    if (moves.empty()) return KINEMATH_OUT_OF_RANGE;

    // The machine.
    StateSpace sampled;
    sampled.A =
        Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(a.values, n, n);
    sampled.B = Eigen::Map<const Eigen::VectorXd>(b.values, n);
    sampled.C = Eigen::Map<const Eigen::RowVectorXd>(c.values, n);
    sampled.D = d.values[0];
    const double rated = motor[2];
    // Friction is a percentage of rated torque at the speed drive[0]: 5 % of 2 N m at 3000 rpm is
    // 0.1 N m over 314.16 rad/s, about 0.000318 N m s/rad.
    const double viscous = in.friction / 100.0 * rated / rules::RpmToRadPerSecond(drive[0]);
    ModelPlant plant;
    // The model is converted to the speed-loop period so that one plant step matches one pass of
    // the loop below.
    if (const auto s = plant.Configure(sampled, in.modelPeriod, rules::kSpeedLoopPeriod, viscous)) return s;

    // The loops.
    const double T = rules::kSpeedLoopPeriod, Tp = rules::kPositionLoopPeriod;
    const double jm = motor[1] * rules::kMotCnstInertiaUnit;
    const double gd2 = p[kOffGd2], ffc = p[kOffFfc], pg2 = p[kOffPg2], vg2 = p[kOffVg2];
    const double pst = p[kOffPst] / 1000.0;
    // The exact step response of a first-order lag over one position period: a time constant equal
    // to Tp gives 0.632, and 0 gives 1, which passes the command through unchanged.
    const double pstAlpha = pst > 0 ? 1.0 - std::exp(-Tp / pst) : 1.0;
    rules::ReferenceModel model;
    // The model is stepped with the position loop and so takes Tp, while the speed controller
    // takes T; exchanging them would falsify their time scales.
    model.Configure(p[kOffPg1], Tp);
    model.Reset(0);
    rules::SpeedController speed;
    speed.Configure(vg2, jm, p[kOffVic], T);
    speed.Reset();
    // motor[3] is a percentage of the rated torque, so 300 means three times rated.
    const rules::TorqueLimit limit(p[kOffTlp], p[kOffTln], rated, motor[3] / 100.0 * rated);
    rules::Biquad notch1, notch2, lowPass, vibration;
    const bool notch1On = rules::Notch1In(static_cast<int>(p[kOffFilt])) &&
                          ConfigureNotch(notch1, p[kOffNh1], static_cast<int>(p[kOffNhq1]));
    const int nhq2 = static_cast<int>(p[kOffNhq2]);
    const bool notch2On = rules::Notch2In(nhq2) && ConfigureNotch(notch2, p[kOffNh2], nhq2);
    const double cutoff = lowPassMode == 0 ? rules::AutoLowPassCutoff(vg2, gd2).w : p[kOffLpf];
    // The cutoff is in rad/s, so half the sampling rate is pi / T. At or above it the filter is
    // left out rather than the run refused.
    const bool lowPassOn = cutoff > 0 && cutoff < std::numbers::pi / T;
    if (lowPassOn) lowPass.SetCoefficients(rules::LowPassFilter(cutoff, T));
    // Vibration suppression while its values are set (VRFT digit 4 = 2); the amplifier's own
    // tuning run (digit 4 = 1) does not control, so it is left out as well.
    const double positionNyquist = 0.5 / Tp;
    // This filter runs once per position period, so both frequencies must lie below half that
    // slower rate.
    const bool vibrationOn = rules::VibrationSuppressionRuns(static_cast<int>(p[kOffVrft])) && p[kOffVrf1] > 0 &&
                             p[kOffVrf2] > 0 && p[kOffVrf1] < positionNyquist && p[kOffVrf2] < positionNyquist;
    if (vibrationOn)
        vibration.SetCoefficients(
            rules::VibrationSuppressionFilter(p[kOffVrf1], p[kOffVrf3], p[kOffVrf2], p[kOffVrf4], Tp));
    rules::Biquad highPass = ButterworthHighPass(drive[2], T);
    const double toPercent = 100.0 / rated;
    const double maxSpeed = rules::RpmToRadPerSecond(motor[5]);
    const double inp = p[kOffInp];

    // The run: sample i of the outputs at the speed-loop step of its time.
    const SampledCommand command(commandView.values, total, in.commandStep);
    std::vector<double> droopOf(static_cast<std::size_t>(samples)), torqueOf(droopOf.size()),
        vibrationOf(droopOf.size());
    const long lastStep = StepOfSample(samples - 1, in.commandStep);
    long next = 0, nextStep = 0;
    double filtered = 0, sampledPosition = 0, speedRef = 0, feedForward = 0, detected = 0, vibrationPeak = 0;
    std::int32_t flags = 0;
    bool diverged = false;
    for (long k = 0; k <= lastStep; ++k) {
        // Step 0 is a position step, so the speed reference and the feed-forward are set before
        // the speed loop first uses them. Both are then held until the next position step.
        const bool positionStep = k % rules::kSpeedStepsPerPositionStep == 0;
        const bool outputStep = k == nextStep;
        double measured = 0, position = 0;
        if (positionStep || outputStep) {
            measured = rules::EncoderAngle(plant.MotorAngle(), pulsesPerRev);
            position = command.Position(static_cast<double>(k) * T);
            // Written as a negated comparison so that a NaN also counts as diverged.
            if (!(std::abs(position - measured) <= kSimulationMaxDroop)) {
                diverged = true;
                break;
            }
        }
        if (positionStep) {
            // The command filter, vibration suppression, the model and the position loop on the
            // position sampled one position-loop period earlier.
            filtered += (position - filtered) * pstAlpha;
            model.Step(vibrationOn ? vibration.Step(filtered) : filtered);
            // sampledPosition still holds the previous position step's reading here and is
            // replaced only at the end of the block. Moving that assignment up would remove the
            // delay.
            speedRef = rules::PositionLoopSpeed(model.speed, pg2, model.position, sampledPosition);
            feedForward = model.On() ? rules::FeedForwardTorque(ffc, jm, gd2, model.acceleration) : 0.0;
            sampledPosition = measured;
        }
        // The speed loop on the speed detected one period earlier, the filters, the limit.
        double torque = speed.Step(speedRef - detected) + feedForward;
        if (notch1On) torque = notch1.Step(torque);
        if (notch2On) torque = notch2.Step(torque);
        if (lowPassOn) torque = lowPass.Step(torque);
        // The limits are tested on the filtered torque before clamping, as the excess is no longer
        // visible afterwards. The side reached is passed on to the speed controller.
        const bool atUpper = limit.AtUpper(torque), atLower = limit.AtLower(torque);
        if (atUpper || atLower) {
            speed.StopWinding(atUpper, atLower);
            flags |= kOffFlagTorqueLimit;
        }
        const double applied = limit.Apply(torque);
        // The model may pass torque directly to speed, so the speed is read with the torque
        // applied in this step, before the plant state advances.
        const double motorSpeed = plant.MotorSpeed(applied);
        if (!(std::abs(motorSpeed) <= kSimulationMaxSpeed) || !std::isfinite(torque)) {
            diverged = true;
            break;
        }
        if (std::abs(motorSpeed) > maxSpeed) flags |= kOffFlagOverSpeed;
        const double torquePercent = applied * toPercent;
        // Holds the highest vibration since the previous output step, so a peak between two output
        // samples is not missed. With an output every 8 steps, a sample covers 8 of them.
        vibrationPeak = std::max(vibrationPeak, std::abs(highPass.Step(torquePercent)));
        detected = motorSpeed;
        // A command step shorter than the speed-loop period puts several samples on one step. They
        // share its values, except that the command speed is looked up by each sample's own index.
        for (; outputStep && next < samples && StepOfSample(next, in.commandStep) == k; ++next) {
            const auto i = static_cast<std::size_t>(next);
            const double droop = (position - measured) * pulsesPerRad;
            droopOf[i] = droop;
            torqueOf[i] = torquePercent;
            vibrationOf[i] = vibrationPeak;
            for (int j = 0; j < 3; ++j) {
                double v = 0;
                switch (in.codes[j]) {
                case kOffChannelMotorSpeed: v = rules::RadPerSecondToRpm(motorSpeed); break;
                case kOffChannelTorque: v = torquePercent; break;
                case kOffChannelDroop: v = droop; break;
                case kOffChannelCommandSpeed: v = commandView.values[next]; break;
                case kOffChannelTorqueCommand: v = torque * toPercent; break;
                case kOffChannelModelSpeed: v = rules::RadPerSecondToRpm(model.speed); break;
                default: break;
                }
                out.traces[j][2 + i] = v;
            }
            out.traces[3][2 + i] = std::abs(droop) <= inp ? 1.0 : 0.0;
        }
        if (outputStep) {
            vibrationPeak = 0;
            // After the last sample, nextStep is set past the end of the loop so that no further
            // output is taken.
            nextStep = next < samples ? StepOfSample(next, in.commandStep) : lastStep + 1;
        }
        // The state advances last, so the outputs of a step pair the torque with the speed and
        // position it acted on.
        plant.Step(applied);
    }

    // The outputs: the samples written (a diverged run's rest up to the samples asked are 0).
    for (double* t : out.traces) {
        // next is the number of samples written, so the header states the valid length while the
        // rest of the requested range is cleared. Each trace needs room for samples + 2 doubles.
        std::fill(t + 2 + next, t + 2 + samples, 0.0);
        t[0] = 1;
        t[1] = static_cast<double>(next);
    }
    *out.outPeriod = in.commandStep;
    // Divergence is reported ahead of a short capacity when both apply.
    if (diverged) {
        *out.simFlag = flags;
        return KINEMATH_SIMULATION_DIVERGED;
    }
    // Moves were found over the whole command, so a run that covers only part of it is not scored.
    if (samples < total) {
        *out.simFlag = flags;
        return KINEMATH_SIMULATION_CAPACITY;
    }
    const OfflineEvaluation e = EvaluateMoves(moves, droopOf.data(), torqueOf.data(), vibrationOf.data(), samples,
                                              in.commandStep, inp, drive[3], drive[4]);
    if (e.notSettled) flags |= kOffFlagNotSettled;
    // The order of the seven values is fixed by position, since eval carries only a header and no
    // names.
    const double values[kOfflineEvalCount] = {e.inPositionBreak, e.settlingMs, e.overshoot, e.peakDroop,
                                              e.peakTorque,      e.check1,     e.check2};
    out.eval[0] = kOfflineEvalCount;
    out.eval[1] = 1;
    std::copy(values, values + kOfflineEvalCount, out.eval + 2);
    *out.simFlag = flags;
    return KINEMATH_OK;
}

}  // namespace kinemath
