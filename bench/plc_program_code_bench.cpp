// The SFC reading of the PLC middleware's program code object: ChangePToSFCCode of a full chart
// (3,072 chambers, 512 steps and 512 transitions, each with a ladder sequence) through the COM
// object of TesselPc, the client freeing what it hands out, against the converter's own
// ChangePToSFCcode entry called directly on the same P-code plus one copy of the bytes the object
// hands out. Reports the median time of each and their ratio (the goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/install.h"
#include "platform/com/com_ptr.h"
#include "plc_middleware/tesselpc_interfaces.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr LONG kCpu = 0x101;

// The installation, the server registered, COM started, the program code object opened for the
// CPU type and the converter loaded beside it with an instance of the bench's own.
struct ProgramCodeSetup {
    ProgramCodeSetup() {
        std::string tmpl = (fs::temp_directory_path() / "twr-plccodebench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        setenv("TWR_REGISTRY", (dir / "registry.db").c_str(), 1);
        std::string error;
        if (twr::plc::InstallPlcMiddleware((dir / "plc").string(), std::string(TWR_BENCH_BUILD_DIR) + "/lib", &error) !=
            0)
            std::abort();
        if (FAILED(CoInitialize(nullptr))) std::abort();
        void* server = dlopen(TWR_BENCH_BUILD_DIR "/lib/libTesselPc.so", RTLD_NOW);
        auto* entry = server ? reinterpret_cast<HRESULT (*)()>(dlsym(server, "DllRegisterServer")) : nullptr;
        if (!entry || FAILED(entry())) std::abort();
        if (FAILED(CoCreateInstance(twr::com::MakeGuid("{AC417C99-05EB-472B-BCAA-12E70DE88788}"), nullptr,
                                    CLSCTX_INPROC_SERVER, ICTlProgramCode3::kIid, code.OutVoid())))
            std::abort();
        LONG rc = -1;
        if (FAILED(code->ChangeInit(kCpu, 0, nullptr, &rc))) std::abort();
        converter = dlopen((dir / "plc" / "CodeGenerator" / "plcconv2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!converter) std::abort();
        instance = static_cast<PLC_H>(Entry<PlcConv_ObjectNew_Fn>("ObjectNew")());
        if (instance == 0 || Entry<PlcConv_Open_Fn>("Open")(instance, kCpu, 0) != 0) std::abort();
        MakeChart();
    }
    ~ProgramCodeSetup() {
        Entry<PlcConv_Close_Fn>("Close")(instance);
        Entry<PlcConv_ObjectDelete_Fn>("ObjectDelete")(instance);
        code.Reset();
        CoUninitialize();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    template <typename Fn>
    Fn Entry(const char* name) {
        return reinterpret_cast<Fn>(dlsym(converter, name));
    }
    // The P-code of an instruction list, through the object.
    std::vector<BYTE> Pcode(const std::string& list) {
        LONG size = 0, rc = -1;
        BYTE* out = nullptr;
        BYTE kind = 0;
        if (FAILED(code->ChangeILToPCode(static_cast<LONG>(list.size()),
                                         reinterpret_cast<BYTE*>(const_cast<char*>(list.data())), 0, 0, &size, &out,
                                         &kind, &rc)))
            std::abort();
        std::vector<BYTE> bytes(out, out + size);
        CoTaskMemFree(out);
        return bytes;
    }
    std::vector<LONG> Mcode(std::vector<BYTE> p) {
        LONG count = 0, length = 0, steps = 0, tc = 0, rc = -1;
        LONG* words = nullptr;
        BYTE* comment = nullptr;
        tagSTITCVALUE* values = nullptr;
        if (FAILED(code->ChangePToMCode(static_cast<LONG>(p.size()), p.data(), &count, &words, &length, &comment,
                                        &steps, &tc, &values, &rc)))
            std::abort();
        std::vector<LONG> out(words, words + count);
        CoTaskMemFree(words);
        CoTaskMemFree(comment);
        CoTaskMemFree(values);
        return out;
    }
    // 48 x 64 chambers, 512 steps whose actions and 512 transitions whose conditions are each
    // "LD X0 / OUT Y0" in the ladder data.
    void MakeChart() {
        const std::vector<LONG> full = Mcode(Pcode("LD X0\nOUT Y0\nEND\n"));
        const std::vector<LONG> end = Mcode(Pcode("END\n"));
        const std::vector<LONG> action(full.begin(), full.end() - static_cast<long>(end.size()));
        const auto bytes = static_cast<USHORT>(action.size() * 4);
        std::vector<BYTE> data;
        std::vector<tagSTISFCCHAMDAT> chambers(3072);
        for (std::size_t i = 0; i < chambers.size(); ++i)
            chambers[i] = {static_cast<BYTE>(i % 7), static_cast<USHORT>(i)};
        std::vector<SHORT> pointers(512);
        std::vector<tagSTISFCSTEPDAT> steps(512);
        std::vector<tagSTISFCTRANDAT> trans(512);
        for (int k = 0; k < 512; ++k) {
            pointers[k] = static_cast<SHORT>(k);
            steps[k] = {1, static_cast<USHORT>(k), bytes, static_cast<USHORT>(data.size())};
            data.insert(data.end(), reinterpret_cast<const BYTE*>(action.data()),
                        reinterpret_cast<const BYTE*>(action.data()) + bytes);
        }
        for (int k = 0; k < 512; ++k) {
            trans[k] = {1, bytes, static_cast<USHORT>(data.size())};
            data.insert(data.end(), reinterpret_cast<const BYTE*>(action.data()),
                        reinterpret_cast<const BYTE*>(action.data()) + bytes);
        }
        if (data.size() > 32767) std::abort();
        tagSTISFCLDDAT ladder{static_cast<SHORT>(data.size()), data.data()};
        LONG size = 0, rc = -1;
        BYTE* out = nullptr;
        if (FAILED(code->ChangeSFCToPCode(48, 64, 48, 64, chambers.data(), 512, 512, pointers.data(), pointers.data(),
                                          pointers.data(), pointers.data(), pointers.data(), pointers.data(),
                                          steps.data(), trans.data(), &ladder, &size, &out, &rc)))
            std::abort();
        chart.assign(out, out + size);
        CoTaskMemFree(out);
        ladderLength = data.size();
    }

    fs::path dir;
    twr::com::ComPtr<ICTlProgramCode3> code;
    void* converter = nullptr;
    PLC_H instance = 0;
    std::vector<BYTE> chart;
    std::size_t ladderLength = 0;
};

ProgramCodeSetup* theCodeSetup = nullptr;

double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void SfcChartRead(benchmark::State& state) {
    ProgramCodeSetup& s = *theCodeSetup;
    auto read = s.Entry<PlcConv_ChangePToSFCcode_Fn>("ChangePToSFCcode");
    // The converter's two areas in one buffer, the SFC block first.
    std::vector<BYTE> areas(21512 + 65532);
    BYTE* sfc = areas.data();
    BYTE* ladder = areas.data() + 21512;
    // As many bytes as the object hands out: six tables of 512 words, 512 steps of 8 bytes, 512
    // transitions of 6 bytes, 3,072 chambers of 4 bytes and the ladder data.
    std::vector<BYTE> handed(6 * 1024 + 512 * 8 + 512 * 6 + 3072 * 4 + s.ladderLength);
    std::vector<double> object, direct;
    const auto runObject = [&] {
        WORD x, y, ex, ey;
        tagSTISFCCHAMDAT* chambers = nullptr;
        LONG steps = 0, trans = 0, after = 0, rc = -1;
        SHORT* tables[6] = {};
        tagSTISFCSTEPDAT* stepData = nullptr;
        tagSTISFCTRANDAT* tranData = nullptr;
        tagSTISFCLDDAT ladderData{};
        if (FAILED(s.code->ChangePToSFCCode(static_cast<LONG>(s.chart.size()), s.chart.data(), &x, &y, &ex, &ey,
                                            &chambers, &steps, &trans, &tables[0], &tables[1], &tables[2], &tables[3],
                                            &tables[4], &tables[5], &stepData, &tranData, &ladderData, &after, &rc)))
            state.SkipWithError("chart read failed");
        CoTaskMemFree(chambers);
        for (SHORT* t : tables) CoTaskMemFree(t);
        CoTaskMemFree(stepData);
        CoTaskMemFree(tranData);
        CoTaskMemFree(ladderData.lpcLadData);
    };
    const auto runDirect = [&] {
        std::int32_t size = static_cast<std::int32_t>(s.chart.size()), kind = 1;
        if (read(s.instance, &size, s.chart.data(), &kind, sfc, ladder) != 0)
            state.SkipWithError("direct chart read failed");
        std::memcpy(handed.data(), sfc + 8, handed.size());  // one copy of that many bytes
        benchmark::DoNotOptimize(handed.data());
    };
    for (auto _ : state) {
        const bool objectFirst = object.size() % 2 == 0;
        const auto t0 = Steady::now();
        objectFirst ? runObject() : runDirect();
        const auto t1 = Steady::now();
        objectFirst ? runDirect() : runObject();
        const auto t2 = Steady::now();
        object.push_back(std::chrono::duration<double>(objectFirst ? t1 - t0 : t2 - t1).count());
        direct.push_back(std::chrono::duration<double>(objectFirst ? t2 - t1 : t1 - t0).count());
    }
    const double o = MedianOf(object), d = MedianOf(direct);
    state.counters["object_us"] = o * 1e6;
    state.counters["direct_us"] = d * 1e6;
    state.counters["ratio"] = d > 0 ? o / d : 0;
}

}  // namespace

BENCHMARK(SfcChartRead)->UseRealTime()->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        ProgramCodeSetup setup;
        theCodeSetup = &setup;
        benchmark::RunSpecifiedBenchmarks();
        theCodeSetup = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
