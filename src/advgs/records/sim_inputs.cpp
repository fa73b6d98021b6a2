/*
 * Reads two kinds of simulation input, a command pattern out of a loaded graph file and a number
 * out of a hexadecimal text, and keeps no state between calls.
 */
#include "advgs/records/sim_inputs.h"

#include <cmath>

#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

bool GetCommandWaveform(CommandWaveform& command, const graph::GraphFileRecord& commandFile, double& stepMs) {
    const int channels = commandFile.AnalogChannelCount();
    for (int c = 0; c < channels; ++c) {
        // The first channel with code 4 decides; a later one is not tried, even when this one is
        // too short.
        if (commandFile.aChSel[static_cast<std::size_t>(c)] != 4) continue;
        const auto& samples = commandFile.ach[static_cast<std::size_t>(c)];
        if (samples.size() < 2 || commandFile.timeSum.size() < 2) return false;
        command.Samples.assign(samples.begin(), samples.end());
        // The second time equals the step when the times start at 0. A step of 0 gives false with
        // the samples already copied.
        stepMs = commandFile.timeSum[1];
        return stepMs != 0.0;
    }
    return false;
}

// A hexadecimal value text; an empty text is 0, anything but hexadecimal digits raises 13.
double HexNumberOf(const std::string& text) {
    const std::string t = text::Trim(text);
    // Eight digits fill the 32 bits of v (FFFFFFFF is 4294967295); a ninth would wrap.
    if (t.size() > 8) vb::RaiseVbError(vb::VbErrOverflow);
    std::uint32_t v = 0;
    for (char c : t) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) vb::RaiseVbError(vb::VbErrTypeMismatch);
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return static_cast<double>(v);
}

}  // namespace twr::advgs
