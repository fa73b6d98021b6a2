/*
 * Drives the simulations made around the grid search and handles the channel and list choices.
 * Both runs change a private copy of the record, pass it to SimulateAllPoints, which spreads the
 * command and position combinations over the pool, and judge the returned values before choosing
 * the next PG1. RunGuarded turns a run-time fault or a RunStopped into the result 0. The remaining
 * functions are plain lookups that fill channel settings or convert list indices.
 */
#include "advgs/engine/offline_runs.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "advgs/engine/engine_errors.h"
#include "advgs/engine/gain_grid.h"
#include "advgs/engine/offline_pool.h"
#include "advgs/engine/offline_simulation.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/param_lists.h"
#include "advgs/records/search_values.h"
#include "advgs/records/value_ranges.h"
#include "app/message_service.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

// What the runs keep of one simulation.
struct PointValues {
    // -1.0 marks a value that was not evaluated; a point whose simulation failed keeps it in all
    // four fields.
    double overshoot = -1.0;
    double inPosBreak = -1.0;
    double check2 = -1.0;
    double check1 = -1.0;
};

// A result of a simulation the runs cannot go on from (the message already shown).
struct RunStopped {};

// The command patterns of the command files, read once for a run.
struct CommandSet {
    std::vector<CommandWaveform> waveforms;
    std::vector<double> stepsMs;
};

CommandSet ReadCommands(const HeaData& record, const std::vector<graph::GraphFileRecord>& files) {
    CommandSet set;
    const auto count = static_cast<std::size_t>(std::max<std::int16_t>(record.CommandCount, 0));
    set.waveforms.resize(count);
    set.stepsMs.assign(count, 0.0);
    for (std::size_t c = 0; c < count; ++c) GetCommandWaveform(set.waveforms[c], files.at(c), set.stepsMs[c]);
    return set;
}

// Simulates `record` at every (command, position), commands in the outer loop, on the pool, and
// walks the results in that order. A simulation result of 0 shows its message and stops the run;
// a failed simulation counts with every value -1.0. Indexed [position][command].
std::vector<std::vector<PointValues>> SimulateAllPoints(OfflineSimPool& pool, const HeaData& record,
                                                        const std::vector<HeaMachineData>& machines,
                                                        const HeaMotorConstants& motor, const CommandSet& commands) {
    const auto positions = static_cast<std::size_t>(std::max<std::int16_t>(record.PositionCount, 0));
    const std::size_t commandCount = commands.waveforms.size();
    // The jobs below index machines without a check, so a list shorter than the position count is
    // refused here.
    if (machines.size() < positions) vb::RaiseVbError(vb::VbErrSubscript);
    std::vector<std::vector<PointValues>> points(positions, std::vector<PointValues>(commandCount));
    auto shared = std::make_shared<const HeaData>(record);
    bool stopped = false;
    PendingOfflineMessage stopMessage;
    pool.Run(
        positions * commandCount,
        [&](std::size_t i) {
            OfflineSimJob job;
            job.record = shared;
            // Job number i runs through the positions first: with 3 positions, i = 7 is position 1
            // of command 2. The pointers refer to the caller's containers, which outlive Run.
            job.machine = &machines[i % positions];
            job.command = &commands.waveforms[i / positions];
            job.motor = &motor;
            job.sampleStepMs = commands.stepsMs[i / positions];
            return job;
        },
        [&](std::size_t i, OfflineSimOutcome& out) {
            if (out.status == 0) {
                stopped = true;
                stopMessage = out.message;
                return false;
            }
            PointValues& v = points[i % positions][i / positions];
            // A status other than -1 and 0 is a failed simulation, which leaves the point at -1.0
            // and lets the walk go on.
            if (out.status == -1) {
                v.overshoot = out.response.EvalValue3;
                v.inPosBreak = out.response.EvalValue1;
                v.check2 = out.response.EvalValue7;
                v.check1 = out.response.EvalValue6;
            }
            return true;
        });
    if (stopped) {
        ShowPendingOfflineMessage(stopMessage);
        throw RunStopped{};
    }
    return points;
}

// Neither above 0 nor the mark of a value not evaluated.
bool Clear(double value) { return !(value > 0.0) && value != -1.0; }

void SetGainRows(HeaData& record, const std::string& abbrev, const std::string& value) {
    for (HeaParamRow& row : record.GainRows)
        if (row.Abbrev == abbrev) row.Value = value;
}

// Runs a run's body: a run-time fault shows "0039"; a stop returns 0.
template <typename Body>
std::int16_t RunGuarded(Body&& body) {
    std::int16_t result = 0;
    try {
        if (!RunEngineStep([&] { result = body(); })) return 0;
    } catch (const RunStopped&) {
        return 0;
    }
    return result;
}

}  // namespace

