// The off-line simulation of one gain set: the servo loop with the record's parameters, the motor
// and the identified model of one evaluation position follow one command pattern in the math
// library's time simulation; the seven evaluation values go into the result cell and the
// simulated move can be written as a graph file the graph window opens.
//
// The *Core routines run on any thread: they read only their arguments and an OfflineSimContext
// taken on the GUI thread before a run, write only their own response, result and graph file,
// and never show a message: the message they would show comes back as a PendingOfflineMessage
// for the caller to show on the GUI thread. The routines without Core take the context from the
// program's globals and show the message themselves (GUI thread).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "advgs/records/sim_inputs.h"

namespace twr::advgs {

// The program settings a simulation depends on, taken on the GUI thread.
struct OfflineSimContext {
    std::int16_t AmplifierType = 0;
    std::int16_t AmplifierSubKind = 0;
    std::int16_t GraphMltMode = 0;
    std::int16_t SpecialFlag = 0;
};
OfflineSimContext CurrentOfflineSimContext();

// A message a worker hands back instead of showing it; an empty number means none.
struct PendingOfflineMessage {
    std::string Number;
    std::string Detail;
    std::int16_t Buttons = 0;
    std::int16_t Lines = 0;
    bool Empty() const { return Number.empty(); }
};
// Shows a pending message (GUI thread); nothing for an empty one.
void ShowPendingOfflineMessage(const PendingOfflineMessage& message);

// The simulated response of one gain set for one command pattern.
struct SimResponse {
    std::vector<std::array<double, 3>> Traces;  // analog channels 1-3 per sample, scaled and limited
    std::vector<double> DigitalTrace;           // the in-position signal, as the library gives it
    std::vector<double> TimeMs;                 // from 0
    double EvalValue1 = -1.0;                   // in-position break
    double EvalValue2 = -1.0;                   // settling time, ms
    double EvalValue3 = -1.0;                   // overshoot, through ConvertByGear
    double EvalValue4 = -1.0;
    double EvalValue5 = -1.0;
    double EvalValue6 = -1.0;  // simulation check 1 (0 passed)
    double EvalValue7 = -1.0;  // simulation check 2 (0 passed)
    std::int32_t SimFlag = 0;
};

// The capacity of each output trace of one simulation.
inline constexpr std::int32_t kOffGsTraceCapacity = 50000;

// -1 simulated; 0 failed (the message to show, if any, in `message`; nothing for a linear motor
// whose pitch is no number); 3 or more the library status + 2 when `showMessages` is false, the
// response then holding the samples computed and every evaluation value -1.0. A status below 0,
// which the library never gives, fails with "0421" also without messages.
std::int16_t SimulateMachineCore(const OfflineSimContext& context, const HeaData& settings,
                                 const HeaMachineData& machine, const CommandWaveform& command,
                                 const HeaMotorConstants& motor, double sampleStepMs, SimResponse& response,
                                 bool showMessages, PendingOfflineMessage& message);
std::int16_t SimulateMachine(const HeaData& settings, const HeaMachineData& machine, const CommandWaveform& command,
                             const HeaMotorConstants& motor, double sampleStepMs, SimResponse& response,
                             bool showMessages);

// The path of the graph file of result `resultIndex` for the cell file `resultFilePath`: the
// path without its last four characters, "-", the index and ".gpf".
std::string SimulatedGraphPath(const std::string& resultFilePath, std::int32_t resultIndex);
// Writes the response as a graph file (three analog channels when channel 3 has a name).
// -1 written; 0 on any file error (no message).
std::int16_t WriteSimulatedGraphCore(const OfflineSimContext& context, const SimResponse& response,
                                     const HeaData& settings, const HeaMotorConstants& motor, std::int32_t resultIndex,
                                     const std::string& resultFilePath);
std::int16_t WriteSimulatedGraph(const SimResponse& response, const HeaData& settings, const HeaMotorConstants& motor,
                                 std::int32_t resultIndex, const std::string& resultFilePath);

// The evaluation values of a response into a result: both directions equal off-line; values 4
// and 5 are not kept, no other member changes.
void StoreOfflineEvaluation(const SimResponse& response, GsResult& result);

// One evaluation of grid point `resultIndex` in one cell, without the cell file: simulate
// (messages off), the values into `result`, and unless the path is "-1" the graph file. -1 done,
// 0 failed, 3 or more the library status + 2 (the values then -1.0).
std::int16_t EvaluateOfflineCore(const OfflineSimContext& context, const HeaData& settings, GsResult& result,
                                 const HeaMachineData& machine, const HeaMotorConstants& motor,
                                 const std::string& resultFilePath, const CommandWaveform& command,
                                 std::int32_t resultIndex, double sampleStepMs, PendingOfflineMessage& message);
// The same into result `resultIndex` of the cell, then (after a successful simulation, unless the
// path is "-1") the cell's result file; a failed save gives 0. GUI thread.
std::int16_t EvaluateOffline(const HeaData& settings, std::vector<GsResult>& cell, const HeaMachineData& machine,
                             const HeaMotorConstants& motor, const std::string& resultFilePath,
                             const CommandWaveform& command, std::int32_t resultIndex, double sampleStepMs);

}  // namespace twr::advgs
