#include "testrun/model_table_wiring.h"

#include "app/hooks.h"
#include "testrun/point_table.h"
#include "testrun/program_compiler.h"

namespace twr::testrun {

void WireModelTableRoutines() {
    app::Hooks().OpPntDt = &OpPntDt;
    app::Hooks().ClearProgramTable = [] { ClearProgramTable(ProgramTable); };
}

}  // namespace twr::testrun
