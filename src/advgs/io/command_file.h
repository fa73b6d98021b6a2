// The command patterns registered on the wizard's command page: graph files of a positioning
// move recorded by the graph window, read into the search's own record. The read checks that
// the file suits the connected amplifier and the graph window's multi-axis mode; it changes
// nothing of the graph window's own state (its kind, header and loaded file). GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "graph/graph_file.h"

namespace twr::advgs {

// The monitor signal code of the command pulse frequency: the command channel of a pattern.
inline constexpr std::int16_t kCommandSignalCode = 4;

// One channel of a read graph file.
struct HeaGraphChannel {
    std::string Caption;  // line breaks of the file's "@" as CR LF
    std::vector<double> Samples;
    std::string ScaleText;         // analog channels only
    std::int16_t SignalCode = -1;  // -1: the channel is not in use
    std::int16_t Offset = 0;       // analog channels of three-channel files
};

// One registered command pattern.
struct HeaCommandData {
    std::int32_t SampleCount = 0;
    std::vector<double> TimeAxis;
    std::array<HeaGraphChannel, 3>
        GraphAnalogChannels;  // the command file's own channels, not the off-line search's choice
    std::array<HeaGraphChannel, 4> DigitalChannels;
    std::string TriggerCaption;
    bool TrigUp = false;
    std::int16_t TrigSrc = 0;
    bool TrigLev = false;
    std::int16_t TrigPos = 0;
    double TrigLevVal = 0.0;
    std::int16_t GraphTrigPos = 0;
    std::string MotorTypeName;
    std::string MachineName;
    std::string AxisName;
    // The tuning values recorded with the graph: ATU, RSP, FILT, VRFT, GD2, PG1, PG2, VG2, VIC,
    // NH1, NHQ1, NH2, NHQ2, VRF1, VRF2 (row 15 stays empty); values empty when the file has none.
    std::vector<HeaParamRow> TuneRows;
};

// -1 read; 0 refused or failed: a file of neither graph kind (no message), one recorded on a
// model or in a mode this amplifier cannot use ("0317", "0321", "0322"), or one that cannot be
// read ("0039"). A file of another model that can be used disables the graph window's
// measuring buttons (GraphButtonEnable(-1)), as opening it in the graph window does.
std::int16_t ReadCommandFile(HeaCommandData& record, const std::string& path);

// The samples of the record's command channel (the last analog channel of code 4) into
// `waveform` and the time of its second sample into `step`; -1 when `step` is not 0. Without a
// command channel `waveform` is left as it was and `step` is 0.
std::int16_t GetCommandWaveform(std::vector<double>& waveform, const HeaCommandData& record, double& step);

// The analog channel of code 4 (the last one when several), or nullptr.
const HeaGraphChannel* FindCommandChannel(const HeaCommandData& record);

// -1 when the samples start at 0, leave it, and come back to 0 later (they need not end there).
std::int16_t IsCompleteMove(const HeaGraphChannel& channel);

// The patterns as the off-line simulation reads its commands: graph records holding each
// pattern's time axis and analog channels with their signal codes.
std::vector<graph::GraphFileRecord> CommandGraphRecords(const std::vector<HeaCommandData>& records);

}  // namespace twr::advgs
