/*
 * Turns the values of a measured move into the next steps of a gain search: it judges the set,
 * marks the others that can be skipped and finds the next one to measure. A set number is split
 * into digits, one per searched parameter, and a digit leads through SearchOrder to a grid point.
 * RunJudgement in the result list is the shared state: CalcGSFlg writes it and JudgRunFlg reads
 * it, so a judgement has to be finished before the next set is looked for. The rest builds file
 * names, writes a set to its parameter groups, steps through the cells and computes what the
 * window shows.
 */
#include "advgs/online/online_run.h"

#include <cmath>
#include <exception>

#include "advgs/engine/engine_errors.h"
#include "advgs/engine/gain_grid.h"
#include "advgs/io/test_run.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

constexpr int kOnGsParamGroups = 11;  // groups 0 to 10
constexpr std::size_t kOnGsShownNameLength = 20;

// The 0-based point number of searched parameter k in a set's digits.
int OnGsPointNumber(const HeaData& record, const GainGridDigits& digits, std::size_t k) {
    const SearchParam& p = record.SearchParams.at(k);
    // Digits and the entries of SearchOrder both count from 1, hence the two subtractions. With
    // SearchOrder {3, 1, 2} and digit 1, entry 0 holds 3 and the result is 2.
    return p.SearchOrder.at(static_cast<std::size_t>(digits.at(k) - 1)) - 1;
}

}  // namespace

std::string OnGsResultFilePath(const std::string& folder, int position, int command) {
    return folder + "/OnGsResult" + std::to_string(position) + "-" + std::to_string(command) + ".dat";
}

std::string OnGsGraphFilePath(const std::string& folder, int position, int command, std::int32_t index,
                              std::int16_t pattern) {
    return folder + "/" + std::to_string(position) + "_" + std::to_string(command) + "_" + std::to_string(index) + "_" +
           std::to_string(pattern) + ".gpf";
}

bool OnGsGridSize(const HeaData& record, std::int32_t& size) {
    GainGridDigits largest;
    const bool built = RunEngineStep([&] {
        for (std::int16_t k = 0; k < record.SearchParamCount; ++k)
            largest.push_back(record.SearchParams.at(static_cast<std::size_t>(k)).PointCount);
    });
    if (!built) return false;
    // A local number keeps the caller's size untouched until the numbering has succeeded.
    std::int32_t number = 0;
    if (!IndexOfGainSet(record, largest, number)) return false;
    size = number;
    return true;
}

void StoreMoveValues(GsResult& result, std::int16_t pattern, const OnGsEvalValues& values) {
    // A settling time of 0.25 s is stored as 250; the other two values go in unscaled.
    const double settle = values[0] * 1000.0;
    auto put = [&](bool first) {
        (first ? result.SettlingTime.Dir1 : result.SettlingTime.Dir2) = settle;
        (first ? result.InPosBreak.Dir1 : result.InPosBreak.Dir2) = values[1];
        (first ? result.Overshoot.Dir1 : result.Overshoot.Dir2) = values[2];
    };
    if (pattern == 0 || pattern == 2) put(true);
    if (pattern == 1 || pattern == 2) put(false);
}

std::int16_t JudgRunFlg(const std::vector<GsResult>& results, std::int32_t& index, std::int32_t size) {
    // Counts on a copy, so index keeps its value when the step fails, for instance when results is
    // shorter than size and at() throws. Judgements 2, 2, 0 from index 0 give index 2 and the
    // return value -1.
    std::int32_t n = index;
    const bool ok = RunEngineStep([&] {
        while (n < size && results.at(static_cast<std::size_t>(n)).RunJudgement >= 2) ++n;
    });
    if (!ok) return 0;
    index = n;
    return n >= size ? 2 : -1;
}

