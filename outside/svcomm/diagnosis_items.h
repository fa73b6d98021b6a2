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
    NotBuilt,           // a source the amplifier does not model yet: answers "no such item"
};

struct DiagnosisItemDef {
    int index;
    const char* meaning;  // what the item is, in its text form
    DiagnosisSource source;
};

// The table's entry of an item; null for an item not in the table (no such item).
const DiagnosisItemDef* FindDiagnosisItem(int index);

class LinkSession;
// The item's text as the link's amplifier answers it: SV_OK, or SV_DIAG_NO_ITEM. An offline link
// answers item 21 with an empty text and the description's items from the description.
LONG DiagnosisItemText(const LinkSession& link, LONG index, std::string& text);

}  // namespace twr::svcomm
