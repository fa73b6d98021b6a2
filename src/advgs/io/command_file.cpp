/*
 * Turns a graph file into a command pattern and patterns back into graph records for the
 * simulation. A read passes the file format, then the compatibility decision, and only then copies
 * channels, trigger data and tuning values. The signal code of each analog channel carries through
 * all of this: it marks unused slots, finds the command channel and decides the kind of the record
 * handed on. Results are -1 for yes and 0 for no.
 */
#include "advgs/io/command_file.h"

#include <utility>

#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "graph/graph_file.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace command_file_detail {

// Matched by position with the tuning values of the graph file: entry i names g.tuning[i], so
// reordering would put values under the wrong abbreviation.
constexpr const char* kTuneAbbrevs[15] = {"ATU", "RSP", "FILT", "VRFT", "GD2",  "PG1",  "PG2", "VG2",
                                          "VIC", "NH1", "NHQ1", "NH2",  "NHQ2", "VRF1", "VRF2"};

// A file this amplifier cannot use: the reason, result 0.
std::int16_t RefuseCommandFile(const char* number) {
    app::ShowMessage(number, "", app::kStyleExclamation, 0);
    return 0;
}

}  // namespace command_file_detail

std::int16_t ReadCommandFile(HeaCommandData& record, const std::string& path) {
    using namespace command_file_detail;
    try {
        graph::GraphFileRecord g;
        const graph::GraphFileReadResult read = graph::ReadGraphFile(path, 0, g);
        if (read == graph::GraphFileReadResult::NotGraphFile) return 0;
        // Raised rather than returned, so that the catch below shows the message; the return above
        // stays silent.
        if (read != graph::GraphFileReadResult::Read) vb::RaiseVbError(vb::VbErrInvalidFileFormat);
        const bool three = g.ThreeChannels();
        // The offsets belong to every three-channel recording of the graph window.
        if (three && !g.hasCursorGroup) vb::RaiseVbError(vb::VbErrInputPastEnd);

        // Only sub-kinds 1 and 2 are told apart in a graph file's last line.
        const std::int16_t subKind = g.subKind == 1 || g.subKind == 2 ? g.subKind : 0;
        // Both type and sub-kind must agree. A file sub-kind other than 1 or 2 was folded to 0 and
        // so matches only an amplifier of sub-kind 0.
        const bool same = g.ampType == app::AmplifierType && subKind == app::AmplifierSubKind;
        const bool type12or13 = g.ampType == 12 || g.ampType == 13;
        switch (graph::DecideGraphFileCompatibility(same, graph::GraphMltMode != 0, type12or13, g.extra)) {
        case graph::GraphFileCompatibility::Refuse0317: return RefuseCommandFile("0317");
        case graph::GraphFileCompatibility::Refuse0321: return RefuseCommandFile("0321");
        case graph::GraphFileCompatibility::Refuse0322: return RefuseCommandFile("0322");
        // Loading then continues as for Load; the difference is the state of the graph window's
        // buttons.
        case graph::GraphFileCompatibility::Ask: graph::GraphButtonEnable(-1); break;
        case graph::GraphFileCompatibility::Load: break;
        }

        // Filled locally and moved out at the end, so a refused or failed read leaves the caller's
        // `record` as it was.
        HeaCommandData r;
        const auto n = static_cast<std::size_t>(g.count);
        r.SampleCount = g.count;
        r.TimeAxis = g.timeSum;
        // Cut or padded with zeros to the sample count, as the channels are below: a count of 5
        // with 3 stored times ends in two zeros. Code that indexes times and samples together
        // relies on the equal lengths.
        r.TimeAxis.resize(n, 0.0);
        const int analog = g.AnalogChannelCount();
        for (int c = 0; c < 3; ++c) {
            HeaGraphChannel& ch = r.GraphAnalogChannels[static_cast<std::size_t>(c)];
            ch.Samples.assign(n, 0.0);
            if (c >= analog) {
                // Marks the slot as unused; its samples remain n zeros, so its length still agrees
                // with the time axis.
                ch.SignalCode = -1;
                continue;
            }
            ch.Caption = g.texts.chCaption[static_cast<std::size_t>(c)];
            for (std::size_t i = 0; i < n && i < g.ach[static_cast<std::size_t>(c)].size(); ++i)
                ch.Samples[i] = g.ach[static_cast<std::size_t>(c)][i];
            ch.ScaleText = g.texts.scaleCaption[static_cast<std::size_t>(c)];
            ch.SignalCode = g.aChSel[static_cast<std::size_t>(c)];
            ch.Offset = three ? g.aOffset[static_cast<std::size_t>(c)] : 0;
        }
        for (std::size_t c = 0; c < 4; ++c) {
            HeaGraphChannel& ch = r.DigitalChannels[c];
            ch.Caption = g.texts.digCaption[c];
            ch.Samples.assign(n, 0.0);
            for (std::size_t i = 0; i < n && i < g.dch[c].size(); ++i) ch.Samples[i] = g.dch[c][i];
            ch.SignalCode = g.dChSel[c];
        }
        r.TriggerCaption = g.texts.trigCaption[0];
        r.TrigUp = g.trigUp;
        r.TrigSrc = g.trigSrc;
        r.TrigLev = g.trigLev;
        r.TrigLevVal = g.trigLevVal;
        r.TrigPos = g.trigPos;
        r.GraphTrigPos = g.graphTrigPos;
        r.MotorTypeName = g.texts.motorTypeName;
        r.MachineName = g.texts.machineName;
        r.AxisName = g.texts.ampName;
        r.TuneRows.assign(16, HeaParamRow{});
        for (std::size_t i = 0; i < 15; ++i) {
            r.TuneRows[i].Abbrev = kTuneAbbrevs[i];
            // Without tuning data the rows still get their abbreviations, so a lookup finds the
            // row with an empty value.
            if (g.hasTuning) r.TuneRows[i].Value = g.tuning[i];
        }
        record = std::move(r);
        return -1;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return 0;
    }
}

