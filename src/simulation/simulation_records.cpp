#include "simulation/simulation_records.h"

#include <cmath>

#include "platform/vbrt/vb_number.h"
#include "simulation/pattern_table.h"
#include "simulation/simulator_rules.h"

namespace twr::simulation {

SimMotorValues MotorRecordFromLine(const std::string& line, double torqueLimit) {
    SimMotorValues v;
    v.record[0] = MotorLineNumber(line, 60, 68);
    v.record[1] = MotorLineNumber(line, 50, 58);
    v.record[2] = MotorLineNumber(line, 40, 48);
    v.record[3] = MotorLineNumber(line, 30, 38);
    v.record[4] = MotorLineNumber(line, 70, 78);
    v.record[5] = torqueLimit != 0 ? torqueLimit : MotorLineNumber(line, 24, 29);
    v.record[6] = MotorLineNumber(line, 14, 22);
    v.pulsesPerRev = MotorLineNumber(line, 80, 88);
    v.ratedTorque = MotorLineNumber(line, 90, 98);
    return v;
}

RunPatternCheck CheckRunPattern(const project::PatternTable& pattern, double maxSpeed) {
    project::PatternTable work = pattern;
    std::array<double, 11> speeds{};
    const PatternCheck table = CheckPatternTable(work, speeds);
    if (!table.passed) return {false, table.message, {}};
    for (int i = 0; i < project::kPatternMoves; ++i) {
        const double speed = speeds[static_cast<std::size_t>(i)];
        if (std::fabs(speed) > maxSpeed) return {false, "0286", vb::CStr(speed) + " : " + vb::CStr(maxSpeed)};
    }
    return {true, "", {}};
}

SimPatternInput PatternMatrixOf(const project::PatternTable& pattern) {
    constexpr std::size_t kColumns = 12;
    SimPatternInput input;
    input.matrix.assign(2 + project::kPatternMoves * kColumns, 0.0);
    input.matrix[0] = project::kPatternMoves;
    input.matrix[1] = kColumns;
    for (int j = 0; j < project::kPatternMoves; ++j) {
        const auto& r = pattern[static_cast<std::size_t>(j)];
        double* row = &input.matrix[2 + static_cast<std::size_t>(j) * kColumns];
        row[0] = r[1];
        row[2] = r[2];
        row[3] = r[3];
        row[4] = r[4];
        row[5] = r[5];
        input.totalTime += r[2] + r[3] + r[4] + r[5];
    }
    return input;
}

std::array<double, 6> GainRecord(double pg1, double pg2, double modelVg2, double vic) {
    return {pg1, pg2, modelVg2, vic, 0, 0};
}

}  // namespace twr::simulation

namespace twr::simulation {

TwoMassMachine TwoMassModel(float ratio, float frequency, double jm) {
    TwoMassMachine m;
    if (ratio == 0) {
        m.inertia1 = 1.0F;
        m.inertia2 = 0.01F;
        return m;
    }
    if (ratio > 5) {
        m.inertia1 = (ratio + 1) / 5;
        m.inertia2 = (ratio + 1) * 4 / 5;
    } else {
        m.inertia1 = 1.0F;
        m.inertia2 = ratio;
    }
    const double w = 6.283185308 * static_cast<double>(frequency);
    m.stiffness = static_cast<float>(
        w * w / (1 / (static_cast<double>(m.inertia2) * jm) + 1 / (static_cast<double>(m.inertia1) * jm)));
    return m;
}

}  // namespace twr::simulation
