// An uncontended wait and release of the named objects every serial and USB exchange and every
// trace line takes, against the bare process-shared primitives in a shared mapping: a robust,
// process-shared mutex for NamedMutex, a process-shared sem_t for a NamedSemaphore of maximum 1.
// Each benchmark reports its own time per pair, the reference's and the ratio.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/named/named.h"

namespace {

using Steady = std::chrono::steady_clock;
using twr::named::kInfinite;
using twr::named::WaitResult;

constexpr int kPairsPerRound = 1000;

// Memory shared as a named object's is: a shared mapping.
void* SharedBlock(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

template <typename Subject, typename Reference>
void Compare(benchmark::State& state, Subject subject, Reference reference) {
    double subjectSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Steady::now();
        for (int i = 0; i < kPairsPerRound; ++i) reference();
        const auto t1 = Steady::now();
        for (int i = 0; i < kPairsPerRound; ++i) subject();
        const auto t2 = Steady::now();
        referenceSeconds += std::chrono::duration<double>(t1 - t0).count();
        subjectSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double pairs = static_cast<double>(state.iterations()) * kPairsPerRound;
    state.counters["named_ns"] = subjectSeconds / pairs * 1e9;
    state.counters["bare_ns"] = referenceSeconds / pairs * 1e9;
    state.counters["named_over_bare"] = referenceSeconds > 0 ? subjectSeconds / referenceSeconds : 0.0;
}

void MutexWaitRelease(benchmark::State& state) {
    auto* bare = static_cast<pthread_mutex_t*>(SharedBlock(sizeof(pthread_mutex_t)));
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(bare, &attributes);
    twr::named::NamedMutex mutex;
    if (!bare || !mutex.Create("TsTrace_Trc_TesselInv", false)) {
        state.SkipWithError("cannot create the mutexes");
        return;
    }
    bool ok = true;
    Compare(
        state,
        [&] {
            ok &= mutex.Wait(kInfinite) == WaitResult::Acquired;
            ok &= mutex.Release();
        },
        [&] {
            pthread_mutex_lock(bare);
            pthread_mutex_unlock(bare);
        });
    if (!ok) state.SkipWithError("a wait or release failed");
    pthread_mutex_destroy(bare);
    munmap(bare, sizeof(pthread_mutex_t));
}
BENCHMARK(MutexWaitRelease)->UseManualTime();

void SemaphoreWaitRelease(benchmark::State& state) {
    auto* bare = static_cast<sem_t*>(SharedBlock(sizeof(sem_t)));
    twr::named::NamedSemaphore semaphore;
    if (!bare || sem_init(bare, 1, 1) != 0 || !semaphore.Create("Semaphore1ForSerialLink", 1, 1)) {
        state.SkipWithError("cannot create the semaphores");
        return;
    }
    bool ok = true;
    Compare(
        state,
        [&] {
            ok &= semaphore.Wait(kInfinite) == WaitResult::Acquired;
            ok &= semaphore.Release(1);
        },
        [&] {
            sem_wait(bare);
            sem_post(bare);
        });
    if (!ok) state.SkipWithError("a wait or release failed");
    sem_destroy(bare);
    munmap(bare, sizeof(sem_t));
}
BENCHMARK(SemaphoreWaitRelease)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // A folder of named objects of its own, removed at the end.
    std::string folder = (std::filesystem::temp_directory_path() / "twr-named-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    setenv("TWR_NAMED_DIR", folder.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    twr::named::ResetNamedObjects();
    std::filesystem::remove_all(folder);
    return 0;
}
