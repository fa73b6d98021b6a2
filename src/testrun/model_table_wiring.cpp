/*
 * Hands the model-table loader the point and program routines as hooks, so that it can save both
 * tables before a change and put them back afterwards.
 */
#include "testrun/model_table_wiring.h"

#include <memory>

#include "app/hooks.h"
#include "testrun/point_table.h"
#include "testrun/program_compiler.h"

namespace twr::testrun {

namespace {
struct KeptTables {
    std::array<PointTableRow, kPointTableRows> points;
    ProgramSet programs;
};
}  // namespace

void WireModelTableRoutines() {
    app::Hooks().OpPntDt = &OpPntDt;
    app::Hooks().ClearProgramTable = [] { ClearProgramTable(ProgramTable); };
    app::Hooks().KeepTestRunTables = [] {
        // The void pointer still destroys a KeptTables; RestoreTestRunTables casts it back, so it
        // takes only pointers made here.
        return std::static_pointer_cast<void>(std::make_shared<KeptTables>(KeptTables{PointTableRows, ProgramTable}));
    };
    app::Hooks().RestoreTestRunTables = [](const std::shared_ptr<void>& kept) {
        if (!kept) return;
        const auto& tables = *std::static_pointer_cast<const KeptTables>(kept);
        PointTableRows = tables.points;
        ProgramTable = tables.programs;
    };
}

}  // namespace twr::testrun
