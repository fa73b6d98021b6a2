#include "outside/svcomm/diagnosis_items.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

namespace {

constexpr DiagnosisItemDef kItems[] = {
    {2, "cumulative power-on time, whole hours", DiagnosisSource::PowerOnHours},
    {3, "number of power-ons", DiagnosisSource::PowerOnCount},
    {6, "present absolute position within one revolution, encoder pulses", DiagnosisSource::PresentInTurn},
    {7, "present multi-revolution counter, signed", DiagnosisSource::PresentTurns},
    {8, "home position within one revolution, encoder pulses", DiagnosisSource::HomeInTurn},
    {9, "home multi-revolution counter, signed", DiagnosisSource::HomeTurns},
    {12, "estimated load-to-motor inertia ratio, one decimal", DiagnosisSource::InertiaEstimate},
    {14, "friction torque of the last move, % of the rated torque, one decimal", DiagnosisSource::NotBuilt},
    {15, "peak torque of the last move, % of the rated torque, one decimal", DiagnosisSource::NotBuilt},
    {16, "effective torque of the last move, % of the rated torque, one decimal", DiagnosisSource::NotBuilt},
    {17, "estimated total inertia of motor and load, kg cm2, two decimals", DiagnosisSource::NotBuilt},
    {18, "analog command input as read, mV, signed", DiagnosisSource::NotBuilt},
    {19, "analog command input offset, mV, signed", DiagnosisSource::NotBuilt},
    {20, "action: automatic offset adjustment, answers \"0\"", DiagnosisSource::NotBuilt},
    {21, "encoder resolution, pulses per revolution, decimal", DiagnosisSource::EncoderResolution},
    {22, "amplifier software version", DiagnosisSource::Description},
    {23, "present position in command pulses through the electronic gear, signed", DiagnosisSource::PresentCommand},
    {24, "home position in command pulses through the electronic gear, signed", DiagnosisSource::HomeCommand},
};

}  // namespace

const DiagnosisItemDef* FindDiagnosisItem(int index) {
    for (const DiagnosisItemDef& d : kItems)
        if (d.index == index) return &d;
    return nullptr;
}

// The item's text as the link's amplifier answers it: SV_OK, or SV_DIAG_NO_ITEM. An offline link
// answers item 21 with an empty text, the description's items from the description, and no other.
LONG LinkSession::GetDiagnosisData(LONG index, std::string& text) const {
    if (LONG r = Ready(); r < 0) return r;
    const DiagnosisItemDef* item = FindDiagnosisItem(static_cast<int>(index));
    if (!item) return SV_DIAG_NO_ITEM;
    const ModelDescription& model = Model();
    const bool offline = ConnectTypeOpen() == CONNECT_OFFLINE;
    using S = DiagnosisSource;
    if (item->source == S::Description) {
        const DiagnosisItem* d = model.FindDiagnosis(item->index);
        if (!d) return SV_DIAG_NO_ITEM;
        text = d->value;
        return SV_OK;
    }
    if (item->source == S::EncoderResolution) {
        text = offline ? std::string() : std::to_string(model.motor.pulsesPerRev);
        return SV_OK;
    }
    if (offline || item->source == S::NotBuilt) return SV_DIAG_NO_ITEM;
    const std::int64_t perTurn = std::max(1, model.motor.pulsesPerRev);
    // A position as (within one revolution, 0 to a revolution - 1; revolutions, signed).
    auto inTurn = [&](std::int64_t p) { return ((p % perTurn) + perTurn) % perTurn; };
    auto turns = [&](std::int64_t p) { return (p - inTurn(p)) / perTurn; };
    // Command pulses through the electronic gear: encoder pulses x CDV / CMX.
    auto command = [&](std::int64_t p) {
        const auto [cmx, cdv] = amp_.Motion().Gear(Station());
        return cmx > 0 ? static_cast<std::int64_t>(std::trunc(static_cast<double>(p) * cdv / cmx)) : 0;
    };
    const bool gearTypes = model.type == 21 || model.type == 22 || model.type == 24;
    switch (item->source) {
    case S::PowerOnHours: text = std::to_string(amp_.PowerOnHours(Station())); return SV_OK;
    case S::PowerOnCount: text = std::to_string(amp_.PowerOnCount(Station())); return SV_OK;
    case S::PresentInTurn: text = std::to_string(inTurn(amp_.AbsolutePosition(Station()))); return SV_OK;
    case S::PresentTurns: text = std::to_string(turns(amp_.AbsolutePosition(Station()))); return SV_OK;
    case S::HomeInTurn: text = std::to_string(inTurn(amp_.HomePosition(Station()))); return SV_OK;
    case S::HomeTurns: text = std::to_string(turns(amp_.HomePosition(Station()))); return SV_OK;
    case S::InertiaEstimate: {
        const auto ratio = amp_.Motion().InertiaEstimate(Station());
        if (!ratio) return SV_DIAG_NO_ITEM;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", *ratio);
        text = buffer;
        return SV_OK;
    }
    case S::PresentCommand:
        if (!gearTypes) return SV_DIAG_NO_ITEM;
        text = std::to_string(command(amp_.AbsolutePosition(Station())));
        return SV_OK;
    case S::HomeCommand:
        if (!gearTypes) return SV_DIAG_NO_ITEM;
        text = std::to_string(command(amp_.HomePosition(Station())));
        return SV_OK;
    default: break;
    }
    return SV_DIAG_NO_ITEM;
}

}  // namespace twr::svcomm
