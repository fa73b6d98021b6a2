#include "app/shared_tables.h"

#include "platform/text/vb_error.h"

namespace twr::app {

std::int16_t RangeCheckOff = 0;
ParamListTable TuningParamTable;
ParamListTable GainParamTable;
ParamListTable AnalyzerParamTable;
ParamListTable SimParamTable;
std::int16_t GraphMultiAxisRequest = 0;
std::int16_t HeaAwaitMeasure = 0;
std::array<std::int16_t, 2> HeaMeasureRequest{};
std::int16_t DevSetClosed = 0;
std::string ParamListStation = "-1";

const std::string& ParamListCell(const ParamListTable& table, int row, int column) {
    if (row < 1 || column < 1 || row >= static_cast<int>(table.size()) ||
        column >= static_cast<int>(ParamListRow().size())) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    return table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}
std::array<std::string, kTuningValueRows> TuningValue;
std::array<std::string, 5> GainSearchTexts;

void ResetSharedTables() {
    RangeCheckOff = 0;
    TuningParamTable.clear();
    GainParamTable.clear();
    AnalyzerParamTable.clear();
    SimParamTable.clear();
    GraphMultiAxisRequest = 0;
    HeaAwaitMeasure = 0;
    HeaMeasureRequest.fill(0);
    DevSetClosed = 0;
    ParamListStation = "-1";
    TuningValue.fill(std::string());
    GainSearchTexts.fill(std::string());
}

}  // namespace twr::app
