// Opening a file of 1 MiB that is no positioning-program file (a CSV export) in the Program Data
// window, through the program's reader with its message, against reading the same bytes whole in
// the same run: the ratio shows that such a file is refused at once instead of being checked
// line by line. A second case times the largest file the reader takes, eight programs of as
// many failing lines as an editor holds, as a figure of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "testrun/program_compiler.h"
#include "testrun/program_editor_text.h"
#include "testrun/program_files.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// A CSV export of sampled values, 1 MiB.
std::string ForeignFile() {
    std::string out;
    char line[64];
    for (long k = 0; out.size() < (1u << 20); ++k) {
        std::snprintf(line, sizeof line, "%ld,%.4f,%.3f,%d\r\n", k, 0.0625 * static_cast<double>(k),
                      1500.0 * static_cast<double>(k % 977) / 977.0 - 750.25, static_cast<int>(k & 1));
        out += line;
    }
    out.resize(1u << 20);
    return out;
}

// Eight programs of 125 lines each, none an instruction.
std::string FullFailingFile() {
    std::string out = "PRG,25,0\r\n";
    for (int p = 0; p < twr::testrun::kProgramCount; ++p)
        out += std::to_string(twr::testrun::kEditorLineLimit) + (p + 1 < twr::testrun::kProgramCount ? " " : "\r\n");
    for (int p = 0; p < twr::testrun::kProgramCount; ++p)
        for (int k = 0; k < twr::testrun::kEditorLineLimit; ++k) out += "XYZ" + std::to_string(k) + "\r\n";
    return out;
}

struct Files {
    fs::path dir;
    twr::forms::ScriptedUi ui;
    twr::forms::ScopedUi scoped{ui};
    Files() {
        dir = fs::temp_directory_path() / ("twr-pgf-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        twr::app::DataFolder = std::string(TWR_BENCH_SOURCE_DATA_DIR) + "/";
        twr::app::AmplifierType = 25;
    }
    ~Files() { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// One open of `path` through the reader and one whole read of it; the seconds of each added.
void OpenAndRead(Files& files, const std::string& path, double& openSeconds, double& readSeconds, bool& refused) {
    files.ui.Clear();
    files.ui.PushButton(1);
    twr::app::SelectedFilePath = path;
    const auto t0 = Clock::now();
    twr::testrun::PgfFileLoad(0);
    const auto t1 = Clock::now();
    const std::string bytes = ReadWhole(path);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(bytes.data());
    refused = !files.ui.Requests().empty();
    openSeconds += std::chrono::duration<double>(t1 - t0).count();
    readSeconds += std::chrono::duration<double>(t2 - t1).count();
}

void ForeignFileAgainstReadingItsBytes(benchmark::State& state) {
    Files files;
    const std::string path = files.Write("export.pgf", ForeignFile());
    double openSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        bool refused = false;
        const double before = openSeconds + readSeconds;
        OpenAndRead(files, path, openSeconds, readSeconds, refused);
        if (!refused) {
            state.SkipWithError("the foreign file was not refused");
            break;
        }
        state.SetIterationTime(openSeconds + readSeconds - before);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = openSeconds / n * 1000.0;
    state.counters["read_ms"] = readSeconds / n * 1000.0;
    state.counters["open_over_read"] = readSeconds > 0 ? openSeconds / readSeconds : 0.0;
}
BENCHMARK(ForeignFileAgainstReadingItsBytes)->UseManualTime()->Unit(benchmark::kMillisecond);

void LargestFailingFile(benchmark::State& state) {
    Files files;
    const std::string path = files.Write("full.pgfn", FullFailingFile());
    double openSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        bool refused = false;
        const double before = openSeconds + readSeconds;
        OpenAndRead(files, path, openSeconds, readSeconds, refused);
        if (refused || twr::testrun::DefaultEditors().editors[7].errors.size() !=
                           static_cast<std::size_t>(twr::testrun::kCheckErrorLimit)) {
            state.SkipWithError("the programs did not reach their editors");
            break;
        }
        state.SetIterationTime(openSeconds + readSeconds - before);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = openSeconds / n * 1000.0;
    state.counters["read_ms"] = readSeconds / n * 1000.0;
}
BENCHMARK(LargestFailingFile)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
