// The conditions page's completion of a parameter set's rows: their definitions from the model's
// definition file (the amplifier reads, the set check and the position unit are the amplifier
// operations' own, advgs/io/amp_params.h). GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "advgs/records/hea_records.h"

namespace twr::advgs::conditions {

// Every row of the four tables and the in-position row without a group takes its group, number,
// name, unit and range from the model's definition file; the values stay. False when a lookup
// failed (it has shown its message).
bool FillRowDefinitions(HeaData& record);

}  // namespace twr::advgs::conditions