// Tries one PG1 after another and stores the one that ends the search, divided by 1.8, as the new
// centre: a trial value of 90 gives 50. The trials are written to `work`; `search` changes in its
// first PG1 row alone, so an error leaves it as it was.
std::int16_t RunOfflineSearch(HeaData& search, const std::vector<HeaMachineData>& machines,
                              const HeaMotorConstants& motor, const std::vector<graph::GraphFileRecord>& commandFiles,
                              double startPg1) {
    return RunGuarded([&]() -> std::int16_t {
        HeaData work = search;
        // The ladder with the start value in its place; a start above every step comes last.
        std::vector<double> ladder;
        for (int k = 0; k < 10; ++k) ladder.push_back(Pg1LadderValue(k));
        std::size_t place = ladder.size();
        for (std::size_t k = 0; k < ladder.size(); ++k)
            if (ladder[k] >= startPg1) {
                place = k;
                break;
            }
        ladder.insert(ladder.begin() + static_cast<std::ptrdiff_t>(place), startPg1);

        const CommandSet commands = ReadCommands(work, commandFiles);
        const double allowed = NumberOfSetting(search.Target.Overshoot);
        OfflineSimPool pool(CurrentOfflineSimContext());
        int state = 0;  // 0 nothing passed yet, 255 the last point passed, 2 stop here
        for (std::size_t v = 0; v < ladder.size(); ++v) {
            SetGainRows(work, "PG1", vb::CStr(ladder[v]));
            const auto points = SimulateAllPoints(pool, work, machines, motor, commands);
            for (const auto& row : points)
                for (const PointValues& p : row) {
                    // -1.0 has to be excluded separately: an overshoot that was not evaluated does
                    // not exceed the allowed one and would otherwise pass.
                    const bool pass = !(p.overshoot > allowed) && p.overshoot != -1.0 && Clear(p.inPosBreak) &&
                                      Clear(p.check2) && Clear(p.check1);
                    // The state carries over between ladder values: at a single point, passes at
                    // the first two values and a failure at the third end the search at the third.
                    // With several points, a failure after a pass gives 2, and a later pass at the
                    // same value turns it back to 255.
                    if (pass)
                        state = 255;
                    else if (state == 255)
                        state = 2;
                }
            // The start value is the last one tried, whether it passes or not; steps placed after
            // it are not simulated.
            if (v == place) state = 2;
            if (state == 2) {
                for (HeaParamRow& row : search.GainRows)
                    if (row.Abbrev == "PG1") {
                        row.Value = vb::CStr(vb::Round(ladder[v] / 1.8));
                        break;
                    }
                return -1;
            }
        }
        if (state == 0) app::ShowMessage("0433", "", app::kStyleOk, 2);
        return -1;
    });
}

// Simulates the chosen gain set with the searched parameters at the ends of their ranges and,
// while a check fails, lowers PG1 by one grid step and tries again. The first round comes before
// any lowering, so a set that passes at once is not stepped down.
std::int16_t RunOfflineSearchAll(HeaData& chosen, const HeaData& search, const std::vector<HeaMachineData>& machines,
                                 const HeaMotorConstants& motor,
                                 const std::vector<graph::GraphFileRecord>& commandFiles) {
    if (chosen.RecommendedResult == -1) return 0;
    GainGridDigits digits;
    if (!GainSetOfIndex(chosen, chosen.RecommendedResult, digits)) return 0;
    return RunGuarded([&]() -> std::int16_t {
        const auto searched = static_cast<std::size_t>(std::max<std::int16_t>(chosen.SearchParamCount, 0));
        int n = 0;
        bool found = false;
        for (std::size_t k = 0; k < searched && k < chosen.SearchParams.size(); ++k)
            if (chosen.SearchParams[k].Row.Abbrev == "PG1") {
                const SearchParam& p = chosen.SearchParams[k];
                // The digit is a 1-based place in the visiting order and SearchOrder holds 1-based
                // point numbers; n is the 0-based point. A digit of 2 with SearchOrder 3, 1, 2
                // reads the second entry, 1, and gives n = 0.
                n = p.SearchOrder.at(static_cast<std::size_t>(digits.at(k) - 1)) - 1;
                found = true;
                break;
            }
        if (!found) return -1;
        const auto grid = std::find_if(search.SearchParams.begin(), search.SearchParams.end(),
                                       [](const SearchParam& p) { return p.Row.Abbrev == "PG1"; });
        if (grid == search.SearchParams.end()) vb::RaiseVbError(vb::VbErrSubscript);
        // The step scale comes from `search` and is fixed for the run, while ResetSearchRanges
        // below works on `chosen` in every round.
        const SearchParam pg1 = *grid;
        std::string upperText, lowerText, alternative;
        if (!ParseRange(upperText, lowerText, alternative, pg1.Row.Range)) throw RunStopped{};
        const std::int16_t decimals = DecimalPlaces(upperText);

        // One held value per PG1 row, in row order; the restore at the end relies on the same
        // order and count.
        std::vector<std::string> heldPg1;
        for (const HeaParamRow& row : chosen.GainRows)
            if (row.Abbrev == "PG1") heldPg1.push_back(row.Value);
        HeaData work = chosen;
        const CommandSet commands = ReadCommands(work, commandFiles);
        OfflineSimPool pool(CurrentOfflineSimContext());
        do {
            // Repeated in each round, after SetGainRows has stored the lowered PG1 in `chosen`;
            // the ends written to `work` below are read from the ranges it leaves.
            ResetSearchRanges(chosen);
            const auto count = static_cast<std::size_t>(std::max<std::int16_t>(chosen.SearchParamCount, 0));
            for (std::size_t k = 0; k < count && k < chosen.SearchParams.size(); ++k) {
                const SearchParam& p = chosen.SearchParams[k];
                // Parameters go to their upper end, except VIC in the gain table, which takes its
                // lower end. A parameter found in several rows is set in each of them.
                for (auto* table : {&work.GainRows, &work.FilterRows, &work.VibSupRows})
                    for (HeaParamRow& row : *table)
                        if (row.Abbrev == p.Row.Abbrev)
                            row.Value =
                                vb::CStr(table == &work.GainRows && row.Abbrev == "VIC" ? p.LowerEnd : p.UpperEnd);
            }
            const auto points = SimulateAllPoints(pool, work, machines, motor, commands);
            // Both checks must be exactly 0.0, so a failed simulation with its -1.0 counts as not
            // passed. With no points at all the test is true.
            const bool passed = std::all_of(points.begin(), points.end(), [](const auto& row) {
                return std::all_of(row.begin(), row.end(),
                                   [](const PointValues& p) { return p.check2 == 0.0 && p.check1 == 0.0; });
            });
            if (passed) return -1;
            --n;
            // Raised explicitly, because a C++ floating-point division by zero would give an
            // infinity or NaN instead of an error.
            if (pg1.PointCount - 1 == 0 || pg1.LowerEnd == 0.0) vb::RaiseVbError(vb::VbErrDivisionByZero);
            // At least 1.01, so that lowering n still lowers PG1 when both ends are equal.
            const double ratio = std::max(pg1.UpperEnd / pg1.LowerEnd, 1.01);
            // The steps are geometric and continue below the grid: ends 20 and 80 with 3 points
            // give a ratio of 4, so n = 1 is 40, n = 0 is 20 and n = -1 is 10.
            const double stepped =
                vb::Round(pg1.LowerEnd * std::pow(ratio, static_cast<double>(n) / (pg1.PointCount - 1)), decimals);
            const std::string text = vb::CStr(stepped);
            SetGainRows(chosen, "PG1", text);
            // Rounding to the range's decimals can bring a shrinking value to 0, and further steps
            // would stay there.
            if (text == "0") return 0;
        } while (n >= -1000);
        // Never passed: the chosen gain set keeps its PG1.
        std::size_t i = 0;
        for (HeaParamRow& row : chosen.GainRows)
            if (row.Abbrev == "PG1") row.Value = heldPg1[i++];
        app::ShowMessage("0452", "", app::kStyleOk, 2);
        return 0;
    });
}

