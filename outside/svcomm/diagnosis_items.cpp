#include "outside/svcomm/diagnosis_items.h"

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

namespace {

constexpr DiagnosisItemDef kItems[] = {
    {2, "cumulative power-on time, whole hours", DiagnosisSource::NotBuilt},
    {3, "number of power-ons", DiagnosisSource::NotBuilt},
    {6, "present absolute position within one revolution, encoder pulses", DiagnosisSource::NotBuilt},
    {7, "present multi-revolution counter, signed", DiagnosisSource::NotBuilt},
    {8, "home position within one revolution, encoder pulses", DiagnosisSource::NotBuilt},
    {9, "home multi-revolution counter, signed", DiagnosisSource::NotBuilt},
    {12, "estimated load-to-motor inertia ratio, one decimal", DiagnosisSource::NotBuilt},
    {14, "friction torque of the last move, % of the rated torque, one decimal", DiagnosisSource::NotBuilt},
    {15, "peak torque of the last move, % of the rated torque, one decimal", DiagnosisSource::NotBuilt},
    {16, "effective torque of the last move, % of the rated torque, one decimal", DiagnosisSource::NotBuilt},
    {17, "estimated total inertia of motor and load, kg cm2, two decimals", DiagnosisSource::NotBuilt},
    {18, "analog command input as read, mV, signed", DiagnosisSource::NotBuilt},
    {19, "analog command input offset, mV, signed", DiagnosisSource::NotBuilt},
    {20, "action: automatic offset adjustment, answers \"0\"", DiagnosisSource::NotBuilt},
    {21, "encoder resolution, pulses per revolution, decimal", DiagnosisSource::EncoderResolution},
    {22, "amplifier software version", DiagnosisSource::Description},
    {23, "present position in command pulses through the electronic gear, signed", DiagnosisSource::NotBuilt},
    {24, "home position in command pulses through the electronic gear, signed", DiagnosisSource::NotBuilt},
};

}  // namespace

const DiagnosisItemDef* FindDiagnosisItem(int index) {
    for (const DiagnosisItemDef& d : kItems)
        if (d.index == index) return &d;
    return nullptr;
}

LONG DiagnosisItemText(const LinkSession& link, LONG index, std::string& text) {
    const DiagnosisItemDef* item = FindDiagnosisItem(static_cast<int>(index));
    if (!item) return SV_DIAG_NO_ITEM;
    const ModelDescription& model = link.Model();
    switch (item->source) {
    case DiagnosisSource::Description: {
        const DiagnosisItem* d = model.FindDiagnosis(item->index);
        if (!d) return SV_DIAG_NO_ITEM;
        text = d->value;
        return SV_OK;
    }
    case DiagnosisSource::EncoderResolution:
        // Offline there is no encoder to ask.
        text = link.ConnectTypeOpen() == CONNECT_OFFLINE ? std::string() : std::to_string(model.motor.pulsesPerRev);
        return SV_OK;
    case DiagnosisSource::NotBuilt: break;
    }
    return SV_DIAG_NO_ITEM;
}

}  // namespace twr::svcomm