const HeaGraphChannel* FindCommandChannel(const HeaCommandData& record) {
    const HeaGraphChannel* found = nullptr;
    // The loop runs on after a match, which is what makes the last channel win.
    for (const HeaGraphChannel& ch : record.GraphAnalogChannels)
        if (ch.SignalCode == kCommandSignalCode) found = &ch;
    return found;
}

std::int16_t GetCommandWaveform(std::vector<double>& waveform, const HeaCommandData& record, double& step) {
    try {
        // Cleared first, so a missing command channel or a failure cannot leave an old step
        // behind.
        step = 0;
        if (const HeaGraphChannel* ch = FindCommandChannel(record)) {
            waveform = ch->Samples;
            if (record.TimeAxis.size() < 2) vb::RaiseVbError(vb::VbErrSubscript);
            // The second time equals the sampling interval when the axis starts at 0 with even
            // spacing: times 0, 0.5, 1.0 give 0.5. A second time of 0 makes the result 0.
            step = record.TimeAxis[1];
        }
        return step != 0 ? -1 : 0;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return 0;
    }
}

std::int16_t IsCompleteMove(const HeaGraphChannel& channel) {
    const std::vector<double>& s = channel.Samples;
    // The comparisons with 0 are exact, without tolerance, so a small residual value counts as
    // movement.
    if (s.empty() || s[0] != 0.0) return 0;
    bool moved = false;
    for (double x : s) {
        if (x != 0.0) moved = true;
        // Samples 0, 0, 5, 3, 0 give -1 at the last one; 0, 5, 3 give 0 because the move never
        // returns, and all zeros give 0 because it never starts.
        if (moved && x == 0.0) return -1;
    }
    return 0;
}

std::vector<graph::GraphFileRecord> CommandGraphRecords(const std::vector<HeaCommandData>& records) {
    std::vector<graph::GraphFileRecord> out(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const HeaCommandData& r = records[i];
        graph::GraphFileRecord& g = out[i];
        // The third slot alone decides the kind; ReadCommandFile leaves it at -1 when the file has
        // fewer than three analog channels.
        const bool three = r.GraphAnalogChannels[2].SignalCode != -1;
        g.kind = three ? graph::kGraph3Kind : graph::kGraph2Kind;
        g.count = r.SampleCount;
        g.timeSum = r.TimeAxis;
        // All three slots are copied even for the two-channel kind, so an unused one arrives with
        // code -1 and its zero samples. out[i] belongs to records[i].
        for (std::size_t c = 0; c < r.GraphAnalogChannels.size(); ++c) {
            g.aChSel[c] = r.GraphAnalogChannels[c].SignalCode;
            g.ach[c] = r.GraphAnalogChannels[c].Samples;
        }
    }
    return out;
}

}  // namespace twr::advgs
