#include "app/shared_tables.h"

namespace twr::app {

std::int16_t RangeCheckOff = 0;
ParamListTable TuningParamTable;
ParamListTable GainParamTable;
ParamListTable SimParamTable;
std::array<std::string, kTuningValueRows> TuningValue;
std::array<std::string, 5> GainSearchTexts;

void ResetSharedTables() {
    RangeCheckOff = 0;
    TuningParamTable.clear();
    GainParamTable.clear();
    SimParamTable.clear();
    TuningValue.fill(std::string());
    GainSearchTexts.fill(std::string());
}

}  // namespace twr::app
