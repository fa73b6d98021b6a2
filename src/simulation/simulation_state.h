// The machine simulation's shared values: the gains of the simulator window, the motor and machine
// data, the flags of the simulation windows and the moves' speeds of the checked pattern (the
// pattern itself is the project folder's, project/pattern_file.h). The simulation windows exchange
// their data only through these. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::simulation {

struct SimulationState {
    // Gains of the simulator window's boxes.
    double SimPG1 = 35;
    double SimPG2 = 35;
    double SimVG2 = 817;
    double SimVIC = 48.0;
    double SimModelVG2 = 0;
    std::int16_t SimTuningMode = 0;  // 0 manual gains, 1 gains from the response level
    // The simulated motor and machine.
    std::string SimManualMotorName;
    std::string SimMotorLine;  // the motor constant line of the simulated motor
    bool SimMotorFound = false;
    double SimMaxSpeed = 4500;
    double SimRatedSpeed = 3000;
    double SimTorqueLimit = 0;  // 0: the motor constant file's value
    std::int16_t SimFrictionPercent = 20;
    std::int16_t SimMachineSource = 0;  // 0 manual, 1 the analyzer's result, 2 an analyzer file
    bool SimUseAnalyzerModel = false;
    float SimInertia1 = 0;
    float SimInertia2 = 0;
    float SimStiffness = 0;
    double SimLoadInertiaRatio = 1.0;
    double SimResonanceFreq = 2000.0;
    std::string SimAnalyzerFile;
    double SimMotorInertia = 0;  // the chosen motor's inertia (motor constant file's 10^-4 kg m^2)
    float SimInertiaRatioInUse = 5.0F;
    float SimResonanceInUse = 29.8604F;
    // The simulation windows that are open.
    bool SimPatternWindowOpen = false;
    bool SimMotorWindowOpen = false;
    bool SimMotorWindowActive = false;
    bool SimGraphWindowOpen = false;
    bool SimFromAnalyzer = false;  // opened from the analyzer holding a measured result
    // Entry i: the speed of pattern row i when it passed the check as a move, else 0.
    std::array<double, 11> SimMoveSpeed{};
};
extern SimulationState simulationState;

inline double& SimPG1 = simulationState.SimPG1;
inline double& SimPG2 = simulationState.SimPG2;
inline double& SimVG2 = simulationState.SimVG2;
inline double& SimVIC = simulationState.SimVIC;
inline double& SimModelVG2 = simulationState.SimModelVG2;
inline std::int16_t& SimTuningMode = simulationState.SimTuningMode;
inline std::string& SimManualMotorName = simulationState.SimManualMotorName;
inline std::string& SimMotorLine = simulationState.SimMotorLine;
inline bool& SimMotorFound = simulationState.SimMotorFound;
inline double& SimMaxSpeed = simulationState.SimMaxSpeed;
inline double& SimRatedSpeed = simulationState.SimRatedSpeed;
inline double& SimTorqueLimit = simulationState.SimTorqueLimit;
inline std::int16_t& SimFrictionPercent = simulationState.SimFrictionPercent;
inline std::int16_t& SimMachineSource = simulationState.SimMachineSource;
inline bool& SimUseAnalyzerModel = simulationState.SimUseAnalyzerModel;
inline float& SimInertia1 = simulationState.SimInertia1;
inline float& SimInertia2 = simulationState.SimInertia2;
inline float& SimStiffness = simulationState.SimStiffness;
inline double& SimLoadInertiaRatio = simulationState.SimLoadInertiaRatio;
inline double& SimResonanceFreq = simulationState.SimResonanceFreq;
inline std::string& SimAnalyzerFile = simulationState.SimAnalyzerFile;
inline double& SimMotorInertia = simulationState.SimMotorInertia;
inline float& SimInertiaRatioInUse = simulationState.SimInertiaRatioInUse;
inline float& SimResonanceInUse = simulationState.SimResonanceInUse;
inline bool& SimPatternWindowOpen = simulationState.SimPatternWindowOpen;
inline bool& SimMotorWindowOpen = simulationState.SimMotorWindowOpen;
inline bool& SimMotorWindowActive = simulationState.SimMotorWindowActive;
inline bool& SimGraphWindowOpen = simulationState.SimGraphWindowOpen;
inline bool& SimFromAnalyzer = simulationState.SimFromAnalyzer;
inline std::array<double, 11>& SimMoveSpeed = simulationState.SimMoveSpeed;

void ResetSimulationState();

}  // namespace twr::simulation
