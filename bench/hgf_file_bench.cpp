// Saving and loading a machine-analyzer file of the largest result (a model of order 150: 25,376
// records) through the analyzer's writer and reader, against writing the same bytes whole the
// same safe way (a temporary file flushed to the disk, then renamed) and reading them whole, in
// the same run: the ratios show what the number texts and the checks cost.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "analyzer/analyzer_file.h"
#include "app/startup.h"
#include "platform/vbrt/vb_file.h"
#include "tuning/analyzer_result.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace twr::tuning;

// Fills the program's global result in place, because SaveHgfFile is handed only the window and
// not the numbers. It has to run before the first save.
void FillResult() {
    for (auto* v : {&AnalyzerGain, &AnalyzerPhase, &AnalyzerFreq}) {
        (*v)[0] = 1;
        (*v)[1] = 500;
    }
    // Slots 0 and 1 hold the dimensions, so the data starts at 2. The exponent goes from 0 at k =
    // 2 to 1 at k = 501, which takes the frequency from 0.628 to 0.628 * 45000 = 28274.
    for (std::size_t k = 2; k < kAnalyzerVectorSize; ++k) {
        AnalyzerFreq[k] = 0.6283185308 * std::pow(45000.0, static_cast<double>(k - 2) / 499.0);
        AnalyzerGain[k] = -20 * std::log10(static_cast<double>(k)) + 1e-3 * std::sin(static_cast<double>(k));
        AnalyzerPhase[k] = -90 - 0.3456789 * static_cast<double>(k);
    }
    for (auto* v : {&AnalyzerTm222, &AnalyzerTm177, &AnalyzerTm711, &AnalyzerWr222, &AnalyzerWr177, &AnalyzerWr711}) {
        (*v)[0] = 1;
        (*v)[1] = static_cast<double>(v->size() - 2);
        // The element count in slot 1 leaves out the two leading slots. A sine over 3 gives long
        // fractions rather than round numbers.
        for (std::size_t k = 2; k < v->size(); ++k) (*v)[k] = std::sin(0.01 * static_cast<double>(k)) / 3;
    }
    AnalyzerModelMatrices& m = AnalyzerModel;
    m.A[0] = m.A[1] = 150;
    // The 150 * 150 elements follow the two dimension slots and end at 22501, hence the bound
    // 22502. The first is 1/3 - 2e-7.
    for (std::size_t k = 2; k < 22502; ++k) m.A[k] = 1.0 / static_cast<double>(k + 1) - 1e-7 * static_cast<double>(k);
    m.B[0] = 150, m.B[1] = 1, m.C[0] = 1, m.C[1] = 150, m.D[0] = m.D[1] = 1, m.D[2] = 0.0123;
    // B is a column and C a row of 150 elements, so one index from 2 to 151 fills both.
    for (std::size_t k = 2; k < 152; ++k)
        m.B[k] = 2.5e-6 * static_cast<double>(k), m.C[k] = -1234.5678901 / static_cast<double>(k);
    SimSamplePeriod = 0.00011111111111;
    MarkerFreq1 = 775.66;
    MarkerFreq2 = 2870.03;
    for (std::size_t i = 1; i <= 10; ++i) AnalyzerParamText[i] = "100";
}

// The window's set-up as the writer reads it.
class BenchWindow : public twr::analyzer::AnalyzerFileView {
public:
    // Fixed texts, built anew on each call, so repeated saves see the same set-up.
    twr::tuning::HgfSettings Settings() const override {
        twr::tuning::HgfSettings s;
        s.torqueText = "50";
        s.strokeText = "10";
        s.inputCode = "0";
        s.measuredCode = "3";
        s.unitFactorText = "3276.8";
        return s;
    }
};

// Opens at the end so that tellg gives the size, then goes back to the start and reads in one
// call. The file must exist and be readable.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void SaveLoadAgainstWholeFile(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    // The process id keeps two runs at the same time from sharing a file.
    const std::string path = (dir / ("twr-hgf-bench-" + std::to_string(::getpid()) + ".hgf")).string();
    const std::string copy = path + ".bytes";
    FillResult();
    BenchWindow window;
    double saveSeconds = 0, loadSeconds = 0, writeSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        twr::app::SelectedFilePath = path;
        auto t0 = Clock::now();
        twr::analyzer::SaveHgfFile(window);
        auto t1 = Clock::now();
        // Set again so that the load does not depend on what the save left in this global.
        twr::app::SelectedFilePath = path;
        const bool loaded = twr::analyzer::LoadHgfForAnalyzer(window) && AnalyzerModel.A[0] == 150;
        auto t2 = Clock::now();
        // Read after t2 and checked before t3, so this work counts in none of the four times. The
        // expected size is 25376 * 76 = 1,928,576 bytes.
        const std::string bytes = ReadWhole(path);
        if (!loaded || bytes.size() != 25376u * 76) {
            state.SkipWithError("save or load failed");
            break;
        }
        auto t3 = Clock::now();
        // Writes to a second path, leaving the analyzer's own file as it was saved.
        twr::vb::WriteFileReplacing(copy, twr::vb::OpenMode::Binary, 0,
                                    [&bytes](int file) { twr::vb::Put(file, 1, bytes); });
        auto t4 = Clock::now();
        const std::string back = ReadWhole(copy);
        auto t5 = Clock::now();
        benchmark::DoNotOptimize(back.data());
        saveSeconds += std::chrono::duration<double>(t1 - t0).count();
        loadSeconds += std::chrono::duration<double>(t2 - t1).count();
        writeSeconds += std::chrono::duration<double>(t4 - t3).count();
        readSeconds += std::chrono::duration<double>(t5 - t4).count();
        // The benchmark's own time is save plus load; the reference write and read show up only in
        // the counters.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    // Removing a file that does not exist is no error, so this also works when the loop broke off
    // before the copy was written.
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
