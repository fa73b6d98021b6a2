/*
 * Gives each combination of position, command and gain set one job number, which links the two
 * callbacks handed to the pool: one builds a job from the number, the other stores the outcome
 * under it. Inputs are checked and waveforms loaded before the pool starts, because the jobs point
 * into them. Two counters, for jobs handed out and jobs taken back, tell after an early stop which
 * graph files have to go. Early returns and exceptions alike end in the same removal step.
 */
#include "advgs/wizard/offgs_run.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include "advgs/engine/engine_errors.h"
#include "advgs/engine/gain_grid.h"
#include "advgs/engine/offline_pool.h"
#include "advgs/engine/offline_simulation.h"
#include "advgs/engine/result_table.h"
#include "advgs/records/work_folders.h"
#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace offgs_run {
namespace {

// Handlers run inside this call and may set a cancel flag, so the flags are worth reading only
// after it.
void LetEventsRun() { app::CallHook(app::Hooks().processEvents, "app::Hooks().processEvents"); }

bool CancelRequested(const WizardState& s) { return s.OffGsHea.AutoRun ? s.AutoTuneCancelFlg : s.OffGsCancelFlg; }

// The job numbering of the run: position outer, command inner, gain set innermost.
struct JobPlace {
    std::int16_t position;
    std::int16_t command;
    std::int32_t gainSet;
};
// With 2 commands and 3 gain sets, job 10 is position 10 / 6 = 1, command (10 / 3) % 2 = 1, gain
// set 10 % 3 = 1. Both counts must be above zero, which holds for every job number of a run that
// has jobs.
JobPlace PlaceOf(std::size_t job, std::int16_t commands, std::int32_t gainSets) {
    const auto n = static_cast<std::size_t>(gainSets);
    const auto c = static_cast<std::size_t>(commands);
    return {static_cast<std::int16_t>(job / (c * n)), static_cast<std::int16_t>((job / n) % c),
            static_cast<std::int32_t>(job % n)};
}

}  // namespace
}  // namespace offgs_run

std::string OffGsResultFilePath(std::int16_t position, std::int16_t command) {
    // The numbers in the name count from 0, so the first cell is "OffGSResult0-0.dat".
    return OffGsFolder + "/OffGSResult" + std::to_string(position) + "-" + std::to_string(command) + ".dat";
}

