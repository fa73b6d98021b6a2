// A monitoring read of 1024 values from the slot's result block, with the generation word read
// before and after the copy, against a plain copy of the whole 4114-byte block. The block is
// filled as the logger fills it; the bench holds the logger's presence mutex itself, in a folder of
// named objects of its own. Reports the time per read of each and the ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/plc/abi/monitoring_blocks.h"
#include "outside/plc/abi/plc_helper_programs.h"
#include "platform/named/named.h"
#include "plc_middleware/monitoring_channel.h"
#include "plc_middleware/shared_objects.h"

namespace {

using Steady = std::chrono::steady_clock;
// The clock is read only around groups of this many calls, so its own cost is spread thin; the
// same constant turns the sums back into time per read at the end.
constexpr int kReadsPerRound = 1000;

void MonitoringRead(benchmark::State& state) {
    char folder[] = "/tmp/twr-bench-named-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no folder for the named objects");
        return;
    }
    // Set before the first named object is created, so that the objects made below land in the new
    // folder.
    setenv("TWR_NAMED_DIR", folder, 1);
    {
        // Declared first in this scope and so destroyed last: the mutex outlives the channel and
        // both mappings.
        twr::named::NamedMutex logger;
        logger.Create(twr::plc::kMonitoringLoggerPresenceMutex, false);
        twr::plcmw::MonitoringChannel channel;
        PlcOpenRecord record{};
        record.length = sizeof record;
        // The explicit length keeps the zero byte after the name, giving 3 bytes; without it the
        // string would stop at the zero and hold 2.
        const std::string names("D0\0", 3);
        bool ready = channel.Open(record, "HOST", 10, 0, 1, PlcTransientPath{}, 0) == 0 &&
                     channel.Register(1024, names.data(), names.size(), twr::plc::kRequestDeviceBlock) == 0;
        twr::named::NamedFileMapping table =
            twr::plcmw::OpenNamedFileMapping(false, twr::plc::kMonitoringSlotTableName);
        // The block's name is built from the channel's slot index, so this has to follow the
        // channel's setup.
        twr::named::NamedFileMapping result = twr::plcmw::OpenNamedFileMapping(
            false, twr::plc::MonitoringBlockName(twr::plc::kMonitoringResultBlockPrefix, channel.SlotIndex()));
        ready = ready && table.IsOpen() && result.IsOpen();
        // A failed setup takes this branch instead of returning, so the cleanup at the end still
        // runs.
        if (!ready) {
            state.SkipWithError("the channel cannot be set up");
        } else {
            // What the logger writes for a block of 1024 values.
            auto* block = static_cast<twr::plc::MonitoringResultBlock*>(result.View());
            block->valueCount = 1024;
            for (std::uint32_t i = 0; i < 1024; ++i) block->values[i] = i;
            // Count and values are written first and these two words last, with release order, so
            // a reader that sees the words through an acquiring load also sees the finished block.
            twr::plc::StoreRelease(twr::plc::DataValidWord(block), std::uint16_t{2});
            twr::plc::StoreRelease(twr::plc::RequestFlagWord(table.View(), channel.SlotIndex()), 0);
            std::vector<std::uint32_t> values(1024);
            std::vector<unsigned char> copy(sizeof(twr::plc::MonitoringResultBlock));
            double readSeconds = 0, copySeconds = 0;
            bool ok = true;
            for (auto _ : state) {
                const auto t0 = Steady::now();
                for (int i = 0; i < kReadsPerRound; ++i) {
                    std::memcpy(copy.data(), result.View(), copy.size());
                    benchmark::DoNotOptimize(copy.data());
                }
                const auto t1 = Steady::now();
                for (int i = 0; i < kReadsPerRound; ++i) {
                    std::uint32_t count = 0;
                    std::int32_t condition = 0, step = 0;
                    // A failure is only remembered here and reported after the loop. The count
                    // starts at 0 for each read, so a 1024 left from an earlier read cannot pass
                    // the test.
                    ok &= channel.Read(count, condition, step, values.data(), values.size()) == 0 && count == 1024;
                    benchmark::DoNotOptimize(values.data());
                }
                const auto t2 = Steady::now();
                copySeconds += std::chrono::duration<double>(t1 - t0).count();
                readSeconds += std::chrono::duration<double>(t2 - t1).count();
                // Only the channel reads become the benchmark's time; the plain copies show up in
                // the counters alone.
                state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
            }
            if (!ok) state.SkipWithError("a read failed");
            // With 50 iterations this is 50,000 reads, and 0.01 s in total gives 200 ns per read.
            const double reads = static_cast<double>(state.iterations()) * kReadsPerRound;
            state.counters["read_ns"] = readSeconds / reads * 1e9;
            state.counters["memcpy_ns"] = copySeconds / reads * 1e9;
            state.counters["read_over_memcpy"] = copySeconds > 0 ? readSeconds / copySeconds : 0.0;
        }
    }
    // Runs after the inner scope has destroyed the mutex, channel and mappings, and before their
    // folder is deleted.
    twr::named::ResetNamedObjects();
    std::filesystem::remove_all(folder);
}
BENCHMARK(MonitoringRead)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
