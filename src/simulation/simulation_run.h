// The simulation run after the simulator window's own checks: the motor line refreshed for the
// analyzer's machine, the motor and pattern checked, the records built, the gains taken from the
// response level when asked, the time simulation of servo and machine in the math library, and
// its results kept here for the simulation graph window. GUI thread only; the library call
// blocks it while it simulates.
#pragma once
#include <array>
#include <vector>

namespace twr::simulation {

// Indexes 0 to 50000 of each result array.
inline constexpr std::size_t kSimResultSize = 50001;

struct SimulationResultState {
    // Speeds (rad/s): channels 1, 3, 53, 54; positions (rad): 2, 51, 52; torques (N m): 4, 55, 56.
    std::vector<double> SimResultCh1, SimResultCh2, SimResultCh3, SimResultCh4;
    std::vector<double> SimResultCh51, SimResultCh52, SimResultCh53, SimResultCh54, SimResultCh55, SimResultCh56;
    std::vector<double> SimResultAux;
    std::array<double, 2> SimResultInfo{};  // the sample period (s) and the number of points
    double SimPulsesPerRev = 0;
    double SimRatedTorque = 0;
    std::array<double, 11> SimMachineRecord{};
    double SimPatternTotalTime = 0;
};
extern SimulationResultState simulationResults;

inline std::vector<double>& SimResultCh1 = simulationResults.SimResultCh1;
inline std::vector<double>& SimResultCh2 = simulationResults.SimResultCh2;
inline std::vector<double>& SimResultCh3 = simulationResults.SimResultCh3;
inline std::vector<double>& SimResultCh4 = simulationResults.SimResultCh4;
inline std::vector<double>& SimResultCh51 = simulationResults.SimResultCh51;
inline std::vector<double>& SimResultCh52 = simulationResults.SimResultCh52;
inline std::vector<double>& SimResultCh53 = simulationResults.SimResultCh53;
inline std::vector<double>& SimResultCh54 = simulationResults.SimResultCh54;
inline std::vector<double>& SimResultCh55 = simulationResults.SimResultCh55;
inline std::vector<double>& SimResultCh56 = simulationResults.SimResultCh56;
inline std::vector<double>& SimResultAux = simulationResults.SimResultAux;
inline std::array<double, 2>& SimResultInfo = simulationResults.SimResultInfo;
inline double& SimPulsesPerRev = simulationResults.SimPulsesPerRev;
inline double& SimRatedTorque = simulationResults.SimRatedTorque;

// The sample period of the simulation's results (s).
inline constexpr double kSimulationPeriod = 0.00011;

// Runs the simulation from the shared values (the gains already checked and stored by the
// simulator window). True when the results are ready to show; false after its message ("0085"
// no motor, "0244"/"0245"/"0286" the pattern, "0104" the library refused, "0084"/"0087" the
// simulation's limits, "0039" a run-time error), with SimGraphWindowOpen down again.
bool RunMachineSimulation();

void ResetSimulationResults();

}  // namespace twr::simulation
