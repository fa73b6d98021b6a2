// Saving and loading a graph file of the longest record (three channels, 51,200 samples) through
// the graph class, against writing and reading the same file's bytes whole in the same run: the
// ratio shows what the list form and the strict checks of every item cost.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "graph/cls_graph2.h"
#include "graph/graph_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using twr::graph::clsGraph2;

void FillRecord(clsGraph2& g) {
    const std::int32_t count = twr::graph::kMaxRecordSamples;
    g.SetNumChMode(1);
    g.SetBuffSize(count);
    for (std::int32_t n = 0; n < count; ++n) {
        g.SetTimeSum(n, n * 0.0625);
        g.SetACh(0, n, 1500.0 * ((n % 977) / 977.0) - 750.25);
        g.SetACh(1, n, (n % 211) * 0.37);
        g.SetACh(2, n, -((n * 7) % 1000) / 3.0);
        for (int c = 0; c < 4; ++c) g.SetDCh(c, n, static_cast<std::int16_t>((n >> c) & 1));
    }
    for (int c = 0; c < 3; ++c) g.SetAChSel(c, static_cast<std::int16_t>(c));
}

// One read of the whole file into memory.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void SaveLoadAgainstWholeFile(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string path = (dir / ("twr-graph-bench-" + std::to_string(::getpid()) + ".gpf")).string();
    const std::string copy = path + ".bytes";
    clsGraph2 source, target;
    FillRecord(source);
    double saveSeconds = 0, loadSeconds = 0, writeSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        twr::app::SelectedFilePath = path;
        auto t0 = Clock::now();
        const bool saved = source.GraphSave() == clsGraph2::SaveResult::Written;
        auto t1 = Clock::now();
        twr::app::SelectedFilePath = path;
        const bool loaded = target.GraphLoad() && target.BuffSize() == twr::graph::kMaxRecordSamples;
        auto t2 = Clock::now();
        if (!saved || !loaded) {
            state.SkipWithError("save or load failed");
            break;
        }
        const std::string bytes = ReadWhole(path);
        auto t3 = Clock::now();
        {
            std::ofstream out(copy, std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        auto t4 = Clock::now();
        const std::string back = ReadWhole(copy);
        auto t5 = Clock::now();
        benchmark::DoNotOptimize(back.data());
        saveSeconds += std::chrono::duration<double>(t1 - t0).count();
        loadSeconds += std::chrono::duration<double>(t2 - t1).count();
        writeSeconds += std::chrono::duration<double>(t4 - t3).count();
        readSeconds += std::chrono::duration<double>(t5 - t4).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    std::filesystem::remove(path);
    std::filesystem::remove(copy);
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = saveSeconds / n * 1000.0;
    state.counters["load_ms"] = loadSeconds / n * 1000.0;
    state.counters["write_ms"] = writeSeconds / n * 1000.0;
    state.counters["read_ms"] = readSeconds / n * 1000.0;
    state.counters["save_over_write"] = writeSeconds > 0 ? saveSeconds / writeSeconds : 0.0;
    state.counters["load_over_read"] = readSeconds > 0 ? loadSeconds / readSeconds : 0.0;
}
BENCHMARK(SaveLoadAgainstWholeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