bool CalcGSFlg(const HeaData& record, std::vector<GsResult>& results, std::int32_t index, std::int32_t size,
               const OnGsEvalValues& values) {
    try {
        const GainGridDigits digits = GainSetDigits(record, index);
        GsResult& measured = results.at(static_cast<std::size_t>(index));
        const double overshootLimit = vb::CDbl(record.Target.Overshoot);
        // Both flags live outside the loop, so a flag raised by one parameter stays up for the
        // following ones until a class mode of 2 clears it.
        bool flagA = false;
        bool flagB = false;
        const auto count = static_cast<std::size_t>(record.SearchParamCount);
        for (std::size_t k = 0; k < count; ++k) {
            const SearchParam& p = record.SearchParams.at(k);
            if (p.ClassMode1 == 0 && overshootLimit < values[2]) flagA = true;
            if (p.ClassMode1 == 2) flagA = false;
            if (p.ClassMode2 == 0 && p.LowerEnd < values[2]) flagB = true;
            if (p.ClassMode2 == 1 && p.LowerEnd < values[0]) flagB = true;
            if (p.ClassMode2 == 2) flagB = false;
            const auto reference = static_cast<std::int16_t>(OnGsPointNumber(record, digits, k));
            // When both flags are up, flag A decides the direction. The measured set's own
            // judgement is rewritten for each parameter, so the last one leaves its 1 or 0.
            if (flagA || flagB) {
                measured.RunJudgement = 1;
                // Flag A fails towards higher points, flag B towards lower ones.
                if (!MarkResultsAlongParam(results, record, flagA ? -1 : 0, static_cast<std::int16_t>(k), reference,
                                           index, size))
                    return false;
            } else {
                measured.RunJudgement = 0;
            }
        }
        // A set is excluded only when this set's judgement marked it once per searched parameter.
        const double all = -std::pow(2.0, static_cast<double>(count));
        // With two searched parameters the full mark is -4: a result at -2 or -3 falls back to -1,
        // and one at exactly -4 becomes 2, which JudgRunFlg skips. Judgements 0 and 1 match
        // neither test.
        for (GsResult& r : results) {
            if (all < r.RunJudgement && r.RunJudgement < -1) r.RunJudgement = -1;
            if (r.RunJudgement == all) r.RunJudgement = 2;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int GainSetWritePasses(const HeaData& record) {
    // The size test guards the unchecked [0] and [1] below, since the count and the list are
    // separate fields.
    if (record.SearchParamCount != 2 || record.SearchParams.size() < 2) return 1;
    const std::string& a = record.SearchParams[0].Row.Abbrev;
    const std::string& b = record.SearchParams[1].Row.Abbrev;
    return (a == "PG1" && b == "VIC") || (a == "VIC" && b == "PG1") ? 2 : 1;
}

bool WriteGainSetByGroup(const HeaData& record, std::int32_t index, int passes, const OnGsGroupWriter& writeGroup) {
    GainGridDigits digits;
    if (!GainSetOfIndex(record, index, digits)) return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (int g = 0; g < kOnGsParamGroups; ++g) {
            std::vector<std::string> numbers;
            std::vector<std::string> values;
            bool complete = true;
            const bool collected = RunEngineStep([&] {
                for (std::size_t k = 0; k < static_cast<std::size_t>(record.SearchParamCount); ++k) {
                    const SearchParam& p = record.SearchParams.at(k);
                    // Val gives 0 for an empty text, so a parameter without a group matches group
                    // 0 and is caught by the check below before anything is written.
                    if (static_cast<int>(vb::Val(p.Row.GroupNo)) != g) continue;
                    const std::string& value = GainValueText(record, static_cast<int>(k), digits.at(k));
                    if (value.empty() || p.Row.GroupNo.empty() || p.Row.ParamNo.empty()) {
                        // The return leaves only the lambda, so this flag carries the failure out
                        // to the method.
                        complete = false;
                        return;
                    }
                    numbers.push_back(p.Row.ParamNo);
                    values.push_back(value);
                }
            });
            if (!collected || !complete) return false;
            // With parameters in groups 1, 1 and 5, writeGroup is called for group 1 with count 2
            // and then for group 5 with count 1. Groups already written stay written when a later
            // one fails.
            if (numbers.empty()) continue;
            if (!writeGroup(static_cast<std::int16_t>(g), static_cast<std::int16_t>(numbers.size()), numbers, values))
                return false;
        }
    }
    return true;
}

OnGsNextCell NextOnGsCell(const HeaData& record, std::int16_t position, std::int16_t command) {
    // Commands are the inner loop. With 3 commands and 2 positions, (1, 3) gives NextPosition and
    // (2, 3) gives Finished.
    if (command < record.CommandCount) return OnGsNextCell::NextCommand;
    if (position < record.PositionCount) return OnGsNextCell::NextPosition;
    return OnGsNextCell::Finished;
}

void PreviousOnGsCell(const HeaData& record, std::int16_t& position, std::int16_t& command) {
    if (position <= 1 && command <= 1) return;
    if (command <= 1) {
        --position;
        // From (2, 1) with 3 commands the step goes to (1, 3).
        command = record.CommandCount;
    } else {
        --command;
    }
}

int OnGsCellBarPercent(int position, int command, int commandCount, int positionCount) {
    const double cells = static_cast<double>(commandCount) * positionCount;
    if (cells <= 0) return 0;
    // For cell (1, 1) the numerator is already commandCount + 1, so that share is subtracted to
    // start the bar at 0. With 3 commands and 2 positions, cell (2, 3) gives 150 - 67 = 83, five
    // of six cells done.
    const double here = vb::Round((commandCount * position + command) / cells * 100.0);
    const double first = vb::Round((commandCount + 1) / cells * 100.0);
    return static_cast<int>(here - first);
}

std::string ShortOnGsName(const std::string& name, const std::string& more) {
    if (name.size() <= kOnGsShownNameLength) return name;
    // The suffix comes on top of the limit, so the result can be longer than 20.
    return name.substr(0, kOnGsShownNameLength) + more;
}

bool CopyFirstCellToAll(GsResultTable& table, const HeaData& record) {
    try {
        const std::vector<GsResult> first = table.Cell(0, 0);
        for (int p = 0; p < record.PositionCount; ++p)
            for (int c = 0; c < record.CommandCount; ++c) table.Cell(p, c) = first;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace twr::advgs
