#include "app/param_table.h"

namespace twr::app {

ParamTableState paramTableState;

void ClearParamTable() {
    for (int p = 1; p < kParamTableEntries; ++p) {
        for (int g = 1; g < kParamTableGroups; ++g) ParamTable[p][g] = ParamRecord{};
    }
}

void ResetParamTableState() { paramTableState = {}; }

}  // namespace twr::app