// Channels are compared by code, and the first three of the record count as used. `list` is
// untouched when the table cannot be read. With `first` "A" and free entries B and C the result is
// "A|B|C".
std::int16_t ListFreeAnalogChannels(const HeaData& settings, std::string& list, const std::string& first) {
    std::vector<AnalogChannelInfo> table;
    if (!ReadAnalogInfoTable(table)) return 0;
    list = first;
    for (const AnalogChannelInfo& row : table) {
        const bool used =
            std::any_of(settings.OffGsAnalogChannels.begin(),
                        settings.OffGsAnalogChannels.begin() +
                            static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, settings.OffGsAnalogChannels.size())),
                        [&](const HeaSignal& s) { return s.SignalCode == row.ChannelCode; });
        if (!used) list += "|" + text::Trim(row.ChannelText);
    }
    return -1;
}

std::int16_t AssignAnalogChannel(HeaData& settings, std::int16_t channel, const std::string& listName) {
    std::vector<AnalogChannelInfo> table;
    if (!ReadAnalogInfoTable(table)) return 0;
    if (channel < 0 || channel > 2 || static_cast<std::size_t>(channel) >= settings.OffGsAnalogChannels.size()) {
        ShowEngineFailure(vb::VbErrSubscript);
        return 0;
    }
    HeaSignal& target = settings.OffGsAnalogChannels[static_cast<std::size_t>(channel)];
    // There is no break, so with equal texts the last row wins. The text is trimmed as in
    // ListFreeAnalogChannels, so that an entry picked from that list is found.
    for (const AnalogChannelInfo& row : table)
        if (text::Trim(row.ChannelText) == listName) {
            target.SignalCode = row.ChannelCode;
            target.SignalName = row.ChannelName;
            target.SignalText2 = row.UnitPerDiv;
        }
    return -1;
}

std::int16_t GetSelectedPosCmd(std::int16_t positionListIndex, std::int16_t commandListIndex, std::int16_t& position,
                               std::int16_t& command, const HeaData& settings) {
    // With 4 positions, index 0 gives 4, one past the last valid position, index 1 gives 0 and
    // index 4 gives 3.
    position = positionListIndex == 0 ? settings.PositionCount : static_cast<std::int16_t>(positionListIndex - 1);
    command = commandListIndex == 0 ? settings.CommandCount : static_cast<std::int16_t>(commandListIndex - 1);
    return -1;
}

}  // namespace twr::advgs
