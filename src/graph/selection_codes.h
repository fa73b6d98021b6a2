// The graph window's channel and trigger choice as the texts the monitor set-up sends (the
// channel code text, the trigger code text and the trigger level in amplifier units), the two
// readiness flags, and the names the window's labels show. One builder serves the dialogs'
// apply step and the first activation's restore. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::graph {

class clsGraph2;

// The channel choice of a graph object.
struct WaveCommand {
    std::string text;     // 14 hexadecimal digits: digital 1-4, analog 1-3; "FF" channel off
    bool waveOK = false;  // true: at least one channel is on (and, multi-axis, CH1 and CH2 have an axis)
    // Per channel: the signal's name and its caption (both empty for a channel that is off).
    std::array<std::string, 4> digitalName;
    std::array<std::string, 3> analogName, analogCaption;
};

// The trigger choice of a graph object.
struct TriggerCommand {
    std::string text;       // position digit, edge digit, two-digit source code ("00FF" no trigger)
    std::string levelText;  // the level in amplifier units; empty unless the source is analog
    bool trigOK = false;
    bool noTrigger = true;
    std::string sourceName, sourceCaption;  // empty without a trigger
    std::string levelCaption;               // level and unit (analog source only)
    int edgePicture = -1;                   // GraphBtnPicture entry: -1 none, 0 rising, 2 falling
    bool levelFactorZero = false;           // the signal has no level factor: nothing is applied
};

// Builds the channel code text from the graph's selections and the channel axis records. A
// digital channel whose entry has no position text and an analog CH3 whose signal has no caption
// are switched off in the graph; CH1 and CH2 without a caption fall back to codes 0 and 1. Sets
// the graph's channel mode (three channels while CH3 has a signal). Each channel's code comes
// from the tables of its own axis. A code outside the tables raises VbError 9.
WaveCommand BuildWaveCommand(clsGraph2& graph);

// Builds the trigger code text and level text from the graph's trigger and TrigAxis. A source
// whose entry has no name (digital) or caption (analog) is switched off in the graph. In
// multi-axis mode a source without an axis leaves trigOK false. A level factor of 0 leaves trigOK false
// and levelFactorZero set.
TriggerCommand BuildTriggerCommand(clsGraph2& graph);

// Two hexadecimal digits of an analog signal's data number less 17.
std::string AnalogSignalCode(std::int32_t number);
// The code of a digital signal: list 1 its position text, list 2 that text read as hexadecimal
// plus 128.
std::string DigitalSignalCode(const std::string& positionText, int list);
// The level in amplifier units: a level written with decimals is rounded to them (half away
// from zero) and divided by the factor; a whole level is divided and rounded (half to even).
// Empty when the factor is 0.
std::string TriggerLevelInAmplifierUnits(double level, float factor);
// The caption of an axis label: `noAxis` for axis -1, else the prefix text and the number.
std::string AxisLabelText(std::int16_t axis, const std::string& noAxis);
// A TAB-separated list as list items: every piece before a TAB (empty ones too), the rest when
// it is not empty.
std::vector<std::string> SplitTabList(const std::string& text);

}  // namespace twr::graph
