#include "advgs/records/sim_inputs.h"

#include <cmath>

#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

// The row of `abbrev` as GetHeaParam finds it (the last match of the four tables, then the
// in-position row); false without one.
bool FindRow(const HeaData& record, const std::string& abbrev, std::string& value) {
    bool found = false;
    for (const auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows})
        for (const HeaParamRow& row : *table)
            if (row.Abbrev == abbrev) {
                value = row.Value;
                found = true;
            }
    if (record.Target.InPosition.Abbrev == abbrev) {
        value = record.Target.InPosition.Value;
        found = true;
    }
    return found;
}

double NumberOf(const std::string& text) { return vb::Val(text::ToPointDecimalText(text::Trim(text))); }

}  // namespace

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
