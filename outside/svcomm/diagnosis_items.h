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
    PresentCommand,   // types 21, 22, 24: the present position in command pulses (CMX / CDV)
    HomeCommand,      // and the home position
    InertiaEstimate,  // the machine's estimate of the load-to-motor inertia ratio over its moves
    NotBuilt,         // a source the amplifier does not model yet: answers "no such item"
};

struct DiagnosisItemDef {
    int index;
    const char* meaning;  // what the item is, in its text form
    DiagnosisSource source;
};

// The table's entry of an item; null for an item not in the table (no such item).
const DiagnosisItemDef* FindDiagnosisItem(int index);

}  // namespace twr::svcomm
