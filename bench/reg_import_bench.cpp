// Importing a .reg file against exporting the same file: a 1 MiB binary value, written by the
// exporter as wrapped hex lines, must import in time that grows with its length, like the export.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"

namespace {

using namespace twr::reg;
using Clock = std::chrono::steady_clock;

// The one key that both directions work on, below the current user's hive.
constexpr const char* Key = "Software\\RegBench";

void ImportAgainstExport(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    std::vector<BYTE> data(bytes);
    // Repeatable filler cut to eight bits: index 0 gives 7, index 1 gives 138, and index 2 gives
    // 269 - 256 = 13. The odd factor makes every run of 256 bytes hold each byte value once.
    for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<BYTE>(i * 131 + 7);
    if (SetBinary(Hive::CurrentUser, Key, "Blob", data) != ERROR_SUCCESS) {
        state.SkipWithError("cannot write the value");
        return;
    }
    double exportSeconds = 0, importSeconds = 0;
    for (auto _ : state) {
        std::string text;
        auto t0 = Clock::now();
        LONG r = ExportRegText(Hive::CurrentUser, Key, text);
        auto t1 = Clock::now();
        std::string message;
        LONG i = ImportRegText(text, message);
        auto t2 = Clock::now();
        // Both results are checked after the last clock reading, so the check adds to neither
        // time. Leaving the loop early is allowed here because the state has been marked as
        // skipped first.
        if (r != ERROR_SUCCESS || i != ERROR_SUCCESS) {
            state.SkipWithError("export or import failed");
            return;
        }
        exportSeconds += std::chrono::duration<double>(t1 - t0).count();
        importSeconds += std::chrono::duration<double>(t2 - t1).count();
        // With manual timing, this figure alone decides the reported time and the number of
        // iterations; the export shows up only in the counters.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["export_ms"] = exportSeconds / n * 1000.0;
    state.counters["import_ms"] = importSeconds / n * 1000.0;
    state.counters["import_over_export"] = exportSeconds > 0 ? importSeconds / exportSeconds : 0.0;
}
// The sizes are 65,536 and 1,048,576 bytes, a factor of 16. An import that grows with length takes
// about 16 times as long on the second, a quadratic one about 256 times.
BENCHMARK(ImportAgainstExport)->Arg(64 << 10)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A registry store of its own, removed at the end.
    const std::filesystem::path store =
        std::filesystem::temp_directory_path() / ("twr-reg-bench-" + std::to_string(::getpid()) + ".db");
    ::setenv("TWR_REGISTRY", store.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseStore();
    // Runs after CloseStore. A name that does not exist is no error for remove.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix);
    return 0;
}
