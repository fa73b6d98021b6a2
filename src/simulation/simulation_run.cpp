#include "simulation/simulation_run.h"

#include "app/app_state.h"
#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "app/shell.h"
#include "app/value_text.h"
#include "graph/motor_constants.h"
#include "params/sim_files.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/pattern_file.h"
#include "simulation/simulation_records.h"
#include "simulation/simulation_state.h"
#include "simulation/simulator_rules.h"
#include "tuning/analyzer_result.h"

namespace twr::simulation {

SimulationResultState simulationResults;

void ResetSimulationResults() { simulationResults = {}; }

namespace {

// The motor constants of the constant-speed model the library simulates with.
constexpr std::array<double, 8> kSimModelConstants = {2.48, 5.1, 11.9, 0, 0, 0, 0, 0};
// The file's inertia unit in kg m^2, the unit of the analyzer's total inertia.
constexpr double kFileInertiaPerKgM2 = 10000;

bool AnalyzerMachine() { return (tuning::AnalyzerMeasured && SimMachineSource == 1) || SimMachineSource == 2; }

// The analyzer's motor looked up again, its name compared whole.
void RefreshAnalyzerMotorLine() {
    SimMotorFound = false;
    const std::vector<std::string> lines = graph::ReadMotorConstantLines();
    const int found = graph::FindMotorConstantLine(lines, tuning::SimMotorName);
    if (found < 0) return;
    std::string line = lines[static_cast<std::size_t>(found)];
    app::ToLocaleDecimal(line);
    const double maximum = MotorLineNumber(line, 106, 111);
    SimMotorLine = line;
    SimMaxSpeed = maximum;
    SimMotorFound = true;
}

bool Refuse(const char* message, const std::string& detail, std::int16_t style, std::int16_t lines = 0) {
    app::ShowMessage(message, detail, style, lines);
    SimGraphWindowOpen = false;
    return false;
}

void RecreateResults() {
    for (std::vector<double>* a :
         {&SimResultCh1, &SimResultCh2, &SimResultCh3, &SimResultCh4, &SimResultCh51, &SimResultCh52, &SimResultCh53,
          &SimResultCh54, &SimResultCh55, &SimResultCh56, &SimResultAux})
        a->assign(kSimResultSize, 0.0);
    SimResultInfo = {};
}

}  // namespace

bool RunMachineSimulation() {
    bool busy = false;
    try {
        const bool analyzer = AnalyzerMachine();
        if (analyzer) RefreshAnalyzerMotorLine();
        SimGraphWindowOpen = true;
        if (!SimMotorFound) return Refuse("0085", "", 48);
        const RunPatternCheck pattern = CheckRunPattern(project::SimPattern, SimMaxSpeed);
        if (!pattern.passed) return Refuse(pattern.message, pattern.detail, 48, pattern.detail.empty() ? 0 : 2);

        RecreateResults();
        app::ShellSetBusyPointer(true);
        busy = true;
        const SimMotorValues motor = MotorRecordFromLine(SimMotorLine, SimTorqueLimit);
        SimPulsesPerRev = motor.pulsesPerRev;
        SimRatedTorque = motor.ratedTorque;
        auto& machine = simulationResults.SimMachineRecord;
        machine = {};
        const double motorInertia = motor.record[0] / kFileInertiaPerKgM2;  // kg m^2, as the analyzer's
        double jTotal = 0, jMotor = 0;
        if (!analyzer) {
            jTotal = static_cast<double>(SimInertia1) + static_cast<double>(SimInertia2);
            jMotor = 1.0;
            SimModelVG2 = SimVG2 / jTotal;
            machine[0] = SimStiffness;
            machine[1] = 0.1;
            machine[2] = SimInertia1;
            machine[3] = SimInertia2;
        } else {
            jTotal = tuning::AnalyzerInertia;
            jMotor = motorInertia;
            SimModelVG2 = SimVG2 / (tuning::AnalyzerInertia / motorInertia);
            machine[7] = tuning::AnalyzerInertia;
            machine[9] = 3000.0 * SimFrictionPercent / vb::CDbl(text::Trim(app::JpnMid(SimMotorLine, 100, 6)));
        }
        if (SimTuningMode == 1) {
            std::array<double, 8> gains{};
            const std::int32_t status =
                kinemath::atu_gain(gains, static_cast<double>(params::SimResponseLevel), jTotal, jMotor);
            if (status != 0) {
                app::ShellSetBusyPointer(false);
                return Refuse("0104", std::to_string(status), 48);
            }
            SimPG1 = gains[2];
            SimPG2 = gains[3];
            SimModelVG2 = gains[4];
            SimVIC = gains[7];
        }
        const std::array<double, 6> gainRecord = GainRecord(SimPG1, SimPG2, SimModelVG2, SimVIC);
        const SimPatternInput input = PatternMatrixOf(project::SimPattern);
        simulationResults.SimPatternTotalTime = input.totalTime;
        std::int32_t status = 0;
        if (!SimUseAnalyzerModel) {
            status = kinemath::rmfc1_kc(SimResultCh51, SimResultCh2, SimResultCh52, input.matrix, SimResultCh3,
                                        SimResultCh54, SimResultCh1, SimResultAux, SimResultCh4, SimResultCh55,
                                        SimResultCh56, kSimulationPeriod, motor.record, machine, gainRecord,
                                        kSimModelConstants, input.totalTime, SimPulsesPerRev, SimResultInfo);
        } else {
            const tuning::AnalyzerModelMatrices& m = tuning::AnalyzerModel;
            status = kinemath::rmfc2_kc(
                SimResultCh51, SimResultCh2, SimResultCh52, input.matrix, SimResultCh3, SimResultCh54, SimResultCh1,
                SimResultAux, SimResultCh4, SimResultCh55, SimResultCh56, kSimulationPeriod, motor.record, machine,
                gainRecord, kSimModelConstants, input.totalTime, m.A, m.B, m.C, m.D, SimPulsesPerRev, SimResultInfo);
        }
        app::ShellSetBusyPointer(false);
        busy = false;
        if (status == 104) return Refuse("0084", "", 0);
        if (status == 105) return Refuse("0087", "", 0);
        if (status != 0) return Refuse("0104", std::to_string(status), 48);
        return true;
    } catch (const vb::VbError& e) {
        if (busy) app::ShellSetBusyPointer(false);
        app::ReportRunTimeError(e);
        SimGraphWindowOpen = false;
        return false;
    }
}

}  // namespace twr::simulation
