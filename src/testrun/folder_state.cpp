#include "testrun/folder_state.h"

#include "testrun/point_table.h"

namespace twr::testrun {

void ResetFolderState() { ResetPointTableState(); }

}  // namespace twr::testrun
