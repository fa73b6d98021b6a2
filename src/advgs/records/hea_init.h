// A new search record's initial values and the changes of its list of searched parameters.
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

// The tuning-level presets of the margin targets in the locale's form: high gain "7.0" dB and
// "30.0" deg, normal "12.0" dB and "45.0" deg. Set by InitHeaValues.
extern std::string MarginPresetGain1;
extern std::string MarginPresetPhase1;
extern std::string MarginPresetGain2;
extern std::string MarginPresetPhase2;

// The screen-text block of the records ("EC01"): text 42 names an empty on-line signal, text 43
// is the title of a simulated graph.
constexpr const char* kHeaRecordTextBlock = "EC01";

// Fills a new record: the amplifier identification from the current settings, the margin targets
// at the normal preset, the parameter tables (and the final rows) with their definitions and
// initial values from the model's definition file, the targets, PG1 searched with five
// candidates, the graph channels and the options. The steps run in a fixed order; a failed
// screen-text load leaves the record as it was, a failed initial-value or in-position lookup
// stops with the later fields empty (no searched parameter). False then, or after "0039".
bool InitHeaValues(HeaData& record);

// Changes the number of searched parameters: the first ones kept, new ones taken from PG1, PG2,
// VG2, VIC, VRF1, VRF2 (the first not yet searched; an empty entry when all are). False after
// "0039".
bool SetSearchCount(HeaData& record, std::int16_t oldCount, std::int16_t newCount);
// Puts `newAbbrev` into slot `position` of SearchParams (-1: the slot of `oldAbbrev`): its row from
// the definition file, then from GainRows and VibSupRows, its class, five points and candidates.
// False after "0039" for a slot that does not exist.
bool ReplaceSearchParam(HeaData& record, const std::string& oldAbbrev, const std::string& newAbbrev,
                        std::int32_t position);
// The searched parameters' values from the tables (CopySearchValues), then their ranges and
// candidates rebuilt; the rebuild's failures are reported and ignored. True.
bool ResetSearchRanges(HeaData& record);
// Every searched parameter takes the Value of the last row of its abbreviation in GainRows,
// FilterRows, VibSupRows and SystemRows. True.
bool CopySearchValues(HeaData& record);

void ResetInitState();

}  // namespace twr::advgs
