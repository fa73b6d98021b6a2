// The axes a recording of several axes runs on: the axis-pair rule of type-24 amplifiers, the
// eight axis slots (channel axes in channel order, the trigger axis last) and the channel code
// text each slot's axis is programmed with. Qt-free; GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "graph/graph_settings.h"

namespace twr::graph {

// On type 24 the axes 2k-1 and 2k form one unit (axis 0 counts as 32): true when a channel of a
// type-24 axis lies on the trigger axis's partner. Reads AnaChAxis, DigChAxis and TrigAxis.
bool AxisPairRuleViolated();

// An entry of the window's axis list: its position, amplifier type and unit (from the list's
// kind and unit texts); found false when the axis is not in the list.
struct AxisEntryInfo {
    bool found = false;
    std::int16_t position = 0;
    std::int16_t type = 0;
    std::int16_t unit = 0;
};
using AxisEntryLookup = std::function<AxisEntryInfo(std::int16_t axis)>;

inline constexpr int kTriggerSlot = 7;

// The axes of one recording cycle.
struct RunSlots {
    std::array<std::int16_t, 8> axis{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::int16_t, 8> type{-1, -1, -1, -1, -1, -1, -1, -1};
    bool channelOnTrigger = false;        // a channel lies on the trigger axis
    bool triggerDefaulted = false;        // TrigAxis had none and took analog channel 1's axis
    std::array<std::string, 8> codeText;  // per slot with an axis: 14 channel code digits
};

// Fills the slots for the next cycle. resetSlots false keeps the slots as they were (type 13
// outside multi-axis mode, where axis 0 marks a free slot). The types and units of the channel
// and trigger axes found in the list are taken over into AnaChAxis, DigChAxis and TrigAxis; a
// trigger without an axis takes analog channel 1's (TrigAxis changed, triggerDefaulted set).
void BuildRunSlots(RunSlots& slots, bool resetSlots, const GraphSetRecord& settings, const AxisEntryLookup& lookup);

// The 14 code digits of one axis: each digital channel's two digits of waveCmd (characters 1-8),
// then each analog channel's (9-14), where the channel's axis kept in the settings is this axis;
// "FF" for every other channel and for digits waveCmd does not hold.
std::string AxisCodeText(const std::string& waveCmd, const GraphSetRecord& settings, std::int16_t axis);

// Puts a trigger axis taken from analog channel 1 back to none.
void ClearDefaultedTrigger();

}  // namespace twr::graph
