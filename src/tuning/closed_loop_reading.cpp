/*
 * Splits the list into runs of neighbouring entries with equal trimmed group, fetches each run's
 * words in one call and spreads status and words back over the run's entries. An entry's place in
 * its run is also its index in the numbers sent and the words returned.
 */
#include "tuning/closed_loop_reading.h"

#include <cstdlib>

#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/host_words.h"
#include "platform/text/vb_string.h"
#include "tuning/closed_loop_rules.h"

namespace twr::tuning {

bool ReadClosedLoopHostBatches(const std::vector<ClosedLoopParamRecord>& params, std::size_t count,
                               std::vector<ClosedLoopRead>& reads) {
    if (count > params.size()) count = params.size();
    // Sized and cleared before the first read, so an early false leaves the remaining entries with
    // value type 0, which ClosedLoopReadSucceeded does not count as a value.
    reads.assign(count, ClosedLoopRead{});
    std::vector<std::string> groups;
    for (std::size_t k = 0; k < count; ++k) groups.push_back(text::Trim(params[k].group));
    for (const GroupRun& run : EqualGroupRuns(groups)) {
        const LONG group = std::atol(ClosedLoopGroupText(params[run.first].group).c_str());
        std::vector<LONG> numbers;
        for (std::size_t k = run.first; k < run.first + run.count; ++k)
            numbers.push_back(std::atol(params[k].number.c_str()));
        std::vector<std::string> words;
        LONG raw = 0;
        comm::CommPtr instance;
        const LONG r = comm::ReadParameterMT(group, numbers, words, static_cast<LONG>(run.count), raw, instance);
        // 0 and -1 skip the check. Any other result goes on unless CheckComResult gives 0, so one
        // bad batch need not end the list.
        if (r != 0 && r != -1 && comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0) == 0) return false;
        for (std::size_t k = run.first; k < run.first + run.count; ++k) {
            ClosedLoopRead& read = reads[k];
            read.status = r;
            // A positive result still carries words, so only 0 and negative results other than -1
            // leave the run's entries blank.
            if (r != -1 && r <= 0) continue;
            const std::size_t at = k - run.first;
            if (at >= words.size()) continue;  // no word came back: no value
            std::string value;
            std::int32_t kind = 0;
            if (params::WordToParamText(static_cast<std::int16_t>(group), static_cast<std::int16_t>(numbers[at]),
                                        words[at], value, kind) != -1)
                continue;  // the conversion failed ("0039" shown): no value
            read.value = text::Trim(value);
            read.valueType = params::HostWordValueType(kind);
        }
    }
    return true;
}

}  // namespace twr::tuning
