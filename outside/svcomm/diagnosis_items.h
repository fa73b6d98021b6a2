// The diagnosis items the simulated amplifier answers with Diagnosis_GetData: one table of what
// each item means, in which text form, and where its value comes from (README.md lists it). The
// windows that read an item show its text unchanged.
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace twr::svcomm {

// Where an item's value comes from.
enum class DiagnosisSource {
    Description,        // a fixed text of the description's "diagnosis" list
    EncoderResolution,  // the motor constants' pulses per revolution, decimal text
    PowerOnHours,       // the station's power-on time over its life, whole hours
    PowerOnCount,       // the station's number of power-ons
    PresentInTurn,      // the absolute encoder: position within one revolution, encoder pulses
    PresentTurns,       // its multi-revolution counter, signed
    HomeInTurn,         // the home position in the same two forms
    HomeTurns,
    PresentCommand,  // types 21, 22, 24: the present position in command pulses (CMX / CDV)
    HomeCommand,     // and the home position
    LoadRatio,       // the amplifier's estimate of the load-to-motor inertia ratio, one decimal
    FrictionTorque,  // of the last move, % of the rated torque, one decimal
    PeakTorque,
    EffectiveTorque,
    TotalInertia,  // from the ratio and the motor constants, kg cm², two decimals
    AnalogInput,   // the analog speed-command input as the amplifier sees it, mV, signed
    AnalogOffset,  // its offset setting, mV, signed
    OffsetAdjust,  // the automatic offset adjustment: answers "0"
    NotBuilt,      // a source the amplifier does not model yet: answers "no such item"
};

struct DiagnosisItemDef {
    int index;
    const char* meaning;  // what the item is, in its text form
    DiagnosisSource source;
};

// The table's entry of an item; null for an item not in the table (no such item).
const DiagnosisItemDef* FindDiagnosisItem(int index);

}  // namespace twr::svcomm
