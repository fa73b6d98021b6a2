// A fixed set of worker threads that run off-line simulations of gain sets at once and hand the
// finished ones back to the submitting thread strictly in submission order, so that a caller
// walking them sees every result and message as a one-at-a-time loop would.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "advgs/engine/offline_simulation.h"

namespace twr::advgs {

// One simulation: the record (read only; the submitter prepares it, the jobs share it), the
// position's machine, the command and the motor, which the submitter keeps alive until the job
// is retired. With `evaluate` the job is EvaluateOfflineCore into `result` (graph file included),
// otherwise SimulateMachineCore with messages off. With `applyGainSet` the worker first writes gain
// set `resultIndex` of `record` into a working copy of the record that it keeps for itself
// (ApplyGainSetCore) and simulates that copy; the record itself stays as it is.
struct OfflineSimJob {
    std::shared_ptr<const HeaData> record;
    const HeaMachineData* machine = nullptr;
    const CommandWaveform* command = nullptr;
    const HeaMotorConstants* motor = nullptr;
    double sampleStepMs = 0.0;
    bool evaluate = false;
    bool applyGainSet = false;
    GsResult result;  // the result the evaluation starts from
    std::int32_t resultIndex = 0;
    std::string resultFilePath = "-1";
};

struct OfflineSimOutcome {
    std::int16_t status = 0;
    SimResponse response;  // of a simulation job
    GsResult result;       // of an evaluation job
    PendingOfflineMessage message;
};

class OfflineSimPool {
public:
    // `workers` 0: the count WorkerCountToUse gives.
    explicit OfflineSimPool(const OfflineSimContext& context, int workers = 0);
    ~OfflineSimPool();
    OfflineSimPool(const OfflineSimPool&) = delete;
    OfflineSimPool& operator=(const OfflineSimPool&) = delete;

    int WorkerCount() const { return static_cast<int>(threads_.size()); }

    // Runs jobs 0 .. count-1, made by `make` in order on this thread, keeping a few per worker in
    // flight. Each finished job goes to `retire` on this thread, in submission order; `retire`
    // returning false stops the run: no further job is handed out, the jobs in flight are waited
    // for and discarded. The number of jobs retired.
    std::size_t Run(std::size_t count, const std::function<OfflineSimJob(std::size_t)>& make,
                    const std::function<bool(std::size_t, OfflineSimOutcome&)>& retire);

    // The cores this process may run on (at least 1), or the count fixed by SetWorkerCountOverride.
    static int WorkerCountToUse();
    // Fixes the worker count of new pools (tests and benchmarks); 0 goes back to the cores.
    static void SetWorkerCountOverride(int workers);

private:
    struct Slot {
        OfflineSimJob job;
        OfflineSimOutcome outcome;
        bool taken = false;
        bool done = false;
    };
    // A worker's own copy of the record its gain sets are applied to, taken afresh whenever a job
    // brings another record.
    struct WorkingCopy {
        std::shared_ptr<const HeaData> source;
        HeaData record;
    };
    void WorkerLoop();
    void Execute(Slot& slot, WorkingCopy& working) const;

    OfflineSimContext context_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable jobDone_;
    std::deque<Slot*> queue_;
    bool stopping_ = false;
};

void ResetOfflinePoolState();

}  // namespace twr::advgs
