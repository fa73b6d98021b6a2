// Device access of the PLC middleware: DeviceRandomRead of 100 devices and MultiDeviceBlockRead of
// 4 blocks of 250 words through the communication object of TesselPc (COM, the device checks, the
// conversions), against the same library calls (the device checks and the read) made directly on
// the own communication library with the same arguments, both against one simulated PLC in this
// process. Reports the median time per call of each and their ratio (the goal: 1.1).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/install.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/com/com_ptr.h"
#include "plc_middleware/tesselpc_interfaces.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// The installation, the server registered, COM started and a PLC of type 0x101 running.
struct Setup {
    Setup() {
        std::string tmpl = (fs::temp_directory_path() / "twr-plcbench-XXXXXX").string();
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
        twr::plc::PlcConfig c;
        c.name = "bench";
        c.cpuType = 0x101;
        c.stepped = true;
        if (!simulator.Add(c, error)) std::abort();
        host = "127.0.0.1:" + std::to_string(simulator.Find("bench")->Port());
        library = dlopen((dir / "plc" / "Communication" / "plccomm2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) std::abort();
    }
    ~Setup() {
        simulator.Stop();
        CoUninitialize();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    template <typename Fn>
    Fn Entry(const char* name) {
        return reinterpret_cast<Fn>(dlsym(library, name));
    }
    fs::path dir;
    twr::plc::Simulator simulator;
    std::string host;
    void* library = nullptr;
};

// Made and ended in main, while the process's COM state is still there.
Setup* theSetup = nullptr;
Setup& TheSetup() { return *theSetup; }

// The communication object, opened to the PLC.
twr::com::ComPtr<ICTlCommunication10> OpenObject(Setup& s) {
    twr::com::ComPtr<ICTlCommunication10> comm;
    if (FAILED(CoCreateInstance(twr::com::MakeGuid("{D57365C6-ED60-4B95-A4BF-51A8441F3895}"), nullptr,
                                CLSCTX_INPROC_SERVER, ICTlCommunication10::kIid, comm.OutVoid())))
        std::abort();
    static std::u16string host;
    host.assign(s.host.begin(), s.host.end());
    tagSTIECMOPEN r{};
    r.lCpuType = 0x101;
    r.lProtocolType = 100;
    r.lTimeOut = 5000;
    r.lpcwszHostAddress = host.c_str();
    LONG code = -1;
    if (FAILED(comm->Open(&r, &code))) std::abort();
    return comm;
}

// A direct library session to the same PLC.
struct DirectSession {
    explicit DirectSession(Setup& s) : setup(s) {
        handle = static_cast<PLC_H>(s.Entry<PlcComm_ObjectNew_Fn>("ObjectNew")());
        hostRef = PlcTwinRefPut(s.host.c_str());
        PlcOpenRecord r{};
        r.length = sizeof r;
        r.lCpuType = 0x101;
        r.lProtocolType = 100;
        r.lTimeOut = 5000;
        r.hostAddress = hostRef;
        if (s.Entry<PlcComm_Open_Fn>("Open")(handle, &r) != 0) std::abort();
        check = s.Entry<PlcComm_DeviceCheck_Fn>("DeviceCheck");
    }
    ~DirectSession() {
        setup.Entry<PlcComm_Close_Fn>("Close")(handle);
        setup.Entry<PlcComm_ObjectDelete_Fn>("ObjectDelete")(handle);
        PlcTwinRefDrop(hostRef);
    }
    // The check the object makes: the device's text object and a result text object.
    std::int32_t Check(const char* device, std::int32_t count, std::int32_t mode, PlcDeviceCheckRecord& record) {
        const char* name = device;
        const char* result = nullptr;
        record = PlcDeviceCheckRecord{};
        record.deviceText = PlcTwinRefPut(&name);
        record.count = count;
        record.mode = mode;
        record.resultText = PlcTwinRefPut(&result);
        const std::int32_t code = check(handle, &record);
        PlcTwinRefDrop(record.deviceText);
        PlcTwinRefDrop(record.resultText);
        return code;
    }
    Setup& setup;
    PLC_H handle = 0;
    std::uint32_t hostRef = 0;
    PlcComm_DeviceCheck_Fn check = nullptr;
};

// The times of each call, object and direct side by side in the same iterations.
// The two go first in turn, so neither always meets the caches and the PLC's thread as the other
// left them.
struct Times {
    std::vector<double> object, direct;
    template <typename Object, typename Direct>
    void Run(Object&& runObject, Direct&& runDirect) {
        const bool objectFirst = object.size() % 2 == 0;
        const auto t0 = Steady::now();
        objectFirst ? runObject() : runDirect();
        const auto t1 = Steady::now();
        objectFirst ? runDirect() : runObject();
        const auto t2 = Steady::now();
        object.push_back(std::chrono::duration<double>(objectFirst ? t1 - t0 : t2 - t1).count());
        direct.push_back(std::chrono::duration<double>(objectFirst ? t2 - t1 : t1 - t0).count());
    }
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Each call is a few loopback exchanges with the simulated PLC's threads, so on a busy machine a
// call now and then waits for the scheduler far longer than it works: the ratio is that of the
// medians (a stalled call changes them little), the means are shown beside it.
void Report(benchmark::State& state, const Times& t) {
    const double object = Median(t.object), direct = Median(t.direct);
    state.counters["object_us"] = object * 1e6;
    state.counters["direct_us"] = direct * 1e6;
    state.counters["ratio"] = direct > 0 ? object / direct : 0;
    const double meanDirect = Mean(t.direct);
    state.counters["mean_ratio"] = meanDirect > 0 ? Mean(t.object) / meanDirect : 0;
}

void RandomRead100(benchmark::State& state) {
    Setup& s = TheSetup();
    auto comm = OpenObject(s);
    auto devices = comm.As<ICTlDeviceAccess2>();
    DirectSession direct(s);
    auto read = s.Entry<PlcComm_DeviceRandomRead_Fn>("DeviceRandomRead");
    std::vector<std::u16string> wide;
    std::vector<std::string> ansi;
    for (int k = 0; k < 100; ++k) {
        ansi.push_back((k % 2 ? "D" : "M") + std::to_string(k * 3));
        wide.emplace_back(ansi.back().begin(), ansi.back().end());
    }
    std::vector<LPCWSTR> names;
    std::vector<const char*> texts;
    for (int k = 0; k < 100; ++k) {
        names.push_back(wide[k].c_str());
        texts.push_back(ansi[k].c_str());
    }
    std::vector<DWORD> data(100);
    std::vector<unsigned char> packed(400);
    Times times;
    for (auto _ : state) {
        times.Run(
            [&] {
                LONG code = 0, condition = 0, step = 0;
                if (FAILED(devices->DeviceRandomRead(100, names.data(), 0, &condition, &step, data.data(), &code)))
                    state.SkipWithError("random read failed");
            },
            [&] {
                for (int k = 0; k < 100; ++k) {
                    PlcDeviceCheckRecord record;
                    direct.Check(texts[k], -1, 1, record);
                }
                std::int32_t c = 0, st = 0;
                read(direct.handle, texts.data(), 100, 0, &c, &st, packed.data());
            });
    }
    Report(state, times);
}

void MultiBlockRead4x250(benchmark::State& state) {
    Setup& s = TheSetup();
    auto comm = OpenObject(s);
    auto devices = comm.As<ICTlDeviceAccess2>();
    DirectSession direct(s);
    auto read = s.Entry<PlcComm_DeviceReadBlocks_Fn>("DeviceReadBlocks");
    const char* texts[4] = {"D0", "D1000", "W0", "R0"};
    LPCWSTR names[4] = {u"D0", u"D1000", u"W0", u"R0"};
    DWORD lengths[4] = {250, 250, 250, 250};
    std::vector<DWORD> values(1000);
    std::vector<std::vector<std::uint16_t>> words(4, std::vector<std::uint16_t>(250));
    Times times;
    for (auto _ : state) {
        times.Run(
            [&] {
                LONG code = 0;
                if (FAILED(devices->MultiDeviceBlockRead(4, 1000, lengths, names, values.data(), &code)))
                    state.SkipWithError("multi-block read failed");
            },
            [&] {
                PlcBlockEntry entries[4];
                const char* fields[4];
                for (int k = 0; k < 4; ++k) {
                    PlcDeviceCheckRecord record;
                    direct.Check(texts[k], 250, 0, record);
                    fields[k] = texts[k];
                    entries[k] = {250, PlcTwinRefPut(&fields[k]), PlcTwinRefPut(words[k].data())};
                }
                read(direct.handle, 4, entries);
                for (auto& e : entries) {
                    PlcTwinRefDrop(e.deviceText);
                    PlcTwinRefDrop(e.words);
                }
            });
    }
    Report(state, times);
}

}  // namespace

BENCHMARK(RandomRead100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MultiBlockRead4x250)->UseRealTime()->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Every thread of the run (the client's and the simulated PLC's connection threads) on one
    // processor: otherwise each session's exchanges wait for whichever processor the scheduler gave
    // its PLC thread, an idle one waking slowly, and the two sessions of a comparison differ by
    // their placement rather than by their work.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    {
        Setup setup;
        theSetup = &setup;
        benchmark::RunSpecifiedBenchmarks();
        theSetup = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
