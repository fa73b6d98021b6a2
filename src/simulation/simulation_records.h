// What a simulation run hands the math library, built from the shared simulation values: the
// motor record from the motor constant line, the pattern checked as the run takes it and turned
// into the library's pattern matrix, the gain record. GUI thread only.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "project/pattern_file.h"

namespace twr::simulation {

// The motor record (7 Doubles) of a motor constant line whose decimal points were turned into the
// user's symbol: 0 the inertia (columns 60-68), 1 to 3 columns 50-58, 40-48, 30-38, 4 columns
// 70-78, 5 the torque limit (torqueLimit when not 0, else columns 24-29), 6 columns 14-22; with
// the encoder pulses (80-88) and the rated torque (90-98) of the same line. VbError 13 for a
// field that is not a number.
struct SimMotorValues {
    std::array<double, 7> record{};
    double pulsesPerRev = 0;
    double ratedTorque = 0;
};
SimMotorValues MotorRecordFromLine(const std::string& line, double torqueLimit);

// The pattern as a run takes it: the table check's rules on rows 0 to 9 ("0244", "0245"), then
// every move's absolute speed against the motor's maximum ("0286", detail "speed : maximum").
struct RunPatternCheck {
    bool passed = false;
    const char* message = "";
    std::string detail;
};
RunPatternCheck CheckRunPattern(const project::PatternTable& pattern, double maxSpeed);

// The library's pattern matrix: 10 rows of 12 (speed, 0, acceleration, constant-speed,
// deceleration and dwell time, six zeros) behind the header 10, 12; and the total time of the ten
// moves.
struct SimPatternInput {
    std::vector<double> matrix;
    double totalTime = 0;
};
SimPatternInput PatternMatrixOf(const project::PatternTable& pattern);

// The gain record: PG1, PG2, the model's speed-loop gain, VIC, 0, 0.
std::array<double, 6> GainRecord(double pg1, double pg2, double modelVg2, double vic);

}  // namespace twr::simulation

namespace twr::simulation {

// The two-mass machine of a load inertia ratio R and a resonance frequency f (Hz) on a motor of
// inertia jm: motor side and load side in motor inertias (R 0: 1.0 and 0.01 without a spring;
// up to 5: 1.0 and R; above: (R + 1)/5 and 4 (R + 1)/5) and the spring at which the two resonate
// at f.
struct TwoMassMachine {
    float inertia1 = 0, inertia2 = 0, stiffness = 0;
};
TwoMassMachine TwoMassModel(float ratio, float frequency, double jm);

}  // namespace twr::simulation
