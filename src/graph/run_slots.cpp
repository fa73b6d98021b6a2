#include "graph/run_slots.h"

#include "graph/graph_state.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

std::int16_t As32(std::int16_t axis) { return axis == 0 ? 32 : axis; }

}  // namespace

bool AxisPairRuleViolated() {
    const std::int16_t t = As32(TrigAxis[0]);
    const std::int16_t partner = static_cast<std::int16_t>(t % 2 != 0 ? t + 1 : t - 1);
    for (int c = 0; c < 3; ++c)
        if (AnaChAxis[static_cast<std::size_t>(c + 6)] == 24 && As32(AnaChAxis[static_cast<std::size_t>(c)]) == partner)
            return true;
    for (int d = 0; d < 4; ++d)
        if (DigChAxis[static_cast<std::size_t>(d + 8)] == 24 && As32(DigChAxis[static_cast<std::size_t>(d)]) == partner)
            return true;
    return false;
}

void BuildRunSlots(RunSlots& slots, bool resetSlots, const GraphSetRecord& settings, const AxisEntryLookup& lookup) {
    if (resetSlots) {
        slots.axis.fill(-1);
        slots.type.fill(-1);
    }
    slots.channelOnTrigger = false;
    slots.triggerDefaulted = false;
    if (TrigAxis[0] == -1) {
        TrigAxis[0] = AnaChAxis[0];
        TrigAxis[1] = AnaChAxis[3];
        slots.triggerDefaulted = true;
    }
    slots.axis[kTriggerSlot] = TrigAxis[0];
    if (const AxisEntryInfo e = lookup(TrigAxis[0]); e.found) {
        TrigAxis[2] = e.type;
        TrigAxis[3] = e.unit;
    }
    slots.type[kTriggerSlot] = TrigAxis[2];

    int next = 0;
    // Compares a channel's axis with every slot: a duplicate when it has none or a slot holds it.
    const auto duplicate = [&](std::int16_t axis) {
        if (axis == -1) return true;
        bool dup = false;
        for (int s = 0; s < 8; ++s) {
            if (slots.axis[static_cast<std::size_t>(s)] != axis) continue;
            dup = true;
            if (s == kTriggerSlot) slots.channelOnTrigger = true;
        }
        return dup;
    };
    for (int c = 0; c < 3 && next < kTriggerSlot; ++c) {
        const auto i = static_cast<std::size_t>(c);
        const std::int16_t axis = AnaChAxis[i];
        if (duplicate(axis) || AnaChAxis[i + 9] == -1) continue;
        if (const AxisEntryInfo e = lookup(axis); e.found) {
            AnaChAxis[i + 6] = e.type;
            AnaChAxis[i + 12] = e.unit;
        }
        slots.axis[static_cast<std::size_t>(next)] = axis;
        slots.type[static_cast<std::size_t>(next)] = AnaChAxis[i + 6];
        ++next;
    }
    for (int d = 0; d < 4 && next < kTriggerSlot; ++d) {
        const auto i = static_cast<std::size_t>(d);
        const std::int16_t axis = DigChAxis[i];
        if (duplicate(axis) || settings.dChSel[i] == -1) continue;
        if (const AxisEntryInfo e = lookup(axis); e.found) DigChAxis[i + 8] = e.type;
        slots.axis[static_cast<std::size_t>(next)] = axis;
        slots.type[static_cast<std::size_t>(next)] = DigChAxis[i + 8];
        ++next;
    }
}

std::string AxisCodeText(const std::string& waveCmd, const GraphSetRecord& settings, std::int16_t axis) {
    std::string out;
    const auto digits = [&](int channel, const std::string& axisText) {
        std::string two = text::Mid(waveCmd, 2 * channel - 1, 2);
        if (two.size() != 2 || axisText.empty() || vb::Val(axisText) != axis) two = "FF";
        out += two;
    };
    for (int n = 1; n <= 4; ++n) digits(n, settings.dChAxis[static_cast<std::size_t>(n - 1)]);
    for (int n = 1; n <= 3; ++n) digits(n + 4, settings.aChAxis[static_cast<std::size_t>(n - 1)]);
    return out;
}

void ClearDefaultedTrigger() {
    TrigAxis[0] = -1;
    TrigAxis[1] = 0;
    TrigAxis[2] = 0;
}

}  // namespace twr::graph
