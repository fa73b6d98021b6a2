/*
 * Completes, in place, the rows that have an abbreviation but no group yet.
 */
#include "advgs/wizard/conditions_params.h"

#include <vector>

#include "params/param_list_file.h"

namespace twr::advgs::conditions {

namespace {

// The pointers lead into the record itself, so they hold only while it lives and its tables are
// not resized.
std::vector<HeaParamRow*> AllRows(HeaData& record) {
    std::vector<HeaParamRow*> rows;
    for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows})
        for (HeaParamRow& row : *table) rows.push_back(&row);
    rows.push_back(&record.Target.InPosition);
    return rows;
}

}  // namespace

bool FillRowDefinitions(HeaData& record) {
    for (HeaParamRow* row : AllRows(record)) {
        if (row->Abbrev.empty() || !row->GroupNo.empty()) continue;
        // Stops at the first failure; rows completed before it stay completed.
        if (!params::ReadParamListFile(*row)) return false;
    }
    return true;
}

}  // namespace twr::advgs::conditions
