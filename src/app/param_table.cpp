#include "app/param_table.h"

namespace twr::app {

ParamTableType ParamTable;
std::int16_t ParamDataLoaded = 0;
std::int16_t ParamDefLoaded = 0;

void ClearParamTable() {
    for (int p = 1; p < kParamTableEntries; ++p) {
        for (int g = 1; g < kParamTableGroups; ++g) ParamTable[p][g] = ParamRecord{};
    }
}

void ResetParamTableState() {
    for (auto& row : ParamTable) row.fill(ParamRecord{});
    ParamDataLoaded = 0;
    ParamDefLoaded = 0;
}

}  // namespace twr::app
