#include "app/shared_tables.h"

#include "platform/text/vb_error.h"

namespace twr::app {

SharedTablesState sharedTablesState;

const std::string& ParamListCell(const ParamListTable& table, int row, int column) {
    if (row < 1 || column < 1 || row >= static_cast<int>(table.size()) ||
        column >= static_cast<int>(ParamListRow().size())) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    return table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ResetSharedTables() { sharedTablesState = {}; }

}  // namespace twr::app
