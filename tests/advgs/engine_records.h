// Small search records for the engine's tests: searched parameters with their candidate texts
// visited in ascending order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"

namespace twr::test {

inline advgs::SearchParam Searched(const std::string& abbrev, const std::vector<std::string>& candidates) {
    advgs::SearchParam p;
    p.Row.Abbrev = abbrev;
    p.PointCount = static_cast<std::int16_t>(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) p.SearchOrder.push_back(static_cast<std::int16_t>(i + 1));
    p.Candidates = candidates;
    return p;
}

inline advgs::SearchParam Searched(const std::string& abbrev, int points) {
    std::vector<std::string> candidates;
    for (int i = 1; i <= points; ++i) candidates.push_back(std::to_string(i * 10));
    return Searched(abbrev, candidates);
}

inline advgs::HeaData SearchRecord(std::vector<advgs::SearchParam> params, std::int16_t positions = 1,
                                   std::int16_t commands = 1) {
    advgs::HeaData record;
    record.SearchParams = std::move(params);
    record.SearchParamCount = static_cast<std::int16_t>(record.SearchParams.size());
    record.PositionCount = positions;
    record.CommandCount = commands;
    return record;
}

}  // namespace twr::test