bool ActOffGs(WizardState& s, OffGsRunView& view, bool doGetGpf, const std::vector<HeaMachineData>& machines,
              const HeaMotorConstants& motor, const std::vector<graph::GraphFileRecord>& commandFiles) {
    using namespace offgs_run;
    // Graph files written by simulations that were handed out but never taken back; removed when
    // the run stops early, so that the folder holds what a one-by-one run leaves.
    std::vector<std::string> unretiredGraphs;
    // The error code overload keeps a file that cannot be removed from throwing, so the remaining
    // files are still tried.
    auto removeUnretired = [&] {
        std::error_code ec;
        for (const std::string& path : unretiredGraphs) std::filesystem::remove(path, ec);
        unretiredGraphs.clear();
    };
    // Set only at the very end of the step. An early return inside the lambda therefore counts as
    // failure even when no error was raised.
    bool completed = false;
    const bool caught = RunEngineStep([&] {
        const std::int16_t positions = s.OffGsHea.PositionCount;
        const std::int16_t commands = s.OffGsHea.CommandCount;
        // The cell counts are 16-bit.
        if (positions < 0 || commands < 0 || static_cast<std::int32_t>(positions) * commands > INT16_MAX)
            vb::RaiseVbError(vb::VbErrOverflow);
        if (!InitResultArray(s.OffGsResultTable, s.OffGsHea)) return;
        // The cast keeps the value because the product was checked in 32 bits above; 200 positions
        // with 200 commands, 40000 cells, stop there.
        const auto countTotalOffGs = static_cast<std::int16_t>(positions * commands);
        std::int16_t indexOffGs = 0;
        // Taking the point count of each searched parameter as its digit gives lastIndex, which
        // serves below as the number of gain sets: valid indices run from 0 to lastIndex - 1. A
        // negative parameter count is treated as none.
        GainGridDigits last;
        const auto searched = static_cast<std::size_t>(std::max<std::int16_t>(s.OffGsHea.SearchParamCount, 0));
        if (searched > s.OffGsHea.SearchParams.size()) vb::RaiseVbError(vb::VbErrSubscript);
        for (std::size_t j = 0; j < searched; ++j) last.push_back(s.OffGsHea.SearchParams[j].PointCount);
        std::int32_t lastIndex = 0;
        if (!IndexOfGainSet(s.OffGsHea, last, lastIndex)) return;
        if (machines.size() < static_cast<std::size_t>(positions) ||
            commandFiles.size() < static_cast<std::size_t>(commands))
            vb::RaiseVbError(vb::VbErrSubscript);

        // Every command's waveform is read once, before the first simulation.
        std::vector<CommandWaveform> waveforms(static_cast<std::size_t>(commands));
        std::vector<double> stepsMs(static_cast<std::size_t>(commands), 0.0);
        for (std::size_t l = 0; l < waveforms.size(); ++l)
            GetCommandWaveform(waveforms[l], commandFiles[l], stepsMs[l]);
        std::vector<std::string> paths(static_cast<std::size_t>(positions) * static_cast<std::size_t>(commands), "-1");
        if (doGetGpf)
            for (std::int16_t k = 0; k < positions; ++k)
                for (std::int16_t l = 0; l < commands; ++l)
                    paths[static_cast<std::size_t>(k) * static_cast<std::size_t>(commands) +
                          static_cast<std::size_t>(l)] = OffGsResultFilePath(k, l);
        // Returns a reference into paths, which outlives the pool. The index uses the same
        // position-outer order as the job numbers.
        auto pathOf = [&](const JobPlace& p) -> const std::string& {
            return paths[static_cast<std::size_t>(p.position) * static_cast<std::size_t>(commands) +
                         static_cast<std::size_t>(p.command)];
        };

        // The workers read this copy only; the off-line record itself is never handed out.
        const auto source = std::make_shared<const HeaData>(s.OffGsHea);
        // Multiplied as size_t, since cells times gain sets can exceed the 16-bit cell count by
        // far.
        const std::size_t jobCount = static_cast<std::size_t>(countTotalOffGs) * static_cast<std::size_t>(lastIndex);
        std::size_t handedOut = 0;
        std::int16_t lastWarning = 0;
        bool stopped = false;
        std::size_t retired = 0;  // the simulations taken back, the one being taken back included
        // Covers the jobs from retired up to handedOut: with 8 handed out and 5 taken back, the
        // graphs of jobs 5, 6 and 7 are listed. Only paths are collected here; the files go after
        // the step has ended.
        auto noteUnretired = [&] {
            for (std::size_t job = retired; job < handedOut; ++job) {
                const JobPlace p = PlaceOf(job, commands, lastIndex);
                if (pathOf(p) != "-1") unretiredGraphs.push_back(SimulatedGraphPath(pathOf(p), p.gainSet));
            }
        };
        // With no jobs the pool is not started, and PlaceOf is not called with a zero count.
        if (jobCount > 0) try {
                OfflineSimPool pool(CurrentOfflineSimContext());
                pool.Run(
                    jobCount,
                    [&](std::size_t job) {
                        const JobPlace p = PlaceOf(job, commands, lastIndex);
                        OfflineSimJob j;
                        j.record = source;
                        // Machine, waveform and motor are passed by address, so their containers
                        // must not be resized while the pool exists.
                        j.machine = &machines[static_cast<std::size_t>(p.position)];
                        j.command = &waveforms[static_cast<std::size_t>(p.command)];
                        j.motor = &motor;
                        j.sampleStepMs = stepsMs[static_cast<std::size_t>(p.command)];
                        j.evaluate = true;
                        j.applyGainSet = true;
                        j.result = GsResult{};
                        j.resultIndex = p.gainSet;
                        j.resultFilePath = pathOf(p);
                        // Counted at hand-out, because the pool may be several jobs ahead of the
                        // one being taken back.
                        handedOut = job + 1;
                        return j;
                    },
                    [&](std::size_t job, OfflineSimOutcome& out) {
                        // Raised before any return, so the graph of the job that fails or is
                        // cancelled is kept and only later ones are removed.
                        retired = job + 1;
                        const JobPlace p = PlaceOf(job, commands, lastIndex);
                        const std::string& path = pathOf(p);
                        // The cell's start.
                        if (p.gainSet == 0) LetEventsRun();
                        // The message waits until this job's turn, so failures of later jobs
                        // cannot be reported ahead of it. The failed result is not stored.
                        if (out.status == 0) {
                            ShowPendingOfflineMessage(out.message);
                            stopped = true;
                            return false;
                        }
                        std::vector<GsResult>& cell = s.OffGsResultTable.Cell(p.position, p.command);
                        cell.at(static_cast<std::size_t>(p.gainSet)) = out.result;
                        // The result is already in the table; a warning only skips this rewrite of
                        // the cell file. A later warning replaces an earlier one.
                        if (out.status > 2) {
                            lastWarning = out.status;
                        } else if (path != "-1" && !SaveResultFile(s.OffGsHea, cell, path)) {
                            stopped = true;
                            return false;
                        }
                        view.UpDateProgressBarOffGS(p.gainSet, lastIndex, indexOffGs, countTotalOffGs, p.position,
                                                    p.command);
                        // Has to stand between the report and the cancel test, or a cancel made
                        // during this simulation would be noticed one simulation later.
                        LetEventsRun();
                        if (CancelRequested(s)) {
                            stopped = true;
                            return false;
                        }
                        // The cell's end.
                        if (p.gainSet == lastIndex - 1) {
                            // Saved once more because a warning on the last gain set skips the
                            // save above, which would leave the file without that result.
                            if (path != "-1" && !SaveResultFile(s.OffGsHea, cell, path)) {
                                stopped = true;
                                return false;
                            }
                            view.UpDateProgressBarOffGS(lastIndex, lastIndex, indexOffGs, countTotalOffGs, p.position,
                                                        p.command);
                            // Raised after the report, which still belongs to the finished cell.
                            ++indexOffGs;
                            LetEventsRun();
                        }
                        return true;
                    });
            } catch (...) {
                // Unwinding has already destroyed the pool here, so handedOut no longer changes.
                noteUnretired();
                throw;
            }
        if (stopped) {
            noteUnretired();
            return;
        }
        // Each cell was reported with its own indices; the last report shows the whole run done.
        view.UpDateProgressBarOffGS(lastIndex, lastIndex, countTotalOffGs, countTotalOffGs,
                                    static_cast<std::int16_t>(positions - 1), static_cast<std::int16_t>(commands - 1));
        // Both messages show the status less 2: 107 gives "105", and 5 would give "3".
        if (lastWarning == 107)
            app::ShowMessage("0466", "105", app::kStyleExclamation, 0);
        else if (lastWarning != 0)
            app::ShowMessage("0421", std::to_string(lastWarning - 2), app::kStyleExclamation, 0);
        completed = true;
    });
    // Placed outside the step so that it also runs after an exception; after a complete run the
    // list is empty.
    removeUnretired();
    return caught && completed;
}

}  // namespace twr::advgs
