/*
 * Runs simulation jobs on worker threads and returns their outcomes to the caller in the order the
 * jobs were made. Run builds a bounded window of slots, queues pointers to them and waits for the
 * oldest; a worker takes a pointer, calls Execute without the lock and marks the slot done. One
 * mutex guards the queue, the stop flag and the taken and done marks. Run owns the slots, so it
 * must not leave while a worker or the queue still refers to one.
 */
#include "advgs/engine/offline_pool.h"

#include <sched.h>
#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>

#include "advgs/engine/gain_grid.h"
#include "app/message_service.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace {
std::atomic<int> workerOverride{0};
// Jobs in flight per worker: enough that a worker finds the next job at once.
constexpr std::size_t kJobsPerWorker = 3;
}  // namespace

int OfflineSimPool::WorkerCountToUse() {
    const int fixed = workerOverride.load();
    if (fixed > 0) return fixed;
    // The cores this process may run on (fewer than the machine's when it is bound to some).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Both counts are raised to at least 1: hardware_concurrency may return 0, and a pool without
    // threads would have a window of 0 and run nothing.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void OfflineSimPool::SetWorkerCountOverride(int workers) { workerOverride.store(std::max(0, workers)); }

void ResetOfflinePoolState() { workerOverride.store(0); }

OfflineSimPool::OfflineSimPool(const OfflineSimContext& context, int workers) : context_(context) {
    const int count = workers > 0 ? workers : WorkerCountToUse();
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { WorkerLoop(); });
}

OfflineSimPool::~OfflineSimPool() {
    {
        // Setting the flag under the lock keeps a worker from testing it just before the change
        // and then sleeping through the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void OfflineSimPool::Execute(Slot& slot, WorkingCopy& working) const {
    const OfflineSimJob& job = slot.job;
    OfflineSimOutcome& out = slot.outcome;
    try {
        if (!job.record || !job.machine || !job.command || !job.motor) vb::RaiseVbError(vb::VbErrObjectNotSet);
        const HeaData* record = job.record.get();
        if (job.applyGainSet) {
            // The working copy is reused while jobs share one record. Dropping source before
            // copying means a copy that throws halfway is not mistaken for a complete one by the
            // next job.
            if (working.source != job.record) {
                working.source.reset();
                working.record = *job.record;
                working.source = job.record;
            }
            ApplyGainSetCore(working.record, *job.record, job.resultIndex);
            record = &working.record;
        }
        if (job.evaluate) {
            out.result = job.result;
            out.status =
                EvaluateOfflineCore(context_, *record, out.result, *job.machine, *job.motor, job.resultFilePath,
                                    *job.command, job.resultIndex, job.sampleStepMs, out.message);
        } else {
            out.status = SimulateMachineCore(context_, *record, *job.machine, *job.command, *job.motor,
                                             job.sampleStepMs, out.response, false, out.message);
        }
    } catch (const vb::VbError& e) {
        out.status = 0;
        out.message = {"0039", std::to_string(e.number), app::kStyleExclamation, 0};
    } catch (const std::out_of_range&) {
        out.status = 0;
        out.message = {"0039", std::to_string(vb::VbErrSubscript), app::kStyleExclamation, 0};
    } catch (...) {
        // An exception leaving a thread function would end the process, so the rest,
        // std::bad_alloc among them, is reported as out of memory.
        out.status = 0;
        out.message = {"0039", std::to_string(vb::VbErrOutOfMemory), app::kStyleExclamation, 0};
    }
}

void OfflineSimPool::WorkerLoop() {
    WorkingCopy working;
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // An empty queue after the wait means stopping_ is set; jobs still queued at that point
        // are run before the worker leaves.
        if (queue_.empty()) return;
        Slot* slot = queue_.front();
        queue_.pop_front();
        slot->taken = true;
        lock.unlock();
        Execute(*slot, working);
        lock.lock();
        slot->done = true;
        jobDone_.notify_all();
    }
}

std::size_t OfflineSimPool::Run(std::size_t count, const std::function<OfflineSimJob(std::size_t)>& make,
                                const std::function<bool(std::size_t, OfflineSimOutcome&)>& retire) {
    const std::size_t window = kJobsPerWorker * threads_.size();
    std::deque<std::unique_ptr<Slot>> inFlight;
    std::size_t next = 0;
    std::size_t retired = 0;
    // Takes back the jobs not yet started and waits for the others: nothing of this run is left
    // with a worker when Run returns.
    auto drain = [&] {
        std::unique_lock lock(mutex_);
        // A slot marked taken stays with its worker; one still queued is removed and marked done
        // here, since no worker would mark it and the wait below would not end.
        for (const auto& s : inFlight) {
            if (s->taken) continue;
            const auto it = std::find(queue_.begin(), queue_.end(), s.get());
            if (it != queue_.end()) queue_.erase(it);
            s->done = true;
        }
        jobDone_.wait(
            lock, [&] { return std::all_of(inFlight.begin(), inFlight.end(), [](const auto& s) { return s->done; }); });
        inFlight.clear();
    };
    try {
        for (;;) {
            while (next < count && inFlight.size() < window) {
                auto slot = std::make_unique<Slot>();
                slot->job = make(next);
                {
                    std::lock_guard lock(mutex_);
                    queue_.push_back(slot.get());
                }
                workReady_.notify_one();
                inFlight.push_back(std::move(slot));
                ++next;
            }
            if (inFlight.empty()) break;
            {
                std::unique_lock lock(mutex_);
                // Waiting for the front slot alone keeps submission order: if job 3 ends before
                // job 2, it stays in the window until job 2 is retired.
                jobDone_.wait(lock, [&] { return inFlight.front()->done; });
            }
            std::unique_ptr<Slot> front = std::move(inFlight.front());
            inFlight.pop_front();
            // Counted before the call, so a job that retire answers with false is included: false
            // at index 4 makes Run return 5.
            const std::size_t index = retired++;
            if (!retire(index, front->outcome)) break;
        }
    } catch (...) {
        // An exception from make or retire would destroy slots that workers still write to, so
        // they are drained before it travels on.
        drain();
        throw;
    }
    drain();
    return retired;
}

}  // namespace twr::advgs
