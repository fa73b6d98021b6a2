#include "advgs/records/hea_records.h"

#include "platform/text/vb_error.h"

namespace twr::advgs {

HeaData HeaEditData;
HeaData HeaConditionsCopy;
GsResultTable OnGsHandoverTable;

namespace {

template <class Visit>
void ForEachSearchedRow(HeaData& record, Visit visit) {
    for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows}) {
        for (HeaParamRow& r : *table) visit(r);
    }
    visit(record.Target.InPosition);
}

}  // namespace

void GsResultTable::Resize(int positions, int commands, int results) {
    if (positions < 0 || commands < 0 || results < 0) vb::RaiseVbError(vb::VbErrSubscript);
    positions_ = positions;
    commands_ = commands;
    cells_.assign(static_cast<std::size_t>(positions + 1) * static_cast<std::size_t>(commands + 1),
                  std::vector<GsResult>(static_cast<std::size_t>(results)));
}

std::vector<GsResult>& GsResultTable::Cell(int position, int command) {
    if (position < 0 || position > positions_ || command < 0 || command > commands_ || cells_.empty()) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    return cells_[static_cast<std::size_t>(position) * static_cast<std::size_t>(commands_ + 1) +
                  static_cast<std::size_t>(command)];
}

const std::vector<GsResult>& GsResultTable::Cell(int position, int command) const {
    return const_cast<GsResultTable*>(this)->Cell(position, command);
}

bool GetHeaParam(HeaParamRow& row, const HeaData& record, const std::string& abbrev) {
    ForEachSearchedRow(const_cast<HeaData&>(record), [&](const HeaParamRow& r) {
        if (r.Abbrev == abbrev) row = r;
    });
    return true;
}

bool SetHeaParam(const HeaParamRow& row, HeaData& record, const std::string& abbrev) {
    const HeaParamRow given = row;  // `row` may be one of the record's own rows
    ForEachSearchedRow(record, [&](HeaParamRow& r) {
        if (r.Abbrev == abbrev) r = given;
    });
    return true;
}

bool GetChosenResultIndex(std::int32_t& index, const HeaData& record) {
    if (record.UserResult >= 0) {
        index = record.UserResult;
    } else if (record.RecommendedResult >= 0) {
        index = record.RecommendedResult;
    } else {
        index = 1;
    }
    return true;
}

void ResetRecordsState() {
    HeaEditData = {};
    HeaConditionsCopy = {};
    OnGsHandoverTable = {};
}

}  // namespace twr::advgs
