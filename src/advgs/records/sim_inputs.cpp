#include "advgs/records/sim_inputs.h"

#include <cmath>

#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

bool GetCommandWaveform(CommandWaveform& command, const graph::GraphFileRecord& commandFile, double& stepMs) {
    const int channels = commandFile.AnalogChannelCount();
    for (int c = 0; c < channels; ++c) {
        if (commandFile.aChSel[static_cast<std::size_t>(c)] != 4) continue;
        const auto& samples = commandFile.ach[static_cast<std::size_t>(c)];
        if (samples.size() < 2 || commandFile.timeSum.size() < 2) return false;
        command.Samples.assign(samples.begin(), samples.end());
        stepMs = commandFile.timeSum[1];
        return stepMs != 0.0;
    }
    return false;
}

}  // namespace twr::advgs
