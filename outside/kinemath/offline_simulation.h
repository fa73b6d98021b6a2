// The advanced gain search's off-line simulation: one candidate gain set on the identified model of
// one evaluation position, following a recorded command speed. The amplifier's structure as
// servo_rules.h states it and the simulated amplifier runs it: the command filter, vibration
// suppression, reference model and position loop every position-loop period; the PI speed loop,
// torque feed-forward, notches, low-pass and torque limit every speed-loop period; the identified
// model converted to the speed-loop period (machine_simulation.h's ModelPlant). Then the
// evaluation of the command's positioning moves: in-position break, settling time, overshoot,
// peak droop and torque, and the two torque-vibration checks. Re-entrant: all state per call.
#pragma once
#include <cstdint>
#include <vector>

#include "kinemath/servo_rules.h"

namespace kinemath {

// Positions of the candidate's values in the parameter vector (32 x 1).
enum OfflineParam : int {
    kOffFbp,
    kOffCmx,
    kOffCdv,
    kOffInp,
    kOffTlp,
    kOffTln,
    kOffFilt,
    kOffVrft,
    kOffPst,
    kOffFfc,
    kOffFfcf,
    kOffGd2,
    kOffPg1,
    kOffPg2,
    kOffVg2,
    kOffVic,
    kOffVff,
    kOffNh1,
    kOffNhq1,
    kOffNh2,
    kOffNhq2,
    kOffLpf,
    kOffVrf1,
    kOffVrf2,
    kOffVrf3,
    kOffVrf4,
    kOffVfbf,
    kOffBop1,
    kOffTgw1,
    kOffTgw2,
    kOffTgw3,
    kOffCop3,
    kOfflineParamCount
};
inline constexpr int kOfflineMotorCount = 7;
inline constexpr int kOfflineDriveCount = 5;
inline constexpr int kOfflineEvalCount = 7;
// The motor vector's layout word.
inline constexpr double kOfflineMotorLayout = 2.0;

// The traces' channel codes.
inline constexpr int kOffChannelMotorSpeed = 0;
inline constexpr int kOffChannelTorque = 1;
inline constexpr int kOffChannelDroop = 2;
inline constexpr int kOffChannelCommandSpeed = 4;
inline constexpr int kOffChannelTorqueCommand = 6;
inline constexpr int kOffChannelModelSpeed = 64;

// simFlag's bits.
inline constexpr std::int32_t kOffFlagTorqueLimit = 1;
inline constexpr std::int32_t kOffFlagOverSpeed = 2;
inline constexpr std::int32_t kOffFlagNotSettled = 4;

// What a move that never settles scores above its window, ms: it ranks behind every settled set.
inline constexpr double kOffNotSettledPenaltyMs = 1000.0;
// The longest run the entry simulates (s): a bound on the work a call can be asked for.
inline constexpr double kOfflineMaxRunTime = 1000.0;

// One positioning move of a command of speed samples: the first sample of its stretch of non-zero
// command, the first zero sample after it (the command's stop) and the first sample after its
// observation window (the next stretch's first sample, or the sample count).
struct PositioningMove {
    long start = 0, stop = 0, end = 0;
    int direction = 1;  // +1 forward, -1 reverse
};

// The positioning moves of `speed` (n samples, any unit): stretches of non-zero samples ended by a
// zero sample whose travel (the integral of the speed, linear between samples, times
// `pulsesPerUnitTime`) is at least `leastTravel` in magnitude.
std::vector<PositioningMove> FindPositioningMoves(const double* speed, long n, double step, double pulsesPerUnitTime,
                                                  double leastTravel);

// The evaluation of a run's samples over its moves (eval values 1 to 7 and the not-settled flag).
struct OfflineEvaluation {
    double inPositionBreak = 0, settlingMs = 0, overshoot = 0, peakDroop = 0, peakTorque = 0, check1 = 0, check2 = 0;
    bool notSettled = false;
};
// droop (pulses), torque (%) and vibration (the high-passed torque's largest magnitude since the
// sample before, %) hold one value per sample; `inp` is the in-position range (pulses);
// `vibLimit` and `residualLimit` the two checks' limits (residualLimit 0: check 2 off).
OfflineEvaluation EvaluateMoves(const std::vector<PositioningMove>& moves, const double* droop, const double* torque,
                                const double* vibration, long samples, double step, double inp, double vibLimit,
                                double residualLimit);

// The second-order Butterworth high-pass at `hz`, bilinear with the corner pre-warped, at `period`.
servo::Biquad ButterworthHighPass(double hz, double period);

// The entry's arguments (KC_MSim2_1), as the entry receives them.
struct OfflineInputs {
    const double *params = nullptr, *motor = nullptr, *drive = nullptr;
    const double *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
    const double* command = nullptr;
    double modelPeriod = 0, commandStep = 0, friction = 0;
    std::int32_t capacity = 0;
    std::int32_t codes[3] = {0, 0, 0};
};
struct OfflineOutputs {
    double* eval = nullptr;
    double* traces[4] = {nullptr, nullptr, nullptr, nullptr};
    double* outPeriod = nullptr;
    std::int32_t* simFlag = nullptr;
};

// Checks every input, simulates and evaluates, and writes the outputs (README.md, KC_MSim2_1).
std::int32_t RunOfflineSimulation(const OfflineInputs& in, const OfflineOutputs& out);

}  // namespace kinemath
