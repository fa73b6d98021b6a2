// The diagnosis items the simulated amplifier answers with Diagnosis_GetData: one table of what
// each item means, in which text form, and where its value comes from (README.md lists it). The
// windows that read an item show its text unchanged.
#pragma once
#include <cstdint>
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
    // The load-side encoder of the fully closed loop: its pulses per load revolution, its position
    // within one load revolution and its multi-revolution counter (SV_LOAD_ENCODER_UNPLUGGED
    // while its cable is unplugged; no such item on a model without one).
    LoadEncoderResolution,
    LoadEncoderInTurn,
    LoadEncoderTurns,
    NotBuilt,  // a source the amplifier does not model yet: answers "no such item"
};

struct DiagnosisItemDef {
    int index;
    const char* meaning;  // what the item is, in its text form
    DiagnosisSource source;
};

// The table's entry of an item; null for an item not in the table (no such item).
const DiagnosisItemDef* FindDiagnosisItem(int index);

// An absolute encoder position split as the encoder counts it: the position within one
// revolution (0 to a revolution - 1) and the whole revolutions (signed). The diagnosis items and
// the raw absolute-position reads answer the same split.
std::int64_t EncoderInTurn(std::int64_t position, int pulsesPerRev);
std::int64_t EncoderTurns(std::int64_t position, int pulsesPerRev);

}  // namespace twr::svcomm
