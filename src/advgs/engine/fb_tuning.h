// The feedback (F/B) tuning of an advanced gain search: before the gain grid is searched, the
// notch, low-pass and vibration-suppression filters and the gains of the axis are tuned from the
// machine characteristics registered for the search (one per evaluation position), and the
// position and velocity loop responses are computed for the wizard's F/B tuning charts. All
// numeric work is the math library's; these routines fix what goes to it and what comes back.
// Failures show their own message ("0114", "0430", "0431", or "0039" with the run-time error's
// number) and give false. GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "advgs/records/hea_records.h"
#include "advgs/records/sim_inputs.h"

namespace twr::advgs {

// The four loop-response curve sets of one evaluation position, each angular frequency (rad/s),
// gain (dB) and phase (degrees) as plain lists. Curves 1 and 2 share their frequencies, as do 3
// and 4; the math library decides which loop and which response each curve stands for.
struct FbLoopResponse {
    std::vector<double> Freq1, Gain1, Phase1;
    std::vector<double> Freq2, Gain2, Phase2;
    std::vector<double> Freq3, Gain3, Phase3;
    std::vector<double> Freq4, Gain4, Phase4;
};

// The driver's modes.
constexpr std::int16_t kFbTuneFull = 0;     // models, filter switches, tuning, loop responses
constexpr std::int16_t kFbTuneRefresh = 1;  // models and loop responses from the rows as they stand

// The sample period of the machine models, and of their responses (1/9000 s as a decimal).
constexpr double kFbModelPeriod = 0.00011111111;
// Angular frequency to Hz, as the tuning's results and charts divide it.
constexpr double kFbRadPerHz = 6.283185308;

// Makes every machine carry its model (identified anew with the GD2 row when InertiaMode is 1,
// else restored from its saved copy) and the model's response; in mode 0 writes the filter
// switches into FILT, NHQ2 (its last digit only), VFBF (its third digit) and VRFT and tunes the
// fifteen items; then computes the loop responses. Nothing is rolled back when a step fails.
bool RunFbTuning(HeaData& record, std::vector<HeaMachineData>& machines, std::vector<FbLoopResponse>& loopResponses,
                 std::int16_t mode);
// Identifies the machine's model from its measured response and series with the total inertia
// (1 + GD2) x MotorInertia / 10000; the machine is unchanged when the library refuses.
bool IdentifyMachineModel(HeaMachineData& machine, const HeaData& record);
// The response of the machine's model at its measured frequencies into ModelFreq, ModelGain,
// ModelPhase.
bool CalcMachineFreqResponse(HeaMachineData& machine);
// Tunes the fifteen items against the record's margin targets and writes the tuned values into
// every row of each item; the rows are unchanged when the library refuses.
bool RunFbGainTune(HeaData& record, const std::vector<HeaMachineData>& machines);
// The loop responses of every position with the items as the rows hold them: MarginResults,
// MarginResults2 and `loopResponses` re-created; all three unchanged when the library refuses.
bool CalcLoopFreqResponse(HeaData& record, const std::vector<HeaMachineData>& machines,
                          std::vector<FbLoopResponse>& loopResponses);

}  // namespace twr::advgs
